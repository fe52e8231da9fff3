// Error values: every failure of the library is one of these, never an exception and never an exit.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace dravik {

// An error value: a message, and the errors it wraps (none, one, or a list).
class Error {
 public:
  virtual ~Error() = default;
  // The text shown to a person.
  virtual std::string Message() const = 0;
  // The errors this one wraps, for callers that look through error chains.
  virtual std::vector<const Error*> Unwrap() const { return {}; }
};

using ErrorPtr = std::shared_ptr<const Error>;

// An error that is nothing but its message.
class ErrMessage final : public Error {
 public:
  explicit ErrMessage(std::string message) : message_(std::move(message)) {}
  std::string Message() const override { return message_; }

 private:
  std::string message_;
};

// An error whose message is already formatted and that keeps its cause wrapped.
class ErrWrapped final : public Error {
 public:
  ErrWrapped(std::string message, ErrorPtr cause) : message_(std::move(message)), cause_(std::move(cause)) {}
  std::string Message() const override { return message_; }
  std::vector<const Error*> Unwrap() const override;
  const ErrorPtr& Cause() const { return cause_; }

 private:
  std::string message_;
  ErrorPtr cause_;
};

// Makes a plain error value.
ErrorPtr MakeError(std::string message);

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
struct ErrJSONRead final : Error {
  std::string Reason;      // what went wrong
  std::size_t Offset = 0;  // byte offset of the problem in the document
  std::size_t Line = 1;    // line of the problem, from 1
  std::size_t Column = 1;  // column of the problem in bytes, from 1

  ErrJSONRead() = default;
  ErrJSONRead(std::string reason, std::size_t offset, std::size_t line, std::size_t column)
      : Reason(std::move(reason)), Offset(offset), Line(line), Column(column) {}
  // "<reason> at line L, column C"
  std::string Message() const override;
};

// A field-level problem of a configuration: the flag that conflicts and where it comes from.
struct ErrJSONParsingFlag final : Error {
  std::string ID;        // the yt-dlp identifier concerned
  std::string JSONPath;  // the group's JSON key, a point, and a name
  std::string Flag;      // the flag text concerned
  ErrorPtr Err;          // the underlying error

  ErrJSONParsingFlag() = default;
  ErrJSONParsingFlag(std::string id, std::string json_path, std::string flag, ErrorPtr err)
      : ID(std::move(id)), JSONPath(std::move(json_path)), Flag(std::move(flag)), Err(std::move(err)) {}
  std::string Message() const override;
  std::vector<const Error*> Unwrap() const override;
};

// The problems of one option group, in the order they were found. Never empty when produced.
struct ErrMultipleJSONParsingFlags final : Error {
  std::vector<ErrJSONParsingFlag> Errors;

  ErrMultipleJSONParsingFlags() = default;
  explicit ErrMultipleJSONParsingFlags(std::vector<ErrJSONParsingFlag> errors) : Errors(std::move(errors)) {}
  std::string Message() const override;
};

// Several errors as one: the message of the only member, or the members' messages joined by line
// feeds. The members are reachable through Unwrap.
struct ErrJoined final : Error {
  std::vector<ErrorPtr> Errors;

  ErrJoined() = default;
  explicit ErrJoined(std::vector<ErrorPtr> errors) : Errors(std::move(errors)) {}
  std::string Message() const override;
  std::vector<const Error*> Unwrap() const override;
};

}  // namespace dravik
