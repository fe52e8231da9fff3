// SPDX-License-Identifier: MIT
// The values yt-dlp's option parser refuses, member by member: one table (ValueRules) and the
// checks it names. Each check follows what yt-dlp 2023.03.04 does with the argument dravik gives
// it, Python's reading of numbers and white space included, and errs towards letting a value
// through: refusing a value yt-dlp would take is worse than leaving yt-dlp to refuse it.
#include "dravik/rules.hpp"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "dravik/json/number.hpp"
#include "dravik/table/rules_table.hpp"
#include "dravik/table/table.hpp"

namespace dravik {
namespace {

#include "dravik/table/rules_tables.inc"

// ---- Text as Python reads it ----------------------------------------------------------------

// The code points of UTF-8 text; a byte that is not UTF-8 becomes a lone surrogate, as Python's
// surrogateescape makes it of an argument.
// The code point that starts at byte `i` of UTF-8 text, and its length in bytes.
std::pair<char32_t, std::size_t> CodePointAt(std::string_view bytes, std::size_t i) {
  const auto b = static_cast<unsigned char>(bytes[i]);
  const std::size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
  char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
  bool ok = len != 0 && i + len <= bytes.size();
  for (std::size_t k = 1; ok && k < len; ++k) {
    const auto next = static_cast<unsigned char>(bytes[i + k]);
    ok = (next >> 6) == 2;
    c = (c << 6) | (next & 0x3F);
  }
  if (ok && len > 1) {
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    ok = c >= kLeast[len] && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
  }
  if (!ok) return {0xDC00 + b, 1};
  return {c, len};
}
std::u32string Decode(std::string_view bytes) {
  std::u32string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const auto [c, len] = CodePointAt(bytes, i);
    out.push_back(c);
    i += len;
  }
  return out;
}

// Where the code points of valid UTF-8 text start: the byte of every kStep-th one, so that any
// code point is found by stepping over fewer than kStep from a mark, in a few bytes per kStep
// code points instead of four bytes each. The code point sought last is kept too, as the rules
// mostly read one code point after another.
struct Utf8Marks {
  static constexpr std::size_t kStep = 256;
  std::string_view bytes;
  std::vector<std::size_t> marks;
  mutable std::size_t seen = 0;       // a code point
  mutable std::size_t seen_byte = 0;  // and its byte

  // The byte where code point `at` starts.
  std::size_t ByteOf(std::size_t at) const {
    const std::size_t near = seen > at ? seen - at : at - seen;
    if (near < kStep) {
      seen_byte = Step(seen, seen_byte, at);
    } else {
      const std::size_t mark = at / kStep;
      seen_byte = Step(mark * kStep, marks[mark], at);
    }
    seen = at;
    return seen_byte;
  }
  char32_t At(std::size_t at) const { return CodePointAt(bytes, ByteOf(at)).first; }

  // From the byte of code point `from`, that of code point `to`.
  std::size_t Step(std::size_t from, std::size_t byte, std::size_t to) const {
    for (; from < to; ++from) byte += Length(bytes[byte]);
    for (; from > to; --from) {
      do --byte;
      while ((static_cast<unsigned char>(bytes[byte]) & 0xC0) == 0x80);
    }
    return byte;
  }
  // The length of the code point whose first byte is `lead`.
  static std::size_t Length(char lead) {
    const auto b = static_cast<unsigned char>(lead);
    return b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
  }
};

// A view of code points, as std::u32string_view gives them: of an array of them, of ASCII bytes
// (each its own code point), or of valid UTF-8 read through its marks. A long value is so read
// where it stands instead of through a copy of four bytes a character.
class Text {
  enum class Kind : unsigned char { kWide, kAscii, kUtf8 };

 public:
  static constexpr std::size_t npos = std::u32string_view::npos;

  // Goes through the code points one after the other, UTF-8 without the marks.
  class iterator {
   public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = char32_t;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = char32_t;

    iterator() = default;
    iterator(const Text& text, std::size_t at) : data_(text.data_), kind_(text.kind_), at_(text.start_ + at) {
      if (kind_ == Kind::kUtf8) byte_ = Marks()->ByteOf(at_);
    }
    char32_t operator*() const {
      switch (kind_) {
        case Kind::kWide: return static_cast<const char32_t*>(data_)[at_];
        case Kind::kAscii: return static_cast<unsigned char>(static_cast<const char*>(data_)[at_]);
        case Kind::kUtf8: break;
      }
      return CodePointAt(Marks()->bytes, byte_).first;
    }
    iterator& operator++() { return *this += 1; }
    iterator operator++(int) {
      iterator old = *this;
      ++*this;
      return old;
    }
    iterator& operator--() { return *this -= 1; }
    iterator operator--(int) {
      iterator old = *this;
      --*this;
      return old;
    }
    iterator& operator+=(difference_type n) {
      const auto to = static_cast<std::size_t>(static_cast<difference_type>(at_) + n);
      if (kind_ == Kind::kUtf8) byte_ = Marks()->Step(at_, byte_, to);
      at_ = to;
      return *this;
    }
    iterator& operator-=(difference_type n) { return *this += -n; }
    friend iterator operator+(iterator it, difference_type n) { return it += n; }
    friend bool operator==(const iterator& a, const iterator& b) { return a.at_ == b.at_; }

   private:
    const Utf8Marks* Marks() const { return static_cast<const Utf8Marks*>(data_); }

    const void* data_ = nullptr;
    Kind kind_ = Kind::kWide;
    std::size_t at_ = 0;    // of the whole text
    std::size_t byte_ = 0;  // of UTF-8, where at_ starts
  };

  constexpr Text() = default;
  constexpr Text(std::u32string_view wide) : data_(wide.data()), size_(wide.size()) {}
  constexpr Text(const char32_t* wide) : Text(std::u32string_view(wide)) {}
  Text(const std::u32string& wide) : Text(std::u32string_view(wide)) {}
  // `bytes` must be ASCII.
  static Text Ascii(std::string_view bytes) {
    Text out;
    out.data_ = bytes.data();
    out.kind_ = Kind::kAscii;
    out.size_ = bytes.size();
    return out;
  }
  // `utf8.bytes` must be valid UTF-8 of `size` code points; `utf8` must outlive the view.
  static Text Utf8(const Utf8Marks& utf8, std::size_t size) {
    Text out;
    out.data_ = &utf8;
    out.kind_ = Kind::kUtf8;
    out.size_ = size;
    return out;
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  char32_t operator[](std::size_t i) const {
    switch (kind_) {
      case Kind::kWide: return static_cast<const char32_t*>(data_)[start_ + i];
      case Kind::kAscii: return static_cast<unsigned char>(static_cast<const char*>(data_)[start_ + i]);
      case Kind::kUtf8: break;
    }
    return static_cast<const Utf8Marks*>(data_)->At(start_ + i);
  }
  char32_t front() const { return (*this)[0]; }
  char32_t back() const { return (*this)[size_ - 1]; }
  iterator begin() const { return iterator(*this, 0); }
  iterator end() const { return iterator(*this, size_); }

  void remove_prefix(std::size_t n) {
    start_ += n;
    size_ -= n;
  }
  void remove_suffix(std::size_t n) { size_ -= n; }
  Text substr(std::size_t pos, std::size_t n = npos) const {
    if (pos > size_) [[unlikely]] OutOfRange();
    Text out = *this;
    out.start_ += pos;
    out.size_ = std::min(n, size_ - pos);
    return out;
  }

  std::size_t find(char32_t c, std::size_t pos = 0) const {
    for (std::size_t i = pos; i < size_; ++i) {
      if ((*this)[i] == c) return i;
    }
    return npos;
  }
  std::size_t find(Text part, std::size_t pos = 0) const {
    if (part.size_ > size_) return npos;
    for (std::size_t i = pos; i + part.size_ <= size_; ++i) {
      if (substr(i, part.size_) == part) return i;
    }
    return npos;
  }
  std::size_t rfind(char32_t c, std::size_t pos = npos) const {
    if (size_ == 0) return npos;
    for (std::size_t i = std::min(pos, size_ - 1) + 1; i-- > 0;) {
      if ((*this)[i] == c) return i;
    }
    return npos;
  }
  std::size_t find_first_not_of(char32_t c, std::size_t pos = 0) const {
    for (std::size_t i = pos; i < size_; ++i) {
      if ((*this)[i] != c) return i;
    }
    return npos;
  }

  explicit operator std::u32string() const { return std::u32string(begin(), end()); }

  friend bool operator==(const Text& a, const Text& b) {
    return a.size_ == b.size_ && std::equal(a.begin(), a.end(), b.begin());
  }

 private:
  // As std::u32string_view::substr.
  [[noreturn, gnu::cold, gnu::noinline]] static void OutOfRange() { throw std::out_of_range("Text::substr"); }

  const void* data_ = nullptr;  // char32_t, ASCII bytes or Utf8Marks
  std::size_t start_ = 0;       // of the whole text
  std::size_t size_ = 0;
  Kind kind_ = Kind::kWide;
};

// The code points of UTF-8 text, read where it stands when it is ASCII or valid UTF-8, and
// otherwise decoded. Lives as long as the text.
class CodePoints {
 public:
  explicit CodePoints(std::string_view bytes) {
    if (std::all_of(bytes.begin(), bytes.end(), [](char b) { return static_cast<unsigned char>(b) < 0x80; })) {
      text_ = Text::Ascii(bytes);
      return;
    }
    utf8_.bytes = bytes;
    std::size_t size = 0;
    for (std::size_t i = 0; i < bytes.size(); ++size) {
      if (size % Utf8Marks::kStep == 0) utf8_.marks.push_back(i);
      const auto [c, len] = CodePointAt(bytes, i);
      // A byte that is not UTF-8 stands for a code point of its own, which stepping back over
      // the bytes could not tell: such text is decoded.
      if (c >= 0xDC80 && c <= 0xDCFF && len == 1) {
        utf8_.marks = {};
        wide_ = Decode(bytes);
        text_ = wide_;
        return;
      }
      i += len;
    }
    // A mark for the end too, which views reach.
    if (size % Utf8Marks::kStep == 0) utf8_.marks.push_back(bytes.size());
    text_ = Text::Utf8(utf8_, size);
  }
  CodePoints(const CodePoints&) = delete;
  CodePoints& operator=(const CodePoints&) = delete;
  operator Text() const { return text_; }

