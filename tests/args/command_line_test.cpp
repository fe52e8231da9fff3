// dravik-args's command line as one table of cases, run twice: in-process through Run, and as the
// built binary in a child process. Then what only the binary can show: its real standard streams.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input.hpp"
#include "run.hpp"
#include "support.hpp"

namespace dravik::args::test {
namespace {

using namespace std::string_literals;

struct Case {
  std::string name;
  std::vector<std::string> args;
  std::string input;  // standard input
  int status = 0;
  std::string out;
  std::string err;
};

// gtest names a case by its parameter; the name is enough.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

std::string Usage(std::string_view what) {
  return "dravik-args: " + std::string(what) + "\nTry 'dravik-args --help' for more information.\n";
}

const std::string kFormats = "; the formats are config, nul and json";

// small.json, and the same document on standard input.
const std::string kSmall = ReadFile(DRAVIK_ARGS_DATA "/small.json");
const std::string kSmallConfig =
    "--no-update\n"
    "--output '%(title)s [%(id)s].%(ext)s'\n"
    "--print-to-file '%(title)s' ''\n";
const std::string kSmallJson = R"(["--no-update","--output","%(title)s [%(id)s].%(ext)s","--print-to-file","%(title)s",""])"
                               "\n";
const std::string kSmallNul = "--no-update\0--output\0%(title)s [%(id)s].%(ext)s\0--print-to-file\0%(title)s\0\0"s;

const std::string kConflicts =
    "conflict.json: error: video_selection.noplaylist: --no-playlist and --yes-playlist set the same yt-dlp "
    "option noplaylist; only --no-playlist reaches yt-dlp\n"
    "conflict.json: error: invalid value for post_processing.fixup: \"Force\" (expected one of: [never ignore "
    "warn detect_or_warn force])\n"
    "conflict.json: error: post_processing.keepvideo: --keep-video and --no-keep-video set the same yt-dlp "
    "option keepvideo; only --keep-video reaches yt-dlp\n";

const std::string kNul = R"({"general": {"default_search": "a\u0000b"}, "video_selection": {"match_filters": ["x", "\u0000"]}})";
const std::string kNulErrors =
    "<stdin>: error: argument 1 of --default-search holds a NUL byte, which no command line can carry\n"
    "<stdin>: error: argument 1 of --match-filters holds a NUL byte, which no command line can carry\n";

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      // Help and version win over everything that comes after them.
      {"Help", {"--help"}, "", 0, std::string(HelpText()), ""},
      {"HelpShort", {"-h"}, "", 0, std::string(HelpText()), ""},
      {"HelpAfterFileAndBeforeMistake", {"small.json", "-h", "--bogus"}, "", 0, std::string(HelpText()), ""},
      {"HelpInCluster", {"-hx"}, "", 0, std::string(HelpText()), ""},
      {"Version", {"--version"}, "", 0, "dravik-args " DRAVIK_ARGS_VERSION "\n", ""},

      // Usage errors: one line and the hint, status 2, before any input is read.
      {"UnknownLong", {"--bogus"}, "", 2, "", Usage("unrecognized option '--bogus'")},
      {"UnknownLongWithValue", {"--bogus=1"}, "", 2, "", Usage("unrecognized option '--bogus=1'")},
      {"NoPrefixes", {"--form=json"}, "", 2, "", Usage("unrecognized option '--form=json'")},
      {"UnknownShort", {"-x"}, "", 2, "", Usage("invalid option -- 'x'")},
      {"UnknownShortBeforeHelp", {"-xh"}, "", 2, "", Usage("invalid option -- 'x'")},
      {"ShortWithoutValue", {"-f"}, "", 2, "", Usage("option requires an argument -- 'f'")},
      {"LongWithoutValue", {"--format"}, "", 2, "", Usage("option '--format' requires an argument")},
      {"UnknownFormat", {"--format=xml"}, "", 2, "", Usage("invalid format 'xml'" + kFormats)},
      {"FormatsAreLowercase", {"-fJSON"}, "", 2, "", Usage("invalid format 'JSON'" + kFormats)},
      {"EmptyFormat", {"--format="}, "", 2, "", Usage("invalid format ''" + kFormats)},
      {"ValueForSwitch", {"--strict=yes"}, "", 2, "", Usage("option '--strict' doesn't allow an argument")},
      {"ValueForHelp", {"--help=x"}, "", 2, "", Usage("option '--help' doesn't allow an argument")},
      {"TwoFiles", {"a.json", "b.json"}, "", 2, "", Usage("extra operand 'b.json'")},
      {"TwoFilesAfterDashDash", {"--", "-", "-f"}, "", 2, "", Usage("extra operand '-f'")},
      {"UsageBeforeReading", {"missing.json", "--bogus"}, "", 2, "", Usage("unrecognized option '--bogus'")},

