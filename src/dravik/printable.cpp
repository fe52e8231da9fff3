// SPDX-License-Identifier: MIT
// Printability from a table generated from the Unicode Character Database (printable_table.inc),
// so that the library needs no Unicode library and its answers change only with a deliberate
// regeneration.
#include "dravik/printable.hpp"

#include <cstddef>
#include <cstdint>

namespace dravik {

namespace {

template <typename T>
struct Range {
  T first;
  T last;
};
using Range16 = Range<std::uint16_t>;
using Range32 = Range<std::uint32_t>;

#include "dravik/printable_table.inc"

// The last range that starts at or before `cp` is the only one that can hold it. The search halves
// a fixed count, so only a conditional move depends on the data: on text of mixed scripts it runs
// clearly faster than std::upper_bound, whose branches the processor cannot predict.
template <typename T, std::size_t N>
bool InRanges(const Range<T> (&ranges)[N], char32_t cp) {
  const Range<T>* base = ranges;
  for (std::size_t n = N; n > 1; n -= n / 2) {
    base = base[n / 2].first <= cp ? base + n / 2 : base;
  }
  return base->first <= cp && cp <= base->last;
}

}  // namespace

bool IsPrintable(char32_t cp) {
  if (cp < 0x80) {
    return cp >= 0x20 && cp < 0x7F;
  }
  if (cp < 0x10000) {
    return InRanges(kPrintable16, cp);
  }
  return InRanges(kPrintable32, cp);
}

std::string_view PrintableUnicodeVersion() { return kUnicodeVersion; }

}  // namespace dravik
