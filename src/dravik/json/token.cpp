// SPDX-License-Identifier: MIT
// The colder paths of the token grammar: numbers read byte by byte, and what syntax errors say.
#include "dravik/json/token.hpp"

#include <string>
#include <string_view>
#include <utility>

#include "dravik/quote.hpp"

namespace dravik::json {

// Out of line: a walk with masks reads numbers by ScanNumber and needs this only for a number
// in doubt, or to say what is wrong with it.
bool Tokens::Number(const char*& p, NumberToken& number) {
  const char* q = p;
  number.begin = q;
  number.integral = true;
  auto expect_digits = [&] {
    if (q == end_) return FailEnd();
    if (!IsDigit(*q)) return Fail(q, "invalid character " + Found(q) + " in number");
    q = SkipDigits(q, end_);
    return true;
  };
  if (*q == '-') ++q;
  if (q < end_ && *q == '0') {
    ++q;
    if (q < end_ && IsDigit(*q)) return Fail(q - 1, "leading zero in number");
  } else if (!expect_digits()) {
    return false;
  }
  if (q < end_ && *q == '.') {
    number.integral = false;
    ++q;
    if (!expect_digits()) return false;
  }
  if (q < end_ && (*q == 'e' || *q == 'E')) {
    number.integral = false;
    ++q;
    if (q < end_ && (*q == '+' || *q == '-')) ++q;
    if (!expect_digits()) return false;
  }
  number.end = q;
  p = q;
  return true;
}

bool Tokens::Fail(const char* at, std::string reason) {
  error_.at = at;
  error_.reason = std::move(reason);
  return false;
}

bool Tokens::FailEnd() { return Fail(end_, "unexpected end of input"); }

bool Tokens::FailExpected(const char* at, std::string_view what) {
  return Fail(at, "expected " + std::string(what) + ", found " + Found(at));
}

std::string Tokens::Found(const char* at) const {
  return QuoteChar(std::string_view(at, static_cast<std::size_t>(end_ - at)));
}

bool Tokens::FailInvalidEscape(const char* at) {
  // A printable letter shows as the escape it would have been; anything else as itself.
  const auto c = static_cast<unsigned char>(at[1]);
  const std::string shown = c >= 0x20 && c < 0x7F ? "'\\" + std::string(1, at[1]) + "'" : Found(at + 1);
  return Fail(at, "invalid escape " + shown + " in string");
}

// A raw control character inside a string, shown by its code since most have no visible form.
bool Tokens::FailControl(const char* at) {
  static constexpr char kHex[] = "0123456789abcdef";
  const auto c = static_cast<unsigned char>(*at);
  const char code[] = {'0', 'x', kHex[c >> 4], kHex[c & 0xF], '\0'};
  return Fail(at, std::string("control character ") + code + " in string");
}

}  // namespace dravik::json
