// SPDX-License-Identifier: MIT
// The printed forms read back by the programs they are meant for, each giving exactly the argument
// vector of the library: config by bash, dash and zsh and by Debian's yt-dlp (its configuration
// reader and its option parser), nul through xargs -0, json through a JSON parser. Then the
// recipes of the documentation, run as they are written.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "formats.hpp"
#include "run.hpp"
#include "support.hpp"

namespace dravik::args::test {
namespace {

struct Fixture {
  std::string name;
  fs::path path;
  bool all_flags_known;  // every flag is one that Debian's yt-dlp 2023.03.04 has
};

void PrintTo(const Fixture& f, std::ostream* out) { *out << f.name; }

// Every member, with placeholder texts (some of them newer than Debian's yt-dlp); texts that a
// shell or yt-dlp's reader would take apart; the bundled example.
const std::vector<Fixture> kFixtures = {
    {"AllMembers", DRAVIK_TEST_DATA "/all_members.json", false},
    {"HostileTexts", DRAVIK_ARGS_DATA "/hostile.json", true},
    {"Example", DRAVIK_SOURCE_DIR "/examples/config.json", true},
};

std::string NulJoined(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& word : words) {
    out += word;
    out += '\0';
  }
  return out;
}

// Whether Debian's interpreter can import yt-dlp; asked once.
bool HaveYtDlp() {
  static const bool have = [] {
    const fs::path python = SystemPython();
    return !python.empty() && RunProgram(python, {"-c", "import yt_dlp"}).status == 0;
  }();
  return have;
}

class ArgsRoundTrip : public testing::TestWithParam<Fixture> {
 protected:
  void SetUp() override { expected_ = LibraryWords(ReadFile(GetParam().path)); }

