// SPDX-License-Identifier: MIT
// The completion scripts in the shells they are written for. Each script is written by the built
// dravik binary, loaded into a real bash, zsh or fish and asked to complete partial command lines;
// the scripts find dravik through PATH, which starts with the binary's directory. A second group
// runs the scripts against a stand-in `dravik` that gives canned answers, for the directive bits
// and answers that dravik's own command tree never produces.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "completion.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using dravik::test_support::TempDir;

using dravik::cli::CompletionLongHelp;
using dravik::cli::CompletionScript;

constexpr auto kTimeout = std::chrono::seconds(30);

using dravik::test_support::Result;

std::string Getenv(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// The executable that PATH names `program`, or an empty path.
fs::path FindProgram(std::string_view program, const std::string& path) {
  std::stringstream dirs(path);
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (dir.empty()) continue;
    const fs::path candidate = fs::path(dir) / program;
    if (access(candidate.c_str(), X_OK) == 0 && !fs::is_directory(candidate)) return candidate;
  }
  return {};
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::string Join(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

void WriteFile(const fs::path& file, std::string_view text) {
  std::ofstream out(file, std::ios::binary);
  out << text;
}

// Runs a program with PATH set to `path`, the given variables added, standard input closed and
// both outputs collected. A child that takes too long is killed with its process group.
Result RunProgram(const std::vector<std::string>& argv, const std::string& path, const fs::path& dir,
                  const std::map<std::string, std::string>& vars = {}) {
  const fs::path program = FindProgram(argv.front(), path);
  if (program.empty()) {
    ADD_FAILURE() << argv.front() << " is not on PATH";
    return {};
  }
  std::map<std::string, std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text = *entry;
    const std::size_t eq = text.find('=');
    if (eq != std::string_view::npos) env[std::string(text.substr(0, eq))] = std::string(text.substr(eq + 1));
  }
  env["PATH"] = path;
  env["HOME"] = dir.string();
  env["XDG_CONFIG_HOME"] = (dir / ".config").string();
  env["XDG_DATA_HOME"] = (dir / ".local/share").string();
  env["LC_ALL"] = "C";
  env.erase("BASH_ENV");
  env.erase("ENV");
  for (const auto& [name, value] : vars) env[name] = value;
  std::vector<std::string> env_text;
  for (const auto& [name, value] : env) env_text.push_back(name + "=" + value);
  Result result = dravik::test_support::RunProcess({.argv = argv,
                                             .program = program.string(),
                                             .environment = std::move(env_text),
                                             .working_directory = dir.string(),
                                             .in = dravik::test_support::Source::kFile,
                                             .input_path = "/dev/null",
                                             .timeout = kTimeout});
  if (result.timed_out) ADD_FAILURE() << argv.front() << " did not finish in time";
  return result;
}

fs::path HelperDir() { return fs::path(DRAVIK_TEST_DATA).parent_path() / "shell"; }

// PATH for the shells: the directory of the built dravik first, so that the scripts find it there.
std::string BinaryPath() { return fs::path(DRAVIK_BINARY).parent_path().string() + ":" + Getenv("PATH"); }

// One candidate as the request command answers it.
struct Candidate {
  std::string name;
  std::string description;
};

struct Case {
  std::string line;  // typed so far, the cursor at its end
  std::vector<Candidate> candidates;
};

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"dravik js", {{"json-to-flags", "Converts a JSON config to yt-dlp flags."}}},
      {"dravik json-to-flags --h", {{"--help", "help for json-to-flags"}}},
      {"dravik completion ",
       {{"bash", "Generate the autocompletion script for bash"},
        {"fish", "Generate the autocompletion script for fish"},
        {"powershell", "Generate the autocompletion script for powershell"},
        {"zsh", "Generate the autocompletion script for zsh"}}},
      {"dravik help c", {{"completion", "Generate the autocompletion script for the specified shell"}}},
      // A flag before the subcommand is no argument: the name may still follow.
      {"dravik --help=false j", {{"json-to-flags", "Converts a JSON config to yt-dlp flags."}}},
      {"dravik -h=0 j", {{"json-to-flags", "Converts a JSON config to yt-dlp flags."}}},
      {"dravik ",
       {{"completion", "Generate the autocompletion script for the specified shell"},
        {"flags-to-json", "Converts yt-dlp flags to a JSON config."},
        {"help", "Help about any command"},
        {"json-to-flags", "Converts a JSON config to yt-dlp flags."}}},
  };
  return cases;
}

