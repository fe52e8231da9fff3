// SPDX-License-Identifier: MIT
// The classifiers and markers of blocks, one of each per instruction set, and the choice between
// them.
#include "dravik/json/blocks.hpp"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "dravik/json/scan.hpp"
#include "dravik/json/token.hpp"

#if defined(__x86_64__)
#include <immintrin.h>
#define DRAVIK_SCAN_X86 1
#if __has_include(<sys/platform/x86.h>)
// glibc's record of the processor, made while the process started. libgcc's __builtin_cpu_supports
// would set up a record of its own at start-up, with instructions that cost microseconds each in
// a virtual machine, for every run however small.
#if defined(__clang__)
// The header is C, and Clang, unlike GCC, knows no _Bool in C++.
#define _Bool bool
#include <sys/platform/x86.h>
#undef _Bool
#else
#include <sys/platform/x86.h>
#endif
#define DRAVIK_SCAN_GLIBC_CPU 1
#endif
#endif

namespace dravik::json {

namespace {

// ---- From the classes of a block's bytes to its marks ------------------------------------------

constexpr std::uint64_t kEvenBits = 0x5555555555555555;

// How far ahead of the block being classified the text is asked for.
constexpr std::size_t kPrefetchAhead = 2048;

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

// Bit i of the result is the parity of bits 0 to i: without carry-less multiplication.
inline std::uint64_t PrefixXorShifting(std::uint64_t x) {
  x ^= x << 1;
  x ^= x << 2;
  x ^= x << 4;
  x ^= x << 8;
  x ^= x << 16;
  x ^= x << 32;
  return x;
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

// ---- Portable: one byte at a time through a table -----------------------------------------------

enum ByteClass : std::uint8_t { kQuote = 1, kBackslash = 2, kSpace = 4, kStructural = 8, kControl = 16, kHigh = 32 };

constexpr auto kByteClasses = [] {
  std::array<std::uint8_t, 256> classes{};
  classes['"'] = kQuote;
  classes['\\'] = kBackslash;
  for (unsigned char c : {' ', '\t', '\n', '\r'}) classes[c] = kSpace;
  for (unsigned char c : {'{', '}', '[', ']', ':', ','}) classes[c] = kStructural;
  for (unsigned c = 0; c < 0x20; ++c) classes[c] |= kControl;
  for (unsigned c = 0x80; c < 0x100; ++c) classes[c] = kHigh;
  return classes;
}();

[[gnu::always_inline]] inline BlockBits ClassifyBlockPortable(const char* p) {
  BlockBits bits{};
  for (unsigned i = 0; i < 64; ++i) {
    const std::uint64_t c = kByteClasses[static_cast<unsigned char>(p[i])];
    bits.quote |= (c & 1) << i;
    bits.backslash |= ((c >> 1) & 1) << i;
    bits.space |= ((c >> 2) & 1) << i;
    bits.structural |= ((c >> 3) & 1) << i;
    bits.control |= ((c >> 4) & 1) << i;
    bits.high |= ((c >> 5) & 1) << i;
  }
  return bits;
}

void ClassifyPortable(const char* p, std::size_t count, BlockBits* bits) {
  for (std::size_t i = 0; i < count; ++i, p += 64) bits[i] = ClassifyBlockPortable(p);
}

std::size_t IndexPortable(const char* p, std::size_t count, std::uint64_t valid, BlockCarry& carry,
                          BlockEntry* entries) {
  return IndexBlocks(p, count, valid, carry, entries, ClassifyBlockPortable, PrefixXorShifting, ListMarks);
}

#if defined(DRAVIK_SCAN_X86)

// ---- SSE2, which every x86-64 processor has: 16 bytes at a time ---------------------------------

std::uint64_t Bits16(__m128i flags) { return static_cast<std::uint32_t>(_mm_movemask_epi8(flags)); }

[[gnu::always_inline]] inline BlockBits ClassifyBlockSse2(const char* p) {
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i blank = _mm_set1_epi8(' ');
  const __m128i tab = _mm_set1_epi8('\t');
  const __m128i line_feed = _mm_set1_epi8('\n');
  const __m128i carriage_return = _mm_set1_epi8('\r');
  // '[' and ']' are '{' and '}' with bit 0x20 clear.
  const __m128i bit20 = _mm_set1_epi8(0x20);
  const __m128i open_brace = _mm_set1_epi8('{');
  const __m128i close_brace = _mm_set1_epi8('}');
  const __m128i colon = _mm_set1_epi8(':');
  const __m128i comma = _mm_set1_epi8(',');
  const __m128i below_space = _mm_set1_epi8(0x1F);
  BlockBits bits{};
  for (unsigned i = 0; i < 64; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i folded = _mm_or_si128(v, bit20);
    bits.quote |= Bits16(_mm_cmpeq_epi8(v, quote)) << i;
    bits.backslash |= Bits16(_mm_cmpeq_epi8(v, backslash)) << i;
    bits.space |= Bits16(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, blank), _mm_cmpeq_epi8(v, tab)),
                                      _mm_or_si128(_mm_cmpeq_epi8(v, line_feed), _mm_cmpeq_epi8(v, carriage_return))))
                  << i;
    bits.structural |=
        Bits16(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(folded, open_brace), _mm_cmpeq_epi8(folded, close_brace)),
                            _mm_or_si128(_mm_cmpeq_epi8(v, colon), _mm_cmpeq_epi8(v, comma))))
        << i;
    bits.control |= Bits16(_mm_cmpeq_epi8(_mm_min_epu8(v, below_space), v)) << i;
    bits.high |= Bits16(v) << i;
  }
  return bits;
}

