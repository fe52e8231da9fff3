// SPDX-License-Identifier: MIT
// UTF-8 decoding and encoding: the one decoder that reading, JSON writing and quoting share, so that
// all three agree on what is valid. Valid means a shortest-form sequence of a code point up to
// U+10FFFF that is not a surrogate; anything else is taken one byte at a time by the callers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace dravik::json {

inline constexpr char32_t kReplacement = 0xFFFD;
inline constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

// The length of the valid UTF-8 sequence at `p` (with p < end) and its code point in `cp`, or 0
// when the byte at `p` does not start one.
inline std::size_t DecodeUtf8(const char* p, const char* end, char32_t& cp) {
  const auto lead = static_cast<unsigned char>(*p);
  if (lead < 0x80) {
    cp = lead;
    return 1;
  }
  std::size_t length = 0;
  // Bounds of the second byte; they rule out overlong forms, surrogates and values past U+10FFFF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    cp = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    cp = lead & 0x0Fu;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    cp = lead & 0x07u;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (static_cast<std::size_t>(end - p) < length) return 0;
  const auto second = static_cast<unsigned char>(p[1]);
  if (second < low || second > high) return 0;
  cp = (cp << 6) | (second & 0x3Fu);
  for (std::size_t i = 2; i < length; ++i) {
    const auto next = static_cast<unsigned char>(p[i]);
    if ((next & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (next & 0x3Fu);
  }
  return length;
}

// The first byte from `p` on that is not part of valid UTF-8, or `end`; ASCII eight bytes at a time.
inline const char* FindInvalidUtf8(const char* p, const char* end) {
  while (p < end) {
    std::uint64_t word = 0;
    if (end - p >= 8 && (std::memcpy(&word, p, 8), (word & 0x8080808080808080u) == 0)) {
      p += 8;
      continue;
    }
    char32_t cp = 0;
    const std::size_t length = DecodeUtf8(p, end, cp);
    if (length == 0) return p;
    p += length;
  }
  return end;
}

// Appends the UTF-8 form of `cp` (at most U+10FFFF, not a surrogate) to `out`.
inline void AppendUtf8(std::string& out, char32_t cp) {
  char buf[4];
  std::size_t n = 0;
  if (cp < 0x80) {
    buf[n++] = static_cast<char>(cp);
  } else if (cp < 0x800) {
    buf[n++] = static_cast<char>(0xC0 | (cp >> 6));
    buf[n++] = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    buf[n++] = static_cast<char>(0xE0 | (cp >> 12));
    buf[n++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    buf[n++] = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    buf[n++] = static_cast<char>(0xF0 | (cp >> 18));
    buf[n++] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    buf[n++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    buf[n++] = static_cast<char>(0x80 | (cp & 0x3F));
  }
  out.append(buf, n);
}

}  // namespace dravik::json
