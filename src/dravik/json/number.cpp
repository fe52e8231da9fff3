// SPDX-License-Identifier: MIT
// Number conversion. Integers are read digit by digit. Doubles go through a correctly rounding
// parser: the standard library's std::from_chars where it has one for double, and fast_float (the
// parser that libstdc++'s own from_chars is built on) where it has not, as in libc++ 14. Both round
// to nearest, so they give the same double for every text; only overflow and underflow are reported
// differently, and the canonical form below decides those before either sees the text.
#include "dravik/json/number.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <limits>
#include <system_error>
#include <version>

#if !defined(__cpp_lib_to_chars)
#include <fast_float/fast_float.h>
#define DRAVIK_DOUBLE_FROM_FAST_FLOAT 1
#endif

namespace dravik::json {

bool ToInt64(const NumberToken& number, std::int64_t& out) {
  const char* p = number.begin;
  const bool negative = *p == '-';
  if (negative) ++p;
  const std::uint64_t limit =
      negative ? std::uint64_t{1} << 63 : static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  std::uint64_t magnitude = 0;
  for (; p < number.end; ++p) {
    const auto digit = static_cast<std::uint64_t>(*p - '0');
    if (magnitude > (limit - digit) / 10) return false;
    magnitude = magnitude * 10 + digit;
  }
  // Two's complement negation of the magnitude, which is at most 2^63.
  out = negative ? static_cast<std::int64_t>(~magnitude + 1) : static_cast<std::int64_t>(magnitude);
  return true;
}

namespace {

// Parses the canonical text [begin, end): an optional '-', digits, 'e' and a small exponent.
std::errc ParseCanonical(const char* begin, const char* end, double& value) {
#if defined(DRAVIK_DOUBLE_FROM_FAST_FLOAT)
  // fast_float reports no range errors: a result beyond the largest double is an infinity and one
  // below the smallest is zero, which the caller handles as such.
  return fast_float::from_chars(begin, end, value).ec;
#else
  return std::from_chars(begin, end, value).ec;
#endif
}

}  // namespace

// std::from_chars rounds correctly but reports overflow and underflow alike, and its cost on a
// literal of a million digits is not ours to choose. So the literal is first brought into a short
// canonical form: at most kKeptDigits significant digits (a nonzero sticky digit stands for any
// nonzero digits dropped, which keeps the rounding exact since no rounding boundary of a double
// needs more than 767 digits) and an exponent clamped to a sane range. The decimal exponent of the
// first significant digit then tells overflow from underflow.
bool ToDouble(const NumberToken& number, double& out) {
  constexpr std::size_t kKeptDigits = 800;
  constexpr std::int64_t kExponentClamp = 1'000'000'000'000'000;  // far beyond any double

  const char* p = number.begin;
  const bool negative = *p == '-';
  if (negative) ++p;
  const char* int_begin = p;
  while (p < number.end && IsDigit(*p)) ++p;
  const char* int_end = p;
  const char* frac_begin = p;
  const char* frac_end = p;
  if (p < number.end && *p == '.') {
    frac_begin = ++p;
    while (p < number.end && IsDigit(*p)) ++p;
    frac_end = p;
  }
  std::int64_t exponent = 0;
  if (p < number.end) {  // 'e' or 'E'
    ++p;
    bool exponent_negative = false;
    if (*p == '+' || *p == '-') exponent_negative = *p++ == '-';
    for (; p < number.end; ++p) {
      if (exponent < kExponentClamp) exponent = exponent * 10 + (*p - '0');
    }
    if (exponent_negative) exponent = -exponent;
  }

  // Significant digits: the integer and fraction digits without leading zeros. `point` is the
  // decimal exponent of the value 0.DDD... written with them.
  std::array<char, kKeptDigits + 16> buf;  // not cleared: only the first n are read, and a call reads few
  std::size_t n = 0;
  if (negative) buf[n++] = '-';
  const std::size_t digits_start = n;
  std::int64_t point = static_cast<std::int64_t>(int_end - int_begin);
  bool sticky = false;
  auto take = [&](const char* from, const char* to) {
    for (const char* d = from; d < to; ++d) {
      if (n == digits_start && *d == '0') {
        --point;
        continue;
      }
      if (n - digits_start < kKeptDigits) {
        buf[n++] = *d;
      } else if (*d != '0') {
        sticky = true;
        break;
      }
    }
  };
  take(int_begin, int_end);
  take(frac_begin, frac_end);
  const std::size_t kept = n - digits_start;
  const double zero = negative ? -0.0 : 0.0;
  if (kept == 0) {
    out = zero;
    return true;
  }
  point += exponent;
  if (point > 310) return false;
  if (point < -330) {
    out = zero;
    return true;
  }
  std::size_t written = kept;
  if (sticky) {
    buf[n++] = '1';
    ++written;
  }
  // The value is the integer DDD... times 10^(point - written).
  buf[n++] = 'e';
  const auto scale = static_cast<int>(point - static_cast<std::int64_t>(written));
  const auto [ptr, ec] = std::to_chars(buf.data() + n, buf.data() + buf.size(), scale);
  if (ec != std::errc{}) return false;
  n = static_cast<std::size_t>(ptr - buf.data());

  double value = 0;
  const std::errc parsed = ParseCanonical(buf.data(), buf.data() + n, value);
  if (parsed == std::errc::result_out_of_range) {
    // Too large when the first digit stands left of the point, too small otherwise.
    if (point > 0) return false;
    out = zero;
    return true;
  }
  if (parsed != std::errc{} || std::isinf(value)) return false;
  out = value;
  return true;
}

}  // namespace dravik::json