void ClassifySse2(const char* p, std::size_t count, BlockBits* bits) {
  for (std::size_t i = 0; i < count; ++i, p += 64) bits[i] = ClassifyBlockSse2(p);
}

std::size_t IndexSse2(const char* p, std::size_t count, std::uint64_t valid, BlockCarry& carry, BlockEntry* entries) {
  return IndexBlocks(p, count, valid, carry, entries, ClassifyBlockSse2, PrefixXorShifting, ListMarks);
}

// ---- Lookup tables for AVX2 and AVX-512 ---------------------------------------------------------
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
constexpr std::array<char, 16> kSpaces = {' ', 0, 0, 0, 0, 0, 0, 0, 0, '\t', '\n', 0, 0, '\r', 0, 0};
constexpr std::array<char, 16> kStructurals = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, ':', '{', ',', '}', 0, 0};
constexpr auto kSpaceTable = Repeated<64>(kSpaces);
constexpr auto kStructuralTable = Repeated<64>(kStructurals);

// The prefix xor is a carry-less multiplication by all ones.
__attribute__((target("pclmul"))) inline std::uint64_t PrefixXorMultiplying(std::uint64_t x) {
  const __m128i product = _mm_clmulepi64_si128(_mm_cvtsi64_si128(static_cast<long long>(x)), _mm_set1_epi8(-1), 0);
  return static_cast<std::uint64_t>(_mm_cvtsi128_si64(product));
}

// ---- AVX2: 32 bytes at a time -------------------------------------------------------------------

__attribute__((target("avx2"))) inline std::uint64_t Bits32(__m256i flags) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(flags));
}

__attribute__((target("avx2"))) inline BlockBits ClassifyBlockAvx2(const char* p) {
  const __m256i quote = _mm256_set1_epi8('"');
  const __m256i backslash = _mm256_set1_epi8('\\');
  const __m256i bit20 = _mm256_set1_epi8(0x20);
  const __m256i below_space = _mm256_set1_epi8(0x1F);
  const __m256i spaces = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kSpaceTable.data()));
  const __m256i structurals = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kStructuralTable.data()));
  BlockBits bits{};
  for (unsigned i = 0; i < 64; i += 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
    const __m256i control = _mm256_cmpeq_epi8(_mm256_min_epu8(v, below_space), v);
    bits.quote |= Bits32(_mm256_cmpeq_epi8(v, quote)) << i;
    bits.backslash |= Bits32(_mm256_cmpeq_epi8(v, backslash)) << i;
    bits.space |= Bits32(_mm256_cmpeq_epi8(_mm256_shuffle_epi8(spaces, v), v)) << i;
    // 0x1A and 0x0C would pass for ':' and ',' with bit 0x20 set; they are control characters.
    bits.structural |= Bits32(_mm256_andnot_si256(
                           control, _mm256_cmpeq_epi8(_mm256_shuffle_epi8(structurals, v), _mm256_or_si256(v, bit20))))
                       << i;
    bits.control |= Bits32(control) << i;
    bits.high |= Bits32(v) << i;
  }
  return bits;
}

