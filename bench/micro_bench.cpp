// SPDX-License-Identifier: MIT
// Micro-benchmarks of the pieces of json-to-flags: reading (text that selects nothing, and text
// where every key selects a member, at each scan level), a long list read and written by the front
// end, conversion to Flag records, and the text form written from records and from the visit.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "app.hpp"
#include "command.hpp"
#include "dravik/config.hpp"
#include "dravik/errors.hpp"
#include "dravik/json/blocks.hpp"
#include "dravik/table/table.hpp"
#include "dravik/visit.hpp"

namespace {

using namespace dravik;

void Set(std::optional<bool>& v) { v = true; }
void Set(std::optional<std::string>& v) { v = "some value"; }
void Set(std::optional<std::int64_t>& v) { v = 42; }
void Set(std::optional<double>& v) { v = 1.5; }
void Set(std::vector<std::string>& v) { v = {"first element", "second element"}; }
void Set(std::vector<FlagPrintToFile>& v) { v = {{"%(title)s", "titles.txt"}}; }
void Set(std::vector<FlagReplaceInMetadata>& v) { v = {{"title", "_", " "}}; }

// A configuration in which every member is set.
const FlagConfig& EveryMember() {
  static const FlagConfig config = [] {
    FlagConfig c;
    table::ForEachGroup(c, [](auto& group) {
      table::ForEachMember([](const auto&, auto, auto& value) { Set(value); }, group);
    });
    return c;
  }();
  return config;
}

// About `bytes` of text whose bulk sits under a key that selects nothing.
std::string SkipHeavy(std::size_t bytes) {
  std::string text = R"({"general":{"no_update":true},"bulk":[)";
  for (int i = 0; text.size() < bytes; ++i) {
    if (i > 0) text += ",\n";
    text += R"({"id": )" + std::to_string(i) +
            R"(, "name": "item with a longer name \"quoted\"", "score": 123.456e-2, "ok": false, )"
            R"("none": null, "tags": ["alpha", "beta"], "nested": {"depth": [[1, 2], {"k": "v"}]}})";
  }
  return text + "]}";
}

// About `bytes` of text in which every key selects a member: the every-member document, its
// groups repeated (each read on top of the last).
std::string MemberHeavy(std::size_t bytes) {
  const std::string one = WriteJSON(EveryMember());
  const std::string_view groups(one.data() + 1, one.size() - 2);  // without the outer braces
  std::string text = "{";
  while (text.size() < bytes) {
    if (text.size() > 1) text += ',';
    text += groups;
  }
  return text + "}";
}

void Read(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    auto config = ReadConfig(text);
    benchmark::DoNotOptimize(config);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// Reads at the scan level given as the benchmark's argument (json::ScanLevel: 0 reads byte by
// byte, 1 with AVX2, 2 with AVX-512BW and VBMI2), where the processor has it.
void ReadAtLevel(benchmark::State& state, const std::string& text) {
  const auto level = static_cast<json::ScanLevel>(state.range(0));
  if (!json::Supported(level)) {
    state.SkipWithError("not supported on this processor");
    return;
  }
  const json::ScanLevel saved = json::ActiveScanLevel();
  json::UseScanLevel(level);
  Read(state, text);
  json::UseScanLevel(saved);
}

void BM_ReadSkipHeavy(benchmark::State& state) { ReadAtLevel(state, SkipHeavy(std::size_t{1} << 20)); }
BENCHMARK(BM_ReadSkipHeavy)->DenseRange(0, 2)->ArgName("level");

void BM_ReadMemberHeavy(benchmark::State& state) { ReadAtLevel(state, MemberHeavy(std::size_t{1} << 20)); }
BENCHMARK(BM_ReadMemberHeavy)->DenseRange(0, 2)->ArgName("level");

class TextInput final : public cli::Input {
 public:
  explicit TextInput(std::string_view text) : text_(text) {}
  ErrorPtr ReadAll(std::string& text) override {
    text.assign(text_);
    return nullptr;
  }
  // The front end holds its own copy, as it holds what it reads from a descriptor.
  ErrorPtr ReadInto(cli::InputBuffer& text) override {
    if (!text.Assign(text_)) return MakeError("out of memory");
    return nullptr;
  }

 private:
  std::string_view text_;
};

// Keeps the size of what it is given.
class CountingOutput final : public cli::Output {
 public:
  ErrorPtr Write(std::string_view data) override {
    benchmark::DoNotOptimize(data.data());
    size += data.size();
    return nullptr;
  }
  std::size_t size = 0;
};

// A long string list read deferred and written as lines by the front end, json-to-flags in-process.
void BM_ReadAndWriteLazyList(benchmark::State& state) {
  std::string text = R"({"general":{"config_locations":[)";
  for (int i = 0; text.size() < (std::size_t{1} << 20); ++i) {
    text += (i > 0 ? ",\"" : "\"") + std::string("/home/user/.config/yt-dlp/conf.d/") + std::to_string(i) + ".conf\"";
  }
  text += "]}}";
  const std::string_view args[] = {"json-to-flags"};
  for (auto _ : state) {
    TextInput in(text);
    CountingOutput out;
    CountingOutput err;
    if (cli::RunDravik(args, in, out, err) != 0) state.SkipWithError("json-to-flags failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadAndWriteLazyList);

void BM_ToFlagsEveryMember(benchmark::State& state) {
  const FlagConfig& config = EveryMember();
  for (auto _ : state) {
    Flags flags = config.ToFlags();
    benchmark::DoNotOptimize(flags);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * config.ToFlags().size()));
}
BENCHMARK(BM_ToFlagsEveryMember);

// The text form of Flag records, conversion excluded.
void BM_WriteTextFromRecords(benchmark::State& state) {
  const Flags flags = EveryMember().ToFlags();
  std::string out;
  for (auto _ : state) {
    out.clear();
    for (const Flag& flag : flags) {
      AppendText(out, flag);
      out += '\n';
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * out.size()));
}
BENCHMARK(BM_WriteTextFromRecords);

// The text form written straight from the walk, conversion included.
void BM_WriteTextFromWalk(benchmark::State& state) {
  const FlagConfig& config = EveryMember();
  std::string out;
  for (auto _ : state) {
    out.clear();
    VisitFlags(config, [&](const FlagView& flag) {
      AppendText(out, flag);
      out += '\n';
    });
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * out.size()));
}
BENCHMARK(BM_WriteTextFromWalk);

}  // namespace