 private:
  Utf8Marks utf8_;
  std::u32string wide_;
  Text text_;
};

bool IsSpace(char32_t c) {
  return std::find(std::begin(kPythonSpaces), std::end(kPythonSpaces), c) != std::end(kPythonSpaces);
}

// The value of a decimal digit (Unicode category Nd), or -1.
int DigitValue(char32_t c) {
  if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0');
  if (c < 0x660) return -1;
  const auto* run = std::upper_bound(std::begin(kDigitZeros), std::end(kDigitZeros), c);
  if (run == std::begin(kDigitZeros)) return -1;
  const char32_t zero = *(run - 1);
  return c - zero < 10 ? static_cast<int>(c - zero) : -1;
}
bool IsDigit(char32_t c) { return DigitValue(c) >= 0; }
bool IsAsciiDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

// str.strip() without arguments.
Text Strip(Text t) {
  while (!t.empty() && IsSpace(t.front())) t.remove_prefix(1);
  while (!t.empty() && IsSpace(t.back())) t.remove_suffix(1);
  return t;
}

// Case-insensitive equality with a lowercase ASCII letter as Python's re sees it (Unicode rules:
// "ſ" is an s, the Kelvin sign a k, the dotted and dotless I are i).
bool LetterIs(char32_t c, char lower) {
  if (c == static_cast<char32_t>(lower) || c == static_cast<char32_t>(lower - 'a' + 'A')) return true;
  switch (lower) {
    case 's':
      return c == 0x17F;
    case 'k':
      return c == 0x212A;
    case 'i':
      return c == 0x130 || c == 0x131;
    default:
      return false;
  }
}

// t starts with `word` (ASCII), case-insensitively as Python's re compares.
bool StartsNoCase(const Text& t, std::string_view word) {
  if (t.size() < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    const char w = word[i];
    if (w >= 'a' && w <= 'z' ? !LetterIs(t[i], w) : t[i] != static_cast<char32_t>(w)) return false;
  }
  return true;
}

bool Equals(const Text& t, std::string_view ascii) {
  return t.size() == ascii.size() && std::equal(t.begin(), t.end(), ascii.begin(), [](char32_t a, char b) {
           return a == static_cast<char32_t>(static_cast<unsigned char>(b));
         });
}

// ASCII letters lowered, as str.lower() does them; the Kelvin sign lowers to k. Other code points
// stay, which is right for comparing with ASCII names: none of them lowers to an ASCII letter.
char32_t LowerOf(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 32;
  if (c == 0x212A) return U'k';
  return c;
}
std::u32string Lower(Text t) {
  std::u32string out(t);
  for (char32_t& c : out) c = LowerOf(c);
  return out;
}
// str.upper() for comparing with ASCII names: the dotless i uppers to I, the long s to S.
char32_t UpperOf(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - 32;
  if (c == 0x131) return U'I';
  if (c == 0x17F) return U'S';
  return c;
}
// Equals of `t` with its code points mapped by `map` (LowerOf, UpperOf), without a copy of it.
template <class Map>
bool EqualsMapped(const Text& t, std::string_view ascii, Map map) {
  return t.size() == ascii.size() && std::equal(t.begin(), t.end(), ascii.begin(), [&](char32_t a, char b) {
           return map(a) == static_cast<char32_t>(static_cast<unsigned char>(b));
         });
}

// Python's \w: what str.isalnum() takes, and _.
bool IsWord(char32_t c) {
  if (c < 0x80) return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || IsAsciiDigit(c) || c == U'_';
  const auto* run = std::upper_bound(std::begin(kWordRuns), std::end(kWordRuns), c,
                                     [](char32_t x, const char32_t(&r)[2]) { return x < r[0]; });
  return run != std::begin(kWordRuns) && c <= (*(run - 1))[1];
}

std::string Quote(std::string_view value) {
  std::string out;
  out.reserve(value.size() + 2);
  out.push_back('"');
  out.append(value);
  out.push_back('"');
  return out;
}

// ---- Numbers as Python reads them -----------------------------------------------------------

// int() and float() take Python's white space around a number, except the ASCII separators
// U+001C to U+001F, which str.strip() takes.
Text StripNumber(Text t) {
  const auto space = [](char32_t c) { return IsSpace(c) && !(c >= 0x1C && c <= 0x1F); };
  while (!t.empty() && space(t.front())) t.remove_prefix(1);
  while (!t.empty() && space(t.back())) t.remove_suffix(1);
  return t;
}

// Python refuses to read an integer of more than 4300 digits (sys.get_int_max_str_digits()).
constexpr std::size_t kMaxIntDigits = 4300;

struct PyInt {
  bool negative = false;
  std::int64_t value = 0;  // saturated at the int64 limits
};

// int(text).
std::optional<PyInt> ParseInt(Text t) {
  t = StripNumber(t);
  PyInt out;
  if (!t.empty() && (t.front() == U'+' || t.front() == U'-')) {
    out.negative = t.front() == U'-';
    t.remove_prefix(1);
  }
  std::size_t digits = 0;
  bool after_digit = false;
  for (char32_t c : t) {
    if (c == U'_') {
      if (!after_digit) return std::nullopt;
      after_digit = false;
      continue;
    }
    const int d = DigitValue(c);
    if (d < 0) return std::nullopt;
    ++digits;
    after_digit = true;
    if (out.value > (INT64_MAX - d) / 10)
      out.value = INT64_MAX;
    else
      out.value = out.value * 10 + d;
  }
  if (digits == 0 || !after_digit || digits > kMaxIntDigits) return std::nullopt;
  if (out.negative) out.value = -out.value;
  return out;
}

// The value strtod gives a decimal text "[+-][digits][.digits][e[+-]digits]" with a digit in
// the mantissa, by the JSON reader's correctly rounding routine: it does not depend on the
// locale, and keeps strtod, with the long double arithmetic it brings, out of the WebAssembly
// build.
double ReadDecimal(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  double value = 0;
  if (!json::ToDouble(json::NumberToken{text.data(), text.data() + text.size(), false}, value)) value = HUGE_VAL;
  return negative ? -value : value;
}

// float(text).
std::optional<double> ParseFloat(Text t) {
  t = StripNumber(t);
  std::string ascii;
  for (char32_t c : t) {
    const int d = DigitValue(c);
    if (d >= 0)
      ascii.push_back(static_cast<char>('0' + d));
    else if (c < 0x80)
      ascii.push_back(static_cast<char>(c));
    else
      return std::nullopt;
  }
  std::string_view s = ascii;
  std::string clean;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    clean.push_back(s.front());
    s.remove_prefix(1);
  }
  std::string lower;
  for (char c : s) lower.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);
  if (lower == "inf" || lower == "infinity" || lower == "nan") {
    return lower == "nan" ? std::nan("") : clean == "-" ? -HUGE_VAL : HUGE_VAL;
  }
  // digits: a digit, then digits each after at most one underscore.
  std::size_t i = 0;
  auto digits = [&]() {
    const std::size_t start = i;
    while (i < s.size()) {
      if (s[i] >= '0' && s[i] <= '9') {
        clean.push_back(s[i++]);
      } else if (s[i] == '_' && i > start && i + 1 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '9') {
        ++i;
      } else {
        break;
      }
    }
    return i > start;
  };
  const bool whole = digits();
  bool fraction = false;
  if (i < s.size() && s[i] == '.') {
    clean.push_back(s[i++]);
    fraction = digits();
  }
  if (!whole && !fraction) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    clean.push_back(s[i++]);
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) clean.push_back(s[i++]);
    if (!digits()) return std::nullopt;
  }
  if (i != s.size()) return std::nullopt;
  return ReadDecimal(clean);
}

// The digits of `t` from `i` on as ASCII, for ReadDecimal; advances `i` past them.
std::string TakeDigits(Text t, std::size_t& i, bool unicode) {
  std::string out;
  while (i < t.size() && (unicode ? IsDigit(t[i]) : IsAsciiDigit(t[i])))
    out.push_back(static_cast<char>('0' + DigitValue(t[i++])));
  return out;
}

// ---- The rule families ----------------------------------------------------------------------

using Message = std::string;  // empty: yt-dlp takes the value

// Retry counts: "inf", "infinite" or what int() reads.
Message Retries(std::string_view value, Text t) {
  if (Equals(t, "inf") || Equals(t, "infinite") || ParseInt(t)) return {};
  return Quote(value) +
         " is not a retry count: yt-dlp takes a whole number (digits with an optional sign), "
         "\"inf\" or \"infinite\"";
}

// Byte quantities (parse_bytes): a number, then optionally a unit of K, M, G, T, P, E, Z or Y,
// in either case.
Message Bytes(std::string_view value, Text t) {
  // Uppered only where a unit is looked for: that changes no digit, '.' or white space.
  const Text u = t;
  std::size_t i = 0;
  std::string number = TakeDigits(u, i, true);
  bool ok = !number.empty();
  if (ok && i < u.size() && u[i] == U'.') {
    ++i;
    const std::string fraction = TakeDigits(u, i, true);
    ok = !fraction.empty();
    number += "." + fraction;
  }
  int power = 0;
  if (ok && i < u.size()) {
    while (i < u.size() && IsSpace(u[i])) ++i;
    static constexpr std::u32string_view kUnits = U"KMGTPEZY";
    const std::size_t unit = i < u.size() ? kUnits.find(UpperOf(u[i])) : std::u32string_view::npos;
    ok = unit != std::u32string_view::npos && i + 1 == u.size();
    power = static_cast<int>(unit) + 1;
  }
  if (!ok) {
    return Quote(value) +
           " is not a size: yt-dlp takes a number with an optional fraction (\"50\", \"4.2\"), "
           "then optionally one of the units K, M, G, T, P, E, Z, Y (\"50K\", \"4.2M\")";
  }
  if (!std::isfinite(ReadDecimal(number) * std::pow(1024.0, power))) {
    return Quote(value) + " is too large a size for yt-dlp to read";
  }
  return {};
}

// Days from 1970-01-01 of a proleptic Gregorian date.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}
struct Civil {
  std::int64_t y;
  unsigned m, d;
};
Civil CivilFromDays(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}
bool IsLeap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
unsigned MonthDays(std::int64_t y, unsigned m) {
  static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}
const std::int64_t kFirstDay = DaysFromCivil(1, 1, 1);

// Today in UTC, as yt-dlp's utcnow() has it.
std::int64_t Today() {
  const auto now = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
  return now.time_since_epoch().count();
}