__attribute__((target("avx2"))) void ClassifyAvx2(const char* p, std::size_t count, BlockBits* bits) {
  for (std::size_t i = 0; i < count; ++i, p += 64) bits[i] = ClassifyBlockAvx2(p);
}

__attribute__((target("avx2,pclmul,bmi,bmi2,popcnt,lzcnt"))) std::size_t IndexAvx2(const char* p, std::size_t count,
                                                                                std::uint64_t valid, BlockCarry& carry,
                                                                                BlockEntry* entries) {
  return IndexBlocks(p, count, valid, carry, entries, ClassifyBlockAvx2, PrefixXorMultiplying, ListMarks);
}

__attribute__((target("avx2"))) inline TextBits ClassifyTextAvx2(const char* p) {
  const __m256i quote = _mm256_set1_epi8('"');
  const __m256i backslash = _mm256_set1_epi8('\\');
  const __m256i n = _mm256_set1_epi8('n');
  TextBits bits{};
  for (unsigned i = 0; i < 64; i += 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
    bits.quote |= Bits32(_mm256_cmpeq_epi8(v, quote)) << i;
    bits.backslash |= Bits32(_mm256_cmpeq_epi8(v, backslash)) << i;
    bits.n |= Bits32(_mm256_cmpeq_epi8(v, n)) << i;
    bits.high |= Bits32(v) << i;
  }
  return bits;
}

__attribute__((target("avx2,pclmul,bmi,bmi2,popcnt,lzcnt"))) std::size_t ListTextsAvx2(const char* p, std::size_t count,
                                                                                    std::uint64_t valid,
                                                                                    const char* at, TextCarry& carry,
                                                                                    ListedText* out) {
  return ListTextBlocks(p, count, valid, at, carry, out, ClassifyTextAvx2, PrefixXorMultiplying);
}

// ---- AVX-512BW: 64 bytes, a whole block, at a time ----------------------------------------------

__attribute__((target("avx512f,avx512bw"))) inline BlockBits ClassifyBlockAvx512(const char* p) {
  const __m512i quote = _mm512_set1_epi8('"');
  const __m512i backslash = _mm512_set1_epi8('\\');
  const __m512i bit20 = _mm512_set1_epi8(0x20);  // also the first byte that is no control character
  const __m512i spaces = _mm512_loadu_si512(kSpaceTable.data());
  const __m512i structurals = _mm512_loadu_si512(kStructuralTable.data());
  const __m512i v = _mm512_loadu_si512(p);
  const __mmask64 control = _mm512_cmplt_epu8_mask(v, bit20);
  BlockBits bits;
  bits.quote = _mm512_cmpeq_epi8_mask(v, quote);
  bits.backslash = _mm512_cmpeq_epi8_mask(v, backslash);
  bits.space = _mm512_cmpeq_epi8_mask(_mm512_shuffle_epi8(spaces, v), v);
  bits.structural = _mm512_cmpeq_epi8_mask(_mm512_shuffle_epi8(structurals, v), _mm512_or_si512(v, bit20)) & ~control;
  bits.control = control;
  bits.high = _mm512_movepi8_mask(v);
  return bits;
}

__attribute__((target("avx512f,avx512bw"))) void ClassifyAvx512(const char* p, std::size_t count, BlockBits* bits) {
  for (std::size_t i = 0; i < count; ++i, p += 64) bits[i] = ClassifyBlockAvx512(p);
}

