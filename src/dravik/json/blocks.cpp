// SPDX-License-Identifier: MIT
// The choice of a scanner level, made once at run time (each level lives in a file of its own,
// behind block_marks.hpp), and the scanner and lister that use it.
#include "dravik/json/blocks.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "dravik/json/block_marks.hpp"
#include "dravik/json/scan.hpp"
#include "dravik/json/token.hpp"

#if defined(__x86_64__)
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

#if defined(DRAVIK_SCAN_X86)

bool Has(ScanLevel level) {
#if defined(DRAVIK_SCAN_GLIBC_CPU)
  if (!CPU_FEATURE_ACTIVE(PCLMULQDQ) || !CPU_FEATURE_ACTIVE(BMI1) || !CPU_FEATURE_ACTIVE(BMI2) ||
      !CPU_FEATURE_ACTIVE(POPCNT) || !CPU_FEATURE_ACTIVE(LZCNT)) {
    return false;
  }
  if (level == ScanLevel::kAvx2) return CPU_FEATURE_ACTIVE(AVX2);
  return CPU_FEATURE_ACTIVE(AVX512F) && CPU_FEATURE_ACTIVE(AVX512BW) && CPU_FEATURE_ACTIVE(AVX512_VBMI2);
#else
  if (!__builtin_cpu_supports("pclmul") || !__builtin_cpu_supports("bmi") || !__builtin_cpu_supports("bmi2") ||
      !__builtin_cpu_supports("popcnt")) {
    return false;
  }
  if (level == ScanLevel::kAvx2) return __builtin_cpu_supports("avx2");
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
         __builtin_cpu_supports("avx512vbmi2");
#endif
}

#endif  // DRAVIK_SCAN_X86

ScanLevel Widest() {
#if defined(DRAVIK_SCAN_X86)
  if (Has(ScanLevel::kAvx512)) return ScanLevel::kAvx512;
  if (Has(ScanLevel::kAvx2)) return ScanLevel::kAvx2;
#endif
  // Narrower vectors cost more than they save: with SSE2, long lists and records read up to a
  // third slower than byte by byte (for a tenth faster skipping), with a portable loop over bytes
  // everything read at less than half the speed.
  return ScanLevel::kBytes;
}

// The level UseScanLevel chose; kUnset for the widest one.
constexpr std::uint8_t kUnset = 0xFF;
std::uint8_t g_chosen = kUnset;

marks::LevelFunctions FunctionsOf(ScanLevel level) {
  switch (level) {
    case ScanLevel::kBytes:
      return {};
    case ScanLevel::kAvx2:
      return marks::Avx2Level();
    case ScanLevel::kAvx512:
      return marks::Avx512Level();
  }
  return {};
}

}  // namespace

bool Supported(ScanLevel level) {
#if defined(DRAVIK_SCAN_X86)
  return level == ScanLevel::kBytes || Has(level);
#else
  return level == ScanLevel::kBytes;
#endif
}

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
