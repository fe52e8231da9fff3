// SPDX-License-Identifier: MIT
// Error values: every failure of the library is one of these, never an exception and never an exit.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dravik/export.hpp"

namespace dravik {

// An error value: a message, and the errors it wraps (none, one, or a list).
class DRAVIK_API Error {
 public:
  virtual ~Error();
  // The text shown to a person.
  virtual std::string Message() const = 0;
  // The errors this one wraps, for callers that look through error chains.
  virtual std::vector<const Error*> Unwrap() const;
};

using ErrorPtr = std::shared_ptr<const Error>;

// An error that is nothing but its message.
class DRAVIK_API ErrMessage final : public Error {
 public:
  explicit ErrMessage(std::string message) : message_(std::move(message)) {}
  std::string Message() const override;

 private:
  std::string message_;
};

// An error whose message is already formatted and that keeps its cause wrapped.
class DRAVIK_API ErrWrapped final : public Error {
 public:
  ErrWrapped(std::string message, ErrorPtr cause) : message_(std::move(message)), cause_(std::move(cause)) {}
  std::string Message() const override;
  std::vector<const Error*> Unwrap() const override;

 private:
  std::string message_;
  ErrorPtr cause_;
};

// Makes a plain error value.
DRAVIK_API ErrorPtr MakeError(std::string message);

// The first error of type T in the chain that starts at `err` (itself, then what it wraps, depth first).
template <class T>
const T* As(const Error* err) {
  if (err == nullptr) return nullptr;
  if (auto* hit = dynamic_cast<const T*>(err)) return hit;
  for (const Error* inner : err->Unwrap()) {
    if (auto* hit = As<T>(inner)) return hit;
  }
  return nullptr;
}
template <class T>
const T* As(const ErrorPtr& err) {
  return As<T>(err.get());
}

// Why a JSON document could not be read into a configuration, and where.
struct DRAVIK_API ErrJSONRead final : Error {
  std::string Reason;      // what went wrong
  std::size_t Offset = 0;  // byte offset of the problem in the document
  std::size_t Line = 1;    // line of the problem, from 1; 0 when it has no place in the text
  std::size_t Column = 1;  // column of the problem in bytes, from 1

  ErrJSONRead() = default;
  ErrJSONRead(std::string reason, std::size_t offset, std::size_t line, std::size_t column)
      : Reason(std::move(reason)), Offset(offset), Line(line), Column(column) {}
  // Memory ran out while reading: a failure of the reader, not of the text.
  static ErrJSONRead OutOfMemory();
  // "<reason> at line L, column C", or the reason alone when it has no place.
  std::string Message() const override;
};

// A field-level problem of a configuration: the flag that conflicts and where it comes from.
struct DRAVIK_API ErrJSONParsingFlag final : Error {
  std::string ID;        // the yt-dlp identifier concerned
  std::string JSONPath;  // the group's JSON key, a point, and a name
  std::string Flag;      // the flag text concerned
  ErrorPtr Err;          // the underlying error

  ErrJSONParsingFlag() = default;
  ErrJSONParsingFlag(std::string id, std::string json_path, std::string flag, ErrorPtr err)
      : ID(std::move(id)), JSONPath(std::move(json_path)), Flag(std::move(flag)), Err(std::move(err)) {}
  // "error while parsing json at path %q (flag: %q, id: %q): <message of Err>"
  std::string Message() const override;
  // Err.
  std::vector<const Error*> Unwrap() const override;
};

// The problems of one option group, in the order they were found. Never empty when produced.
struct DRAVIK_API ErrMultipleJSONParsingFlags final : Error {
  std::vector<ErrJSONParsingFlag> Errors;

  ErrMultipleJSONParsingFlags() = default;
  explicit ErrMultipleJSONParsingFlags(std::vector<ErrJSONParsingFlag> errors) : Errors(std::move(errors)) {}
  // "multiple errors while parsing json: [<messages separated by blanks>]"; no unwrapping.
  std::string Message() const override;
};

// The failing groups of a configuration, in group order. Never empty when produced.
struct DRAVIK_API ErrInvalidConfig final : Error {
  std::vector<ErrMultipleJSONParsingFlags> Errors;

  ErrInvalidConfig() = default;
  explicit ErrInvalidConfig(std::vector<ErrMultipleJSONParsingFlags> errors) : Errors(std::move(errors)) {}
  // The message of the only group, or the groups' messages joined by line feeds.
  std::string Message() const override;
  // Each group's error, in order.
  std::vector<const Error*> Unwrap() const override;
};

}  // namespace dravik