// ListMarks by vector compression for blocks of more than eight places: 16 places at a time are
// picked out of the offsets of their block, flags and all, and narrowed to entries, without a step
// for each place.
__attribute__((target("avx512f,avx512bw,popcnt"))) inline BlockEntry* ListAvx512(const Marks& marks, unsigned offset,
                                                                           BlockEntry* out) {
  if (std::popcount(marks.places) <= 8) return ListMarks(marks, offset, out);
  const __m512i lanes = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m512i escapes = _mm512_set1_epi32(kEntryEscapes);
  const __m512i non_ascii = _mm512_set1_epi32(kEntryNonAscii);
  for (unsigned part = 0; part < 64; part += 16) {
    const auto places = static_cast<__mmask16>(marks.places >> part);
    __m512i entries = _mm512_add_epi32(lanes, _mm512_set1_epi32(static_cast<int>(offset + part)));
    entries = _mm512_mask_or_epi32(entries, static_cast<__mmask16>(marks.escape_closes >> part), entries, escapes);
    entries = _mm512_mask_or_epi32(entries, static_cast<__mmask16>(marks.non_ascii_closes >> part), entries, non_ascii);
    const __m256i narrowed = _mm512_maskz_cvtepi32_epi16(0xFFFF, _mm512_maskz_compress_epi32(places, entries));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), narrowed);
    out += std::popcount(static_cast<unsigned>(places));
  }
  return out;
}

// ListMarks by 16-bit vector compression (AVX512-VBMI2): the 32 offsets of each half of the block,
// flags and all, picked out for its places in one step.
__attribute__((target("avx512f,avx512bw,avx512vbmi2,popcnt"))) inline BlockEntry* ListVbmi2(const Marks& marks,
                                                                                       unsigned offset,
                                                                                       BlockEntry* out) {
  const __m512i lanes = _mm512_set_epi16(31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13,
                                         12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  const __m512i escapes = _mm512_set1_epi16(static_cast<short>(kEntryEscapes));
  const __m512i non_ascii = _mm512_set1_epi16(static_cast<short>(kEntryNonAscii));
  for (unsigned part = 0; part < 64; part += 32) {
    const auto places = static_cast<__mmask32>(marks.places >> part);
    __m512i entries = _mm512_add_epi16(lanes, _mm512_set1_epi16(static_cast<short>(offset + part)));
    entries = _mm512_mask_add_epi16(entries, static_cast<__mmask32>(marks.escape_closes >> part), entries, escapes);
    entries =
        _mm512_mask_add_epi16(entries, static_cast<__mmask32>(marks.non_ascii_closes >> part), entries, non_ascii);
    _mm512_storeu_si512(out, _mm512_maskz_compress_epi16(places, entries));
    out += std::popcount(static_cast<std::uint32_t>(places));
  }
  return out;
}

__attribute__((target("avx512f,avx512bw,pclmul,bmi,bmi2,popcnt,lzcnt"))) std::size_t IndexAvx512(const char* p,
                                                                                       std::size_t count,
                                                                                       std::uint64_t valid,
                                                                                       BlockCarry& carry,
                                                                                       BlockEntry* entries) {
  return IndexBlocks(p, count, valid, carry, entries, ClassifyBlockAvx512, PrefixXorMultiplying, ListAvx512);
}

__attribute__((target("avx512f,avx512bw,avx512vbmi2,pclmul,bmi,bmi2,popcnt,lzcnt"))) std::size_t IndexVbmi2(
    const char* p, std::size_t count, std::uint64_t valid, BlockCarry& carry, BlockEntry* entries) {
  return IndexBlocks(p, count, valid, carry, entries, ClassifyBlockAvx512, PrefixXorMultiplying, ListVbmi2);
}

__attribute__((target("avx512f,avx512bw"))) inline TextBits ClassifyTextAvx512(const char* p) {
  const __m512i v = _mm512_loadu_si512(p);
  return {_mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('"')), _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('\\')),
          _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('n')), _mm512_movepi8_mask(v)};
}