// A date as yt-dlp reads --date, --datebefore and --dateafter: YYYYMMDD, or now, today or
// yesterday, optionally less a number of days, weeks, months or years. The day, or the message.
struct DateRead {
  std::int64_t day = 0;
  Message error;
};
DateRead ReadDate(std::string_view value, Text t) {
  DateRead out;
  const auto bad = [&] {
    out.error = Quote(value) +
                " is not a date: yt-dlp takes YYYYMMDD (\"20230304\"), or now, today or yesterday, "
                "optionally followed by -N and one of day, week, month, year with an optional s (\"today-2weeks\")";
    return out;
  };
  if (t.size() == 8 && std::all_of(t.begin(), t.end(), IsDigit)) {
    // strptime("%Y%m%d"): a month of two ASCII digits, a day of two digits of which the first is ASCII.
    const std::int64_t year =
        DigitValue(t[0]) * 1000 + DigitValue(t[1]) * 100 + DigitValue(t[2]) * 10 + DigitValue(t[3]);
    const bool month_ok =
        (t[4] == U'1' && t[5] >= U'0' && t[5] <= U'2') || (t[4] == U'0' && t[5] >= U'1' && t[5] <= U'9');
    const bool day_ok = (t[6] == U'3' && (t[7] == U'0' || t[7] == U'1')) ||
                        ((t[6] == U'1' || t[6] == U'2') && IsDigit(t[7])) ||
                        (t[6] == U'0' && t[7] >= U'1' && t[7] <= U'9');
    if (!month_ok || !day_ok || year < 1) {
      out.error = Quote(value) +
                  " is not a date of the calendar: yt-dlp takes YYYYMMDD with a month from 01 to 12, "
                  "a day of that month and a year from 0001";
      return out;
    }
    const auto month = static_cast<unsigned>((t[4] - U'0') * 10 + (t[5] - U'0'));
    const auto day = static_cast<unsigned>(DigitValue(t[6]) * 10 + DigitValue(t[7]));
    if (day > MonthDays(year, month)) {
      out.error = Quote(value) + " is not a date of the calendar: the month has " +
                  std::to_string(MonthDays(year, month)) + " days";
      return out;
    }
    out.day = DaysFromCivil(year, month, day);
    return out;
  }
  std::size_t i = 0;
  std::int64_t start = Today();
  if (t.substr(0, 3) == U"now") {
    i = 3;
  } else if (t.substr(0, 5) == U"today") {
    i = 5;
  } else if (t.substr(0, 9) == U"yesterday") {
    i = 9;
    start -= 1;
  } else {
    return bad();
  }
  out.day = start;
  if (i == t.size()) return out;
  if (t[i] != U'-') return bad();
  ++i;
  const std::size_t digits_from = i;
  while (i < t.size() && IsDigit(t[i])) ++i;
  if (i == digits_from) return bad();
  const Text digits = t.substr(digits_from, i - digits_from);
  Text unit = t.substr(i);
  if (!unit.empty() && unit.back() == U's') unit.remove_suffix(1);
  const bool days = unit == U"day", weeks = unit == U"week", months = unit == U"month", years = unit == U"year";
  if (!days && !weeks && !months && !years) return bad();
  const std::optional<PyInt> count = ParseInt(digits);
  const auto too_far = [&] {
    out.error = Quote(value) + " is a date before the year 1 or too far back for yt-dlp to compute";
    return out;
  };
  if (!count) return too_far();
  const std::int64_t n = count->value;
  if (days || weeks) {
    const std::int64_t limit = 999999999;  // the most days a Python timedelta holds
    if (n > (weeks ? limit / 7 : limit)) return too_far();
    out.day = start - n * (weeks ? 7 : 1);
    if (out.day < kFirstDay) return too_far();
    return out;
  }
  const Civil from = CivilFromDays(start);
  if (n > 12 * 10000) return too_far();
  const std::int64_t back = months ? n : n * 12;
  const std::int64_t month0 = static_cast<std::int64_t>(from.m) - 1 - back;
  const std::int64_t year = from.y + (month0 >= 0 ? month0 / 12 : -((-month0 + 11) / 12));
  const auto month = static_cast<unsigned>(month0 - (year - from.y) * 12 + 1);
  if (year < 1) return too_far();
  out.day = DaysFromCivil(year, month, std::min(from.d, MonthDays(year, month)));
  return out;
}

// A duration as parse_duration reads it; nothing when it reads none.
std::optional<double> ReadDuration(Text t) {
  t = Strip(t);
  if (t.empty()) return std::nullopt;
  const auto number = [](Text digits) {
    std::string ascii;
    for (char32_t c : digits) ascii.push_back(static_cast<char>(c));
    return ReadDecimal(ascii);
  };
  const auto all_ascii_digits = [](Text s) { return !s.empty() && std::all_of(s.begin(), s.end(), IsAsciiDigit); };
  // [[[D:]H:]M:]S[.F or :F][Z]
  for (const bool zulu : {false, true}) {
    Text s = t;
    if (zulu) {
      if (s.back() != U'Z') break;
      s.remove_suffix(1);
    }
    std::vector<Text> parts;
    for (std::size_t from = 0;;) {
      const std::size_t colon = s.find(U':', from);
      parts.push_back(s.substr(from, colon == Text::npos ? Text::npos : colon - from));
      if (colon == Text::npos) break;
      from = colon + 1;
    }
    Text fraction;
    char32_t fraction_mark = 0;
    if (const std::size_t dot = parts.back().find(U'.'); dot != Text::npos) {
      fraction = parts.back().substr(dot + 1);
      parts.back() = parts.back().substr(0, dot);
      fraction_mark = U'.';
    }
    // Greedy: as many parts before the seconds as will match, the last a fraction after ':'.
    for (std::size_t before = std::min<std::size_t>(parts.size() - 1, 3) + 1; before-- > 0;) {
      const std::size_t rest = parts.size() - before - 1;
      if (rest > 1 || (rest == 1 && fraction_mark)) continue;
      bool ok =
          std::all_of(parts.begin(), parts.end(), all_ascii_digits) && (!fraction_mark || all_ascii_digits(fraction));
      ok = ok && (before == 0 || parts[before].size() <= 2);
      if (!ok) continue;
      static constexpr double kUnits[] = {86400, 3600, 60};
      double total = 0;
      for (std::size_t k = 0; k < before; ++k) total += number(parts[k]) * kUnits[3 - before + k];
      total += number(parts[before]);
      if (rest == 1) total += number(std::u32string(U".") + std::u32string(parts.back()));
      if (fraction_mark) total += number(std::u32string(U".") + std::u32string(fraction));
      return total;
    }
  }
  // [P[nY][nM][nW][nD]T][nH][nM][n[.n]S][Z], with unit words, commas and spaces.
  struct Unit {
    std::string_view words[6];
    int value;  // index into the captured values: days, hours, minutes, seconds; -1 for none
  };
  static constexpr Unit kDate[] = {{{"years", "year", "y"}, -1},
                                   {{"months", "month", "m"}, -1},
                                   {{"weeks", "week", "w"}, -1},
                                   {{"days", "day", "d"}, 0}};
  static constexpr Unit kTime[] = {{{"hours", "hour", "h"}, 1}, {{"minutes", "minute", "mins", "min", "m"}, 2}};
  std::array<double, 5> values{};
  std::size_t i = 0;
  const auto skip_spaces = [&](std::size_t& at) {
    while (at < t.size() && IsSpace(t[at])) ++at;
  };
  // One "n unit[,] " at `at`; returns the position after it, or npos.
  const auto component = [&](std::size_t at, const Unit& unit, std::size_t& next) {
    const std::size_t from = at;
    while (at < t.size() && IsAsciiDigit(t[at])) ++at;
    if (at == from) return false;
    const double n = number(t.substr(from, at - from));
    skip_spaces(at);
    for (std::string_view word : unit.words) {
      if (word.empty() || !StartsNoCase(t.substr(at), word)) continue;
      std::size_t after = at + word.size();
      if (after < t.size() && t[after] == U',') ++after;
      skip_spaces(after);
      next = after;
      if (unit.value >= 0) values[static_cast<std::size_t>(unit.value)] = n;
      return true;
    }
    return false;
  };
  // The units never share a first letter with what may follow them, so the first word that
  // matches is the one the regular expression takes; only the date part may have to be undone.
  const auto time_part = [&](std::size_t at) -> bool {
    for (const Unit& unit : kTime) {
      std::size_t next = 0;
      const std::array<double, 5> saved = values;
      if (component(at, unit, next)) {
        at = next;
      } else {
        values = saved;
      }
    }
    {  // seconds
      std::size_t at2 = at;
      const std::size_t from = at2;
      while (at2 < t.size() && IsAsciiDigit(t[at2])) ++at2;
      if (at2 > from) {
        double n = number(t.substr(from, at2 - from));
        double fraction = 0;
        std::size_t at3 = at2;
        if (at3 + 1 < t.size() && t[at3] == U'.' && IsAsciiDigit(t[at3 + 1])) {
          const std::size_t f = ++at3;
          while (at3 < t.size() && IsAsciiDigit(t[at3])) ++at3;
          fraction = number(std::u32string(U".") + std::u32string(t.substr(f, at3 - f)));
        }
        skip_spaces(at3);
        if (at3 < t.size() && LetterIs(t[at3], 's')) {
          ++at3;
          for (std::string_view tail : {"econds", "econd", "ecs", "ec"}) {
            if (StartsNoCase(t.substr(at3), tail)) {
              at3 += tail.size();
              break;
            }
          }
          skip_spaces(at3);
          values[3] = n;
          values[4] = fraction;
          at = at3;
        }
      }
    }
    if (at < t.size() && LetterIs(t[at], 'z')) ++at;
    return at == t.size();
  };
  {
    std::size_t at = 0;
    if (at < t.size() && LetterIs(t[at], 'p')) ++at;
    for (const Unit& unit : kDate) {
      std::size_t next = 0;
      if (component(at, unit, next)) at = next;
    }
    if (at < t.size() && LetterIs(t[at], 't') && time_part(at + 1)) {
      return values[0] * 86400 + values[1] * 3600 + values[2] * 60 + values[3] + values[4];
    }
    values = {};
    if (time_part(i)) return values[1] * 3600 + values[2] * 60 + values[3] + values[4];
  }
  // n hours, n mins, n minutes (the number may have a fraction).
  {
    std::size_t at = 0;
    while (at < t.size() && (IsAsciiDigit(t[at]) || t[at] == U'.')) ++at;
    if (at == 0) return std::nullopt;
    const Text n = t.substr(0, at);
    if (std::count(n.begin(), n.end(), U'.') > 1 || n == U".") return std::nullopt;  // float() refuses it
    skip_spaces(at);
    const Text rest = t.substr(at);
    static constexpr std::string_view kWords[] = {"hours", "hour", "minutes", "minute", "mins.", "mins", "min.", "min"};
    for (std::string_view word : kWords) {
      const bool hours = word.front() == 'h';
      {
        if (!StartsNoCase(rest, word)) continue;
        std::size_t after = word.size();
        if (!hours)
          while (after < rest.size() && IsSpace(rest[after])) ++after;
        if (after < rest.size() && LetterIs(rest[after], 'z')) ++after;
        if (after == rest.size()) return number(n) * (hours ? 3600 : 60);
      }
    }
  }
  return std::nullopt;
}

// --wait-for-video MIN[-MAX].
Message WaitForVideo(std::string_view value, Text t) {
  const std::size_t dash = t.find(U'-');
  const std::optional<double> least = ReadDuration(t.substr(0, dash));
  const std::optional<double> most = dash == Text::npos ? std::nullopt : ReadDuration(t.substr(dash + 1));
  if (!least || (dash != Text::npos && !most)) {
    return Quote(value) +
           " is not a time range to wait: yt-dlp takes a duration in seconds or [[[D:]H:]M:]S, "
           "or MIN-MAX of two (\"30-600\", \"1:00-1h\")";
  }
  if (most && *most < *least) return Quote(value) + ": the longest wait must not be shorter than the shortest";
  return {};
}

// --playlist-items: comma-separated items and ranges [START][:|-][END][:STEP].
Message PlaylistItems(std::string_view value, Text t) {
  const Message bad = Quote(value) +
                      " is not a list of playlist items: yt-dlp takes items and ranges separated by commas, each "
                      "[START][:END][:STEP] or [START]-[END][:STEP] of whole numbers (END also \"inf\"), a step not 0";
  for (std::size_t from = 0;;) {
    const std::size_t comma = t.find(U',', from);
    Text segment = t.substr(from, comma == Text::npos ? Text::npos : comma - from);
    if (segment.empty()) return bad;
    std::size_t i = 0;
    // [+-]?\d+, its value (nothing when int() cannot read it) and whether it is there.
    const auto number = [&](std::optional<PyInt>& out) {
      const std::size_t start = i;
      if (i < segment.size() && (segment[i] == U'+' || segment[i] == U'-')) ++i;
      const std::size_t digits = i;
      while (i < segment.size() && IsDigit(segment[i])) ++i;
      if (i == digits) {
        i = start;
        return false;
      }
      out = ParseInt(segment.substr(start, i - start));
      return true;
    };
    std::optional<PyInt> start, step;
    const bool has_start = number(start);
    bool has_range = false;
    if (i < segment.size() && (segment[i] == U':' || segment[i] == U'-')) {
      has_range = true;
      ++i;
      std::optional<PyInt> end;
      if (!number(end)) {
        if (segment.substr(i, 8) == U"infinite")
          i += 8;
        else if (segment.substr(i, 3) == U"inf")
          i += 3;
      }
      if (i < segment.size() && segment[i] == U':') {
        ++i;
        if (!number(step))
          --i;
        else if (step && step->value == 0)
          return bad;
      }
    }
    if (i != segment.size() || (!has_range && !has_start)) return bad;
    if (!has_range && !start) return bad;  // int() of the item itself
    if (comma == Text::npos) break;
    from = comma + 1;
  }
  return {};
}

