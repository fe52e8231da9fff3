// SPDX-License-Identifier: MIT
// Where strings and tokens lie, found 64 bytes at a time. Vector compares (the widest kind the
// processor has, chosen once at run time; see ActiveScanLevel) turn each block of 64 bytes into
// bit masks, bit i for byte i: quotes, backslashes, white space, structural characters, control
// characters and bytes of 0x80 and above. Plain 64-bit arithmetic then finds the escaped bytes
// (those after an odd run of backslashes), the quotes that delimit strings, what lies inside
// strings (a prefix xor of those quotes) and the first byte of every token outside them. A batch
// of blocks at a time, the places of the tokens and of the quotes that close strings are listed in
// order, each closing quote with two flags: whether the string has a backslash or a control
// character, and whether it has a byte of 0x80 or above.
//
// The list only ever speeds up answers the grammar walk could get byte by byte: where the next
// token starts, where a string ends and whether anything in it needs a closer look. It can be
// wrong only after a syntax error, which the walk always meets first, and wherever a fast answer
// is not certain the walk reads the bytes one by one as it would without it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace dravik::json {

// The classes of the bytes of one block.
struct BlockBits {
  std::uint64_t quote;
  std::uint64_t backslash;
  std::uint64_t space;       // blank, tab, line feed, carriage return
  std::uint64_t structural;  // { } [ ] : ,
  std::uint64_t control;     // below 0x20
  std::uint64_t high;        // 0x80 and above
  bool operator==(const BlockBits&) const = default;
};

// What one block passes on to the next.
struct BlockCarry {
  bool escaped = false;         // the next block's first byte is escaped
  bool escapes = false;         // the string the next block begins in has a backslash or a control
  bool non_ascii = false;       // ... or a byte of 0x80 or above
  std::uint64_t in_string = 0;  // all ones when the next block begins inside a string
  std::uint64_t other = 0;      // 1 when this block ends inside a run of other bytes
};

// One listed place: its offset in the batch, and for a closing quote its two flags.
using BlockEntry = std::uint16_t;
inline constexpr BlockEntry kEntryOffset = 0x0FFF;
inline constexpr BlockEntry kEntryEscapes = 0x4000;
inline constexpr BlockEntry kEntryNonAscii = 0x8000;

// Blocks in a batch; an offset in it fits the entry's twelve bits.
inline constexpr std::size_t kBatchBlocks = 64;
// Blocks in a batch of the scanner of a short text, whose frame then takes fewer pages.
inline constexpr std::size_t kShortBatchBlocks = 16;
inline constexpr std::size_t kEntrySlack = 16;

// How blocks are classified: not at all, or by one of the two widest kinds of vectors.
enum class ScanLevel : std::uint8_t {
  kBytes,   // no list: every token is read byte by byte
  kAvx2,    // with PCLMULQDQ, BMI1, BMI2, POPCNT and LZCNT, as every processor with AVX2 has
  kAvx512,  // AVX-512BW and AVX512-VBMI2 with the same; VBMI2 lists a block's places in two steps
};

// Classifies the `count` blocks of 64 bytes from `p` on, all readable, into bits[0..count).
using ClassifyFn = void (*)(const char* p, std::size_t count, BlockBits* bits);
// Lists the places in the `count` (at most kBatchBlocks) blocks from `p` on, all readable, into
// `entries`, carrying `carry` from block to block; `valid` masks the last block (all ones when it
// is whole). Returns the number of entries, at most 64 for each block; the slots past them, up to
// 64 for each block and kEntrySlack more in all, may be written over.
using IndexFn = std::size_t (*)(const char* p, std::size_t count, std::uint64_t valid, BlockCarry& carry,
                                BlockEntry* entries);

// Whether `level` runs on this processor (and was built in).
bool Supported(ScanLevel level);

// The functions of a supported level; null for kBytes, and where the level is not built in.
ClassifyFn Classifier(ScanLevel level);
IndexFn Indexer(ScanLevel level);

// The level reading uses: the widest of the two the processor has, byte by byte where it has
// neither (narrower vectors read slower than that), unless UseScanLevel chose another.
ScanLevel ActiveScanLevel();

// From now on every read of the process uses `level`, which must be supported. For tests and
// benchmarks, which compare the levels on the same texts; not while another thread reads.
void UseScanLevel(ScanLevel level);

// ---- The elements of a checked array of strings and nulls ------------------------------------------
// A list whose array was read already, and so is known to hold only strings and nulls between its
// brackets, is gone through again while it is written. Then its elements need only be found: the
// quotes no backslash escapes delimit strings, and every 'n' outside them begins a null. Only the
// quote, backslash, 'n' and high-bit masks are made, and nothing else is listed.

// One element: the bytes between a string's quotes, or an empty run for a null.
struct ListedText {
  const char* begin;
  const char* end;
  bool plain;  // no backslash and no byte of 0x80 or above: the bytes are the text itself
};

// What one block passes on to the next.
struct TextCarry {
  bool escaped = false;         // the next block's first byte is escaped
  bool dirty = false;           // the open string has a backslash or a byte of 0x80 or above so far
  std::uint64_t in_string = 0;  // all ones when the next block begins inside a string
  const char* open = nullptr;   // the first byte of the open string
};

// Lists the elements in the `count` blocks of 64 bytes from `p` on, all readable, which stand for
// the text from `at` on (the same place, or a copy of a last, partial block); `valid` masks the last
// block. Returns the number of elements, at most 64 for each block.
using ListTextsFn = std::size_t (*)(const char* p, std::size_t count, std::uint64_t valid, const char* at,
                                    TextCarry& carry, ListedText* out);