__attribute__((target("avx512f,avx512bw,pclmul,bmi,bmi2,popcnt,lzcnt"))) std::size_t ListTextsAvx512(
    const char* p, std::size_t count, std::uint64_t valid, const char* at, TextCarry& carry, ListedText* out) {
  return ListTextBlocks(p, count, valid, at, carry, out, ClassifyTextAvx512, PrefixXorMultiplying);
}

bool Has(ScanLevel level) {
#if defined(DRAVIK_SCAN_GLIBC_CPU)
  if (!CPU_FEATURE_ACTIVE(PCLMULQDQ) || !CPU_FEATURE_ACTIVE(BMI1) || !CPU_FEATURE_ACTIVE(BMI2) ||
      !CPU_FEATURE_ACTIVE(POPCNT) || !CPU_FEATURE_ACTIVE(LZCNT)) {
    return false;
  }
  if (level == ScanLevel::kAvx2) return CPU_FEATURE_ACTIVE(AVX2);
  if (!CPU_FEATURE_ACTIVE(AVX512F) || !CPU_FEATURE_ACTIVE(AVX512BW)) return false;
  return level == ScanLevel::kAvx512 || CPU_FEATURE_ACTIVE(AVX512_VBMI2);
#else
  if (!__builtin_cpu_supports("pclmul") || !__builtin_cpu_supports("bmi") || !__builtin_cpu_supports("bmi2") ||
      !__builtin_cpu_supports("popcnt")) {
    return false;
  }
  if (level == ScanLevel::kAvx2) return __builtin_cpu_supports("avx2");
  if (!__builtin_cpu_supports("avx512f") || !__builtin_cpu_supports("avx512bw")) return false;
  return level == ScanLevel::kAvx512 || __builtin_cpu_supports("avx512vbmi2");
#endif
}

#endif  // DRAVIK_SCAN_X86

ScanLevel Widest() {
#if defined(DRAVIK_SCAN_X86)
  if (Has(ScanLevel::kAvx512Vbmi2)) return ScanLevel::kAvx512Vbmi2;
  if (Has(ScanLevel::kAvx512)) return ScanLevel::kAvx512;
  if (Has(ScanLevel::kAvx2)) return ScanLevel::kAvx2;
#endif
  // Narrower masks cost more than they save: with SSE2 reading is a little slower than byte by
  // byte, with the portable loop three times slower (bench/micro_bench, BM_ReadSkipHeavy).
  return ScanLevel::kBytes;
}

// The level UseScanLevel chose; kUnset for the widest one.
constexpr std::uint8_t kUnset = 0xFF;
std::uint8_t g_chosen = kUnset;

}  // namespace

bool Supported(ScanLevel level) {
  switch (level) {
    case ScanLevel::kBytes:
    case ScanLevel::kPortable:
      return true;
#if defined(DRAVIK_SCAN_X86)
    case ScanLevel::kSse2:
      return true;
    case ScanLevel::kAvx2:
    case ScanLevel::kAvx512:
    case ScanLevel::kAvx512Vbmi2:
      return Has(level);
#else
    default:
      return false;
#endif
  }
  return false;
}

namespace {

// The classifier and the indexer of each level; null for kBytes and for levels not built in.
struct LevelFunctions {
  ClassifyFn classify = nullptr;
  IndexFn index = nullptr;
  ListTextsFn list_texts = nullptr;  // null where text lists are gone through byte by byte
};

LevelFunctions FunctionsOf(ScanLevel level) {
  switch (level) {
    case ScanLevel::kBytes:
      return {};
    case ScanLevel::kPortable:
      return {ClassifyPortable, IndexPortable};
#if defined(DRAVIK_SCAN_X86)
    case ScanLevel::kSse2:
      return {ClassifySse2, IndexSse2};
    case ScanLevel::kAvx2:
      return {ClassifyAvx2, IndexAvx2, ListTextsAvx2};
    case ScanLevel::kAvx512:
      return {ClassifyAvx512, IndexAvx512, ListTextsAvx512};
    case ScanLevel::kAvx512Vbmi2:
      return {ClassifyAvx512, IndexVbmi2, ListTextsAvx512};
#else
    default:
      return {};
#endif
  }
  return {};
}

}  // namespace

