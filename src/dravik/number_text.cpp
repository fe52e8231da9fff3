// SPDX-License-Identifier: MIT
// Number text of double arguments.
//
// std::to_chars in scientific form gives the shortest digits that read back as the same double,
// independent of the locale; they are then laid out as scientific or plain decimal by the size of
// the decimal exponent. Where the standard library has no std::to_chars for double, the fallback
// below finds the same digits.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <system_error>

#include "dravik/flag.hpp"
#include "dravik/json/number.hpp"
#include "dravik/number_text.hpp"

namespace dravik {

namespace {

constexpr std::size_t kBufferSize = number_text::kShortestSize;

// A finite nonzero double as the decimal digits d.ddd (without the point) and a decimal exponent.
struct Scientific {
  bool negative = false;
  char digits[kBufferSize] = {};
  int count = 0;
  int exponent = 0;
};

// "[-]d[.ddd]e±XX", as printf's %e and to_chars' scientific form write it.
char* Write(char* p, const Scientific& s) {
  if (s.negative) *p++ = '-';
  *p++ = s.digits[0];
  if (s.count > 1) {
    *p++ = '.';
    for (int i = 1; i < s.count; ++i) *p++ = s.digits[i];
  }
  *p++ = 'e';
  *p++ = s.exponent < 0 ? '-' : '+';
  const int magnitude = s.exponent < 0 ? -s.exponent : s.exponent;
  if (magnitude >= 100) *p++ = static_cast<char>('0' + magnitude / 100);
  *p++ = static_cast<char>('0' + magnitude / 10 % 10);
  *p++ = static_cast<char>('0' + magnitude % 10);
  return p;
}

// Read by the JSON reader's own parser, which rounds correctly whatever the locale.
bool ReadsBack(const Scientific& s, double value) {
  char text[kBufferSize];
  const json::NumberToken token{text, Write(text, s), false};
  double back = 0;
  return json::ToDouble(token, back) && back == value;
}

// The exact decimal digits of a finite double, without its sign: d.ddd (at most 767
// significant digits) times ten to `exponent`. A double is an integer m times 2^e, so it is
// m * 2^e or, for e < 0, m * 5^-e / 10^-e; the integer is worked out in base 10^9. Computed here
// rather than by printf, whose floating point path brings long double arithmetic along.
struct Exact {
  char digits[800];  // the first `count` of them; not cleared, as most numbers have few
  int count = 0;
  int exponent = 0;
};

Exact ExactDigits(double value) {
  constexpr std::uint32_t kBase = 1'000'000'000;
  int binary_exponent = 0;
  const double fraction = std::frexp(std::fabs(value), &binary_exponent);
  auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
  binary_exponent -= 53;
  // The odd m of the smallest e, so that no value needs more than 5^1074.
  for (; mantissa != 0 && mantissa % 2 == 0 && binary_exponent < 0; mantissa /= 2) ++binary_exponent;
  Exact out;
  if (mantissa == 0) {  // zero, written "0e+00" as printf writes it
    out.digits[out.count++] = '0';
    return out;
  }

  std::uint32_t limbs[90];  // little end first, `size` of them used; m * 5^1074 has 86
  int size = 0;
  for (std::uint64_t m = mantissa; m != 0; m /= kBase) limbs[size++] = static_cast<std::uint32_t>(m % kBase);
  const auto multiply = [&](std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (int i = 0; i < size; ++i) {
      const std::uint64_t product = std::uint64_t{limbs[i]} * factor + carry;
      limbs[i] = static_cast<std::uint32_t>(product % kBase);
      carry = product / kBase;
    }
    for (; carry != 0; carry /= kBase) limbs[size++] = static_cast<std::uint32_t>(carry % kBase);
  };
  // Factors below 2^32, so that a limb times one fits in 64 bits.
  for (int left = binary_exponent; left > 0; left -= 29) multiply(std::uint32_t{1} << (left < 29 ? left : 29));
  for (int left = -binary_exponent; left > 0; left -= 13) {
    std::uint32_t factor = 1;
    for (int i = 0; i < (left < 13 ? left : 13); ++i) factor *= 5;
    multiply(factor);
  }

  char top[10];
  int top_count = 0;
  for (std::uint32_t v = limbs[size - 1]; v != 0; v /= 10) top[top_count++] = static_cast<char>('0' + v % 10);
  while (top_count > 0) out.digits[out.count++] = top[--top_count];
  for (int i = size - 2; i >= 0; --i) {
    for (std::uint32_t unit = kBase / 10; unit != 0; unit /= 10) {
      out.digits[out.count++] = static_cast<char>('0' + limbs[i] / unit % 10);
    }
  }
  out.exponent = out.count - 1 + (binary_exponent < 0 ? binary_exponent : 0);
  return out;
}

// The exact value correctly rounded to `precision` + 1 significant digits, ties to even, as
// printf's %.*e rounds.
Scientific Rounded(const Exact& exact, bool negative, int precision) {
  Scientific s;
  s.negative = negative;
  s.count = precision + 1;
  s.exponent = exact.exponent;
  for (int i = 0; i < s.count; ++i) s.digits[i] = i < exact.count ? exact.digits[i] : '0';
  if (exact.count <= s.count) return s;
  const char next = exact.digits[s.count];
  bool up = next > '5';
  if (next == '5') {
    bool beyond = false;
    for (int i = s.count + 1; i < exact.count && !beyond; ++i) beyond = exact.digits[i] != '0';
    up = beyond || (s.digits[s.count - 1] - '0') % 2 == 1;
  }
  if (!up) return s;
  int i = s.count - 1;
  for (; i >= 0 && s.digits[i] == '9'; --i) s.digits[i] = '0';
  if (i >= 0) {
    ++s.digits[i];
  } else {
    s.digits[0] = '1';  // 9.99... became 10.0...
    ++s.exponent;
  }
  return s;
}

// `s` one unit up or down in its last digit with as many digits; false where the number of
// digits would change (such values have fewer digits, and were tried before).
bool Step(Scientific& s, bool up) {
  for (int i = s.count - 1; i >= 0; --i) {
    char& d = s.digits[i];
    if (up ? d != '9' : d != '0') {
      d = static_cast<char>(up ? d + 1 : d - 1);
      return s.digits[0] != '0';
    }
    d = up ? '0' : '9';
  }
  return false;
}

Scientific ShortestDigits(double value) {
  // The correctly rounded digits of the fewest that read back. Just above a power of two the
  // doubles below lie closer than those above, so the closest digits of a length may miss while
  // a neighbour of the same length reads back; to_chars takes that neighbour.
  const Exact exact = ExactDigits(value);
  Scientific s;
  for (int precision = 0; precision <= 16; ++precision) {
    s = Rounded(exact, std::signbit(value), precision);
    if (ReadsBack(s, value)) break;
    Scientific down = s;
    if (Step(down, false) && ReadsBack(down, value)) {
      s = down;
      break;
    }
    Scientific up = s;
    if (Step(up, true) && ReadsBack(up, value)) {
      s = up;
      break;
    }
  }
  while (s.count > 1 && s.digits[s.count - 1] == '0') --s.count;
  return s;
}

// Lays out the scientific text [buf, end) of a finite nonzero double by its decimal exponent.
void AppendLaidOut(std::string& out, const char* buf, const char* end) {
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

}  // namespace

namespace number_text {

char* ShortestScientific(char* first, double value) { return Write(first, ShortestDigits(value)); }

char* ShortestPlainOrScientific(char* first, double value) {
  const Scientific s = ShortestDigits(value);
  const int count = s.count;
  const int exponent = s.exponent;
  const int magnitude = exponent < 0 ? -exponent : exponent;
  const int scientific = count + (count > 1 ? 1 : 0) + 2 + (magnitude >= 100 ? 3 : 2);
  const int plain = exponent < 0 ? 1 - exponent + count                             // 0.000ddd
                                 : (count > exponent + 1 ? count + 1 : exponent + 1);  // ddd.dd or ddd000
  if (scientific < plain) return Write(first, s);
  char* p = first;
  if (s.negative) *p++ = '-';
  if (exponent < 0) {
    *p++ = '0';
    *p++ = '.';
    for (int i = 0; i < -exponent - 1; ++i) *p++ = '0';
    for (int i = 0; i < count; ++i) *p++ = s.digits[i];
    return p;
  }
  if (count <= exponent + 1) {
    // An integer: to_chars writes its exact digits, not the shortest ones padded with zeros. It
    // is shorter than its scientific form, so its digits are few.
    const Exact exact = ExactDigits(value);
    for (int i = 0; i <= exact.exponent; ++i) *p++ = i < exact.count ? exact.digits[i] : '0';
    return p;
  }
  for (int i = 0; i < count; ++i) {
    if (i == exponent + 1) *p++ = '.';
    *p++ = s.digits[i];
  }
  return p;
}

}  // namespace number_text

namespace {

// Writes the special values; false for a finite nonzero double.
bool AppendSpecial(std::string& out, double value) {
  if (std::isnan(value)) {
    out += "NaN";
  } else if (std::isinf(value)) {
    out += value < 0 ? "-Inf" : "+Inf";
  } else if (value == 0) {
    out += std::signbit(value) ? "-0" : "0";
  } else {
    return false;
  }
  return true;
}

}  // namespace

void AppendNumber(std::string& out, double value) {
  if (AppendSpecial(out, value)) return;
  char buf[kBufferSize];
#if DRAVIK_DOUBLE_TO_CHARS
  const auto [end, ec] = std::to_chars(buf, buf + kBufferSize, value, std::chars_format::scientific);
  if (ec != std::errc()) {
    return;  // cannot happen: the buffer holds every double
  }
  AppendLaidOut(out, buf, end);
#else
  AppendLaidOut(out, buf, number_text::ShortestScientific(buf, value));
#endif
}

void number_text::AppendNumberByFallback(std::string& out, double value) {
  if (AppendSpecial(out, value)) return;
  char buf[kBufferSize];
  AppendLaidOut(out, buf, number_text::ShortestScientific(buf, value));
}

std::string FormatNumber(double value) {
  std::string out;
  AppendNumber(out, value);
  return out;
}

}  // namespace dravik
