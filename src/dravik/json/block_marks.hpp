// SPDX-License-Identifier: MIT
// What every level of the block scanner with vectors shares: the one interface a level offers,
// and the plain 64-bit arithmetic from a block's byte classes to its listed places, which each
// level's file compiles for its own instructions with its own way of classifying a block.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "dravik/json/blocks.hpp"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace dravik::json::marks {

// The functions of a level; all null where the level is not built in.
struct LevelFunctions {
  ClassifyFn classify = nullptr;
  IndexFn index = nullptr;
  ListTextsFn list_texts = nullptr;
};

// The levels, each in a file of its own; their functions run only where the processor has the level.
LevelFunctions Avx2Level();
LevelFunctions Avx512Level();

#if defined(__x86_64__)

// ---- From the classes of a block's bytes to its marks ------------------------------------------

inline constexpr std::uint64_t kEvenBits = 0x5555555555555555;

// How far ahead of the block being classified the text is asked for.
inline constexpr std::size_t kPrefetchAhead = 2048;

// The bytes that a backslash escapes: each one right after a run of backslashes of odd length. Adding
// a run's first bit to the run clears it and sets the bit after it; the run's length is odd when
// that bit and the first one differ in parity, so runs that start on even bits and runs that start
// on odd bits are added apart. A run that goes past the last byte carries into the next block.
inline std::uint64_t Escaped(std::uint64_t backslashes, bool& carry) {
  const std::uint64_t first_escaped = carry ? 1 : 0;
  backslashes &= ~first_escaped;  // an escaped backslash starts no run
  const std::uint64_t starts = backslashes & ~(backslashes << 1);
  std::uint64_t after_even_starts = 0;
  std::uint64_t after_odd_starts = 0;
  __builtin_add_overflow(backslashes, starts & kEvenBits, &after_even_starts);
  // A run from an odd bit that reaches the end has an odd length up to bit 64, which is even.
  carry = __builtin_add_overflow(backslashes, starts & ~kEvenBits, &after_odd_starts);
  return first_escaped | (after_even_starts & ~backslashes & ~kEvenBits) |
         (after_odd_starts & ~backslashes & kEvenBits);
}

// The closing quotes of the strings that hold a marked byte. `spans` holds every string's bytes
// after its opening quote, its closing quote included, so that runs of spans are strings (or
// their parts in this block), apart by at least the opening quote; `marks` lie in them. Adding the
// marks to the spans carries from each mark through the rest of its run and clears its closing
// quote, and goes no further; `carry` adds one more at bit 0 for a string that came in marked
// already, and is left telling whether the string going on into the next block is marked.
inline std::uint64_t MarkedCloses(std::uint64_t spans, std::uint64_t marks, std::uint64_t closes, bool& carry) {
  std::uint64_t sum = 0;
  bool out = __builtin_add_overflow(spans, marks, &sum);
  out |= __builtin_add_overflow(sum, std::uint64_t{carry}, &sum);
  // A carry out of the last byte goes on only when that byte is no closing quote.
  carry = out && (closes >> 63) == 0;
  return closes & ~sum;
}

// Writes the entries of `places` from `offset` on, with `flags(at)` or'ed into each, eight at a
// time whether there are so many or not: a loop that ran once per place would mispredict its end
// in nearly every block. The entries past the count are written over later.
template <class Flags>
inline BlockEntry* Flatten(std::uint64_t places, unsigned offset, BlockEntry* out, Flags flags) {
  const int count = std::popcount(places);
  BlockEntry* at = out;
  auto eight = [&] {
    for (int i = 0; i < 8; ++i) {
      const auto bit = static_cast<unsigned>(std::countr_zero(places));
      at[i] = static_cast<BlockEntry>((offset + bit) | flags(bit));
      places &= places - 1;
      // Hides from the compiler when `places` runs out, which it would otherwise test for after
      // each entry, bringing the branches back.
      __asm__("" : "+r"(places));
    }
    at += 8;
  };
  eight();
  if (count > 8) {
    eight();
    if (count > 16) {
      do {
        eight();
      } while (places != 0);
    }
  }
  return out + count;
}

// The places of a block to list, and the closing quotes among them to flag.
struct Marks {
  std::uint64_t places;
  std::uint64_t escape_closes;
  std::uint64_t non_ascii_closes;
};