// The command line after a sole candidate replaced the last word, with the blank after it.
std::string Inserted(const Case& c) {
  return c.line.substr(0, c.line.rfind(' ') + 1) + c.candidates.front().name + " ";
}

// Writes the script that `dravik completion SHELL [--no-descriptions]` prints into `dir`.
fs::path WriteScript(const fs::path& dir, const std::string& shell, bool descriptions) {
  std::vector<std::string> argv = {DRAVIK_BINARY, "completion", shell};
  if (!descriptions) argv.emplace_back("--no-descriptions");
  const Result made = RunProgram(argv, Getenv("PATH"), dir);
  EXPECT_EQ(made.status, 0) << made.err;
  const fs::path file = dir / ("dravik-" + shell + (descriptions ? "" : "-nodesc"));
  WriteFile(file, made.out);
  return file;
}

// A stand-in for dravik: answers every request with the text of $ANSWER and writes the words
// after the request command, one per line, to the file $REQUEST_LOG.
fs::path WriteResponder(const fs::path& dir) {
  const fs::path bin = dir / "bin";
  fs::create_directories(bin);
  const fs::path file = bin / "dravik";
  WriteFile(file,
            "#!/bin/sh\n"
            "shift\n"
            "printf '%s\\n' \"$@\" > \"$REQUEST_LOG\"\n"
            "printf '%s' \"$ANSWER\"\n"
            "echo 'Completion ended with directive: stand-in' >&2\n");
  fs::permissions(file, fs::perms::owner_all);
  return bin;
}

// The stand-in's surroundings: its directory and log beside the working directory of the shells,
// which holds a.json, c.json, b.txt and sub/inner/ for the file name directives.
struct StandIn {
  TempDir root;
  fs::path work = root.path() / "work";
  fs::path log = root.path() / "request.log";
  std::string path = WriteResponder(root.path()).string() + ":" + Getenv("PATH");

  StandIn() {
    fs::create_directories(work / "sub" / "inner");
    for (const char* name : {"a.json", "c.json", "b.txt"}) WriteFile(work / name, "");
  }

  // Clears the log; the variables that make the stand-in give `answer`.
  std::map<std::string, std::string> Answering(const std::string& answer) const {
    fs::remove(log);
    return {{"ANSWER", answer}, {"REQUEST_LOG", log.string()}, {"HOME", root.path().string()}};
  }