// Formats with optional source rules, "[SOURCE>]FORMAT/...", of yt-dlp's conversions.
Message FormatRules(std::string_view value, Text t, std::initializer_list<std::string_view> formats,
                    std::string_view what) {
  bool ok = true;
  for (std::size_t from = 0; ok;) {
    const std::size_t slash = t.find(U'/', from);
    Text piece = Strip(t.substr(from, slash == Text::npos ? Text::npos : slash - from));
    if (const std::size_t gt = piece.find(U'>'); gt != Text::npos) {
      const Text source = Strip(piece.substr(0, gt));
      ok = !source.empty() && std::all_of(source.begin(), source.end(), IsWord);
      piece = Strip(piece.substr(gt + 1));
    }
    ok = ok && std::any_of(formats.begin(), formats.end(), [&](std::string_view f) { return Equals(piece, f); });
    if (slash == Text::npos) break;
    from = slash + 1;
  }
  if (ok) return {};
  std::string list;
  for (std::string_view f : formats) list += (list.empty() ? "" : ", ") + std::string(f);
  return Quote(value) + " is not " + std::string(what) + ": yt-dlp takes one of " + list +
         ", or several separated by \"/\", each optionally after SOURCE> (\"webm>mp4/mkv\")";
}

Message AudioFormat(std::string_view v, Text t) {
  return FormatRules(v, t, {"best", "mp3", "aac", "m4a", "opus", "vorbis", "flac", "alac", "wav"}, "an audio format");
}
Message ThumbnailFormat(std::string_view v, Text t) {
  return FormatRules(v, t, {"jpg", "png", "webp"}, "a thumbnail format");
}
Message VideoFormat(std::string_view v, Text t) {
  return FormatRules(v, t,
                     {"avi", "flv", "gif", "mkv", "mov", "mp4", "webm", "aac", "aiff", "alac", "flac", "m4a", "mka",
                      "mp3", "ogg", "opus", "vorbis", "wav"},
                     "a video format");
}

// --merge-output-format: yt-dlp only looks at how it starts.
Message MergeFormat(std::string_view value, Text t) {
  for (std::string_view f : {"avi", "flv", "mkv", "mov", "mp4", "webm"}) {
    if (t.size() >= f.size() && Equals(t.substr(0, f.size()), f)) return {};
  }
  return Quote(value) +
         " is not a merge format: yt-dlp takes avi, flv, mkv, mov, mp4 or webm, or several separated by \"/\"";
}

Message SubtitleFormat(std::string_view value, Text t) {
  for (std::string_view f : {"srt", "vtt", "ass", "lrc"}) {
    if (Equals(t, f)) return {};
  }
  return Quote(value) + " is not a subtitle format: yt-dlp takes srt, vtt, ass or lrc";
}

// --audio-quality: a number is at least 0; anything else yt-dlp leaves to ffmpeg.
Message AudioQuality(std::string_view value, Text t) {
  while (!t.empty() && t.front() == U'k') t.remove_prefix(1);
  while (!t.empty() && t.back() == U'k') t.remove_suffix(1);
  while (!t.empty() && t.front() == U'K') t.remove_prefix(1);
  while (!t.empty() && t.back() == U'K') t.remove_suffix(1);
  const std::optional<double> n = ParseFloat(t);
  if (n && std::isfinite(*n) && *n <= -1)
    return Quote(value) + " is a negative audio quality: yt-dlp takes 0 (best) to 10, or a bit rate such as 128K";
  return {};
}

Message TVProvider(std::string_view value, Text) {
  if (std::binary_search(std::begin(kTVProviders), std::end(kTVProviders), value)) return {};
  return Quote(value) + " is not a TV provider yt-dlp knows: `yt-dlp --ap-list-mso` lists them";
}

// A set of names separated by commas, each optionally after "-" to take it out.
Message NameSet(std::string_view value, Text t, std::initializer_list<std::string_view> names, std::string_view what) {
  for (std::size_t from = 0;;) {
    const std::size_t comma = t.find(U',', from);
    // Lowered only where compared: lowering changes neither white space nor '-'.
    Text name = Strip(t.substr(from, comma == Text::npos ? Text::npos : comma - from));
    if (!name.empty() && name.front() == U'-') name.remove_prefix(1);
    if (std::none_of(names.begin(), names.end(), [&](std::string_view n) { return EqualsMapped(name, n, LowerOf); })) {
      std::string list;
      for (std::string_view n : names) list += (list.empty() ? "" : ", ") + std::string(n);
      return Quote(value) + " is not a list of " + std::string(what) + ": yt-dlp takes names separated by commas, " +
             "each optionally after - to leave it out, of " + list;
    }
    if (comma == Text::npos) break;
    from = comma + 1;
  }
  return {};
}
Message CompatOptions(std::string_view v, Text t) {
  return NameSet(v, t,
                 {"all",
                  "youtube-dl",
                  "youtube-dlc",
                  "2021",
                  "2022",
                  "filename",
                  "filename-sanitization",
                  "format-sort",
                  "abort-on-error",
                  "format-spec",
                  "no-playlist-metafiles",
                  "multistreams",
                  "no-live-chat",
                  "playlist-index",
                  "list-formats",
                  "no-direct-merge",
                  "no-attach-info-json",
                  "embed-thumbnail-atomicparsley",
                  "no-external-downloader-progress",
                  "embed-metadata",
                  "seperate-video-versions",
                  "no-clean-infojson",
                  "no-keep-subs",
                  "no-certifi",
                  "no-youtube-channel-redirect",
                  "no-youtube-unavailable-videos",
                  "no-youtube-prefer-utc-upload-date"},
                 "compatibility options");
}
Message SponsorMark(std::string_view v, Text t) {
  return NameSet(v, t,
                 {"all", "default", "chapter", "filler", "interaction", "intro", "music_offtopic", "outro",
                  "poi_highlight", "preview", "selfpromo", "sponsor"},
                 "SponsorBlock categories");
}
Message SponsorRemove(std::string_view v, Text t) {
  return NameSet(v, t,
                 {"all", "default", "filler", "interaction", "intro", "music_offtopic", "outro", "preview", "selfpromo",
                  "sponsor"},
                 "SponsorBlock categories to remove");
}

// --format-sort: fields separated by commas, each [+]FIELD[:LIMIT or ~LIMIT].
Message FormatSort(std::string_view value, Text t) {
  for (std::size_t from = 0;;) {
    const std::size_t comma = t.find(U',', from);
    Text field = Strip(t.substr(from, comma == Text::npos ? Text::npos : comma - from));
    if (!field.empty()) {
      if (field.front() == U'+') field.remove_prefix(1);
      std::size_t i = 0;
      while (i < field.size() && field[i] < 0x80 && IsWord(field[i])) ++i;
      bool ok = i > 0 && (i == field.size() || field[i] == U':' || field[i] == U'~');
      ok = ok && field.find(U'\n') == Text::npos;
      if (!ok) {
        return Quote(value) +
               " is not a sort order: yt-dlp takes fields separated by commas, each [+]FIELD of ASCII "
               "letters, digits and _, optionally followed by :LIMIT or ~LIMIT (\"res:720,+size\")";
      }
    }
    if (comma == Text::npos) break;
    from = comma + 1;
  }
  return {};
}

// --cookies-from-browser BROWSER[+KEYRING][:PROFILE][::CONTAINER].
bool IsBrowser(Text name) {
  for (std::string_view b : {"brave", "chrome", "chromium", "edge", "firefox", "opera", "safari", "vivaldi"}) {
    if (EqualsMapped(name, b, LowerOf)) return true;
  }
  return false;
}
bool IsKeyring(Text keyring) {
  return EqualsMapped(keyring, "BASICTEXT", UpperOf) || EqualsMapped(keyring, "GNOMEKEYRING", UpperOf) ||
         EqualsMapped(keyring, "KWALLET", UpperOf);
}
// Whether `s` is \s*.+ in full, where "." takes no line feed.
bool AnyTail(Text s) {
  const std::size_t lf = s.rfind(U'\n');
  if (lf == Text::npos) return !s.empty();
  return lf + 1 < s.size() && std::all_of(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(lf), IsSpace);
}
// Whether `p` (what follows the first ":" of the profile part) is \s*(?!:).+?(\s*::\s*.+)? in
// full, where "." takes no line feed.
bool ProfileTail(Text p) {
  const std::size_t n = p.size();
  std::vector<std::size_t> next_other(n + 1, n);  // the first code point from i on that is not white space
  for (std::size_t i = n; i-- > 0;) next_other[i] = IsSpace(p[i]) ? next_other[i + 1] : i;
  const std::size_t last_lf = p.rfind(U'\n');
  // \s*.+ from j to the end.
  const auto rest_ok = [&](std::size_t j) {
    if (j >= n) return false;
    if (last_lf == Text::npos || j > last_lf) return true;
    return next_other[j] > last_lf && last_lf + 1 < n;
  };
  // \s*::\s*.+ from e to the end.
  const auto container_ok = [&](std::size_t e) {
    const std::size_t q = next_other[e];
    return q + 1 < n && p[q] == U':' && p[q + 1] == U':' && rest_ok(q + 2);
  };
  const std::size_t spaces = next_other[0];
  const std::size_t lf = p.substr(0, spaces).rfind(U'\n');
  const std::size_t s = lf == Text::npos ? 0 : lf + 1;  // the profile cannot hold the line feed
  if (s >= n || (s == spaces && p[s] == U':')) return false;
  for (std::size_t e = s + 1; e <= n; ++e) {
    if (p[e - 1] == U'\n') return false;
    if (e == n || container_ok(e)) return true;
  }
  return false;
}
Message CookiesFromBrowser(std::string_view value, Text t) {
  if (t.empty()) return {};  // yt-dlp ignores an empty one
  const Message bad = Quote(value) +
                      " is not a browser to take cookies from: yt-dlp takes "
                      "BROWSER[+KEYRING][:PROFILE][::CONTAINER]";
  std::size_t i = 0;
  while (i < t.size() && t[i] != U'+' && t[i] != U':') ++i;
  if (i == 0) return bad;
  const Text name = t.substr(0, i);
  Text keyring;
  bool has_keyring = false;
  if (i < t.size() && t[i] == U'+') {
    const std::size_t plus = i++;
    while (i < t.size() && IsSpace(t[i])) ++i;
    std::size_t from = i;
    while (i < t.size() && t[i] != U':') ++i;
    if (from == i && from > plus + 1) from = i - 1;  // \s* gives one space back to the keyring
    if (from == i) return bad;
    keyring = t.substr(from, i - from);
    has_keyring = true;
  }
  const Text rest = t.substr(i);  // empty or from a ":"
  const bool form =
      rest.empty() || (rest.substr(0, 2) == U"::" && AnyTail(rest.substr(2))) || ProfileTail(rest.substr(1));
  if (!form) return bad;
  if (!IsBrowser(name)) {
    return Quote(value) +
           ": yt-dlp takes cookies from brave, chrome, chromium, edge, firefox, opera, safari or vivaldi";
  }
  if (has_keyring && !IsKeyring(keyring)) {
    return Quote(value) + ": yt-dlp reads the keyrings basictext, gnomekeyring and kwallet";
  }
  return {};
}