// The marks of a block whose string-delimiting quotes are `quotes`, with `parity` their prefix
// xor; `valid` masks the bytes past the end of the text.
inline Marks MarkBlock(const BlockBits& bits, std::uint64_t quotes, std::uint64_t parity, std::uint64_t valid,
                       BlockCarry& carry) {
  // From each opening quote up to its closing quote, the latter left out.
  const std::uint64_t inside = parity ^ carry.in_string;
  carry.in_string = 0 - (inside >> 63);
  const std::uint64_t closes = quotes & ~inside;
  const std::uint64_t bodies = inside & ~quotes;
  // A token starts at a structural character, an opening quote, or the first byte of a run of other
  // bytes (a literal, a number, or something wrong), none of them in a string.
  const std::uint64_t other = ~(bits.space | bits.structural | bits.quote);
  const std::uint64_t other_starts = other & ~((other << 1) | carry.other);
  carry.other = other >> 63;
  Marks marks{(((bits.structural | other_starts) & ~(bodies | closes)) | quotes) & valid, 0, 0};
  const std::uint64_t escapes = (bits.backslash | bits.control) & bodies;
  const std::uint64_t non_ascii = bits.high & bodies;
  if ((escapes | non_ascii) != 0 || carry.escapes || carry.non_ascii) {
    // Some string here, or one that goes on from an earlier block, needs a closer look: its
    // closing quote says so.
    const std::uint64_t spans = bodies | closes;
    marks.escape_closes = MarkedCloses(spans, escapes, closes, carry.escapes);
    marks.non_ascii_closes = MarkedCloses(spans, non_ascii, closes, carry.non_ascii);
  }
  return marks;
}

// Lists the marked places of the block at `offset` of the batch, one by one.
inline BlockEntry* ListMarks(const Marks& marks, unsigned offset, BlockEntry* out) {
  if ((marks.escape_closes | marks.non_ascii_closes) == 0) {
    return Flatten(marks.places, offset, out, [](unsigned) { return 0U; });
  }
  return Flatten(marks.places, offset, out, [&](unsigned bit) {
    bit &= 63;  // 64 in the slots past the count
    return static_cast<unsigned>(((marks.escape_closes >> bit) & 1) * kEntryEscapes |
                                 ((marks.non_ascii_closes >> bit) & 1) * kEntryNonAscii);
  });
}

// The quotes of a block that delimit strings: those no backslash escapes.
inline std::uint64_t DelimitingQuotes(std::uint64_t quote, std::uint64_t backslash, bool& escaped) {
  if (backslash == 0 && !escaped) return quote;
  return quote & ~Escaped(backslash, escaped);
}

// The loop of every level's indexer, inlined into a function compiled for the level's instructions
// with the level's ways to classify a block, take a prefix xor and list the marks.
template <class Classify, class PrefixXor, class List>
[[gnu::always_inline]] inline std::size_t IndexBlocks(const char* p, std::size_t count, std::uint64_t valid,
                                                      BlockCarry& carry, BlockEntry* entries, Classify classify,
                                                      PrefixXor prefix_xor, List list) {
  BlockCarry local = carry;
  BlockEntry* out = entries;
  for (std::size_t i = 0; i < count; ++i, p += 64) {
    // The hardware's prefetcher stops at the end of each page; the next pages are asked for early.
    __builtin_prefetch(p + kPrefetchAhead);
    const BlockBits bits = classify(p);
    const std::uint64_t quotes = DelimitingQuotes(bits.quote, bits.backslash, local.escaped);
    const Marks marks = MarkBlock(bits, quotes, prefix_xor(quotes), i + 1 < count ? ~std::uint64_t{0} : valid, local);
    out = list(marks, static_cast<unsigned>(i * 64), out);
  }
  carry = local;
  return static_cast<std::size_t>(out - entries);
}

// The masks the elements of a checked text list are found by.
struct TextBits {
  std::uint64_t quote;
  std::uint64_t backslash;
  std::uint64_t n;     // the letter, which outside strings begins a null
  std::uint64_t high;  // 0x80 and above
};