      // The formats, in every spelling of the option; the last one given counts.
      {"ConfigByDefault", {}, kSmall, 0, kSmallConfig, ""},
      {"ConfigNamed", {"--format=config"}, kSmall, 0, kSmallConfig, ""},
      {"JsonShortSeparate", {"-f", "json"}, kSmall, 0, kSmallJson, ""},
      {"JsonShortJoined", {"-fjson"}, kSmall, 0, kSmallJson, ""},
      {"JsonLongSeparate", {"--format", "json"}, kSmall, 0, kSmallJson, ""},
      {"JsonLongJoined", {"--format=json"}, kSmall, 0, kSmallJson, ""},
      {"Nul", {"-f", "nul"}, kSmall, 0, kSmallNul, ""},
      {"LastFormatCounts", {"-f", "json", "--format", "config"}, kSmall, 0, kSmallConfig, ""},
      {"StrictIsAccepted", {"--strict"}, kSmall, 0, kSmallConfig, ""},
      {"EmptyConfig", {}, "{}", 0, "", ""},
      {"EmptyJson", {"-fjson"}, "null", 0, "[]\n", ""},
      {"EmptyNul", {"-fnul"}, "{}", 0, "", ""},

      // Where the document comes from.
      {"File", {"small.json"}, "", 0, kSmallConfig, ""},
      {"FileBeforeOptions", {"small.json", "-f", "json"}, "", 0, kSmallJson, ""},
      {"FileAfterDashDash", {"--", "small.json"}, "", 0, kSmallConfig, ""},
      {"DashIsStandardInput", {"-"}, kSmall, 0, kSmallConfig, ""},
      {"DashAfterDashDash", {"-fnul", "--", "-"}, kSmall, 0, kSmallNul, ""},
      {"MissingFile", {"missing.json"}, "", 1, "", "dravik-args: missing.json: No such file or directory\n"},
      {"OptionLikeFileAfterDashDash", {"--", "-f"}, "", 1, "", "dravik-args: -f: No such file or directory\n"},
      {"Directory", {"."}, "", 1, "", "dravik-args: .: Is a directory\n"},

      // Reading errors, with the reader's message and its line and column.
      {"EmptyInput", {}, "", 1, "", "<stdin>:1:1: error: unexpected end of input\n"},
      {"SyntaxError", {}, "{\n  \"general\": {,}\n}", 1, "", "<stdin>:2:15: error: expected a string key, found ','\n"},
      {"TypeError", {"bad.json"}, "", 1, "", "bad.json:3:18: error: general.no_update: expected true, false or null, found a string\n"},

      // Validation, on by default; --no-validate prints the arguments anyway.
      {"Conflicts", {"conflict.json"}, "", 1, "", kConflicts},
      {"ConflictsNotValidated", {"--no-validate", "conflict.json"}, "", 0, "--no-playlist\n--keep-video\n--fixup Force\n", ""},