// --geo-bypass-country and --geo-bypass-ip-block: a two-letter code or IP/PREFIX.
Message GeoCode(std::string_view value, Text t) {
  if (t.size() == 2) return {};  // a code yt-dlp does not know is ignored
  const Message bad = Quote(value) +
                      " is not a country or IP block: yt-dlp takes a two-letter country code or an IPv4 block in CIDR "
                      "notation (\"35.190.0.0/16\")";
  const std::size_t slash = t.find(U'/');
  if (slash == Text::npos || t.find(U'/', slash + 1) != Text::npos) return bad;
  const std::string address(value.substr(0, value.find('/')));
  in_addr parsed{};
  if (address.find('\0') != std::string::npos || inet_aton(address.c_str(), &parsed) == 0) return bad;
  const std::optional<PyInt> prefix = ParseInt(t.substr(slash + 1));
  if (!prefix || prefix->value < 0) return bad;
  return {};
}

// How yt-dlp splits the value of an option of KEY:VALUE pairs: (?i)KEY(,KEY)*:VALUE, with the
// keys lowered; VALUE runs to the end, or to a line feed that ends the text. Nothing when the value
// does not start with keys and ":". With no `names`, a key is a run of word characters and "-".
struct Keyed {
  std::vector<std::u32string> keys;
  Text value;
  std::size_t colon = 0;  // where the ":" before the value stands
};
// With `ran_out`, also tells whether the keys failed only for want of more text.
std::optional<Keyed> SplitKeys(const Text& t, std::initializer_list<std::string_view> names, bool multiple,
                               bool* ran_out = nullptr) {
  Keyed out;
  std::size_t i = 0;
  const auto fail = [&]() -> std::optional<Keyed> {
    if (ran_out != nullptr) *ran_out = i + 32 >= t.size();  // 32: longer than any key name
    return std::nullopt;
  };
  for (;;) {
    std::size_t length = 0;
    if (names.size() == 0) {
      while (i + length < t.size() && (IsWord(t[i + length]) || t[i + length] == U'-')) ++length;
    } else {
      for (std::string_view name : names) {
        if (StartsNoCase(t.substr(i), name)) {
          length = name.size();
          break;
        }
      }
    }
    if (length == 0) return fail();
    out.keys.push_back(Lower(t.substr(i, length)));
    i += length;
    if (i < t.size() && t[i] == U',' && multiple) {
      ++i;
      continue;
    }
    if (i >= t.size() || t[i] != U':') return fail();
    const Text after = t.substr(i + 1);
    const std::size_t lf = after.find(U'\n');
    if (lf != Text::npos && lf + 1 != after.size()) return std::nullopt;
    out.value = after.substr(0, lf);
    out.colon = i;
    return out;
  }
}

// The element of a list of KEY:VALUE options that yt-dlp keeps for each key: the last. The list
// is read twice, so that only one element is held decoded at a time, however long the list.
template <class Check>
void LastPerKey(const std::vector<std::string>& list, std::initializer_list<std::string_view> names,
                std::string_view default_key, Check&& check) {
  std::map<std::u32string, std::size_t> last;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const CodePoints text(list[i]);
    const std::optional<Keyed> keyed = SplitKeys(text, names, true);
    if (!keyed) {
      last[std::u32string(default_key.begin(), default_key.end())] = i;
      continue;
    }
    for (const std::u32string& key : keyed->keys) last[key] = i;
  }
  std::vector<std::size_t> kept;
  kept.reserve(last.size());
  for (const auto& entry : last) kept.push_back(entry.second);
  std::sort(kept.begin(), kept.end());
  kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
  for (std::size_t i : kept) {
    const CodePoints text(list[i]);
    const std::optional<Keyed> keyed = SplitKeys(text, names, true);
    check(i, keyed ? keyed->value : Text(text));
  }
}

Message SleepExpression(std::string_view value, Text expr) {
  expr = Strip(expr);
  std::size_t i = 0;
  if (expr.substr(0, 7) == U"linear=")
    i = 7;
  else if (expr.substr(0, 4) == U"exp=")
    i = 4;
  const auto number = [&]() {
    const std::size_t from = i;
    while (i < expr.size() && IsDigit(expr[i])) ++i;
    if (i == from) return false;
    if (i + 1 < expr.size() && expr[i] == U'.' && IsDigit(expr[i + 1])) {
      ++i;
      while (i < expr.size() && IsDigit(expr[i])) ++i;
    }
    return true;
  };
  bool ok = number();
  if (ok && i < expr.size()) {  // rest: ":" | ":N" | "::N" | ":N:N"
    ok = expr[i++] == U':';
    if (ok && i < expr.size()) {
      if (expr[i] == U':') {
        ++i;
        ok = number();
      } else {
        ok = number();
        if (ok && i < expr.size()) ok = expr[i++] == U':' && number();
      }
    }
    ok = ok && i == expr.size();
  }
  if (ok) return {};
  return Quote(value) +
         " is not a retry sleep: yt-dlp takes [TYPE:]EXPR with TYPE http, fragment, file_access or extractor, "
         "and EXPR a number of seconds, linear=START[:END[:STEP]] or exp=START[:END[:BASE]]";
}

// ---- Output templates -------------------------------------------------------------------------

// yt-dlp checks a template by formatting it with Python's % operator and a mapping that gives 0
// for every key, after two rewrites: its own conversions (l, j, h, q, B, U, D, S) become s, and a
// % that starts no (KEY) becomes a literal one. Before all that it expands environment variables
// and a leading ~, so a template with either is left to yt-dlp. Templates are read as UTF-8 bytes
// (what matters is ASCII), so that a long one is never held decoded.

constexpr std::string_view kOwnConversions = "ljhqBUDS";
constexpr std::string_view kFlags = "#0-+ ";

// The length in bytes of the decimal digit (any script's) at byte `i`, or 0.
std::size_t DigitAt(std::string_view t, std::size_t i) {
  if (i >= t.size()) return 0;
  const auto [c, len] = CodePointAt(t, i);
  return IsDigit(c) ? len : 0;
}

// The text with `rewrite(out, run, at)` deciding on each run of % that is odd, the last % of which
// stands at `at`; even runs are literal. `rewrite` returns where the text goes on.
template <class Rewrite>
std::string EachOddRun(std::string_view t, Rewrite&& rewrite) {
  std::string out;
  out.reserve(t.size() + 16);
  for (std::size_t i = 0; i < t.size();) {
    const std::size_t percent = t.find('%', i);
    if (percent == std::string_view::npos) {
      out.append(t.substr(i));
      break;
    }
    out.append(t.substr(i, percent - i));
    std::size_t k = percent;
    while (k < t.size() && t[k] == '%') ++k;
    if ((k - percent) % 2 == 0) {
      out.append(t.substr(percent, k - percent));
      i = k;
      continue;
    }
    i = rewrite(out, t.substr(percent, k - percent), k - 1);
  }
  return out;
}

std::string RewriteOwnConversions(std::string_view t) {
  return EachOddRun(t, [&](std::string& out, std::string_view run, std::size_t at) {
    std::size_t p = at + 1;
    if (p < t.size() && t[p] == '(') {
      const std::size_t close = t.find(')', p);
      if (close != std::string_view::npos) p = close + 1;
    }
    while (p < t.size() && kFlags.find(t[p]) != std::string_view::npos) ++p;
    for (std::size_t len; (len = DigitAt(t, p)) != 0;) p += len;
    if (p + 1 < t.size() && t[p] == '.' && DigitAt(t, p + 1) != 0) {
      ++p;
      for (std::size_t len; (len = DigitAt(t, p)) != 0;) p += len;
    }
    std::size_t end = 0;
    if (p + 1 < t.size() && (t[p] == 'h' || t[p] == 'l' || t[p] == 'L') &&
        kOwnConversions.find(t[p + 1]) != std::string_view::npos) {
      end = p + 2;
    } else if (p < t.size() && kOwnConversions.find(t[p]) != std::string_view::npos) {
      end = p + 1;
    }
    if (end == 0) {
      out.append(run);
      return at + 1;
    }
    const std::size_t start = at + 1 - run.size();
    out.append(t.substr(start, end - 1 - start));
    out.push_back('s');
    return end;
  });
}

std::string EscapeBarePercents(std::string_view t) {
  return EachOddRun(t, [&](std::string& out, std::string_view run, std::size_t at) {
    const bool keeps = t.substr(at + 1, 2) == "()" || (at + 1 < t.size() && (t[at + 1] == '(' || t[at + 1] == '\0'));
    if (!keeps) out.push_back('%');
    out.append(run);
    return at + 1;
  });
}

// What Python's % operator says of the text with a mapping argument; empty when it formats.
std::string PercentFormat(std::string_view t) {
  constexpr std::int64_t kMaxWidth = INT64_MAX;  // PY_SSIZE_T_MAX
  constexpr std::int64_t kMaxPrecision = INT32_MAX;
  const auto digit = [&](std::size_t i) { return i < t.size() && t[i] >= '0' && t[i] <= '9'; };
  for (std::size_t i = t.find('%'); i != std::string_view::npos && i < t.size(); i = t.find('%', i)) {
    ++i;
    if (i < t.size() && t[i] == '%') {  // %% is a %, and only right after the %
      ++i;
      continue;
    }
    if (i < t.size() && t[i] == '(') {
      std::size_t depth = 1;
      for (++i; i < t.size() && depth > 0; ++i) {
        if (t[i] == '(')
          ++depth;
        else if (t[i] == ')')
          --depth;
      }
      if (depth > 0) return "a ( opens a field that no ) closes";
    }
    while (i < t.size() && kFlags.find(t[i]) != std::string_view::npos) ++i;
    if (i < t.size() && t[i] == '*') return "a width of * takes no field";
    for (std::int64_t width = 0; digit(i); ++i) {
      const int d = t[i] - '0';
      if (width > (kMaxWidth - d) / 10) return "a width too large";
      width = width * 10 + d;
    }
    if (i < t.size() && t[i] == '.') {
      ++i;
      if (i < t.size() && t[i] == '*') return "a precision of * takes no field";
      for (std::int64_t precision = 0; digit(i); ++i) {
        const int d = t[i] - '0';
        if (precision > (kMaxPrecision - d) / 10) return "a precision too large";
        precision = precision * 10 + d;
      }
    }
    if (i < t.size() && (t[i] == 'h' || t[i] == 'l' || t[i] == 'L')) ++i;
    if (i == t.size()) return "a % at the end starts no conversion";
    constexpr std::string_view kConversions = "diouxXeEfFgGcrsa";
    if (kConversions.find(t[i]) == std::string_view::npos)
      return "a conversion that is not one of Python's or yt-dlp's";
    ++i;
  }
  return {};
}

