// SPDX-License-Identifier: MIT
#include "dravik/errors.hpp"

#include <string>

#include "dravik/quote.hpp"

namespace dravik {

Error::~Error() = default;

// By default an error has no causes; types that hold some override this.
std::vector<const Error*> Error::Unwrap() const { return {}; }

std::string ErrMessage::Message() const { return message_; }

std::string ErrWrapped::Message() const { return message_; }

// The pointer is borrowed from cause_, so callers must not delete it or rely on it after this
// error is gone.
std::vector<const Error*> ErrWrapped::Unwrap() const {
  if (!cause_) return {};
  return {cause_.get()};
}

ErrorPtr MakeError(std::string message) { return std::make_shared<ErrMessage>(std::move(message)); }

ErrJSONRead ErrJSONRead::OutOfMemory() { return ErrJSONRead("out of memory", 0, 0, 0); }

std::string ErrJSONRead::Message() const {
  if (Line == 0) return Reason;
  return Reason + " at line " + std::to_string(Line) + ", column " + std::to_string(Column);
}

std::string ErrJSONParsingFlag::Message() const {
  std::string out = "error while parsing json at path ";
  AppendQuoted(out, JSONPath);
  out += " (flag: ";
  AppendQuoted(out, Flag);
  out += ", id: ";
  AppendQuoted(out, ID);
  out += "): ";
  // Without a cause the text simply ends after "): ".
  if (Err) out += Err->Message();
  return out;
}

std::vector<const Error*> ErrJSONParsingFlag::Unwrap() const {
  if (!Err) return {};
  return {Err.get()};
}

std::string ErrMultipleJSONParsingFlags::Message() const {
  std::string out = "multiple errors while parsing json: [";
  for (std::size_t i = 0; i < Errors.size(); ++i) {
    // Two errors A and B give "[A B]", and an empty list gives "[]".
    if (i > 0) out += ' ';
    out += Errors[i].Message();
  }
  out += ']';
  return out;
}

std::string ErrInvalidConfig::Message() const {
  std::string out;
  for (std::size_t i = 0; i < Errors.size(); ++i) {
    if (i > 0) out += '\n';
    out += Errors[i].Message();
  }
  return out;
}

std::vector<const Error*> ErrInvalidConfig::Unwrap() const {
  std::vector<const Error*> out;
  out.reserve(Errors.size());
  // Binding by reference matters: the pointers must lead into Errors itself, since the address of
  // a loop copy would dangle.
  for (const auto& e : Errors) out.push_back(&e);
  return out;
}

}  // namespace dravik