  // The arguments of the last request, one a line.
  std::string Request() const {
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

bool HasShell(const char* shell) { return !FindProgram(shell, Getenv("PATH")).empty(); }

// ---------------------------------------------------------------------------------------------
// bash

struct BashAnswer {
  std::vector<std::string> replies;  // COMPREPLY
  std::vector<std::string> options;  // "-o nospace" for each compopt call
  bool skipped = false;
};

// Completes `line` the way a TAB of kind `type` would (9 inserts, 63 lists).
BashAnswer BashComplete(const fs::path& script, const std::string& line, bool package, const std::string& path,
                        const fs::path& dir, int type = 9, const std::map<std::string, std::string>& vars = {}) {
  std::map<std::string, std::string> env = vars;
  env["COMPLETION_WITH_PACKAGE"] = package ? "1" : "0";
  env["COLUMNS"] = "200";  // wide enough for every description
  const Result run = RunProgram({"bash", "--norc", "--noprofile", (HelperDir() / "bash_complete.sh").string(),
                                 script.string(), line, std::to_string(type)},
                                path, dir, env);
  BashAnswer answer;
  if (run.status == 77) {
    answer.skipped = true;
    return answer;
  }
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "") << line;
  for (const std::string& out : SplitLines(run.out)) {
    if (out.starts_with("reply=")) answer.replies.push_back(out.substr(6));
    if (out.starts_with("compopt ")) answer.options.push_back(out.substr(8));
  }
  return answer;
}

std::vector<std::string> Names(const Case& c) {
  std::vector<std::string> names;
  for (const Candidate& candidate : c.candidates) names.push_back(candidate.name);
  return names;
}

// What bash lists for several candidates: the names padded to the longest, two blanks, and the
// description in parentheses.
std::vector<std::string> BashListing(const Case& c) {
  std::size_t width = 0;
  for (const Candidate& candidate : c.candidates) width = std::max(width, candidate.name.size());
  std::vector<std::string> lines;
  for (const Candidate& candidate : c.candidates) {
    lines.push_back(candidate.name + std::string(width - candidate.name.size() + 2, ' ') + "(" + candidate.description +
                    ")");
  }
  return lines;
}

class BashTest : public testing::TestWithParam<bool> {};

TEST_P(BashTest, CompletesDravikCommandLines) {
  if (!HasShell("bash")) GTEST_SKIP() << "bash is not installed";
  const bool package = GetParam();
  TempDir dir;
  const fs::path with = WriteScript(dir.path(), "bash", true);
  const fs::path without = WriteScript(dir.path(), "bash", false);
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.line);
    // A TAB that inserts gets the bare names; so does a listing without descriptions.
    BashAnswer inserted = BashComplete(with, c.line, package, BinaryPath(), dir.path(), 9);
    if (inserted.skipped) GTEST_SKIP() << "the bash-completion package is not installed";
    EXPECT_EQ(inserted.replies, Names(c));
    EXPECT_EQ(inserted.options, std::vector<std::string>{});
    EXPECT_EQ(BashComplete(without, c.line, package, BinaryPath(), dir.path(), 63).replies, Names(c));
    // A listing shows the descriptions, unless a single candidate remains to be inserted.
    const BashAnswer listed = BashComplete(with, c.line, package, BinaryPath(), dir.path(), 63);
    EXPECT_EQ(listed.replies, c.candidates.size() == 1 ? Names(c) : BashListing(c));
  }
  // Arguments of json-to-flags get no candidates, and readline falls back to file names.
  const BashAnswer files = BashComplete(with, "dravik json-to-flags ", package, BinaryPath(), dir.path());
  EXPECT_EQ(files.replies, std::vector<std::string>{});
  EXPECT_EQ(files.options, std::vector<std::string>{"-o default"});
}

std::string PackageName(const testing::TestParamInfo<bool>& param) {
  return param.param ? "WithBashCompletion" : "WithoutBashCompletion";
}

INSTANTIATE_TEST_SUITE_P(Package, BashTest, testing::Values(true, false), PackageName);

struct BashDirectiveCase {
  std::string name;
  std::string line;
  std::string answer;
  std::vector<std::string> replies;
  std::vector<std::string> options;
  std::vector<std::string> request;  // the arguments after __complete
  int type = 9;
};

class BashDirectiveTest : public testing::TestWithParam<bool> {};

