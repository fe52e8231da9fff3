// SPDX-License-Identifier: MIT
// The road of json-to-flags: lists read deferred and decoded while the flags are visited, and
// output handed on in buffer-sized pieces.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app.hpp"
#include "dravik/config.hpp"
#include "dravik/visit.hpp"

namespace dravik {
namespace {

// Every line ToFlags gives for the stored configuration, or the reading error.
std::string StoredLines(std::string_view json) {
  const auto config = ReadConfig(json);
  if (!config) return "error: " + config.error().Message();
  std::string out;
  for (const Flag& flag : config->ToFlags()) out += flag.String() + '\n';
  return out;
}

// The same through the deferred reading and the visit, as the front end writes them.
std::string DeferredLines(std::string_view json) {
  const auto config = ReadDeferred(json);
  if (!config) return "error: " + config.error().Message();
  std::string out;
  config->VisitFlags([&](const FlagView& flag) {
    AppendText(out, flag);
    out += '\n';
  });
  return out;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A few documents that exercise the corners of deferring; the fuzz target compares the two roads
// on every input.
constexpr std::string_view kCorners[] = {
    // Escapes, surrogates, invalid UTF-8 (a lone continuation byte, a truncated sequence), empty
    // texts, null elements and white space everywhere inside the array.
    R"({"general":{"config_locations":["a\"b\\c\/d\n\t\u00e9\ud83d\ude00", "\ud800", "\udc00x"]}})",
    "{\"general\":{\"config_locations\":[\"\x80\", \"ab\xe2\x82\", \"\xff\xfe ok\"]}}",
    R"({"general":{"config_locations":[ "" , null ,"",null ] }})",
    "{\"general\":{\"config_locations\":[\n\t\"a\"\r\n,\n\"b\"\n]}}",
    R"({"general":{"config_locations":[]}})",
    // A later key replaces the list, null clears it, whatever the spelling of the key.
    R"({"general":{"config_locations":["a"],"CONFIG_LOCATIONS":["b","c"]}})",
    R"({"general":{"config_locations":["a"],"config_locations":null}})",
    R"({"general":{"config_locations":null,"config_locations":["b"]}})",
    R"({"general":{"config_locations":["a"]},"general":{"no_update":true},"General":{"plugin_dirs":["p"]}})",
    R"({"general":{"config_locations":["a"]},"general":{"config_locations":[]}})",
    // Members that are no lists set to null beside lists.
    R"({"general":{"no_update":null,"config_locations":["a"],"proxy":null},"network":{"proxy":null}})",
    // Record lists: field order, case, repeats, nulls, unknown fields and null elements.
    R"({"verbosity_simulation":{"print_to_file":[{"file":"F","template":"T"},null,{},{"TEMPLATE":"a","template":null,"x":[{}]}]}})",
    R"({"post_processing":{"replace_in_metadata":[{"regex":"r","regex":"s\u0041"},{"fields":"\ud800"}],"replace_in_metadata":[{"replace":"z"}]}})",
    R"({"post_processing":{"replace_in_metadata":[null,null]}})",
    // Lists beside the other kinds, repeatable flags sharing an ID with non-repeatable ones.
    R"({"general":{"color":["always"],"no_colors":true,"no_config_locations":true,"config_locations":["x"]},
        "extractor":{"extractor_args":["a:b=1","c:d=2"]},"network":{"socket_timeout":1e6}})",
    // Failures are the same error, also when a list is involved.
    R"({"general":{"config_locations":["a",1]}})",
    R"({"general":{"config_locations":["a","b]}})",
    R"({"general":{"config_locations":["a"]},"network":{"proxy":5}})",
    R"({"general":{"config_locations":"a"}})",
    R"({"verbosity_simulation":{"print_to_file":[{"file":1}]}})",
    R"({"general":{"config_locations":["a"]}} [])",
};

