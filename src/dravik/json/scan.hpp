// SPDX-License-Identifier: MIT
// Byte scanning: the loops that find the next byte of interest in JSON text. Everything above works
// on their results, so a faster way to scan (wider vectors, chosen at run time) replaces only these.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dravik::json {

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// White space between tokens: blank, tab, line feed and carriage return, nothing else. A table,
// since the test runs before every token.
inline constexpr auto kSpaceBytes = [] {
  std::array<bool, 256> space{};
  for (unsigned char c : {' ', '\t', '\n', '\r'}) space[c] = true;
  return space;
}();
inline bool IsSpace(char c) { return kSpaceBytes[static_cast<unsigned char>(c)]; }

// What may follow a number or a literal: white space, a structural character or a quote (which
// the grammar then refuses, but it ends the token all the same).
inline constexpr auto kDelimiterBytes = [] {
  std::array<bool, 256> delimiter = kSpaceBytes;
  for (unsigned char c : {'{', '}', '[', ']', ':', ',', '"'}) delimiter[c] = true;
  return delimiter;
}();
inline bool IsDelimiter(char c) { return kDelimiterBytes[static_cast<unsigned char>(c)]; }

// The first byte from `p` on that is not white space.
inline const char* SkipSpace(const char* p, const char* end) {
  while (p < end && IsSpace(*p)) ++p;
  return p;
}

namespace scan_detail {

// Eight bytes at a time: a word whose bytes are flagged in their high bit, so that the lowest
// flagged byte is the first one of interest. The borrow and carry tricks below can flag bytes
// above a true hit but never below one, which is all a scan needs.
inline constexpr std::uint64_t kOnes = 0x0101010101010101;
inline constexpr std::uint64_t kHigh = 0x8080808080808080;

inline std::uint64_t Load8(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// The lowest flagged byte comes first in memory only on little-endian machines; elsewhere the
// scans finish the word byte by byte.
inline constexpr bool kLittleEndian = std::endian::native == std::endian::little;

inline std::size_t FirstFlagged(std::uint64_t flags) {
  return static_cast<std::size_t>(std::countr_zero(flags)) / 8;
}

inline bool EndsPlainRun(unsigned char c, bool at_non_ascii) {
  return c < 0x20 || c == '"' || c == '\\' || (at_non_ascii && c >= 0x80);
}

}  // namespace scan_detail

// The first byte from `p` on that ends a run of plain string bytes: a quote, a backslash, a control
// character and, with kStopAtNonAscii, a byte of 0x80 or above. `end` when there is none.
template <bool kStopAtNonAscii>
const char* FindStringStop(const char* p, const char* end) {
  using namespace scan_detail;
#if defined(__SSE2__)
  // Sixteen bytes at a time where SSE2 is there (always on x86-64); the word loop takes the rest. A
  // byte is below 0x20 when the unsigned minimum with 0x1F leaves it unchanged.
  const __m128i quotes = _mm_set1_epi8('"');
  const __m128i backslashes = _mm_set1_epi8('\\');
  const __m128i below_space = _mm_set1_epi8(0x1F);
  for (; end - p >= 16; p += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i stop = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quotes), _mm_cmpeq_epi8(v, backslashes)),
                                      _mm_cmpeq_epi8(_mm_min_epu8(v, below_space), v));
    auto mask = static_cast<unsigned>(_mm_movemask_epi8(stop));
    if constexpr (kStopAtNonAscii) mask |= static_cast<unsigned>(_mm_movemask_epi8(v));
    if (mask != 0) return p + std::countr_zero(mask);
  }
#endif
  for (; end - p >= 8; p += 8) {
    const std::uint64_t w = Load8(p);
    const std::uint64_t quote = w ^ (kOnes * '"');
    const std::uint64_t backslash = w ^ (kOnes * '\\');
    std::uint64_t flags = ((quote - kOnes) & ~quote) | ((backslash - kOnes) & ~backslash) | ((w - kOnes * 0x20) & ~w);
    if constexpr (kStopAtNonAscii) flags |= w;
    flags &= kHigh;
    if (flags != 0) {
      if constexpr (kLittleEndian) return p + FirstFlagged(flags);
      break;
    }
  }
  while (p < end && !EndsPlainRun(static_cast<unsigned char>(*p), kStopAtNonAscii)) ++p;
  return p;
}

// The first byte from `p` on that is not a decimal digit.
inline const char* SkipDigits(const char* p, const char* end) {
  using namespace scan_detail;
  for (; end - p >= 8; p += 8) {
    const std::uint64_t w = Load8(p);
    // A digit has the high nibble 3, and adding 6 leaves it 3.
    const std::uint64_t other = ((w & (kOnes * 0xF0)) ^ (kOnes * 0x30)) |
                                (((w + kOnes * 0x06) & (kOnes * 0xF0)) ^ (kOnes * 0x30));
    if (other != 0) {
      if constexpr (!kLittleEndian) break;
      // Every nonzero byte onto its high bit.
      const std::uint64_t flags = (((other & ~kHigh) + ~kHigh) | other) & kHigh;
      return p + FirstFlagged(flags);
    }
  }
  while (p < end && IsDigit(*p)) ++p;
  return p;
}

}  // namespace dravik::json