TEST_P(BashDirectiveTest, HonoursTheAnswer) {
  if (!HasShell("bash")) GTEST_SKIP() << "bash is not installed";
  const bool package = GetParam();
  const std::vector<BashDirectiveCase> cases = {
      {"Error", "dravik x", "x1\nx2\n:1\n", {}, {}, {"x"}},
      {"NoSpace", "dravik o", "one\n:2\n", {"one"}, {"-o nospace"}, {"o"}},
      {"NoFileCompletion", "dravik o", ":4\n", {}, {}, {"o"}},
      {"FileFallback", "dravik o", ":0\n", {}, {"-o default"}, {"o"}},
      {"KeepOrder", "dravik ", "b\na\n:36\n", {"b", "a"}, {"-o nosort"}, {""}},
      {"Extensions", "dravik ", "json\n:8\n", {"a.json", "c.json", "sub"}, {"-o filenames"}, {""}},
      {"NoExtensions", "dravik ", ":8\n", {"sub"}, {"-o filenames"}, {""}},
      {"Directories", "dravik ", ":16\n", {"sub"}, {"-o filenames"}, {""}},
      {"DirectoriesInside", "dravik ", "sub\n:16\n", {"inner/"}, {"-o nospace"}, {""}},
      // Candidates that do not begin with the word would make readline cut the word short.
      {"OnlyMatching", "dravik fl", "flags-to-json\nhelp\n:4\n", {"flags-to-json"}, {}, {"fl"}},
      // No directive line: the answer is ignored and file names are completed.
      {"NoDirective", "dravik o", "one\ntwo\n", {}, {"-o default"}, {"o"}},
      // Directive digits are decimal even with a leading zero (034 is 34, not 28).
      {"LeadingZero", "dravik o", "one\n:034\n", {"one"}, {"-o nospace", "-o nosort"}, {"o"}},
      // bash splits "--name=value" and "a:b" into pieces; readline replaces only the last one,
      // while the request gets the whole words.
      {"AfterEquals", "dravik --name=", "--name=one\n--name=two\n:4\n", {"one", "two"}, {}, {"--name="}},
      {"AfterColon", "dravik a:b x:y:", "x:y:1\tcolons: and\ttabs\nx:y:2\n:4\n", {"1", "2"}, {}, {"a:b", "x:y:"}},
      {"ListAfterColon",
       "dravik x:",
       "x:1\tcolons: and\ttabs\nx:22\n:4\n",
       {"1   (colons: and tabs)", "22"},
       {},
       {"x:"},
       63},
  };
  const StandIn stand_in;
  const fs::path script = WriteScript(stand_in.root.path(), "bash", true);
  for (const BashDirectiveCase& c : cases) {
    SCOPED_TRACE(c.name);
    const BashAnswer answer =
        BashComplete(script, c.line, package, stand_in.path, stand_in.work, c.type, stand_in.Answering(c.answer));
    if (answer.skipped) GTEST_SKIP() << "the bash-completion package is not installed";
    EXPECT_EQ(answer.replies, c.replies);
    EXPECT_EQ(answer.options, c.options);
    EXPECT_EQ(stand_in.Request(), Join(c.request));
  }
}

INSTANTIATE_TEST_SUITE_P(Package, BashDirectiveTest, testing::Values(true, false), PackageName);

// ---------------------------------------------------------------------------------------------
// zsh

struct ZshAnswer {
  std::vector<std::string> listing;  // the lines zsh lists below the prompt
  std::string buffer;                // the command line after the TAB
};

std::vector<ZshAnswer> ZshComplete(const std::string& mode, const fs::path& script,
                                   const std::vector<std::string>& lines, const std::string& path, const fs::path& dir,
                                   const std::map<std::string, std::string>& vars = {}) {
  std::vector<std::string> argv = {"zsh", "-f", (HelperDir() / "zsh_complete.zsh").string(), mode, script.string()};
  argv.insert(argv.end(), lines.begin(), lines.end());
  const Result run = RunProgram(argv, path, dir, vars);
  EXPECT_EQ(run.status, 0) << run.err;
  std::vector<ZshAnswer> answers(1);
  for (const std::string& out : SplitLines(run.out)) {
    if (out.starts_with("list=")) answers.back().listing.push_back(out.substr(5));
    if (out.starts_with("buffer=")) {
      answers.back().buffer = out.substr(7);
      answers.emplace_back();
    }
  }
  answers.pop_back();
  EXPECT_EQ(answers.size(), lines.size()) << run.out;
  answers.resize(lines.size());
  return answers;
}

std::vector<std::string> Lines(const std::vector<Case>& cases) {
  std::vector<std::string> lines;
  for (const Case& c : cases) lines.push_back(c.line);
  return lines;
}

// zsh lists described candidates as "name -- description", one a line, the "--" aligned.
std::vector<Candidate> ParseZshDescribed(const std::vector<std::string>& listing) {
  static const std::regex kLine("(\\S+)( +)-- (.*)");
  std::vector<Candidate> out;
  std::size_t column = 0;
  for (const std::string& line : listing) {
    std::smatch m;
    if (!std::regex_match(line, m, kLine)) {
      ADD_FAILURE() << "not a described candidate: " << line;
      continue;
    }
    const std::size_t at = static_cast<std::size_t>(m.position(2) + m.length(2));
    if (column == 0) column = at;
    EXPECT_EQ(at, column) << "descriptions not aligned: " << line;
    out.push_back({m.str(1), m.str(3)});
  }
  return out;
}

