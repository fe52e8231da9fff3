// SPDX-License-Identifier: MIT
// Lines and columns of byte offsets, worked out only when a message or a report needs them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "dravik/config.hpp"

namespace dravik::json {

// Fills in Line and Column of every position from its Offset into `text`, in one pass over the
// text however many there are.
inline void Locate(std::string_view text, std::span<SourcePosition* const> positions) {
  std::vector<SourcePosition*> sorted(positions.begin(), positions.end());
  std::sort(sorted.begin(), sorted.end(), [](const auto* a, const auto* b) { return a->Offset < b->Offset; });
  std::size_t line = 1;
  std::size_t line_start = 0;  // offset of the first byte of `line`
  std::size_t scanned = 0;     // every line feed before this offset is counted
  for (SourcePosition* position : sorted) {
    const std::size_t offset = std::min(position->Offset, text.size());
    while (scanned < offset) {
      const void* hit = std::memchr(text.data() + scanned, '\n', offset - scanned);
      if (hit == nullptr) {
        scanned = offset;
        break;
      }
      scanned = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data()) + 1;
      line_start = scanned;
      ++line;
    }
    position->Line = line;
    position->Column = offset - line_start + 1;
  }
}

inline SourcePosition Locate(std::string_view text, std::size_t offset) {
  SourcePosition position{offset, 1, 1};
  SourcePosition* one[] = {&position};
  Locate(text, one);
  return position;
}

}  // namespace dravik::json