ClassifyFn Classifier(ScanLevel level) { return FunctionsOf(level).classify; }

IndexFn Indexer(ScanLevel level) { return FunctionsOf(level).index; }

ListTextsFn TextListerOf(ScanLevel level) { return FunctionsOf(level).list_texts; }

ScanLevel ActiveScanLevel() {
  if (g_chosen != kUnset) [[unlikely]] return static_cast<ScanLevel>(g_chosen);
  // Worked out by the first read; a caller's threads that read at once wait for it.
  static const ScanLevel widest = Widest();
  return widest;
}

void UseScanLevel(ScanLevel level) { g_chosen = static_cast<std::uint8_t>(level); }

namespace {

// Hands the next batch of at most `most` blocks from `next` on to list(p, count, valid), and moves
// `next` past them. The last, partial block is handed on as a zero-filled copy of its own, with
// `valid` masking its bytes, so nothing past `end` is ever read.
template <class List>
std::size_t ListBatch(const char*& next, const char* end, std::size_t most, List&& list) {
  const auto left = static_cast<std::size_t>(end - next);
  const char* const from = next;
  if (left >= 64) {
    const std::size_t blocks = left / 64 < most ? left / 64 : most;
    next += blocks * 64;
    return list(from, blocks, ~std::uint64_t{0});
  }
  char last[64] = {};
  std::memcpy(last, from, left);
  next = end;
  return list(static_cast<const char*>(last), 1, (std::uint64_t{1} << left) - 1);
}

}  // namespace

template <std::size_t kBlocks>
std::size_t BlockScanner<kBlocks>::List() {
  while (next_ < end_) {
    base_ = next_;
    const std::size_t listed =
        ListBatch(next_, end_, kBlocks, [&](const char* p, std::size_t count, std::uint64_t valid) {
          return index_(p, count, valid, carry_, entries_);
        });
    if (listed > 0) return listed;
  }
  return 0;
}

template class BlockScanner<kShortBatchBlocks>;
template class BlockScanner<kBatchBlocks>;

template <std::size_t kBlocks>
TextLister<kBlocks>::TextLister(std::string_view array)
    : next_(array.data()), end_(array.data() + array.size()), list_(TextListerOf(ActiveScanLevel())) {}

template <std::size_t kBlocks>
std::span<const ListedText> TextLister<kBlocks>::Next() {
  if (list_ == nullptr) return {listed_, ByBytes()};
  while (next_ < end_) {
    const char* const at = next_;
    const std::size_t listed = ListBatch(next_, end_, kBlocks, [&](const char* p, std::size_t count, std::uint64_t valid) {
      return list_(p, count, valid, at, carry_, listed_);
    });
    if (listed > 0) return {listed_, listed};
  }
  return {};
}

// Outside strings only brackets, commas, white space and nulls stand; inside them a backslash
// escapes the next byte.
template <std::size_t kBlocks>
std::size_t TextLister<kBlocks>::ByBytes() {
  ListedText* out = listed_;
  ListedText* const full = listed_ + std::size(listed_);
  const char* p = next_;
  while (p < end_ && out < full) {
    if (*p == 'n') {
      *out++ = {p, p, true};
      p += kNullWord.size();
      continue;
    }
    if (*p++ != '"') continue;
    const char* begin = p;
    bool plain = true;
    for (p = FindStringStop<true>(p, end_); p < end_ && *p != '"'; p = FindStringStop<true>(p, end_)) {
      plain = false;
      p += *p == '\\' ? 2 : 1;
    }
    *out++ = {begin, p, plain};
    if (p < end_) ++p;
  }
  next_ = p;
  return static_cast<std::size_t>(out - listed_);
}

template class TextLister<kShortListerBlocks>;
template class TextLister<kListerBlocks>;

}  // namespace dravik::json