std::vector<std::string> Words(const std::vector<std::string>& listing) {
  std::vector<std::string> words;
  for (const std::string& line : listing) {
    std::stringstream in(line);
    std::string word;
    while (in >> word) words.push_back(word);
  }
  return words;
}

bool operator==(const Candidate& a, const Candidate& b) { return a.name == b.name && a.description == b.description; }

std::ostream& operator<<(std::ostream& out, const Candidate& c) { return out << c.name << " -- " << c.description; }

class ZshTest : public testing::TestWithParam<std::string> {};

TEST_P(ZshTest, CompletesDravikCommandLines) {
  if (!HasShell("zsh")) GTEST_SKIP() << "zsh is not installed";
  TempDir dir;
  for (const bool descriptions : {true, false}) {
    SCOPED_TRACE(descriptions ? "with descriptions" : "without descriptions");
    const fs::path script = WriteScript(dir.path(), "zsh", descriptions);
    const std::vector<ZshAnswer> answers = ZshComplete(GetParam(), script, Lines(Cases()), BinaryPath(), dir.path());
    for (std::size_t i = 0; i < Cases().size(); ++i) {
      const Case& c = Cases()[i];
      SCOPED_TRACE(c.line);
      if (c.candidates.size() == 1) {
        EXPECT_EQ(answers[i].buffer, Inserted(c));
        EXPECT_EQ(answers[i].listing, std::vector<std::string>{});
      } else if (descriptions) {
        EXPECT_EQ(answers[i].buffer, c.line);
        EXPECT_EQ(ParseZshDescribed(answers[i].listing), c.candidates);
      } else {
        EXPECT_EQ(answers[i].buffer, c.line);
        EXPECT_EQ(Words(answers[i].listing), Names(c));
      }
    }
  }
}

// Test names from texts such as "source-early", which gtest would not take with the dash.
std::string NameWithoutDashes(const testing::TestParamInfo<std::string>& param) {
  std::string name = param.param;
  std::erase(name, '-');
  return name;
}

// fpath: written to _dravik on $fpath and found by compinit; source: sourced after compinit;
// source-early: sourced before compinit, when compdef does not exist yet.
INSTANTIATE_TEST_SUITE_P(Loading, ZshTest, testing::Values("fpath", "source", "source-early"), NameWithoutDashes);

TEST(ZshScript, StartsWithCompdefAndLoadsWithoutTheCompletionSystem) {
  const std::string script = CompletionScript("zsh", true);
  EXPECT_TRUE(script.starts_with("#compdef dravik\n"));
  if (!HasShell("zsh")) GTEST_SKIP() << "zsh is not installed";
  TempDir dir;
  const fs::path file = WriteScript(dir.path(), "zsh", true);
  const Result run =
      RunProgram({"zsh", "-f", "-c", "source " + file.string() + " && print loaded"}, BinaryPath(), dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "loaded\n");
  EXPECT_EQ(run.err, "");
}

