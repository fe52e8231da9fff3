// SPDX-License-Identifier: MIT
// The scanner level for AVX2 (with PCLMULQDQ, BMI1, BMI2, POPCNT and LZCNT): 32 bytes at a time.
#include "dravik/json/block_marks.hpp"

#include <bit>
#include <cstddef>
#include <cstdint>

namespace dravik::json::marks {

#if defined(__x86_64__)

namespace {

// Turns 64-byte blocks of text into 64-bit masks, bit k standing for byte k, from two 32-byte
// halves. The block classifiers are passed as arguments to the shared IndexBlocks and
// ListTextBlocks, which also get the caller's carry by reference; ClassifyAvx2 runs one over
// consecutive blocks by itself. Avx2Level gives out the entry points without asking the processor
// whether it has the instructions.
__attribute__((target("avx2"))) inline std::uint64_t Bits32(__m256i flags) {
  // The mask comes as a signed int. Without the cast to 32 unsigned bits, a flag on byte 31 would
  // be sign-extended over bits 32 to 63 and mark the other half of the block.
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(flags));
}

__attribute__((target("avx2"))) inline BlockBits ClassifyBlockAvx2(const char* p) {
  const __m256i quote = _mm256_set1_epi8('"');
  const __m256i backslash = _mm256_set1_epi8('\\');
  // Setting 0x20 folds '[' (0x5B) onto '{' (0x7B) and ']' onto '}', so one table entry serves
  // both.
  const __m256i bit20 = _mm256_set1_epi8(0x20);
  const __m256i below_space = _mm256_set1_epi8(0x1F);
  const __m256i spaces = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kSpaceTable.data()));
  const __m256i structurals = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kStructuralTable.data()));
  BlockBits bits{};
  for (unsigned i = 0; i < 64; i += 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
    // AVX2 has no unsigned byte comparison, and a signed one would count bytes from 0x80 up as
    // below the blank.
    const __m256i control = _mm256_cmpeq_epi8(_mm256_min_epu8(v, below_space), v);
    bits.quote |= Bits32(_mm256_cmpeq_epi8(v, quote)) << i;
    bits.backslash |= Bits32(_mm256_cmpeq_epi8(v, backslash)) << i;
    // The shuffle picks a table entry by the low four bits of each byte, within each 16-byte lane,
    // so the table repeats every 16 bytes. Bytes from 0x80 up get zero and never match.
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
  // Reads all 64 bytes of every block, so a short last block has to be padded by the caller.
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
    // Marks each 'n', inside strings or out; the classifier does not tell them apart.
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

}  // namespace

LevelFunctions Avx2Level() { return {ClassifyAvx2, IndexAvx2, ListTextsAvx2}; }

#else

// Defined here too, so that callers link on other processors without a condition of their own.
LevelFunctions Avx2Level() { return {}; }

#endif  // __x86_64__

}  // namespace dravik::json::marks