TEST(DeferredLists, SameLinesAsTheStoredForm) {
  for (std::string_view json : kCorners) {
    SCOPED_TRACE(json);
    EXPECT_EQ(DeferredLines(json), StoredLines(json));
  }
}

TEST(DeferredLists, EveryMemberSet) {
  const std::string json = ReadFile(DRAVIK_TEST_DATA "/all_members.json");
  ASSERT_FALSE(json.empty());
  EXPECT_EQ(DeferredLines(json), ReadFile(DRAVIK_TEST_DATA "/all_members.out"));
  EXPECT_EQ(StoredLines(json), ReadFile(DRAVIK_TEST_DATA "/all_members.out"));
}

TEST(DeferredLists, ListsStayInTheInput) {
  const std::string_view json =
      R"({"general":{"config_locations":["a","b"],"no_update":true},
          "post_processing":{"replace_in_metadata":[{"fields":"f"}]}})";
  const auto config = ReadDeferred(json);
  ASSERT_TRUE(config) << config.error().Message();
  // Only the lists are left out; everything else is read as ReadConfig reads it.
  EXPECT_TRUE(config->Config().General.ConfigLocations.empty());
  EXPECT_TRUE(config->Config().PostProcessing.ReplaceInMetadata.empty());
  EXPECT_EQ(config->Config().General.NoUpdate, true);
  std::vector<std::string> args;
  config->VisitFlags([&](const FlagView& flag) {
    for (const ArgView& arg : flag.Args) AppendArgText(args.emplace_back(), arg);
  });
  EXPECT_EQ(args, (std::vector<std::string>{"a", "b", "f", "", ""}));
}

// ---- Output in pieces ---------------------------------------------------------------------------

class Pieces final : public cli::Output {
 public:
  std::vector<std::string> writes;
  int fail_at = -1;  // the index of the first write that fails, or -1
  ErrorPtr Write(std::string_view data) override {
    if (fail_at >= 0 && static_cast<int>(writes.size()) >= fail_at) {
      writes.emplace_back("<lost>");
      return MakeError("write standard output: No space left on device");
    }
    writes.emplace_back(data);
    return nullptr;
  }
};

class Text final : public cli::Input {
 public:
  explicit Text(std::string text) : text_(std::move(text)) {}
  ErrorPtr ReadAll(std::string& text) override {
    text = text_;
    return nullptr;
  }

 private:
  std::string text_;
};

// A list of `count` numbered elements and the lines it converts to.
std::string BigList(int count, std::string* lines) {
  std::string json = R"({"general":{"no_update":true,"config_locations":[)";
  for (int i = 0; i < count; ++i) {
    const std::string element = "/some/where/" + std::to_string(i) + ".conf";
    json += (i > 0 ? ",\"" : "\"") + element + '"';
    *lines += "&{config_locations --config-locations true [" + element + "]}\n";
  }
  json += "]}}";
  *lines = "&{update_self --no-update false []}\n" + *lines;
  return json;
}

TEST(Output, LargerThanTheBufferArrivesWholeAndInOrder) {
  std::string expected;
  Text in(BigList(40000, &expected));
  Pieces out;
  Pieces err;
  const std::string_view args[] = {"json-to-flags"};
  ASSERT_EQ(cli::RunDravik(args, in, out, err), 0);
  ASSERT_GT(out.writes.size(), 2u);
  std::string joined;
  for (const std::string& piece : out.writes) {
    // Pieces end with whole lines.
    EXPECT_EQ(piece.back(), '\n');
    joined += piece;
  }
  EXPECT_EQ(joined, expected);
  EXPECT_TRUE(err.writes.empty());
}

TEST(Output, FirstLostWriteEndsTheRunOnce) {
  std::string expected;
  Text in(BigList(40000, &expected));
  Pieces out;
  out.fail_at = 1;
  Pieces err;
  const std::string_view args[] = {"json-to-flags"};
  EXPECT_EQ(cli::RunDravik(args, in, out, err), 1);
  // Nothing is written after the loss.
  ASSERT_EQ(out.writes.size(), 2u);
  EXPECT_EQ(out.writes.back(), "<lost>");
  std::string errors;
  for (const std::string& piece : err.writes) errors += piece;
  EXPECT_EQ(errors, "Error: write standard output: No space left on device\n");
}