TEST(ZshDirectives, HonourTheAnswer) {
  if (!HasShell("zsh")) GTEST_SKIP() << "zsh is not installed";
  struct DirectiveCase {
    std::string name;
    std::string answer;
    std::string line;
    std::vector<std::string> listing;
    std::string buffer;
    std::vector<std::string> request = {};  // the words after __complete, when checked
  };
  const std::vector<DirectiveCase> cases = {
      {"Error", "one\n:1\n", "dravik o", {}, "dravik o"},
      {"NoSpace", "one\n:2\n", "dravik o", {}, "dravik one"},
      {"Space", "one\n:4\n", "dravik o", {}, "dravik one "},
      {"NoFileCompletion", ":4\n", "dravik ", {}, "dravik "},
      {"FileFallback", ":0\n", "dravik ", {"a.json  b.txt   c.json  sub/"}, "dravik "},
      {"Sorted", "b\na\n:4\n", "dravik ", {"a  b"}, "dravik "},
      {"KeepOrder", "b\na\n:36\n", "dravik ", {"b  a"}, "dravik "},
      {"Extensions", "json\n:8\n", "dravik ", {"a.json  c.json  sub/"}, "dravik "},
      {"NoExtensions", ":8\n", "dravik ", {}, "dravik sub/"},
      {"Directories", ":16\n", "dravik s", {}, "dravik sub/"},
      {"DirectoriesInside", "sub\n:16\n", "dravik ", {}, "dravik inner/"},
      {"NoDirective", "one\n", "dravik o", {}, "dravik o"},
      // Names with colons, descriptions with colons and tabs.
      {"Colons", "a:b\tcolons: and\ttabs\na:c\n:4\n", "dravik a:", {"a:b  -- colons: and tabs", "a:c"}, "dravik a:"},
      // The request gets the words unquoted, and whole.
      {"Words", ":4\n", "dravik 'x y' a:b --n=v c", {}, "dravik 'x y' a:b --n=v c", {"x y", "a:b", "--n=v", "c"}},
  };
  const StandIn stand_in;
  const fs::path script = WriteScript(stand_in.root.path(), "zsh", true);
  for (const DirectiveCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<ZshAnswer> answers =
        ZshComplete("source", script, {c.line}, stand_in.path, stand_in.work, stand_in.Answering(c.answer));
    EXPECT_EQ(answers[0].listing, c.listing);
    EXPECT_EQ(answers[0].buffer, c.buffer);
    if (!c.request.empty()) {
      EXPECT_EQ(stand_in.Request(), Join(c.request));
    }
  }
}

// ---------------------------------------------------------------------------------------------
// fish

// The candidates fish offers for `line`, as `complete -C` prints them.
std::vector<std::string> FishComplete(const fs::path& script, const std::string& line, const std::string& path,
                                      const fs::path& dir, const std::map<std::string, std::string>& vars = {}) {
  std::map<std::string, std::string> env = vars;
  env["LINE"] = line;
  const Result run = RunProgram({"fish", "--no-config", "-c", "source " + script.string() + "; and complete -C $LINE"},
                                path, dir, env);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  return SplitLines(run.out);
}

TEST(FishTest, CompletesDravikCommandLines) {
  if (!HasShell("fish")) GTEST_SKIP() << "fish is not installed";
  TempDir dir;
  const fs::path with = WriteScript(dir.path(), "fish", true);
  const fs::path without = WriteScript(dir.path(), "fish", false);
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> described;
    for (const Candidate& candidate : c.candidates) described.push_back(candidate.name + "\t" + candidate.description);
    EXPECT_EQ(FishComplete(with, c.line, BinaryPath(), dir.path()), described);
    EXPECT_EQ(FishComplete(without, c.line, BinaryPath(), dir.path()), Names(c));
  }
}

TEST(FishDirectives, HonourTheAnswer) {
  if (!HasShell("fish")) GTEST_SKIP() << "fish is not installed";
  struct DirectiveCase {
    std::string name;
    std::string answer;
    std::string line;
    std::vector<std::string> offered;
    std::vector<std::string> request = {};  // the words after __complete, when checked
  };
  const std::vector<DirectiveCase> cases = {
      {"Error", "one\n:1\n", "dravik o", {}},
      // fish puts a blank after a sole candidate; a second one keeps it from being sole.
      {"NoSpace", "one\n:2\n", "dravik o", {"one", "one."}},
      {"Space", "one\n:4\n", "dravik o", {"one"}},
      {"NoFileCompletion", ":4\n", "dravik ", {}},
      {"FileFallback", ":0\n", "dravik ", {"a.json", "b.txt", "c.json", "sub/"}},
      {"Sorted", "b\na\n:4\n", "dravik ", {"a", "b"}},
      {"KeepOrder", "b\na\n:36\n", "dravik ", {"b", "a"}},
      {"Extensions", "json\n:8\n", "dravik ", {"a.json", "c.json", "sub/"}},
      {"NoExtensions", ":8\n", "dravik ", {"sub/"}},
      {"Directories", ":16\n", "dravik s", {"sub/"}},
      {"DirectoriesInside", "sub\n:16\n", "dravik ", {"inner/"}},
      {"NoDirective", "one\n", "dravik o", {}},
      {"TabsAndColons", "a:b\tcolons: and\ttabs\na:c\n:4\n", "dravik a:", {"a:b\tcolons: and tabs", "a:c"}},
      // The request gets the words unquoted, and whole.
      {"Words", ":4\n", "dravik 'x y' a:b --n=v c", {}, {"x y", "a:b", "--n=v", "c"}},
  };
  const StandIn stand_in;
  const fs::path script = WriteScript(stand_in.root.path(), "fish", true);
  for (const DirectiveCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FishComplete(script, c.line, stand_in.path, stand_in.work, stand_in.Answering(c.answer)), c.offered);
    if (!c.request.empty()) {
      EXPECT_EQ(stand_in.Request(), Join(c.request));
    }
  }
}

