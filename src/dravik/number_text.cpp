// SPDX-License-Identifier: MIT
// Number text of double arguments.
//
// std::to_chars in scientific form gives the shortest digits that read back as the same double,
// independent of the locale; they are then laid out as scientific or plain decimal by the size of
// the decimal exponent.
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

#include "dravik/flag.hpp"
#include "dravik/number_text.hpp"

namespace dravik {

namespace {

// Longest scientific text of a double: "-1.7976931348623157e+308" is 24 characters.
constexpr std::size_t kBufferSize = 32;

}  // namespace

void AppendNumber(std::string& out, double value) {
  if (std::isnan(value)) {
    out += "NaN";
    return;
  }
  if (std::isinf(value)) {
    out += value < 0 ? "-Inf" : "+Inf";
    return;
  }
  if (value == 0) {
    out += std::signbit(value) ? "-0" : "0";
    return;
  }

  char buf[kBufferSize];
  const auto [end, ec] = std::to_chars(buf, buf + kBufferSize, value, std::chars_format::scientific);
  if (ec != std::errc()) {
    return;  // cannot happen: the buffer holds every double
  }

  // Split "[-]d[.ddd]e±x" into the sign, the digits without the point, and the exponent.
  const char* p = buf;
  const bool negative = *p == '-';
  if (negative) {
    ++p;
  }
  char digits[kBufferSize];
  std::size_t count = 0;
  while (p < end && *p != 'e') {
    if (*p != '.') {
      digits[count++] = *p;
    }
    ++p;
  }
  ++p;  // the 'e'
  const bool exponent_negative = *p == '-';
  ++p;
  int exponent = 0;
  for (; p < end; ++p) {
    exponent = exponent * 10 + (*p - '0');
  }
  if (exponent_negative) {
    exponent = -exponent;
  }

  if (exponent < -4 || exponent >= 6) {
    // to_chars already writes this layout: mantissa, 'e', sign and at least two exponent digits.
    out.append(buf, static_cast<std::size_t>(end - buf));
    return;
  }

  if (negative) {
    out += '-';
  }
  if (exponent < 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out.append(digits, count);
    return;
  }
  const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
  if (count <= whole) {
    out.append(digits, count);
    out.append(whole - count, '0');
    return;
  }
  out.append(digits, whole);
  out += '.';
  out.append(digits + whole, count - whole);
}

std::string FormatNumber(double value) {
  std::string out;
  AppendNumber(out, value);
  return out;
}

}  // namespace dravik