// The lister of a supported level; null for kBytes, whose text lists are gone through byte by
// byte.
ListTextsFn TextListerOf(ScanLevel level);

// Blocks in a batch of a text lister, and of one for a list of at most that many blocks.
inline constexpr std::size_t kListerBlocks = 16;
inline constexpr std::size_t kShortListerBlocks = 2;

// Hands out the elements of a checked array of strings and nulls, `array` from its '[' to its ']',
// in order, a batch of up to kBlocks blocks at a time, with the masks of the level reading uses (or
// byte by byte). A lister holds room for the elements of a whole batch: for a short array, one of
// few blocks takes fewer pages of the stack.
template <std::size_t kBlocks = kListerBlocks>
class TextLister {
 public:
  explicit TextLister(std::string_view array);
  TextLister(const TextLister&) = delete;
  TextLister& operator=(const TextLister&) = delete;

  // The next elements, at least one of them; empty at the end of the array.
  std::span<const ListedText> Next();

 private:
  std::size_t ByBytes();

  const char* next_;  // the first byte not yet looked at
  const char* end_;
  ListTextsFn list_;
  TextCarry carry_;
  ListedText listed_[kBlocks * 64];
};
extern template class TextLister<kShortListerBlocks>;
extern template class TextLister<kListerBlocks>;

// Hands out the listed places of one text in order, listing a batch of up to kBlocks blocks at a
// time as it goes. The last, partial block is copied into a zero-filled block of its own, so
// nothing past the end of the text is ever read. A scanner holds room for a whole batch's places:
// for a short text, one of few blocks takes fewer pages of the stack.
template <std::size_t kBlocks = kBatchBlocks>
class BlockScanner {
  static_assert(kBlocks <= kBatchBlocks);

 public:
  // Scans [begin, end) with `index`; null makes an inactive scanner that is never asked.
  BlockScanner(const char* begin, const char* end, IndexFn index) : next_(begin), end_(end), index_(index) {}
  BlockScanner(const BlockScanner&) = delete;
  BlockScanner& operator=(const BlockScanner&) = delete;

  bool active() const { return index_ != nullptr; }

  // The listed places not taken yet, of the batch from `base` on. The walk keeps them apart from
  // the scanner, where the compiler may hold them in registers: the scanner itself must be in
  // memory for the call that lists a batch, and a count kept there is stored and loaded again at
  // every token.
  struct Places {
    const BlockEntry* next = nullptr;
    const BlockEntry* end = nullptr;
    const char* base = nullptr;
  };

  // Lists again from `p` on, which must lie outside every string and must not be escaped (the
  // byte after a bracket, say).
  void Restart(const char* p, Places& places) {
    next_ = p;
    carry_ = {};
    places = {};
  }

  // The next token outside strings, or the end of the text. The next place after a string's
  // opening quote is its closing quote, which Close takes.
  [[gnu::always_inline]] const char* NextToken(Places& places) {
    if (places.next == places.end && !Refill(places)) [[unlikely]] return end_;
    return places.base + (*places.next++ & kEntryOffset);
  }

  // The closing quote of the string whose opening quote was just taken.
  struct StringEnd {
    const char* close = nullptr;  // null when the text ends first
    bool escapes = false;         // a backslash or a control character in between
    bool non_ascii = false;       // a byte of 0x80 or above in between
  };
  [[gnu::always_inline]] StringEnd Close(Places& places) {
    if (places.next == places.end && !Refill(places)) [[unlikely]] return {};
    const BlockEntry entry = *places.next++;
    return {places.base + (entry & kEntryOffset), (entry & kEntryEscapes) != 0, (entry & kEntryNonAscii) != 0};
  }

  // Drops the places before `p`. True when a token starts at `p`, which is then taken as well: the
  // scanner is back in step with a walk that read the last token byte by byte. Inline, as are the
  // other calls that take `places`: a call would need them in memory (see Refill).
  [[gnu::always_inline]] bool SkipTo(Places& places, const char* p) {
    for (;;) {
      if (places.next == places.end && !Refill(places)) return false;
      const char* place = places.base + (*places.next & kEntryOffset);
      if (place > p) return false;
      ++places.next;
      if (place == p) return true;
    }
  }

 private:
  // Lists the next batch that has places into `places`; false when the text has no more. The
  // places come back by value from the call that lists them: were `places` passed to it, the walk
  // would have to keep them in memory throughout, and store and load them again at every token.
  [[gnu::always_inline]] bool Refill(Places& places) {
    const Places listed = Listed();
    if (listed.next == listed.end) return false;
    places = listed;
    return true;
  }
  // The places of the next batch that has any; none when the text has no more.
  Places Listed() {
    const std::size_t listed = List();
    return {entries_, entries_ + listed, base_};
  }
  // Lists the next batch that has places, from `base_` on; the number of places, 0 when the text
  // has no more.
  std::size_t List();

  const char* next_;  // the first byte not yet listed
  const char* end_;
  IndexFn index_;

  const char* base_ = nullptr;  // the first byte of the listed batch
  BlockCarry carry_;
  BlockEntry entries_[kBlocks * 64 + kEntrySlack];
};
extern template class BlockScanner<kShortBatchBlocks>;
extern template class BlockScanner<kBatchBlocks>;

}  // namespace dravik::json