Message Template(std::string_view value, std::string_view t, std::string_view what) {
  if (t.find('%') == std::string_view::npos || t.find('$') != std::string_view::npos ||
      (!t.empty() && t.front() == '~')) {
    return {};
  }
  const std::string problem = PercentFormat(EscapeBarePercents(RewriteOwnConversions(t)));
  if (problem.empty()) return {};
  return Quote(value) + " is not " + std::string(what) + " yt-dlp takes: " + problem +
         " (a field is %(NAME)s, with a conversion of Python's or l, j, h, q, B, U, D, S; %% is a %)";
}

// The text after the keys of an option of [KEYS:]TEXT, as SplitKeys finds them, or the whole text.
// The keys are decoded from a prefix only, so that a long text is never held decoded.
std::string_view AfterKeys(std::string_view t, std::initializer_list<std::string_view> names, bool multiple) {
  // Keys end at a ":", so a text without one has none.
  if (t.find(':') == std::string_view::npos) return t;
  constexpr std::size_t kPrefix = 4096;  // code points, more than any run of keys yt-dlp takes needs
  std::u32string prefix;
  std::vector<std::size_t> offsets;  // the byte where each code point of the prefix starts
  std::size_t i = 0;
  while (i < t.size() && prefix.size() < kPrefix) {
    const auto [c, len] = CodePointAt(t, i);
    prefix.push_back(c);
    offsets.push_back(i);
    i += len;
  }
  offsets.push_back(i);
  bool ran_out = false;
  std::optional<Keyed> keyed = SplitKeys(prefix, names, multiple, &ran_out);
  if (!keyed && ran_out && i < t.size()) {
    // Keys that run past the prefix: only the whole text tells.
    prefix = Decode(t);
    offsets.clear();
    for (std::size_t at = 0; at < t.size(); at += CodePointAt(t, at).second) offsets.push_back(at);
    offsets.push_back(t.size());
    keyed = SplitKeys(prefix, names, multiple);
  }
  if (!keyed) return t;
  const std::size_t colon = keyed->colon;
  std::string_view value = t.substr(offsets[colon] + 1);
  const std::size_t lf = value.find('\n');
  if (lf != std::string_view::npos && lf + 1 != value.size()) return t;
  return value.substr(0, lf);
}

Message OutputTemplate(std::string_view value) {
  return Template(value,
                  AfterKeys(value,
                            {"chapter", "subtitle", "thumbnail", "description", "annotation", "infojson", "link",
                             "pl_video", "pl_thumbnail", "pl_description", "pl_infojson"},
                            true),
                  "an output template");
}
Message ProgressTemplate(std::string_view value) {
  return Template(value, AfterKeys(value, {"download-title", "download", "postprocess-title", "postprocess"}, true),
                  "a progress template");
}
Message ChapterTitle(std::string_view value) { return Template(value, value, "a chapter title template"); }

// The text of an option of [WHEN:]TEXT.
std::string_view AfterWhen(std::string_view t) {
  return AfterKeys(
      t, {"pre_process", "after_filter", "video", "before_dl", "post_process", "after_move", "after_video", "playlist"},
      false);
}

// --parse-metadata [WHEN:]FROM:TO: FROM a field name or a template, TO a format or a regular
// expression (Python's, left to it). The first ":" without a "\\" before it that leaves TO
// something parts them.
Message ParseMetadata(std::string_view value) {
  const std::string_view action = AfterWhen(value);
  for (std::size_t k = action.find(':'); k != std::string_view::npos; k = action.find(':', k + 1)) {
    if ((k > 0 && action[k - 1] == '\\') || k + 1 == action.size()) continue;
    std::string from(action.substr(0, k));
    for (std::size_t at = from.find("\\:"); at != std::string::npos; at = from.find("\\:", at)) from.erase(at, 1);
    std::string_view name = from;
    if (!name.empty() && name.back() == '\n') name.remove_suffix(1);
    const bool field = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
      return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    });
    if (field) return {};
    return Template(value, from, "a FROM of --parse-metadata");
  }
  return Quote(value) +
         " is not of the form yt-dlp takes: [WHEN:]FROM:TO, FROM a field or a template and TO a "
         "format or a regular expression (\"title:%(artist)s - %(title)s\")";
}

// --metadata-from-title FORMAT: yt-dlp parses the title with it, and needs one.
Message MetadataFromTitle(std::string_view value) {
  if (!value.empty()) return {};
  return Quote(value) +
         " is an empty format: yt-dlp takes %(FIELD)s fields or a regular expression to parse the title with";
}

// ---- The table ------------------------------------------------------------------------------

using table::GroupIndex;
using table::kAllMembers;
using table::kFirstMember;

constexpr std::size_t IndexOf(GroupIndex group, std::string_view name) {
  const auto g = static_cast<std::size_t>(group);
  for (std::size_t i = kFirstMember[g]; i < kFirstMember[g + 1]; ++i) {
    if (kAllMembers[i].Name == name) return i;
  }
  throw "no such member";  // not a constant expression: a misspelt name does not compile
}
#define DRAVIK_INDEX(Group, Name) (std::integral_constant<std::size_t, IndexOf(GroupIndex::Group, #Name)>::value)

struct Out {
  std::vector<ValueRefusal>& refusals;
  void Add(std::size_t member, std::optional<std::size_t> element, Message message,
           std::vector<std::size_t> others = {}) {
    ValueRefusal r;
    r.Member = &Members()[member];
    r.Element = element;
    r.Message = std::move(message);
    for (std::size_t o : others) r.Others.push_back(&Members()[o]);
    refusals.push_back(std::move(r));
  }
};

struct Row {
  table::ValueRule rule;
  void (*check)(const FlagConfig&, std::size_t member, Out&);
};

// A string member checked by a TextCheck.
#define DRAVIK_TEXT_RULE(Group, Name, fn, takes, unjudged, pattern)                               \
  Row {                                                                                           \
    {DRAVIK_INDEX(Group, Name), takes, unjudged, pattern, std::nullopt, false},                   \
        [](const FlagConfig& c, std::size_t member, Out& out) {                                   \
          const auto& value = c.Group.Name;                                                       \
          if (!value) return;                                                                     \
          const CodePoints t(*value);                                                             \
          if (Message m = fn(*value, t); !m.empty()) out.Add(member, std::nullopt, std::move(m)); \
        }                                                                                         \
  }

// A string member checked on its UTF-8 bytes, never decoded whole.
#define DRAVIK_BYTES_RULE(Group, Name, fn, takes, unjudged, pattern)                           \
  Row {                                                                                        \
    {DRAVIK_INDEX(Group, Name), takes, unjudged, pattern, std::nullopt, false},                \
        [](const FlagConfig& c, std::size_t member, Out& out) {                                \
          const auto& value = c.Group.Name;                                                    \
          if (!value) return;                                                                  \
          if (Message m = fn(*value); !m.empty()) out.Add(member, std::nullopt, std::move(m)); \
        }                                                                                      \
  }