      // An argument with a NUL byte cannot be printed in any format.
      {"NulByteConfig", {}, kNul, 1, "", kNulErrors},
      {"NulByteJson", {"-fjson", "--no-validate"}, kNul, 1, "", kNulErrors},
      {"NulByteNul", {"-fnul"}, kNul, 1, "", kNulErrors},
  };
  return cases;
}

std::string CaseName(const testing::TestParamInfo<Case>& info) { return info.param.name; }

void ExpectOutcome(const Case& c, int status, const std::string& out, const std::string& err) {
  EXPECT_EQ(status, c.status);
  EXPECT_EQ(out, c.out);
  EXPECT_EQ(err, c.err);
}

class ArgsInProcess : public testing::TestWithParam<Case> {};

TEST_P(ArgsInProcess, Runs) {
  const Case& c = GetParam();
  // Files are looked up in the data directory, where the binary runs.
  const Reader read = [&](const std::string& path, std::string& text) -> std::optional<std::string> {
    if (path == "-") {
      text = c.input;
      return std::nullopt;
    }
    return ReadInput((fs::path(DRAVIK_ARGS_DATA) / path).string(), text);
  };
  const std::vector<std::string_view> args(c.args.begin(), c.args.end());
  const Outcome outcome = args::Run(args, read);
  ExpectOutcome(c, outcome.status, outcome.out, outcome.err);
}

INSTANTIATE_TEST_SUITE_P(Cases, ArgsInProcess, testing::ValuesIn(Cases()), CaseName);

class ArgsBinary : public testing::TestWithParam<Case> {};

TEST_P(ArgsBinary, Runs) {
  const Case& c = GetParam();
  const Result run = RunProgram(DRAVIK_ARGS_BINARY, c.args, c.input, DRAVIK_ARGS_DATA);
  ExpectOutcome(c, run.status, run.out, run.err);
}

INSTANTIATE_TEST_SUITE_P(Cases, ArgsBinary, testing::ValuesIn(Cases()), CaseName);

// The real streams.

TEST(ArgsStreams, OutputThatCannotBeWrittenIsAnError) {
  for (const char* arg : {"small.json", "--help", "--version"}) {
    SCOPED_TRACE(arg);
    const Result run = RunProcess(Options{.argv = {DRAVIK_ARGS_BINARY, arg},
                                          .working_directory = DRAVIK_ARGS_DATA,
                                          .out = test_support::Sink::kFull});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "dravik-args: write error: No space left on device\n");
  }
}

TEST(ArgsStreams, NothingIsWrittenWhenTheRunFails) {
  // On the full device, any write would fail and add a write error; a failed run writes nothing.
  const Result run = RunProcess(Options{.argv = {DRAVIK_ARGS_BINARY, "conflict.json"},
                                        .working_directory = DRAVIK_ARGS_DATA,
                                        .out = test_support::Sink::kFull});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, kConflicts);
}

TEST(ArgsStreams, ClosedStandardInputIsAReadError) {
  const Result run = RunProcess(Options{.argv = {DRAVIK_ARGS_BINARY}, .in = test_support::Source::kClosed});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "dravik-args: <stdin>: Bad file descriptor\n");
}

TEST(ArgsStreams, NonBlockingStandardInputIsWaitedFor) {
  const Result run = RunProcess(Options{.argv = {DRAVIK_ARGS_BINARY, "-fjson"},
                                        .input = kSmall,
                                        .nonblocking_input = true,
                                        .input_delay = std::chrono::milliseconds(100)});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, kSmallJson);
}

TEST(ArgsStreams, StandardInputFromAFileReadsLikeTheFile) {
  const Result run = RunProcess(Options{.argv = {DRAVIK_ARGS_BINARY, "-fjson"},
                                        .in = test_support::Source::kFile,
                                        .input_path = DRAVIK_ARGS_DATA "/small.json"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, kSmallJson);
}

}  // namespace
}  // namespace dravik::args::test