// ---------------------------------------------------------------------------------------------
// All shells: loading, texts

class LoadTest : public testing::TestWithParam<std::string> {};

TEST_P(LoadTest, LoadsSilently) {
  const std::string& shell = GetParam();
  if (!HasShell(shell.c_str())) GTEST_SKIP() << shell << " is not installed";
  TempDir dir;
  for (const bool descriptions : {true, false}) {
    SCOPED_TRACE(descriptions ? "with descriptions" : "without descriptions");
    const std::string script = WriteScript(dir.path(), shell, descriptions).string();
    const std::vector<std::string> argv =
        shell == "bash" ? std::vector<std::string>{"bash", "--norc", "--noprofile", "-c",
                                                   "source " + script + " && complete -p dravik"}
                        : std::vector<std::string>{"fish", "--no-config", "-c",
                                                   "source " + script + "; and complete -c dravik"};
    const Result run = RunProgram(argv, BinaryPath(), dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("__dravik_complete"), std::string::npos) << run.out;
  }
}

// zsh's loading is ZshScript.StartsWithCompdefAndLoadsWithoutTheCompletionSystem.
INSTANTIATE_TEST_SUITE_P(Scripts, LoadTest, testing::Values("bash", "fish"), NameWithoutDashes);

// Without dravik to ask, a script stays quiet and the shell completes file names as it would
// without one.
class NoDravikTest : public testing::TestWithParam<std::string> {};

TEST_P(NoDravikTest, FallsBackToFileNames) {
  const std::string& setup = GetParam();
  const std::string shell = setup.starts_with("bash") ? "bash" : setup;
  if (!HasShell(shell.c_str())) GTEST_SKIP() << shell << " is not installed";
  const std::string path = Getenv("PATH");
  if (!FindProgram("dravik", path).empty()) GTEST_SKIP() << "a dravik is installed on PATH";
  const StandIn stand_in;
  const fs::path& home = stand_in.root.path();
  if (shell == "bash") {
    const bool package = setup == "bash-completion";
    const BashAnswer answer = BashComplete(WriteScript(home, "bash", true), "dravik a", package, path, stand_in.work);
    if (answer.skipped) GTEST_SKIP() << "the bash-completion package is not installed";
    EXPECT_EQ(answer.replies, std::vector<std::string>{});
    EXPECT_EQ(answer.options, std::vector<std::string>{"-o default"});
  } else if (shell == "zsh") {
    const std::vector<ZshAnswer> answers =
        ZshComplete("source", WriteScript(home, "zsh", true), {"dravik a"}, path, stand_in.work);
    EXPECT_EQ(answers[0].listing, std::vector<std::string>{});
    EXPECT_EQ(answers[0].buffer, "dravik a.json ");
  } else {
    EXPECT_EQ(FishComplete(WriteScript(home, "fish", true), "dravik a", path, stand_in.work),
              std::vector<std::string>{"a.json"});
  }
}

INSTANTIATE_TEST_SUITE_P(Scripts, NoDravikTest, testing::Values("bash", "bash-completion", "zsh", "fish"),
                         NameWithoutDashes);

