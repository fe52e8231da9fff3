// SPDX-License-Identifier: MIT
// The completion files of dravik-args: each passes its shell's syntax check (and shellcheck for
// bash), and completes options, formats and file names in the real shell.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support.hpp"

namespace dravik::args::test {
namespace {

// Checks the bash, zsh and fish completion files of dravik-args with syntax checkers and by asking
// the real shells for completions. Bash is driven by a script that calls the registered function,
// fish by its own complete command, and zsh by a driver script that types each line. Their output
// is split by Lines and compared with the candidates expected. A shell that is not installed leads
// to a skipped test, not a failed one.
const std::string kCompletion = DRAVIK_SOURCE_DIR "/src/args/completion";
const std::string kBash = kCompletion + "/dravik-args.bash";
const std::string kZsh = kCompletion + "/_dravik-args";
const std::string kFish = kCompletion + "/dravik-args.fish";

// Splits at newlines without adding an empty entry for a final one: "a\nb\n" gives "a" and "b",
// "a\n\nb" keeps the empty line in between, and an empty text gives no lines.
std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> out;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    out.emplace_back(text.substr(0, end));
    // Must come before the next line: npos + 1 wraps to 0, so nothing would be removed and the
    // loop would never end.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return out;
}

TEST(ArgsCompletion, FilesPassTheirShellsChecks) {
  struct Check {
    std::string program;
    std::vector<std::string> args;
  };
  // Counts the checks that ran, so that a missing program is reported only after the others have
  // had their turn.
  std::size_t ran = 0;
  const std::vector<Check> checks = {
      {"shellcheck", {"--shell=bash", kBash}}, {"bash", {"-n", kBash}}, {"zsh", {"-n", kZsh}}, {"fish", {"-n", kFish}}};
  for (const Check& check : checks) {
    const fs::path program = FindProgram(check.program);
    // An empty path means that the program was not found.
    if (program.empty()) continue;
    ++ran;
    const Result run = RunProgram(program, check.args);
    EXPECT_EQ(run.status, 0) << check.program << ":\n" << run.out << run.err;
  }
  // Marks the test as skipped if, say, just three of the four programs were found. A failure
  // recorded in the loop still counts, because gtest ranks it above a skip.
  if (ran < checks.size()) GTEST_SKIP() << "shellcheck, bash, zsh or fish is missing";
}

// compinit reads the first line of a file to learn which command it completes. This needs no zsh,
// so it is checked on machines without one too.
TEST(ArgsCompletion, ZshFileStartsWithCompdef) {
  EXPECT_TRUE(ReadFile(kZsh).starts_with("#compdef dravik-args\n"));
}

// Completes `line` (the cursor at its end) with the bash file, as bash would on TAB: COMP_WORDS
// split at blanks and at '=', the registered function called. Prints "compopt ARGS" for each
// compopt call, then "reply=ENTRY" for each entry of COMPREPLY.
const std::string kBashDriver = R"sh(
source "$1" || exit 1
registration=$(complete -p dravik-args) || exit 1
[[ $registration == *"-o default"* ]] || { echo "no file names to fall back to: $registration" >&2; exit 1; }
func=${registration#*-F }
func=${func%% *}
line=$2 rest=$2
COMP_WORDS=()
while [[ -n $rest ]]; do
    if [[ $rest =~ ^[[:space:]]+ ]]; then rest=${rest:${#BASH_REMATCH[0]}}; continue; fi
    [[ $rest =~ ^(=+|[^[:space:]=]+) ]]
    COMP_WORDS+=("${BASH_REMATCH[0]}")
    rest=${rest:${#BASH_REMATCH[0]}}
done
[[ $line =~ [[:space:]]$ ]] && COMP_WORDS+=("")
COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 ))
compopt() { echo "compopt $*"; }
COMPREPLY=()
"$func" dravik-args "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
for entry in "${COMPREPLY[@]}"; do echo "reply=$entry"; done
)sh";

// The driver passes the function the current word and the one before it. For "--format=n" the
// words are dravik-args, --format, = and n, so the function sees n after =; for "-f " the trailing
// blank adds an empty word, so it sees an empty text after -f.
TEST(ArgsCompletion, Bash) {
  const fs::path bash = FindProgram("bash");
  if (bash.empty()) GTEST_SKIP() << "bash is not installed";
  struct Case {
    std::string line;
    std::vector<std::string> answer;
  };
  // The order counts, since the replies are compared as a list.
  const std::vector<std::string> kAll = {"reply=-f",    "reply=--format=",   "reply=--lenient", "reply=--strict",
                                         "reply=--no-validate", "reply=--run", "reply=--program=", "reply=-h",
                                         "reply=--help", "reply=--version"};
  const std::vector<std::string> kFormats = {"reply=config", "reply=nul", "reply=json"};
  for (const Case& c : std::vector<Case>{
           {"dravik-args -", kAll},
           {"dravik-args --f", {"compopt -o nospace", "reply=--format="}},
           {"dravik-args --n", {"reply=--no-validate"}},
           {"dravik-args --l", {"reply=--lenient"}},
           {"dravik-args -f ", kFormats},
           {"dravik-args --format ", kFormats},
           {"dravik-args --format=", kFormats},
           {"dravik-args --strict -f j", {"reply=json"}},
           {"dravik-args --format=n", {"reply=nul"}},
           // File names come from bash itself: an empty reply.
           {"dravik-args ", {}},
           {"dravik-args cfg", {}},
           {"dravik-args -- -", {}},
       }) {
    // With -c, the first argument after the script becomes $0, hence the extra "bash"; the
    // completion file is then $1 and the line $2.
    const Result run = RunProgram(bash, {"-c", kBashDriver, "bash", kBash, c.line});
    EXPECT_EQ(run.status, 0) << c.line << ": " << run.err;
    EXPECT_EQ(Lines(run.out), c.answer) << c.line;
  }
}

TEST(ArgsCompletion, Fish) {
  const fs::path fish = FindProgram("fish");
  if (fish.empty()) GTEST_SKIP() << "fish is not installed";
  TempDir dir;
  // The only file in the directory, so completing "cf" has a single answer.
  WriteFile(dir.path() / "cfg.json", "{}");
  struct Case {
    std::string line;
    std::vector<std::string> answer;
  };
  // Each answer is a candidate, a tab and its description. The formats are expected in
  // alphabetical order here, unlike in bash.
  for (const Case& c : std::vector<Case>{
           {"dravik-args -f ",
            {"config\tOne flag per line, a yt-dlp configuration file", "json\tOne JSON array of strings",
             "nul\tEvery argument followed by a NUL byte"}},
           {"dravik-args --format=j", {"--format=json\tOne JSON array of strings"}},
           {"dravik-args --no", {"--no-validate\tPrint the arguments even when members conflict or yt-dlp would refuse a value"}},
           {"dravik-args --st", {"--strict\tReport keys that do nothing as errors, as without --lenient"}},
           {"dravik-args --le", {"--lenient\tReport keys that do nothing, and bytes that are not UTF-8, as warnings, not errors"}},
           {"dravik-args cf", {"cfg.json"}},
       }) {
    // --no-config keeps the user's own settings out, and "; and" asks for completions only if the
    // file could be sourced. The temporary directory is the working directory, where cfg.json is
    // found.
    const Result run = RunProgram(fish, {"--no-config", "-c", "source $argv[1]; and complete -C $argv[2]", kFish, c.line},
                                  {}, dir.path().string());
    EXPECT_EQ(run.status, 0) << c.line << ": " << run.err;
    EXPECT_EQ(Lines(run.out), c.answer) << c.line;
  }
}

TEST(ArgsCompletion, Zsh) {
  const fs::path zsh = FindProgram("zsh");
  if (zsh.empty()) GTEST_SKIP() << "zsh is not installed";
  TempDir dir;
  WriteFile(dir.path() / "cfg.json", "{}");
  // The project's driver of an interactive zsh: the file goes on $fpath, compinit finds it by its
  // #compdef line, and each line is typed followed by TAB.
  const std::vector<std::string> lines = {"dravik-args --no-v", "dravik-args --format=j", "dravik-args -f n",
                                          "dravik-args --strict cf", "dravik-args -f "};
  // -f keeps zsh from reading the user's startup files. The lines to type are appended after the
  // completion file.
  std::vector<std::string> argv = {zsh.string(), "-f", DRAVIK_SOURCE_DIR "/tests/shell/zsh_complete.zsh", "fpath", kZsh};
  argv.insert(argv.end(), lines.begin(), lines.end());
  const Result run = RunProcess(Options{.argv = argv,
                                        .environment = std::vector<std::string>{"HOME=" + dir.path().string(),
                                                                                "PATH=/usr/bin:/bin"},
                                        .working_directory = dir.path().string()});
  // ASSERT, because the output of a failed driver is not worth taking apart.
  ASSERT_EQ(run.status, 0) << run.err;
  // The driver's output is read in order. With five lines typed, list entries are kept once four
  // buffers have been seen, which relies on the fifth line's entries coming before its own buffer.
  std::vector<std::string> buffers, listing;
  for (const std::string& line : Lines(run.out)) {
    if (line.starts_with("buffer=")) buffers.push_back(line.substr(7));
    // Only the last line lists candidates.
    if (line.starts_with("list=") && buffers.size() == lines.size() - 1) listing.push_back(line.substr(5));
  }
  // A single match is filled in and followed by a blank. The last line has three candidates, so
  // its buffer stays as typed.
  EXPECT_EQ(buffers, (std::vector<std::string>{"dravik-args --no-validate ", "dravik-args --format=json ",
                                               "dravik-args -f nul ", "dravik-args --strict cfg.json ",
                                               "dravik-args -f "}))
      << run.out;
  // Joined into one text because only the presence of each format matters, not how zsh lays out
  // the list.
  const std::string listed = testing::PrintToString(listing);
  for (const char* format : {"config", "nul", "json", "one JSON array of strings"}) {
    EXPECT_NE(listed.find(format), std::string::npos) << format << " not in " << listed;
  }
}

}  // namespace
}  // namespace dravik::args::test
