// The built dravik executable, end to end: for each case the arguments, standard input, exact
// standard output, exact standard error and exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "cli/completion.hpp"
#include "help_texts.hpp"
#include "support/process.hpp"

namespace {

using dravik::test_support::DravikArgv;
using dravik::test_support::Result;
using dravik::test_support::RunProcess;
using dravik::test_support::Sink;
using dravik::test_support::Source;

using namespace dravik::cli::testing_texts;

const std::string kUnknownTopic = "Unknown help topic [`foo` `bar`]\n" + std::string(kRootUsage);

constexpr std::string_view kNoUpdate = "&{update_self --no-update false []}\n";
constexpr std::string_view kUnmarshal = "Error: failed to unmarshal JSON: ";
constexpr std::string_view kNoSpace = "Error: write standard output: No space left on device\n";

// Input that would fail to read as a configuration: any case that reads it shows up as an error.
constexpr std::string_view kBadJson = "{";

struct Case {
  std::string_view name = {};
  std::vector<std::string> args = {};
  std::string_view input = {};
  std::string_view out = {};
  std::string_view err = {};
  int status = 0;
  bool err_is_prefix = false;  // the reader's own wording follows
  std::string_view input_path = {};  // standard input opened from here instead of fed `input`
  Sink to = Sink::kCapture;
};

const Case kCases[] = {
    // Help, from every road that leads to it; none reads standard input.
    {.name = "NoArguments", .args = {}, .input = kBadJson, .out = kRootHelp},
    {.name = "ShortHelp", .args = {"-h"}, .input = kBadJson, .out = kRootHelp},
    {.name = "LongHelp", .args = {"--help"}, .input = kBadJson, .out = kRootHelp},
    {.name = "HelpFlagHidesSubcommand", .args = {"-h", "json-to-flags"}, .input = kBadJson, .out = kRootHelp},
    {.name = "HelpCommand", .args = {"help"}, .out = kRootHelp},
    {.name = "SubcommandHelp", .args = {"json-to-flags", "-h"}, .input = kBadJson, .out = kJsonToFlagsHelp},
    {.name = "HelpCommandForSubcommand", .args = {"help", "json-to-flags"}, .out = kJsonToFlagsHelp},
    {.name = "FlagsToJsonHelp", .args = {"flags-to-json", "-h"}, .out = kFlagsToJsonHelp},
    {.name = "Completion", .args = {"completion"}, .out = kCompletionHelp},
    {.name = "CompletionUnknownShell", .args = {"completion", "foo"}, .out = kCompletionHelp},
    {.name = "UnknownHelpTopic", .args = {"help", "foo", "bar"}, .err = kUnknownTopic},

    // The error table: one line on standard error, status 1, standard input untouched.
    {.name = "LongFlagBeforeSubcommand",
     .args = {"--help", "json-to-flags", "x"},
     .err = "Error: unknown command \"x\" for \"dravik\"\n",
     .status = 1},
    {.name = "SurplusArgument",
     .args = {"json-to-flags", "extra"},
     .input = kBadJson,
     .err = "Error: unknown command \"extra\" for \"dravik json-to-flags\"\n",
     .status = 1},
    {.name = "UnknownLongFlag",
     .args = {"flags-to-json", "--format", "best"},
     .err = "Error: unknown flag: --format\n",
     .status = 1},
    {.name = "UnknownLongFlagWithValue",
     .args = {"json-to-flags", "--format=best"},
     .err = "Error: unknown flag: --format\n",
     .status = 1},
    {.name = "FlagsToJsonAfterTerminator",
     .args = {"flags-to-json", "--", "--format", "best"},
     .err = "Error: flags-to-json is not supported by the underlying dravik library\n",
     .status = 1},
    {.name = "FlagsToJsonWithArgument",
     .args = {"flags-to-json", "anything"},
     .err = "Error: flags-to-json is not supported by the underlying dravik library\n",
     .status = 1},
    {.name = "FlagsToJsonAlone",
     .args = {"flags-to-json"},
     .err = "Error: requires at least 1 arg(s), only received 0\n",
     .status = 1},
    {.name = "NamesAreCaseSensitive",
     .args = {"JSON-TO-FLAGS"},
     .err = "Error: unknown command \"JSON-TO-FLAGS\" for \"dravik\"\n\nDid you mean this?\n\tjson-to-flags\n\n",
     .status = 1},
    {.name = "Suggestion",
     .args = {"jsn-to-flags"},
     .err = "Error: unknown command \"jsn-to-flags\" for \"dravik\"\n\nDid you mean this?\n\tjson-to-flags\n\n",
     .status = 1},
    {.name = "HelpIsNeverSuggested",
     .args = {"hlep"},
     .err = "Error: unknown command \"hlep\" for \"dravik\"\n",
     .status = 1},
    {.name = "UnknownShorthand", .args = {"-x"}, .err = "Error: unknown shorthand flag: 'x' in -x\n", .status = 1},
    {.name = "ShorthandGroup", .args = {"-hx"}, .err = "Error: unknown shorthand flag: 'x' in -x\n", .status = 1},
    {.name = "ShorthandEmptyValue", .args = {"-h="}, .err = "Error: unknown shorthand flag: '=' in -=\n", .status = 1},
    {.name = "TripleDash", .args = {"---x"}, .err = "Error: bad flag syntax: ---x\n", .status = 1},
    {.name = "DashDashEquals", .args = {"--=x"}, .err = "Error: bad flag syntax: --=x\n", .status = 1},
    {.name = "InvalidBoolean",
     .args = {"json-to-flags", "--help=maybe"},
     .err = "Error: invalid argument \"maybe\" for \"-h, --help\" flag: ",
     .status = 1,
     .err_is_prefix = true},
    {.name = "ShellSurplusArgument",
     .args = {"completion", "bash", "extra"},
     .err = "Error: unknown command \"extra\" for \"dravik completion bash\"\n",
     .status = 1},
    {.name = "RequestWithoutArguments",
     .args = {"__complete"},
     .err = "Error: requires at least 1 arg(s), only received 0\n",
     .status = 1},

    // The completion request.
    {.name = "RequestAtRoot",
     .args = {"__completeNoDesc", "c"},
     .out = "completion\n:4\n",
     .err = "Completion ended with directive: no file completion\n"},
    {.name = "RequestUnresolvable",
     .args = {"__complete", "foo", ""},
     .out = ":0\n",
     .err = "[Debug] [Error] Unable to find a command for arguments: [foo]\nCompletion ended with directive: default\n"},

    // The conversion road.
    {.name = "Conversion", .args = {"json-to-flags"}, .input = R"({"general":{"no_update":true}})", .out = kNoUpdate},
    {.name = "KeysIgnoreCase", .args = {"json-to-flags"}, .input = R"({"GENERAL":{"No_Update":true}})", .out = kNoUpdate},
    {.name = "HelpFalseStillConverts",
     .args = {"json-to-flags", "--help=false"},
     .input = R"({"general":{"no_update":true}})",
     .out = kNoUpdate},
    {.name = "EmptyObject", .args = {"json-to-flags"}, .input = "{}"},
    {.name = "Null", .args = {"json-to-flags"}, .input = "null"},
    {.name = "EmptyInput", .args = {"json-to-flags"}, .err = kUnmarshal, .status = 1, .err_is_prefix = true},
    {.name = "LateReadErrorPrintsNoFlag",
     .args = {"json-to-flags"},
     .input = R"({"general":{"no_update":true}} x)",
     .err = kUnmarshal,
     .status = 1,
     .err_is_prefix = true},
    {.name = "InputIsADirectory",
     .args = {"json-to-flags"},
     .err = "Error: read standard input: Is a directory\n",
     .status = 1,
     .input_path = "/"},

    // Output that cannot be written is one error line and status 1, also for help.
    {.name = "HelpToFullDevice", .args = {"--help"}, .err = kNoSpace, .status = 1, .to = Sink::kFull},
    {.name = "FlagsToFullDevice",
     .args = {"json-to-flags"},
     .input = R"({"general":{"no_update":true}})",
     .err = kNoSpace,
     .status = 1,
     .to = Sink::kFull},
    {.name = "ScriptToFullDevice", .args = {"completion", "bash"}, .err = kNoSpace, .status = 1, .to = Sink::kFull},
    {.name = "StandardOutputClosed",
     .args = {"help"},
     .err = "Error: write standard output: Bad file descriptor\n",
     .status = 1,
     .to = Sink::kClosed},
};

class Cli : public testing::TestWithParam<Case> {};

TEST_P(Cli, Run) {
  const Case& c = GetParam();
  const Result r = RunProcess({.argv = DravikArgv(c.args),
                        .in = c.input_path.empty() ? Source::kText : Source::kFile,
                        .input = c.input,
                        .input_path = std::string(c.input_path),
                        .out = c.to});
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(r.out, c.out);
  if (c.err_is_prefix) {
    EXPECT_TRUE(r.err.starts_with(c.err)) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
  } else {
    EXPECT_EQ(r.err, c.err);
  }
}

INSTANTIATE_TEST_SUITE_P(Dravik, Cli, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

TEST(CliScripts, ShellSubcommandsWriteTheirScripts) {
  for (std::string_view shell : dravik::cli::CompletionShells()) {
    SCOPED_TRACE(shell);
    const Result with = RunProcess({.argv = DravikArgv({"completion", std::string(shell)})});
    EXPECT_EQ(with.status, 0);
    EXPECT_EQ(with.out, dravik::cli::CompletionScript(shell, true));
    EXPECT_EQ(with.err, "");
    const Result without = RunProcess({.argv = DravikArgv({"completion", std::string(shell), "--no-descriptions"})});
    EXPECT_EQ(without.out, dravik::cli::CompletionScript(shell, false));
  }
}

TEST(CliLargeOutput, EveryLineArrives) {
  // Enough flags to need several chunks of output.
  std::string input = R"({"general":{"no_update":true},"extractor":{"extractor_args":[)";
  const int count = 20000;
  for (int i = 0; i < count; ++i) input += (i > 0 ? ",\"" : "\"") + std::to_string(i) + '"';
  input += "]}}";
  const Result r = RunProcess({.argv = DravikArgv({"json-to-flags"}), .input = input});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(r.out.starts_with(kNoUpdate));
  EXPECT_TRUE(r.out.ends_with("&{extractor_args --extractor-args true [19999]}\n")) << r.out.substr(r.out.size() - 80);
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), count + 1);
}

}  // namespace