TEST(Scripts, NameTheRequestCommand) {
  for (std::string_view shell : dravik::cli::CompletionShells()) {
    SCOPED_TRACE(shell);
    const std::string with = CompletionScript(shell, true);
    const std::string without = CompletionScript(shell, false);
    EXPECT_NE(with.find("__complete "), std::string::npos);
    EXPECT_EQ(with.find("__completeNoDesc"), std::string::npos);
    EXPECT_NE(without.find("__completeNoDesc "), std::string::npos);
    EXPECT_EQ(without.find("__complete "), std::string::npos);
    EXPECT_EQ(with.find("@REQUEST_COMMAND@"), std::string::npos);
  }
  EXPECT_EQ(CompletionScript("tcsh", true), "");
  EXPECT_EQ(CompletionLongHelp("tcsh"), "");
}

// PowerShell is not at hand, so its script is checked as text: what it registers, and that its
// brackets, braces and quotes pair up (PowerShell strings: '' inside single quotes, a backquote
// escape inside double quotes and outside them, # comments to the end of the line).
TEST(PowerShellScript, RegistersANativeCompleterAndIsBalanced) {
  for (const bool descriptions : {true, false}) {
    const std::string script = CompletionScript("powershell", descriptions);
    EXPECT_NE(script.find("Register-ArgumentCompleter -Native -CommandName 'dravik' -ScriptBlock {"),
              std::string::npos);
    EXPECT_NE(script.find(descriptions ? "& $program __complete @words" : "& $program __completeNoDesc @words"),
              std::string::npos);
    EXPECT_NE(script.find("CompletionResult]::new("), std::string::npos);

    std::string open;  // the brackets not closed yet
    int line = 1;
    for (std::size_t i = 0; i < script.size(); ++i) {
      const char c = script[i];
      if (c == '\n') ++line;
      if (c == '`') {
        ++i;
      } else if (c == '#') {
        while (i + 1 < script.size() && script[i + 1] != '\n') ++i;
      } else if (c == '\'') {
        for (++i; i < script.size(); ++i) {
          if (script[i] == '\n') ADD_FAILURE() << "single quote across lines at line " << line;
          if (script[i] == '\'' && i + 1 < script.size() && script[i + 1] == '\'') {
            ++i;
          } else if (script[i] == '\'') {
            break;
          }
        }
        if (i == script.size()) ADD_FAILURE() << "unclosed single quote from line " << line;
      } else if (c == '"') {
        for (++i; i < script.size() && script[i] != '"'; ++i) {
          if (script[i] == '`') ++i;
          if (script[i] == '\n') ADD_FAILURE() << "double quote across lines at line " << line;
        }
        if (i == script.size()) ADD_FAILURE() << "unclosed double quote from line " << line;
      } else if (c == '(' || c == '[' || c == '{') {
        open += c;
      } else if (c == ')' || c == ']' || c == '}') {
        const char want = c == ')' ? '(' : c == ']' ? '[' : '{';
        if (open.empty() || open.back() != want) {
          ADD_FAILURE() << "unpaired " << c << " at line " << line;
          return;
        }
        open.pop_back();
      }
    }
    EXPECT_EQ(open, "");
  }
}

TEST(LongHelp, SaysHowToLoadTheScript) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"bash",
       {"bash-completion", "source <(dravik completion bash)",
        "dravik completion bash > /etc/bash_completion.d/dravik"}},
      {"zsh", {"autoload -U compinit; compinit", "source <(dravik completion zsh)", "_dravik", "$fpath"}},
      {"fish", {"dravik completion fish | source", "dravik completion fish > ~/.config/fish/completions/dravik.fish"}},
      {"powershell", {"dravik completion powershell | Out-String | Invoke-Expression", "$PROFILE"}},
  };
  for (const auto& [shell, snippets] : cases) {
    SCOPED_TRACE(shell);
    const std::string_view help = CompletionLongHelp(shell);
    for (const std::string& snippet : snippets) EXPECT_NE(help.find(snippet), std::string::npos) << snippet;
  }
}

}  // namespace
