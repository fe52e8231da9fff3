// SPDX-License-Identifier: MIT
// The reader on hostile shapes at two sizes each (N and 4N): the bytes-per-second figure stays
// about the same when the time grows linearly with the input.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "dravik/config.hpp"

namespace {

std::string Repeat(std::string_view piece, std::size_t count) {
  std::string out;
  out.reserve(piece.size() * count);
  for (std::size_t i = 0; i < count; ++i) out += piece;
  return out;
}

enum Shape : std::int64_t {
  kStringUnknown,   // {"general":{"unknown":"aaaa..."}}
  kStringMember,    // {"general":{"default_search":"aaaa..."}}
  kEscapedString,   // a member text made of \u00e9 escapes
  kNumberList,      // [0,0,0,...] under an unknown key
  kStringList,      // ["a","a",...] in a string list member
  kLongNumber,      // a number of many digits under an unknown key
  kFloatDigits,     // a float member of many digits
  kLongKey,         // a key of many bytes in a group
  kFoldedKey,       // a key of many Kelvin signs, which only case folding can compare
  kNesting,         // arrays nested just below the depth limit, under an unknown key
};

std::string Document(Shape shape, std::size_t n) {
  switch (shape) {
    case kStringUnknown: return R"({"general":{"unknown":")" + std::string(n, 'a') + "\"}}";
    case kStringMember: return R"({"general":{"default_search":")" + std::string(n, 'a') + "\"}}";
    case kEscapedString: return R"({"general":{"default_search":")" + Repeat("\\u00e9", n / 6) + "\"}}";
    case kNumberList: return R"({"general":{"unknown":[)" + Repeat("0,", n / 2) + "0]}}";
    case kStringList: return R"({"extractor":{"extractor_args":[)" + Repeat(R"("a",)", n / 4) + R"("z"]}})";
    case kLongNumber: return R"({"general":{"unknown":1)" + std::string(n, '0') + "}}";
    case kFloatDigits: return R"({"network":{"socket_timeout":1.)" + std::string(n, '0') + "1}}";
    case kLongKey: return R"({"general":{")" + std::string(n, 'k') + R"(":true}})";
    case kFoldedKey: return R"({"general":{")" + Repeat("\xe2\x84\xaa", n / 3) + R"(":true}})";
    case kNesting: {
      const std::size_t depth = n < 9000 ? n : 9000;
      return R"({"general":{"unknown":)" + std::string(depth, '[') + std::string(depth, ']') + "}}";
    }
  }
  return {};
}

void BM_Read(benchmark::State& state) {
  const std::string doc = Document(static_cast<Shape>(state.range(0)), static_cast<std::size_t>(state.range(1)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(dravik::ReadConfig(doc));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.size()));
}

// Reading and converting, where the document's size goes into flags.
void BM_ReadAndConvert(benchmark::State& state) {
  const std::string doc = Document(static_cast<Shape>(state.range(0)), static_cast<std::size_t>(state.range(1)));
  for (auto _ : state) {
    const auto config = dravik::ReadConfig(doc);
    if (config) benchmark::DoNotOptimize(config->ToFlags());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.size()));
}

void Sizes(benchmark::internal::Benchmark* b, std::initializer_list<Shape> shapes, std::int64_t n) {
  for (Shape shape : shapes) {
    b->Args({shape, n});
    b->Args({shape, 4 * n});
  }
  b->ArgNames({"shape", "bytes"});
}

BENCHMARK(BM_Read)->Apply([](benchmark::internal::Benchmark* b) {
  Sizes(b, {kStringUnknown, kStringMember, kEscapedString, kNumberList, kStringList, kLongNumber, kFloatDigits,
            kLongKey, kFoldedKey},
        1 << 20);
  // The nesting shape is capped by the depth limit, so its sizes are depths.
  b->Args({kNesting, 2000});
  b->Args({kNesting, 8000});
});
BENCHMARK(BM_ReadAndConvert)->Apply([](benchmark::internal::Benchmark* b) {
  Sizes(b, {kStringMember, kStringList}, 1 << 20);
});

}  // namespace