// The executable lays out a run of a list's flags from what they share; the lines stay those of
// the text form.
TEST(Output, RunsOfAListWrittenAsTheirTextForms) {
  std::string big;
  std::string json = BigList(700, &big);
  json.insert(json.find("]}}"), R"(,"\u00e9",null,"\u0001")");
  std::vector<std::string_view> documents(std::begin(kCorners), std::end(kCorners));
  documents.push_back(json);
  for (std::string_view document : documents) {
    SCOPED_TRACE(document);
    const std::string want = StoredLines(document);
    if (want.starts_with("error: ")) continue;
    Text in{std::string(document)};
    Pieces out;
    Pieces err;
    const std::string_view args[] = {"json-to-flags"};
    ASSERT_EQ(cli::RunDravik(args, in, out, err), 0);
    std::string joined;
    for (const std::string& piece : out.writes) joined += piece;
    EXPECT_EQ(joined, want);
  }
}

// A text list reaches VisitTexts in runs: every element once, in order, with the flag alone.
TEST(DeferredLists, TextListsComeInRuns) {
  class Runs final : public FlagVisitor {
   public:
    void Visit(const FlagView& flag) override { singles.emplace_back(flag.ID); }
    void VisitTexts(const FlagView& flag, std::span<const std::string_view> run) override {
      EXPECT_EQ(flag.ID, "config_locations");
      EXPECT_EQ(flag.Flag, "--config-locations");
      EXPECT_TRUE(flag.AllowsMultiple);
      EXPECT_TRUE(flag.Args.empty());
      EXPECT_FALSE(run.empty());
      ++runs;
      texts.insert(texts.end(), run.begin(), run.end());
    }
    std::vector<std::string> singles;
    std::vector<std::string> texts;
    int runs = 0;
  };
  std::string lines;
  std::string json = BigList(700, &lines);
  json.insert(json.find("]}}"), R"(,"\u00e9x",null)");
  std::vector<std::string> want;
  for (int i = 0; i < 700; ++i) want.push_back("/some/where/" + std::to_string(i) + ".conf");
  want.insert(want.end(), {"\xc3\xa9x", ""});

  const auto deferred = ReadDeferred(json);
  ASSERT_TRUE(deferred) << deferred.error().Message();
  Runs left;
  deferred->VisitFlags(left);
  EXPECT_EQ(left.texts, want);
  EXPECT_GT(left.runs, 1);
  EXPECT_EQ(left.singles, std::vector<std::string>{"update_self"});

  const auto config = ReadConfig(json);
  ASSERT_TRUE(config) << config.error().Message();
  Runs stored;
  VisitFlags(*config, stored);
  EXPECT_EQ(stored.texts, want);
  EXPECT_EQ(stored.singles, std::vector<std::string>{"update_self"});
}

// The executable on a pipe, with more input than its first read buffer and more output than its
// output buffer: every line arrives, in order.
TEST(Output, ExecutableOnPipes) {
  std::string expected;
  const std::string json = BigList(150000, &expected);
  ASSERT_GT(json.size(), std::size_t{2} << 20);
  // Named after the process: other builds' tests may run at the same time in the same directory.
  const std::string base = testing::TempDir() + "/visit_test_" + std::to_string(getpid());
  const std::string input = base + "_input.json";
  const std::string output = base + "_output.txt";
  std::ofstream(input, std::ios::binary) << json;
  const std::string command = "cat '" + input + "' | '" DRAVIK_BINARY "' json-to-flags | cat > '" + output + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_TRUE(ReadFile(output) == expected);
  std::remove(input.c_str());
  std::remove(output.c_str());
}

}  // namespace
}  // namespace dravik