// A number member with a least value.
#define DRAVIK_MIN_RULE(Group, Name, least, exclusive, what)                                                  \
  Row {                                                                                                       \
    {DRAVIK_INDEX(Group, Name),                                                                               \
     exclusive ? "a number above " #least : "a number from " #least,                                          \
     {},                                                                                                      \
     {},                                                                                                      \
     double(least),                                                                                           \
     exclusive},                                                                                              \
        [](const FlagConfig& c, std::size_t member, Out& out) {                                               \
          const auto& value = c.Group.Name;                                                                   \
          if (!value || (exclusive ? *value > least : *value >= least)) return;                               \
          out.Add(member, std::nullopt,                                                                       \
                  std::string(what) + (exclusive ? " must be above " #least : " must not be below " #least)); \
        }                                                                                                     \
  }

constexpr std::string_view kRetriesPattern = {};  // int() takes Unicode digits: no pattern is exact

// The checks across members and of list members, with the rows they belong to.
void CheckPrint(const FlagConfig& c, std::size_t member, Out& out) {
  const auto& list = c.VerbositySimulation.Print;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (Message m = Template(list[i], AfterWhen(list[i]), "a template to print"); !m.empty()) {
      out.Add(member, i, std::move(m));
    }
  }
}
void CheckPrintToFile(const FlagConfig& c, std::size_t member, Out& out) {
  const auto& list = c.VerbositySimulation.PrintToFile;
  for (std::size_t i = 0; i < list.size(); ++i) {
    Message m = Template(list[i].Template, AfterWhen(list[i].Template), "a template to print");
    if (m.empty()) m = Template(list[i].File, list[i].File, "a file name template");
    if (!m.empty()) out.Add(member, i, std::move(m));
  }
}

void CheckPlaylistEnd(const FlagConfig& c, std::size_t member, Out& out) {
  const auto& end = c.VideoSelection.PlaylistEnd;
  if (!end || *end == -1) return;
  const std::int64_t start = c.VideoSelection.PlaylistStart.value_or(1);
  if (*end >= start) return;
  out.Add(member, std::nullopt,
          "the playlist end " + std::to_string(*end) + " comes before the playlist start " + std::to_string(start) +
              " (-1 stands for the end of the playlist)",
          {DRAVIK_INDEX(VideoSelection, PlaylistStart)});
}
void CheckMaxSleep(const FlagConfig& c, std::size_t member, Out& out) {
  const auto& most = c.Workarounds.MaxSleepInterval;
  if (!most) return;
  if (*most < 0) return out.Add(member, std::nullopt, "the longest sleep must not be below 0");
  const auto& least = c.Workarounds.SleepInterval;
  if (!least) {
    return out.Add(member, std::nullopt, "a longest sleep needs workarounds.sleep_interval, the shortest",
                   {DRAVIK_INDEX(Workarounds, SleepInterval)});
  }
  if (*most < *least) {
    out.Add(member, std::nullopt, "the longest sleep must not be shorter than workarounds.sleep_interval",
            {DRAVIK_INDEX(Workarounds, SleepInterval)});
  }
}
void CheckPassword(const FlagConfig& c, std::size_t member, Out& out) {
  if (c.Authentication.Password && !c.Authentication.Username) {
    out.Add(member, std::nullopt, "a password needs authentication.username", {DRAVIK_INDEX(Authentication, Username)});
  }
}
void CheckApPassword(const FlagConfig& c, std::size_t member, Out& out) {
  if (c.Authentication.ApPassword && !c.Authentication.ApUsername) {
    out.Add(member, std::nullopt, "a TV provider password needs authentication.ap_username",
            {DRAVIK_INDEX(Authentication, ApUsername)});
  }
}
void CheckNetrc(const FlagConfig& c, std::size_t member, Out& out) {
  if (!c.Authentication.Netrc.value_or(false)) return;
  std::vector<std::size_t> others;
  if (c.Authentication.Username) others.push_back(DRAVIK_INDEX(Authentication, Username));
  if (c.Authentication.Password) others.push_back(DRAVIK_INDEX(Authentication, Password));
  if (!others.empty()) {
    out.Add(member, std::nullopt, "reading .netrc excludes giving authentication.username or authentication.password",
            std::move(others));
  }
}
// yt-dlp reads --dateafter and --datebefore only without --date, and then as a range.
void CheckDate(const FlagConfig& c, std::size_t member, Out& out) {
  const auto& date = c.VideoSelection.Date;
  if (!date || date->empty()) return;
  if (DateRead d = ReadDate(*date, CodePoints(*date)); !d.error.empty())
    out.Add(member, std::nullopt, std::move(d.error));
}
void CheckDateBefore(const FlagConfig& c, std::size_t member, Out& out) {
  const auto& date = c.VideoSelection.Date;
  const auto& before = c.VideoSelection.DateBefore;
  if ((date && !date->empty()) || !before) return;
  if (DateRead d = ReadDate(*before, CodePoints(*before)); !d.error.empty())
    out.Add(member, std::nullopt, std::move(d.error));
}
void CheckDateAfter(const FlagConfig& c, std::size_t member, Out& out) {
  const auto& date = c.VideoSelection.Date;
  const auto& after = c.VideoSelection.DateAfter;
  if ((date && !date->empty()) || !after) return;
  const DateRead a = ReadDate(*after, CodePoints(*after));
  if (!a.error.empty()) return out.Add(member, std::nullopt, a.error);
  const auto& before = c.VideoSelection.DateBefore;
  if (!before) return;
  const DateRead b = ReadDate(*before, CodePoints(*before));
  if (b.error.empty() && a.day > b.day) {
    out.Add(member, std::nullopt, "the earliest date " + Quote(*after) + " comes after the latest, " + Quote(*before),
            {DRAVIK_INDEX(VideoSelection, DateBefore)});
  }
}
// yt-dlp takes the IP block when one is given, else the country.
void CheckGeoCountry(const FlagConfig& c, std::size_t member, Out& out) {
  const auto& block = c.GeoRestriction.GeoBypassIPBlock;
  const auto& country = c.GeoRestriction.GeoBypassCountry;
  if ((block && !block->empty()) || !country) return;
  if (Message m = GeoCode(*country, CodePoints(*country)); !m.empty()) out.Add(member, std::nullopt, std::move(m));
}
void CheckGeoBlock(const FlagConfig& c, std::size_t member, Out& out) {
  const auto& block = c.GeoRestriction.GeoBypassIPBlock;
  if (!block || block->empty()) return;
  if (Message m = GeoCode(*block, CodePoints(*block)); !m.empty()) out.Add(member, std::nullopt, std::move(m));
}
void CheckRetrySleep(const FlagConfig& c, std::size_t member, Out& out) {
  const auto& list = c.Download.RetrySleep;
  LastPerKey(list, {"http", "fragment", "file_access", "extractor"}, "http", [&](std::size_t i, Text expr) {
    if (expr.empty()) {
      // yt-dlp 2023.03.04 drops the type's entry while it walks them, and stops on its own error.
      return out.Add(member, i,
                     Quote(list[i]) + " is an empty retry sleep, which yt-dlp 2023.03.04 cannot take: leave it out");
    }
    if (Message m = SleepExpression(list[i], expr); !m.empty()) out.Add(member, i, std::move(m));
  });
}

// --downloader [PROTO:]NAME: "native" or a downloader yt-dlp drives, by name or path.
bool IsDownloader(Text name) {
  name = Strip(name);
  if (Equals(name, "native")) return true;
  const std::size_t slash = name.rfind(U'/');
  Text base = slash == Text::npos ? name : name.substr(slash + 1);
  // os.path.splitext: the extension starts at the last dot that has something other than dots before it.
  if (const std::size_t dot = base.rfind(U'.'); dot != Text::npos && dot > 0 && base.find_first_not_of(U'.') < dot) {
    base = base.substr(0, dot);
  }
  for (std::string_view known : {"curl", "axel", "wget", "aria2c", "httpie", "ffmpeg", "avconv"}) {
    if (Equals(base, known)) return true;
  }
  // Or any name that contains the name of a downloader's program.
  for (std::u32string_view program : {U"curl", U"axel", U"wget", U"aria2c", U"http", U"ffmpeg", U"avconv"}) {
    if (base.find(program) != Text::npos) return true;
  }
  return false;
}
void CheckDownloader(const FlagConfig& c, std::size_t member, Out& out) {
  const auto& list = c.Download.Downloader;
  LastPerKey(list, {"http", "ftp", "m3u8", "dash", "rtsp", "rtmp", "mms"}, "default", [&](std::size_t i, Text name) {
    if (IsDownloader(name)) return;
    out.Add(member, i,
            Quote(list[i]) +
                " is not a downloader yt-dlp knows: it takes [PROTO:]NAME with NAME native, "
                "aria2c, avconv, axel, curl, ffmpeg, httpie or wget, or a path to one of their programs");
  });
}

// Options of KEY:VALUE with any key of word characters and "-".
void CheckKeyValueList(const std::vector<std::string>& list, std::size_t member, std::string_view form, Out& out) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (!SplitKeys(CodePoints(list[i]), {}, false)) {
      out.Add(member, i, Quote(list[i]) + " is not of the form yt-dlp takes: " + std::string(form));
    }
  }
}
void CheckHeaders(const FlagConfig& c, std::size_t member, Out& out) {
  CheckKeyValueList(c.Workarounds.AddHeaders, member, "FIELD:VALUE, FIELD of letters, digits, _ and -", out);
}
void CheckExtractorArgs(const FlagConfig& c, std::size_t member, Out& out) {
  CheckKeyValueList(c.Extractor.ExtractorArgs, member, "IE_KEY:ARGS, IE_KEY of letters, digits, _ and -", out);
}

// --use-postprocessor NAME[:ARGS], ARGS of KEY=VALUE separated by ";".
void CheckPostprocessors(const FlagConfig& c, std::size_t member, Out& out) {
  const auto& list = c.PostProcessing.UsePostProcessor;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string_view value = list[i];
    const std::size_t colon = value.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view args = value.substr(colon + 1);
    for (std::size_t from = 0; !args.empty();) {
      const std::size_t semicolon = args.find(';', from);
      const std::string_view item =
          args.substr(from, semicolon == std::string_view::npos ? std::string_view::npos : semicolon - from);
      if (item.find('=') == std::string_view::npos) {
        out.Add(member, i,
                Quote(value) + " has the argument " + Quote(item) +
                    " without \"=\": yt-dlp takes NAME[:ARGS], ARGS of KEY=VALUE separated by \";\"");
        break;
      }
      if (semicolon == std::string_view::npos) break;
      from = semicolon + 1;
    }
  }
}

// --downloader-args and --postprocessor-args NAME:ARGS: yt-dlp splits ARGS as a POSIX shell
// would (shlex.split), which fails on an open quote or a "\\" at the end. NAME holds neither, so
// the whole text splits as ARGS does.
bool ShellSplits(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\') {
      if (++i == text.size()) return false;
    } else if (text[i] == '\'') {
      i = text.find('\'', i + 1);
      if (i == std::string_view::npos) return false;
    } else if (text[i] == '"') {
      for (++i;; ++i) {
        if (i >= text.size()) return false;
        if (text[i] == '"') break;
        if (text[i] == '\\') ++i;  // escapes whatever follows, which must be there
      }
    }
  }
  return true;
}
void CheckArgsList(const std::vector<std::string>& list, std::size_t member, Out& out) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (!ShellSplits(list[i])) {
      out.Add(member, i,
              Quote(list[i]) +
                  " does not split into arguments as a POSIX shell splits them: a quote "
                  "is left open or a \\ ends it (yt-dlp takes NAME:ARGS, ARGS quoted as for a shell)");
    }
  }
}
void CheckDownloaderArgs(const FlagConfig& c, std::size_t member, Out& out) {
  CheckArgsList(c.Download.DownloaderArgs, member, out);
}
void CheckPostprocessorArgs(const FlagConfig& c, std::size_t member, Out& out) {
  CheckArgsList(c.PostProcessing.PostProcessorArgs, member, out);
}

// --download-sections and --remove-chapters: a "*" starts time ranges START-END separated by
// commas; anything else is a regular expression of Python's, which only Python can judge.
Message TimeRanges(std::string_view value, Text t) {
  if (t.empty() || t.front() != U'*') return {};
  const auto timestamp = [](Text x) -> std::optional<double> {
    if (Equals(x, "inf") || Equals(x, "infinite")) return HUGE_VAL;
    return ReadDuration(x);
  };
  for (std::size_t from = 1;;) {
    const std::size_t comma = t.find(U',', from);
    const Text range = Strip(t.substr(from, comma == Text::npos ? Text::npos : comma - from));
    const std::size_t dash = range.find(U'-');
    bool ok = dash != Text::npos && range.find(U'-', dash + 1) == Text::npos && range.size() > 1;
    if (ok) {
      Text end = range.substr(dash + 1);
      while (!end.empty() && IsSpace(end.front())) end.remove_prefix(1);
      ok = timestamp(dash == 0 ? Text(U"0") : range.substr(0, dash)) && timestamp(end.empty() ? Text(U"inf") : end);
    }
    if (!ok) {
      return Quote(value) +
             " is not a list of time ranges: yt-dlp takes *START-END separated by commas, each a "
             "duration ([[[D:]H:]M:]S, 1h30m, ...) or inf; START and END may be left out (\"*10:15-inf\", \"*-5:00\")";
    }
    if (comma == Text::npos) break;
    from = comma + 1;
  }
  return {};
}
void CheckTimeRanges(const std::vector<std::string>& list, std::size_t member, Out& out) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (Message m = TimeRanges(list[i], CodePoints(list[i])); !m.empty()) out.Add(member, i, std::move(m));
  }
}
void CheckSections(const FlagConfig& c, std::size_t member, Out& out) {
  CheckTimeRanges(c.Download.DownloadSections, member, out);
}
void CheckRemoveChapters(const FlagConfig& c, std::size_t member, Out& out) {
  CheckTimeRanges(c.PostProcessing.RemoveChapters, member, out);
}

#define DRAVIK_ROW(Group, Name, fn, takes, unjudged, pattern, minimum, exclusive) \
  Row { {DRAVIK_INDEX(Group, Name), takes, unjudged, pattern, minimum, exclusive}, fn }

void Unchecked(const FlagConfig&, std::size_t, Out&) {}

constexpr std::string_view kFileSystem =
    "yt-dlp reads the files as it parses its options: whether they can be read is known only then";
constexpr std::string_view kPythonRegex =
    "a regular expression in Python's dialect, which yt-dlp compiles: only Python can judge it";
constexpr std::string_view kSectionsRegex =
    "an element that does not start with `*` is a regular expression in Python's dialect, which yt-dlp compiles: only "
    "Python can judge it";
constexpr std::string_view kMetadataRegex =
    "TO is a regular expression in Python's dialect, which yt-dlp compiles: only Python can judge it; a FROM template "
    "with `$` or a leading `~` is first expanded from the environment";
constexpr std::string_view kTemplate =
    "a template with `$` or a leading `~`: yt-dlp first expands it from the environment";

