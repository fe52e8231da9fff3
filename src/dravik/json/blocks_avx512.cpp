// SPDX-License-Identifier: MIT
// The scanner level for AVX-512BW with AVX512-VBMI2 (and the instructions of the AVX2 level): a
// whole block at a time.
#include "dravik/json/block_marks.hpp"

#include <bit>
#include <cstddef>
#include <cstdint>

namespace dravik::json::marks {

#if defined(__x86_64__)

namespace {

// Makes the same masks as the AVX2 level, but from one 64-byte load, with comparisons that yield
// 64-bit masks directly. IndexAvx512 also replaces the listing step: ListVbmi2 turns the marks of
// a block into 16-bit entries by compression. Avx512Level gives out the entry points and leaves it
// to the caller to know that the processor can run them.
__attribute__((target("avx512f,avx512bw"))) inline BlockBits ClassifyBlockAvx512(const char* p) {
  const __m512i quote = _mm512_set1_epi8('"');
  const __m512i backslash = _mm512_set1_epi8('\\');
  const __m512i bit20 = _mm512_set1_epi8(0x20);  // also the first byte that is no control character
  // Loads 64 bytes, so the table must hold its 16 entries four times over, once for each lane of
  // the shuffle.
  const __m512i spaces = _mm512_loadu_si512(kSpaceTable.data());
  const __m512i structurals = _mm512_loadu_si512(kStructuralTable.data());
  const __m512i v = _mm512_loadu_si512(p);
  const __mmask64 control = _mm512_cmplt_epu8_mask(v, bit20);
  BlockBits bits;
  bits.quote = _mm512_cmpeq_epi8_mask(v, quote);
  bits.backslash = _mm512_cmpeq_epi8_mask(v, backslash);
  bits.space = _mm512_cmpeq_epi8_mask(_mm512_shuffle_epi8(spaces, v), v);
  // Without ~control, 0x1A would become 0x3A, a ':', once bit 0x20 is set.
  bits.structural = _mm512_cmpeq_epi8_mask(_mm512_shuffle_epi8(structurals, v), _mm512_or_si512(v, bit20)) & ~control;
  bits.control = control;
  bits.high = _mm512_movepi8_mask(v);
  return bits;
}

__attribute__((target("avx512f,avx512bw"))) void ClassifyAvx512(const char* p, std::size_t count, BlockBits* bits) {
  for (std::size_t i = 0; i < count; ++i, p += 64) bits[i] = ClassifyBlockAvx512(p);
}

// ListMarks by 16-bit vector compression (AVX512-VBMI2): the 32 offsets of each half of the block,
// flags and all, picked out for its places in one step.
__attribute__((target("avx512f,avx512bw,avx512vbmi2,popcnt"))) inline BlockEntry* ListVbmi2(const Marks& marks,
                                                                                       unsigned offset,
                                                                                       BlockEntry* out) {
  // The arguments run from the highest lane down, so lane k holds k.
  const __m512i lanes = _mm512_set_epi16(31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13,
                                         12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  const __m512i escapes = _mm512_set1_epi16(static_cast<short>(kEntryEscapes));
  const __m512i non_ascii = _mm512_set1_epi16(static_cast<short>(kEntryNonAscii));
  for (unsigned part = 0; part < 64; part += 32) {
    const auto places = static_cast<__mmask32>(marks.places >> part);
    // With offset 128 and part 32, lane 5 becomes 165.
    __m512i entries = _mm512_add_epi16(lanes, _mm512_set1_epi16(static_cast<short>(offset + part)));
    // Lanes outside the mask keep their entry. The flag is added, not ORed, so it comes out right
    // only while the offsets leave its bits clear.
    entries = _mm512_mask_add_epi16(entries, static_cast<__mmask32>(marks.escape_closes >> part), entries, escapes);
    entries =
        _mm512_mask_add_epi16(entries, static_cast<__mmask32>(marks.non_ascii_closes >> part), entries, non_ascii);
    // Stores 32 entries however few are picked, the rest as zeros, so `out` needs room for 32 from
    // wherever the half starts, even when no place is marked.
    _mm512_storeu_si512(out, _mm512_maskz_compress_epi16(places, entries));
    // Moves past the picked entries only: places 0b1011 give lanes 0, 1 and 3 and advance by
    // three, and the next store overwrites the zeros behind them.
    out += std::popcount(static_cast<std::uint32_t>(places));
  }
  return out;
}

__attribute__((target("avx512f,avx512bw,avx512vbmi2,pclmul,bmi,bmi2,popcnt,lzcnt"))) std::size_t IndexAvx512(
    const char* p, std::size_t count, std::uint64_t valid, BlockCarry& carry, BlockEntry* entries) {
  return IndexBlocks(p, count, valid, carry, entries, ClassifyBlockAvx512, PrefixXorMultiplying, ListVbmi2);
}

__attribute__((target("avx512f,avx512bw"))) inline TextBits ClassifyTextAvx512(const char* p) {
  const __m512i v = _mm512_loadu_si512(p);
  // The masks are matched to the members of TextBits by position, so their order here must follow
  // its declaration.
  return {_mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('"')), _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('\\')),
          _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('n')), _mm512_movepi8_mask(v)};
}

// Needs no VBMI2, unlike IndexAvx512, as it lists no entries by compression.
__attribute__((target("avx512f,avx512bw,pclmul,bmi,bmi2,popcnt,lzcnt"))) std::size_t ListTextsAvx512(
    const char* p, std::size_t count, std::uint64_t valid, const char* at, TextCarry& carry, ListedText* out) {
  return ListTextBlocks(p, count, valid, at, carry, out, ClassifyTextAvx512, PrefixXorMultiplying);
}

}  // namespace

LevelFunctions Avx512Level() { return {ClassifyAvx512, IndexAvx512, ListTextsAvx512}; }

#else

LevelFunctions Avx512Level() { return {}; }

#endif  // __x86_64__

}  // namespace dravik::json::marks