  // What dravik-args prints for the fixture; conflicting members are printed all the same.
  std::string Printed(const char* format) const {
    const Result run = RunArgs({"--no-validate", "-f", format, GetParam().path.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
  }

  FlagWords expected_;
};

// The config form cut into each flag's lines: a flag takes one line and one more for every line
// feed inside its arguments.
std::vector<std::string> FlagLines(std::string_view config, const FlagWords& flags) {
  std::vector<std::string> out;
  for (const auto& words : flags) {
    std::size_t lines = 1;
    for (const std::string& word : words) lines += static_cast<std::size_t>(std::count(word.begin(), word.end(), '\n'));
    std::size_t end = 0;
    for (std::size_t i = 0; i < lines; ++i) {
      end = config.find('\n', end);
      if (end == std::string_view::npos) {
        ADD_FAILURE() << "the config form ends before the flag " << words.front();
        return out;
      }
      ++end;
    }
    out.emplace_back(config.substr(0, end - 1));
    config.remove_prefix(end);
  }
  EXPECT_EQ(config, "") << "lines after the last flag";
  return out;
}

// "COUNT\0WORD\0WORD\0..." for each flag, as the shell loop below prints them.
FlagWords ParseCounted(std::string_view text) {
  const std::vector<std::string> items = SplitNul(text);
  FlagWords out;
  for (std::size_t i = 0; i < items.size();) {
    const std::size_t count = std::stoul(items[i++]);
    if (i + count > items.size()) {
      ADD_FAILURE() << "a flag's words are cut off";
      break;
    }
    out.emplace_back(items.begin() + static_cast<std::ptrdiff_t>(i), items.begin() + static_cast<std::ptrdiff_t>(i + count));
    i += count;
  }
  return out;
}

TEST_P(ArgsRoundTrip, ConfigLinesReadBackByShells) {
  const std::vector<std::string> lines = FlagLines(Printed("config"), expected_);
  // Each flag's line is the text after `set --` in an eval, as if typed after a command name.
  const std::string script = R"(for line in "$@"; do eval "set -- $line"; printf '%s\0' "$#" "$@"; done)";
  const std::vector<std::vector<std::string>> shells = {
      {"bash", "-c"}, {"dash", "-c"}, {"zsh", "-c"}, {"zsh", "-o", "extendedglob", "-c"}};
  for (const auto& shell : shells) {
    SCOPED_TRACE(testing::PrintToString(shell));
    const fs::path program = FindProgram(shell.front());
    if (program.empty()) {
      std::cout << shell.front() << " is not installed; not checked\n";
      continue;
    }
    std::vector<std::string> args(shell.begin() + 1, shell.end());
    args.push_back(script);
    args.push_back("sh");
    args.insert(args.end(), lines.begin(), lines.end());
    const Result run = RunProgram(program, args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ParseCounted(run.out), expected_);
  }
  if (FindProgram("bash").empty() || FindProgram("dash").empty() || FindProgram("zsh").empty()) {
    GTEST_SKIP() << "a shell is missing";
  }
}

TEST_P(ArgsRoundTrip, ConfigReadBackByYtDlp) {
  if (!HaveYtDlp()) GTEST_SKIP() << "Debian's yt-dlp is not installed";
  TempDir dir;
  WriteFile(dir.path() / "cfg.conf", Printed("config"));
  WriteFile(dir.path() / "expected", NulJoined(Flatten(expected_)));
  std::vector<std::string> argv = {SystemPython().string(), DRAVIK_ARGS_HELPERS "/ytdlp_check.py", "cfg.conf", "expected"};
  // Newer flags than Debian's yt-dlp knows can only be checked by its reader.
  if (GetParam().all_flags_known) argv.push_back("--options");
  const Result run = RunProcess(Options{.argv = argv,
                                        .environment = std::vector<std::string>{"PYTHONUTF8=1", "HOME=" + dir.path().string()},
                                        .working_directory = dir.path().string()});
  EXPECT_EQ(run.status, 0) << run.err;
}

TEST_P(ArgsRoundTrip, NulThroughXargs) {
  const fs::path xargs = FindProgram("xargs");
  if (xargs.empty()) GTEST_SKIP() << "xargs is not installed";
  const std::string nul = Printed("nul");
  // One count before the words: xargs ran the command once, with everything.
  const Result run = RunProgram(xargs, {"-0", "sh", "-c", R"(printf '%s\0' "$#" "$@")", "sh"}, nul);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(SplitNul(run.out), [&] {
    std::vector<std::string> words = Flatten(expected_);
    words.insert(words.begin(), std::to_string(words.size()));
    return words;
  }());
}

TEST_P(ArgsRoundTrip, JsonThroughAJsonParser) {
  const fs::path python = SystemPython();
  if (python.empty()) GTEST_SKIP() << "no python3 with its json module";
  const std::string json = Printed("json");
  EXPECT_TRUE(json.ends_with("]\n"));
  const Result run = RunProgram(
      python, {"-c", "import json, sys\nfor word in json.loads(sys.stdin.buffer.read()):\n"
                     "    sys.stdout.buffer.write(word.encode('utf-8') + b'\\0')\n"},
      json);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(SplitNul(run.out), Flatten(expected_));
}

std::string FixtureName(const testing::TestParamInfo<Fixture>& param) { return param.param.name; }
INSTANTIATE_TEST_SUITE_P(Fixtures, ArgsRoundTrip, testing::ValuesIn(kFixtures), FixtureName);

// The recipes of the README and the manual page, run as written in the shells they are given for,
// with a yt-dlp that reports the arguments it would act on.

struct Recipe {
  std::string name;
  std::string command;
  std::vector<std::string> shells;
  std::vector<std::string> after;  // what yt-dlp gets after the configuration's arguments
  bool in_help = false;            // --help shows it too
};

void PrintTo(const Recipe& r, std::ostream* out) { *out << r.name; }

const std::vector<Recipe> kRecipes = {
    {"ConfigurationFile",
     "dravik-args cfg.json > cfg.conf && yt-dlp --ignore-config --config-locations cfg.conf URL",
     {"dash", "bash", "zsh"},
     {"--ignore-config", "--config-locations", "cfg.conf", "URL"}},
    {"Run", "dravik-args --run cfg.json URL", {"dash", "bash", "zsh"}, {"URL"}, /*in_help=*/true},
    {"Array",
     R"sh(conf=$(dravik-args cfg.json) && eval "args=($conf)" && yt-dlp "${args[@]}" URL)sh",
     {"bash", "zsh"},
     {"URL"}},
    {"Mapfile",
     R"sh(dravik-args -f nul cfg.json > cfg.args && mapfile -d '' args < cfg.args && yt-dlp "${args[@]}" URL)sh",
     {"bash"},
     {"URL"}},
};

class ArgsRecipe : public testing::TestWithParam<Recipe> {
 protected:
  // Runs the recipe in `shell` in a scratch directory that holds `json` as cfg.json. Returns
  // whether yt-dlp ran, and sets `got` to the arguments it would act on.
  bool RunIn(const std::string& shell, const std::string& json, Result& run, std::vector<std::string>& got) {
    TempDir dir;
    WriteFile(dir.path() / "cfg.json", json);
    fs::create_directory(dir.path() / "bin");
    const fs::path fake = dir.path() / "bin" / "yt-dlp";
    WriteFile(fake, "#!/bin/sh\nexec '" + SystemPython().string() + "' '" DRAVIK_ARGS_HELPERS "/fake_yt_dlp.py' \"$@\"\n");
    fs::permissions(fake, fs::perms::owner_all);
    const fs::path out = dir.path() / "yt-dlp.out";
    const std::string path = (dir.path() / "bin").string() + ":" + fs::path(DRAVIK_ARGS_BINARY).parent_path().string() +
                             ":/usr/bin:/bin";
    run = RunProcess(Options{.argv = {FindProgram(shell).string(), "-c", GetParam().command},
                             .environment = std::vector<std::string>{"PATH=" + path, "HOME=" + dir.path().string(),
                                                                     "FAKE_YT_DLP_OUT=" + out.string(), "PYTHONUTF8=1"},
                             .working_directory = dir.path().string()});
    if (!fs::exists(out)) return false;
    got = SplitNul(ReadFile(out));
    return true;
  }
};

TEST_P(ArgsRecipe, IsDocumentedAsTested) {
  EXPECT_NE(ReadFile(DRAVIK_SOURCE_DIR "/README.md").find("\n" + GetParam().command + "\n"), std::string::npos);
  EXPECT_NE(ReadFile(DRAVIK_SOURCE_DIR "/docs/dravik-args.1").find("\n" + GetParam().command + "\n"), std::string::npos);
  if (GetParam().in_help) {
    EXPECT_NE(HelpText().find("  " + GetParam().command + "\n"), std::string::npos);
  }
}

TEST_P(ArgsRecipe, GivesYtDlpExactlyTheArguments) {
  if (!HaveYtDlp()) GTEST_SKIP() << "Debian's yt-dlp is not installed";
  const std::string json = ReadFile(DRAVIK_ARGS_DATA "/hostile.json");
  std::vector<std::string> expected = Flatten(LibraryWords(json));
  expected.insert(expected.end(), GetParam().after.begin(), GetParam().after.end());
  std::size_t ran = 0;
  for (const std::string& shell : GetParam().shells) {
    SCOPED_TRACE(shell);
    if (FindProgram(shell).empty()) continue;
    ++ran;
    Result run;
    std::vector<std::string> got;
    ASSERT_TRUE(RunIn(shell, json, run, got)) << run.err;
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(got, expected);
  }
  if (ran < GetParam().shells.size()) GTEST_SKIP() << "a shell is missing";
}

TEST_P(ArgsRecipe, DoesNotRunYtDlpWhenTheConfigurationFails) {
  if (!HaveYtDlp()) GTEST_SKIP() << "Debian's yt-dlp is not installed";
  for (const std::string& shell : GetParam().shells) {
    SCOPED_TRACE(shell);
    if (FindProgram(shell).empty()) continue;
    Result run;
    std::vector<std::string> got;
    EXPECT_FALSE(RunIn(shell, ReadFile(DRAVIK_ARGS_DATA "/conflict.json"), run, got));
    EXPECT_NE(run.status, 0);
    EXPECT_TRUE(run.err.starts_with("cfg.json:4:5: error: ")) << run.err;
  }
}

// The example of the README and the manual prints what they show.
TEST(ArgsDocs, ExampleOutputIsWhatTheProgramPrints) {
  const Result run = RunArgs({}, R"({"filesystem": {"output": "%(title)s [%(id)s].%(ext)s"},
    "post_processing": {"replace_in_metadata":
      [{"fields": "title", "regex": "[ _]+", "replace": "_"}]}})");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "--output '%(title)s [%(id)s].%(ext)s'\n--replace-in-metadata title '[ _]+' _\n");
  for (const char* doc : {DRAVIK_SOURCE_DIR "/README.md", DRAVIK_SOURCE_DIR "/docs/dravik-args.1"}) {
    EXPECT_NE(ReadFile(doc).find("dravik-args\n" + run.out), std::string::npos) << doc;
  }
}

// The examples of diagnostics in the README and the manual are what the program reports.
TEST(ArgsDocs, DiagnosticsAreWhatTheProgramReports) {
  TempDir dir;
  const std::string readme_command =
      R"(printf '{"network": {"force_ipv4": true},\n "authentication": {"cookies": "c.txt"},\n )"
      R"("video_selection": {"no_playlist": true, "yes_playlist": true}}\n' > cfg.json)";
  const Result run = RunProcess(Options{
      .argv = {"/bin/sh", "-c", readme_command + " && dravik-args cfg.json"},
      .environment = std::vector<std::string>{"PATH=" + fs::path(DRAVIK_ARGS_BINARY).parent_path().string() + ":/usr/bin:/bin"},
      .working_directory = dir.path().string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(ReadFile(DRAVIK_SOURCE_DIR "/README.md").find("$ " + readme_command + "\n$ dravik-args cfg.json\n" + run.err),
            std::string::npos)
      << run.err;

  const Result note = RunArgs({}, "{\"download\": {\"retries\": 10}}\n");
  EXPECT_NE(ReadFile(DRAVIK_SOURCE_DIR "/README.md")
                .find("$ echo '{\"download\": {\"retries\": 10}}' | dravik-args\n" + note.err + "```\n"),
            std::string::npos)
      << note.err;

  const Result strict = RunArgs({}, "{\"network\": {\"force_ipv4\": true},\n \"genral\": {}}\n");
  EXPECT_EQ(strict.status, 1);
  EXPECT_NE(ReadFile(DRAVIK_SOURCE_DIR "/docs/dravik-args.1")
                .find(R"(  dravik-args)" "\n" + strict.err + ".Ed\n"),
            std::string::npos)
      << strict.err;
}

std::string RecipeName(const testing::TestParamInfo<Recipe>& param) { return param.param.name; }
INSTANTIATE_TEST_SUITE_P(Recipes, ArgsRecipe, testing::ValuesIn(kRecipes), RecipeName);

}  // namespace
}  // namespace dravik::args::test