const Row kRows[] = {
    DRAVIK_ROW(General, ConfigLocations, Unchecked, "paths of configuration files or directories", kFileSystem, {},
               std::nullopt, false),
    DRAVIK_TEXT_RULE(General, WaitForVideo, WaitForVideo,
                     "a duration `SECONDS` or `MIN-MAX` (`[[[D:]H:]M:]S`, `1h30m`, ...)", {}, {}),
    DRAVIK_TEXT_RULE(General, CompatOptions, CompatOptions, "compatibility option names separated by commas", {}, {}),
    DRAVIK_ROW(GeoRestriction, GeoBypassCountry, CheckGeoCountry, "a two-letter code, or `IP/PREFIX`", {}, {},
               std::nullopt, false),
    DRAVIK_ROW(GeoRestriction, GeoBypassIPBlock, CheckGeoBlock, "`IP/PREFIX`, or a two-letter country code", {}, {},
               std::nullopt, false),
    DRAVIK_MIN_RULE(VideoSelection, PlaylistStart, 0, true, "the playlist start"),
    DRAVIK_ROW(VideoSelection, PlaylistEnd, CheckPlaylistEnd, "-1, or a number not below `playlist_start`", {}, {},
               std::nullopt, false),
    DRAVIK_TEXT_RULE(VideoSelection, PlaylistItems, PlaylistItems,
                     "items and ranges `[START][:END][:STEP]`, separated by commas", {}, {}),
    DRAVIK_TEXT_RULE(VideoSelection, MinFileSize, Bytes,
                     "a size: a number with an optional unit K, M, G, T, P, E, Z or Y", {}, {}),
    DRAVIK_TEXT_RULE(VideoSelection, MaxFileSize, Bytes,
                     "a size: a number with an optional unit K, M, G, T, P, E, Z or Y", {}, {}),
    DRAVIK_ROW(VideoSelection, Date, CheckDate,
               "`YYYYMMDD`, or `now`, `today` or `yesterday` less `-N` days, weeks, months or years (`today-2weeks`)",
               {}, {}, std::nullopt, false),
    DRAVIK_ROW(VideoSelection, DateBefore, CheckDateBefore, "a date as `date` takes, read only without `date`", {}, {},
               std::nullopt, false),
    DRAVIK_ROW(VideoSelection, DateAfter, CheckDateAfter,
               "a date as `date` takes, not after `datebefore`, read only without `date`", {}, {}, std::nullopt, false),
    DRAVIK_MIN_RULE(Download, ConcurrentFragments, 0, true, "the number of concurrent fragments"),
    DRAVIK_TEXT_RULE(Download, LimitRate, Bytes, "a rate: a number with an optional unit K, M, G, T, P, E, Z or Y", {},
                     {}),
    DRAVIK_TEXT_RULE(Download, ThrottledRate, Bytes, "a rate: a number with an optional unit K, M, G, T, P, E, Z or Y",
                     {}, {}),
    DRAVIK_TEXT_RULE(Download, Retries, Retries, "a whole number, `inf` or `infinite`", {}, kRetriesPattern),
    DRAVIK_TEXT_RULE(Download, FileAccessRetries, Retries, "a whole number, `inf` or `infinite`", {}, kRetriesPattern),
    DRAVIK_TEXT_RULE(Download, FragmentRetries, Retries, "a whole number, `inf` or `infinite`", {}, kRetriesPattern),
    DRAVIK_ROW(Download, RetrySleep, CheckRetrySleep,
               "`[TYPE:]EXPR`: seconds, `linear=START[:END[:STEP]]` or `exp=START[:END[:BASE]]`", {}, {}, std::nullopt,
               false),
    DRAVIK_TEXT_RULE(Download, BufferSize, Bytes, "a size: a number with an optional unit K, M, G, T, P, E, Z or Y", {},
                     {}),
    DRAVIK_TEXT_RULE(Download, HTTPChunkSize, Bytes, "a size: a number with an optional unit K, M, G, T, P, E, Z or Y",
                     {}, {}),
    DRAVIK_ROW(Download, DownloadSections, CheckSections,
               "`*START-END` time ranges separated by commas, or a regular expression", kSectionsRegex, {},
               std::nullopt, false),
    DRAVIK_ROW(Download, Downloader, CheckDownloader, "`[PROTO:]NAME`, NAME `native` or a downloader yt-dlp drives", {},
               {}, std::nullopt, false),
    DRAVIK_ROW(Download, DownloaderArgs, CheckDownloaderArgs, "`[NAME:]ARGS`, ARGS quoted as for a POSIX shell", {}, {},
               std::nullopt, false),
    DRAVIK_ROW(Filesystem, BatchFile, Unchecked, "a file of URLs", kFileSystem, {}, std::nullopt, false),
    DRAVIK_BYTES_RULE(Filesystem, Output, OutputTemplate, "`[TYPES:]TEMPLATE`, an output template", kTemplate, {}),
    DRAVIK_MIN_RULE(Filesystem, AutoNumberSize, 0, true, "the autonumber size"),
    DRAVIK_MIN_RULE(Filesystem, AutoNumberStart, 0, false, "the autonumber start"),
    DRAVIK_TEXT_RULE(Filesystem, CookiesFromBrowser, CookiesFromBrowser, "`BROWSER[+KEYRING][:PROFILE][::CONTAINER]`",
                     {}, {}),
    DRAVIK_ROW(VerbositySimulation, Print, CheckPrint, "`[WHEN:]TEMPLATE`, an output template", kTemplate, {},
               std::nullopt, false),
    DRAVIK_ROW(VerbositySimulation, PrintToFile, CheckPrintToFile,
               "`[WHEN:]TEMPLATE` and a file name, both output templates", kTemplate, {}, std::nullopt, false),
    DRAVIK_BYTES_RULE(VerbositySimulation, ProgressTemplate, ProgressTemplate, "`[TYPES:]TEMPLATE`, an output template",
                      kTemplate, {}),
    DRAVIK_ROW(Workarounds, AddHeaders, CheckHeaders, "`FIELD:VALUE`", {}, {}, std::nullopt, false),
    DRAVIK_MIN_RULE(Workarounds, SleepRequests, 0, false, "the sleep between requests"),
    DRAVIK_MIN_RULE(Workarounds, SleepInterval, 0, false, "the sleep interval"),
    DRAVIK_ROW(Workarounds, MaxSleepInterval, CheckMaxSleep,
               "a number not below 0 nor below `sleep_interval`, which it needs", {}, {}, 0.0, false),
    DRAVIK_MIN_RULE(Workarounds, SleepSubtitles, 0, false, "the sleep before subtitles"),
    DRAVIK_TEXT_RULE(VideoFormat, FormatSort, FormatSort, "fields `[+]FIELD[:LIMIT]` separated by commas", {}, {}),
    DRAVIK_TEXT_RULE(VideoFormat, MergeOutputFormat, MergeFormat,
                     "text that begins with avi, flv, mkv, mov, mp4 or webm", {}, "^(avi|flv|mkv|mov|mp4|webm)"),
    DRAVIK_ROW(Authentication, Password, CheckPassword, "anything, with `username`", {}, {}, std::nullopt, false),
    DRAVIK_ROW(Authentication, Netrc, CheckNetrc, "true only without `username` and `password`", {}, {}, std::nullopt,
               false),
    DRAVIK_TEXT_RULE(Authentication, ApMSO, TVProvider, "a TV provider of `yt-dlp --ap-list-mso`", {}, {}),
    DRAVIK_ROW(Authentication, ApPassword, CheckApPassword, "anything, with `ap_username`", {}, {}, std::nullopt,
               false),
    DRAVIK_TEXT_RULE(PostProcessing, AudioFormat, AudioFormat,
                     "`[SOURCE>]FORMAT/...` of best, mp3, aac, m4a, opus, vorbis, flac, alac, wav", {}, {}),
    DRAVIK_TEXT_RULE(PostProcessing, AudioQuality, AudioQuality,
                     "a quality 0 to 10 or a bit rate; a negative number is refused", {}, {}),
    DRAVIK_TEXT_RULE(PostProcessing, RemuxVideo, VideoFormat, "`[SOURCE>]FORMAT/...` of the video and audio containers",
                     {}, {}),
    DRAVIK_TEXT_RULE(PostProcessing, RecodeVideo, VideoFormat,
                     "`[SOURCE>]FORMAT/...` of the video and audio containers", {}, {}),
    DRAVIK_ROW(PostProcessing, PostProcessorArgs, CheckPostprocessorArgs,
               "`[NAME:]ARGS`, ARGS quoted as for a POSIX shell", {}, {}, std::nullopt, false),
    DRAVIK_BYTES_RULE(PostProcessing, MetadataFromTitle, MetadataFromTitle,
                      "a format of `%(FIELD)s` fields or a regular expression, not empty", kPythonRegex, {}),
    DRAVIK_BYTES_RULE(PostProcessing, ParseMetadata, ParseMetadata,
                      "`[WHEN:]FROM:TO`, FROM a field or a template, TO a format or a regular expression",
                      kMetadataRegex, {}),
    DRAVIK_ROW(PostProcessing, ReplaceInMetadata, Unchecked, "fields, a regular expression and its replacement",
               kPythonRegex, {}, std::nullopt, false),
    DRAVIK_TEXT_RULE(PostProcessing, ConvertSubs, SubtitleFormat, "srt, vtt, ass or lrc", {}, "^(srt|vtt|ass|lrc)$"),
    DRAVIK_TEXT_RULE(PostProcessing, ConvertThumbnails, ThumbnailFormat, "`[SOURCE>]FORMAT/...` of jpg, png, webp", {},
                     {}),
    DRAVIK_ROW(PostProcessing, RemoveChapters, CheckRemoveChapters,
               "`*START-END` time ranges separated by commas, or a regular expression", kSectionsRegex, {},
               std::nullopt, false),
    DRAVIK_ROW(PostProcessing, UsePostProcessor, CheckPostprocessors,
               "`NAME[:ARGS]`, ARGS of `KEY=VALUE` separated by `;`", {}, {}, std::nullopt, false),
    DRAVIK_TEXT_RULE(SponsorBlock, SponsorblockMark, SponsorMark,
                     "categories separated by commas, each optionally after `-`", {}, {}),
    DRAVIK_TEXT_RULE(SponsorBlock, SponsorblockRemove, SponsorRemove,
                     "categories separated by commas, each optionally after `-`", {}, {}),
    DRAVIK_BYTES_RULE(SponsorBlock, SponsorblockChapterTitle, ChapterTitle, "an output template", kTemplate, {}),
    DRAVIK_TEXT_RULE(Extractor, ExtractorRetries, Retries, "a whole number, `inf` or `infinite`", {}, kRetriesPattern),
    DRAVIK_ROW(Extractor, ExtractorArgs, CheckExtractorArgs, "`IE_KEY:ARGS`", {}, {}, std::nullopt, false),
};

const auto kRules = [] {
  std::array<table::ValueRule, std::size(kRows)> rules{};
  for (std::size_t i = 0; i < rules.size(); ++i) rules[i] = kRows[i].rule;
  return rules;
}();

}  // namespace

namespace table {
std::span<const ValueRule> ValueRules() { return kRules; }
const ValueRule* ValueRuleOf(std::size_t member) {
  for (const ValueRule& rule : kRules) {
    if (rule.Member == member) return &rule;
  }
  return nullptr;
}
}  // namespace table

std::vector<ValueRefusal> CheckValues(const FlagConfig& config) {
  std::vector<ValueRefusal> refusals;
  Out out{refusals};
  for (const Row& row : kRows) row.check(config, row.rule.Member, out);
  std::stable_sort(refusals.begin(), refusals.end(),
                   [](const ValueRefusal& a, const ValueRefusal& b) { return a.Member->Index < b.Member->Index; });
  return refusals;
}

}  // namespace dravik