// The loop of every level's text lister, like IndexBlocks for the indexer. In a checked list the
// elements follow one another, so the i-th start in a block (an opening quote or a null's 'n')
// belongs to its i-th end (a closing quote or the same 'n'), but for a string that came in open
// from an earlier block, whose end comes first, and one that goes on into the next, whose start
// is left over. A string's body is dirty when the sum of its marked bytes and its span carries
// through its closing quote (MarkedCloses).
template <class Classify, class PrefixXor>
[[gnu::always_inline]] inline std::size_t ListTextBlocks(const char* p, std::size_t count, std::uint64_t valid,
                                                         const char* at, TextCarry& carry, ListedText* out,
                                                         Classify classify, PrefixXor prefix_xor) {
  TextCarry local = carry;
  ListedText* o = out;
  for (std::size_t i = 0; i < count; ++i, p += 64, at += 64) {
    __builtin_prefetch(p + kPrefetchAhead);
    const TextBits bits = classify(p);
    const std::uint64_t in_mask = i + 1 < count ? ~std::uint64_t{0} : valid;
    const std::uint64_t quotes = DelimitingQuotes(bits.quote, bits.backslash, local.escaped) & in_mask;
    // From each opening quote up to its closing quote, the latter left out.
    const std::uint64_t inside = prefix_xor(quotes) ^ local.in_string;
    const bool came_open = local.in_string != 0;
    local.in_string = 0 - (inside >> 63);
    const std::uint64_t opens = quotes & inside;
    const std::uint64_t closes = quotes & ~inside;
    const std::uint64_t nulls = bits.n & ~inside & in_mask;
    const std::uint64_t bodies = inside & ~opens;
    std::uint64_t dirty_closes = 0;
    if (const std::uint64_t dirty = (bits.backslash | bits.high) & bodies; dirty != 0 || local.dirty) {
      dirty_closes = MarkedCloses(bodies | closes, dirty, closes, local.dirty);
    }
    std::uint64_t starts = opens | nulls;
    std::uint64_t ends = closes | nulls;
    if (came_open && ends != 0) {
      // The string that came in open ends here first.
      const auto bit = static_cast<unsigned>(std::countr_zero(ends));
      *o++ = {local.open, at + bit, ((dirty_closes >> bit) & 1) == 0};
      ends &= ends - 1;
    }
    // A start with no end here, the last opening quote, is a string that goes on into the next
    // block.
    if (local.in_string != 0 && opens != 0) {
      const int last_open = 63 - std::countl_zero(opens);
      starts &= ~(std::uint64_t{1} << last_open);
      local.open = at + last_open + 1;
    }
    while (ends != 0) {
      const auto begin = static_cast<unsigned>(std::countr_zero(starts));
      const auto end = static_cast<unsigned>(std::countr_zero(ends));
      *o++ = {at + begin + ((opens >> (begin & 63)) & 1), at + end, ((dirty_closes >> end) & 1) == 0};
      starts &= starts - 1;
      ends &= ends - 1;
    }
  }
  carry = local;
  return static_cast<std::size_t>(o - out);
}

// ---- Lookup tables -----------------------------------------------------------------------------
// White space and structural characters are told by their low four bits: a table lookup by those
// bits gives the one character of each class that has them, and a byte is in the class when it
// equals what the lookup gives (structural characters compared with bit 0x20 set, which makes '['
// and ']' into '{' and '}'). A byte of 0x80 and above looks up zero and so matches nothing. The
// lookup stays within each 16 bytes of a vector, so the tables hold one copy for each.

template <std::size_t N>
constexpr std::array<char, N> Repeated(std::array<char, 16> table) {
  std::array<char, N> out{};
  for (std::size_t i = 0; i < N; ++i) out[i] = table[i % 16];
  return out;
}
inline constexpr std::array<char, 16> kSpaces = {' ', 0, 0, 0, 0, 0, 0, 0, 0, '\t', '\n', 0, 0, '\r', 0, 0};
inline constexpr std::array<char, 16> kStructurals = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, ':', '{', ',', '}', 0, 0};
inline constexpr auto kSpaceTable = Repeated<64>(kSpaces);
inline constexpr auto kStructuralTable = Repeated<64>(kStructurals);

// The prefix xor is a carry-less multiplication by all ones.
__attribute__((target("pclmul"))) inline std::uint64_t PrefixXorMultiplying(std::uint64_t x) {
  const __m128i product = _mm_clmulepi64_si128(_mm_cvtsi64_si128(static_cast<long long>(x)), _mm_set1_epi8(-1), 0);
  return static_cast<std::uint64_t>(_mm_cvtsi128_si64(product));
}

#endif  // __x86_64__

}  // namespace dravik::json::marks
