// SPDX-License-Identifier: MIT
// The token grammar of JSON: literals, numbers and strings, and the syntax errors they raise. The
// grammar walk (walk.hpp) is built on these, and so is decoding a string that was checked before.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "dravik/json/scan.hpp"
#include "dravik/json/utf8.hpp"

namespace dravik::json {

// The first syntax error of a text: where it is and what is wrong there.
struct SyntaxError {
  const char* at = nullptr;
  std::string reason;
};

// A string that passed the grammar check, as it stands in the text.
struct StringToken {
  const char* begin = nullptr;  // the opening quote
  const char* end = nullptr;    // just after the closing quote
  // What stands between the quotes, escapes and all.
  std::string_view Body() const { return {begin + 1, static_cast<std::size_t>(end - begin - 2)}; }
};

// A number literal that passed the grammar check.
struct NumberToken {
  const char* begin = nullptr;
  const char* end = nullptr;
  bool integral = true;  // no fraction and no exponent
};

inline constexpr std::string_view kTrueWord = "true";
inline constexpr std::string_view kFalseWord = "false";
inline constexpr std::string_view kNullWord = "null";

// Whether the literal `word` stands at `p` and is followed by a delimiter or the end: the quick
// test, which Tokens::Literal backs up with the exact one.
inline bool LiteralAt(const char* p, const char* end, std::string_view word) {
  const auto left = static_cast<std::size_t>(end - p);
  if (left < word.size() || std::memcmp(p, word.data(), word.size()) != 0) return false;
  return left == word.size() || IsDelimiter(p[word.size()]);
}

// The number at `p` when it is well formed and followed by a delimiter or the end: the quick test,
// which Tokens::Number backs up with the exact one and its messages. False also when in doubt.
// Always inline; ScanNumber below is the same test, called or inlined as the compiler sees fit.
[[gnu::always_inline]] inline bool ScanNumberInline(const char* p, const char* end, NumberToken& number) {
#if defined(__SSE2__)
  if (end - p >= 40) {
    // Where the 32 bytes from `p` on are no digits, found at once, so that each run of digits ends
    // at the next such bit rather than by a loop; bit 32 and those above stop every run. A number
    // that reaches bit 32 is left in doubt.
    auto non_digits = [](const char* at) {
      const __m128i offset = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), _mm_set1_epi8('0'));
      const __m128i digits = _mm_cmpeq_epi8(_mm_min_epu8(offset, _mm_set1_epi8(9)), offset);
      return static_cast<std::uint32_t>(~_mm_movemask_epi8(digits)) & 0xFFFF;
    };
    const std::uint64_t stops = ~std::uint64_t{0xFFFFFFFF} | non_digits(p) | std::uint64_t{non_digits(p + 16)} << 16;
    auto digit_at = [&](unsigned at) { return ((stops >> at) & 1) == 0; };
    auto run_end = [&](unsigned at) { return at + static_cast<unsigned>(std::countr_zero(stops >> at)); };
    unsigned at = p[0] == '-' ? 1 : 0;
    if (!digit_at(at)) return false;
    // A digit after a leading zero fails as no delimiter below.
    at = p[at] == '0' ? at + 1 : run_end(at);
    number.integral = true;
    if (p[at] == '.') {
      ++at;
      if (!digit_at(at)) return false;
      at = run_end(at);
      number.integral = false;
    }
    if ((p[at] | 0x20) == 'e') {
      ++at;
      if (p[at] == '+' || p[at] == '-') ++at;
      if (!digit_at(at)) return false;
      at = run_end(at);
      number.integral = false;
    }
    number.begin = p;
    number.end = p + at;
    return at < 32 && IsDelimiter(p[at]);
  }
#endif
  const char* q = p;
  number.begin = p;
  number.integral = true;
  if (*q == '-') ++q;
  if (q == end) return false;
  if (*q == '0') {
    ++q;
  } else if (IsDigit(*q)) {
    q = SkipDigits(q + 1, end);
  } else {
    return false;
  }
  if (q < end && *q == '.') {
    ++q;
    if (q == end || !IsDigit(*q)) return false;
    q = SkipDigits(q + 1, end);
    number.integral = false;
  }
  if (q < end && (*q == 'e' || *q == 'E')) {
    ++q;
    if (q < end && (*q == '+' || *q == '-')) ++q;
    if (q == end || !IsDigit(*q)) return false;
    q = SkipDigits(q + 1, end);
    number.integral = false;
  }
  if (q < end && !IsDelimiter(*q)) return false;
  number.end = q;
  return true;
}

inline bool ScanNumber(const char* p, const char* end, NumberToken& number) { return ScanNumberInline(p, end, number); }

// A string sink receives the content of a string as the grammar reads it:
//   static constexpr bool kStopAtNonAscii   whether bytes of 0x80 and above need a look
//   void Run(const char* from, const char* to)   bytes that stand for themselves
//   void CodePoint(char32_t cp)                  an escape, or a multi-byte character (see below)
//   void Invalid()                               a byte that is not part of valid UTF-8
// With kStopAtNonAscii false the sink sees non-ASCII bytes inside runs, unchecked. A sink whose
// kKeepsUtf8 is true gets valid multi-byte characters inside runs, otherwise through CodePoint.

// Checks only.
struct CheckSink {
  static constexpr bool kStopAtNonAscii = false;
  static constexpr bool kKeepsUtf8 = true;
  void Run(const char*, const char*) {}
  void CodePoint(char32_t) {}
  void Invalid() {}
};

// Appends the decoded text: escapes resolved, each invalid byte as U+FFFD.
struct AppendSink {
  static constexpr bool kStopAtNonAscii = true;
  static constexpr bool kKeepsUtf8 = true;
  std::string& out;
  void Run(const char* from, const char* to) { out.append(from, static_cast<std::size_t>(to - from)); }
  void CodePoint(char32_t cp) { AppendUtf8(out, cp); }
  void Invalid() { out += kReplacementUtf8; }
};

class Tokens {
 public:
  Tokens(const char* begin, const char* end) : begin_(begin), end_(end) {}

  const char* begin() const { return begin_; }
  const char* end() const { return end_; }
  SyntaxError& error() { return error_; }

  // Each returns false after noting a syntax error, and otherwise leaves `p` after the token.

  // The literal `word` at `p`.
  bool Literal(const char*& p, std::string_view word) {
    if (static_cast<std::size_t>(end_ - p) >= word.size() && std::memcmp(p, word.data(), word.size()) == 0) {
      p += word.size();
      return true;
    }
    for (std::size_t i = 0; i < word.size(); ++i) {
      const char* at = p + i;
      if (at == end_) return FailEnd();
      if (*at != word[i]) return Fail(at, "invalid character " + Found(at) + " in literal");
    }
    p += word.size();
    return true;
  }

  // The number at `p` (a '-' or a digit).
  bool Number(const char*& p, NumberToken& number);

  // The string whose opening quote is just before `p`, into `sink`; `p` ends after the closing quote.
  template <class Sink>
  bool String(const char*& p, Sink& sink) {
    const char* run = p;
    for (;;) {
      p = FindStringStop<Sink::kStopAtNonAscii>(p, end_);
      if (p == end_) return FailEnd();
      const auto c = static_cast<unsigned char>(*p);
      if (c == '"') {
        sink.Run(run, p);
        ++p;
        return true;
      }
      if (c == '\\') {
        sink.Run(run, p);
        char32_t cp = 0;
        if (!Escape(p, cp)) return false;
        sink.CodePoint(cp);
        run = p;
        continue;
      }
      if (c < 0x20) return FailControl(p);
      char32_t cp = 0;
      const std::size_t length = DecodeUtf8(p, end_, cp);
      if (length > 0 && Sink::kKeepsUtf8) {
        p += length;
        continue;
      }
      sink.Run(run, p);
      if (length > 0) {
        sink.CodePoint(cp);
        p += length;
      } else {
        sink.Invalid();
        ++p;
      }
      run = p;
    }
  }

  // String, kept out of line: a walk with masks needs it only for strings they leave in doubt.
  template <class Sink>
  [[gnu::noinline]] bool StringByBytes(const char*& p, Sink& sink) {
    return String(p, sink);
  }

  // Each notes a syntax error and returns false. Out of line: the paths that fail are cold.
  bool Fail(const char* at, std::string reason);
  bool FailEnd();
  bool FailExpected(const char* at, std::string_view what);

  // The character at `at` as messages show it.
  std::string Found(const char* at) const;

 private:
  bool Escape(const char*& p, char32_t& cp);
  bool FailInvalidEscape(const char* at);
  bool FailControl(const char* at);

  const char* begin_;
  const char* end_;
  SyntaxError error_;
};

// Reads the escape at `p` (a backslash). A \u escape of a high surrogate followed by one of a low
// surrogate yields the pair's character; any other surrogate yields U+FFFD.
inline bool Tokens::Escape(const char*& p, char32_t& cp) {
  const char* at = p;
  if (end_ - p < 2) return FailEnd();
  const char kind = p[1];
  p += 2;
  switch (kind) {
    case '"':
    case '\\':
    case '/':
      cp = static_cast<char32_t>(kind);
      return true;
    case 'b':
      cp = '\b';
      return true;
    case 'f':
      cp = '\f';
      return true;
    case 'n':
      cp = '\n';
      return true;
    case 'r':
      cp = '\r';
      return true;
    case 't':
      cp = '\t';
      return true;
    case 'u':
      break;
    default:
      return FailInvalidEscape(at);
  }
  auto hex = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  cp = 0;
  for (int i = 0; i < 4; ++i) {
    if (p == end_) return FailEnd();
    const int digit = hex(*p);
    if (digit < 0) return Fail(p, "invalid character " + Found(p) + " in \\u escape");
    cp = (cp << 4) | static_cast<char32_t>(digit);
    ++p;
  }
  if (cp >= 0xDC00 && cp <= 0xDFFF) {
    cp = kReplacement;
  } else if (cp >= 0xD800 && cp <= 0xDBFF) {
    // Pair only with a well-formed low surrogate escape; anything else is left for the next round.
    char32_t low = 0;
    bool paired = end_ - p >= 6 && p[0] == '\\' && p[1] == 'u';
    for (int i = 0; paired && i < 4; ++i) {
      const int digit = hex(p[2 + i]);
      paired = digit >= 0;
      low = (low << 4) | static_cast<char32_t>(digit < 0 ? 0 : digit);
    }
    if (paired && low >= 0xDC00 && low <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
      p += 6;
    } else {
      cp = kReplacement;
    }
  }
  return true;
}

// Appends the decoded content of a checked string to `out`.
inline void AppendDecoded(std::string& out, const StringToken& string) {
  Tokens tokens(string.begin, string.end);
  const char* p = string.begin + 1;
  AppendSink sink{out};
  tokens.String(p, sink);
}

}  // namespace dravik::json
