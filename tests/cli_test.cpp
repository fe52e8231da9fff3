// SPDX-License-Identifier: MIT
// The dravik command line end to end, as one table of cases with two drivers: the front end
// in-process through RunDravik, and the built binary. Each case is the arguments, standard input,
// the exact standard output and standard error, and the exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app.hpp"
#include "completion.hpp"
#include "help_texts.hpp"
#include "support/process.hpp"
#include "support/streams.hpp"

namespace {

using dravik::test_support::DravikArgv;
using dravik::test_support::Result;
using dravik::test_support::RunProcess;
using dravik::test_support::Sink;
using dravik::test_support::Source;

using namespace dravik::cli::testing_texts;
using namespace std::chrono_literals;

// The smallest configuration that yields a flag. Feeding it to json-to-flags must print kNoUpdate
// and nothing else, so the two constants change together.
constexpr std::string_view kNoUpdateDoc = R"({"general":{"no_update":true}})";
// Holds one whole output line, newline included. The conversion cases compare the full output with
// it, and the large-output test uses it as the expected first line.
constexpr std::string_view kNoUpdate = "&{update_self --no-update false []}\n";
// Ends after the colon and the space, because the rest of the line comes from the JSON reader. A
// case that expects it therefore has to set err_is_prefix, or the exact comparison would fail.
constexpr std::string_view kUnmarshal = "Error: failed to unmarshal JSON: ";
// The tail is the system's text for ENOSPC, which a write to a full device returns. It is the
// complete standard error of the cases with Sink::kFull, so it carries its own newline.
constexpr std::string_view kNoSpace = "Error: write standard output: No space left on device\n";
// Goes to standard error while the matching `:4` ends standard output. A completion case that
// expects one expects the other.
constexpr std::string_view kNoFile = "Completion ended with directive: no file completion\n";
// The counterpart for requests that end with `:0` on standard output, including those whose
// command or flags could not be resolved.
constexpr std::string_view kDefault = "Completion ended with directive: default\n";

// Input that would fail to read as a configuration: any case that reads it shows up as an error.
constexpr std::string_view kBadJson = "{";

// The full standard output for an empty word at the root: name, tab, short description, in
// alphabetical order, then the directive line `:4`. Both a changed description and a new
// subcommand show up here.
constexpr std::string_view kRootCandidates =
    "completion\tGenerate the autocompletion script for the specified shell\n"
    "flags-to-json\tConverts yt-dlp flags to a JSON config.\n"
    "help\tHelp about any command\n"
    "json-to-flags\tConverts a JSON config to yt-dlp flags.\n:4\n";
// Follows directly after the quoted command name in the error. The first newline ends the error
// line and the second leaves the blank line before the question. The order differs from
// kRootCandidates: completion comes last here, and help is left out.
constexpr std::string_view kEverySuggestion = "\n\nDid you mean this?\n\tflags-to-json\n\tjson-to-flags\n\tcompletion\n\n";

// One row of the table. Rows use designated initializers, which C++ requires in declaration order,
// so moving a field here breaks the rows that name it. The string_view fields do not own their
// text: GoogleTest keeps copies of the cases, so those fields must point at literals or other
// static storage.
struct Case {
  // Becomes the last part of the GoogleTest name, so it must be unique in the table and use only
  // letters, digits and underscores.
  std::string_view name;
  // The words after the program name. DravikArgv turns them into the command for the binary, while
  // the in-process driver passes them on as they are.
  std::vector<std::string> args;
  std::string_view input = kBadJson;
  // Compared exactly, trailing newline included. A row that leaves it out asserts that nothing was
  // written to standard output; for `err` the same holds.
  std::string out = {};
  std::string err = {};
  // Zero does not imply an empty standard error: unknown help topics and completion requests write
  // there and still end with 0.
  int status = 0;
  bool err_is_prefix = false;  // the reader's own wording follows
  bool reads_input = false;    // json-to-flags reads standard input
  // The real streams, for the binary alone.
  std::string_view input_path = {};  // standard input opened from here instead of fed `input`
  // A value other than kCapture also takes the case out of the in-process suite, see
  // UsesOnlyTextStreams.
  Sink to = Sink::kCapture;
  bool nonblocking_input = false;    // a non-blocking pipe, written after a delay
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of Case. Without it a failure would show the raw bytes of the struct instead of
// a command line.
void PrintTo(const Case& c, std::ostream* out) {
  *out << "dravik";
  // The quotes keep empty words and word boundaries visible: the arguments `help` and an empty
  // string print as dravik 'help' ''.
  for (const std::string& arg : c.args) *out << " '" << arg << "'";
}

// Builds the expected help of one shell subcommand. The long text comes from CompletionLongHelp
// itself, so the cases that use this check the choice of shell and the layout around the text, not
// its wording.
std::string ShellHelp(std::string_view shell) {
  // An owned copy, because the loop below shortens it. Trailing whitespace goes first so that
  // exactly one blank line precedes "Usage:", whether the long text ends in no newline or in
  // several.
  std::string text(dravik::cli::CompletionLongHelp(shell));
  while (!text.empty() && std::string_view(" \t\n\r\v\f").find(text.back()) != std::string_view::npos) text.pop_back();
  return text + "\n\nUsage:\n  dravik completion " + std::string(shell) +
         " [flags]\n\nFlags:\n  -h, --help              help for " + std::string(shell) +
         "\n      --no-descriptions   disable completion descriptions\n";
}

// Expects `topic` already formatted as the program prints it, brackets and quotes included, for
// example [`foo` `bar`]. The quoting is thus spelled out in the cases: backquotes normally, double
// quotes with escapes for a word that holds a backquote or a newline.
std::string UnknownTopic(std::string_view topic) {
  return "Unknown help topic " + std::string(topic) + "\n" + std::string(kRootUsage);
}

// Both drivers draw on this table, so a new row runs against the binary and in-process unless it
// sets input_path or `to`. The vector is built on the first call and lives until the program ends,
// which keeps the returned reference valid.
const std::vector<Case>& Cases() {
  // Several rows hang on one rule: a flag in front of the subcommand can swallow the next word. In
  // `--help json-to-flags x` the name is taken as the flag's value, x is left as the command word,
  // and the error names x. With `--help=false` the value sits in the same word, so a following `j`
  // is still completed as a subcommand.
  static const std::vector<Case> cases = {
      // Help, from every road that leads to it; none reads standard input.
      {.name = "NoArguments", .args = {}, .out = std::string(kRootHelp)},
      {.name = "ShortHelp", .args = {"-h"}, .out = std::string(kRootHelp)},
      {.name = "LongHelp", .args = {"--help"}, .out = std::string(kRootHelp)},
      {.name = "HelpTrue", .args = {"--help=true"}, .out = std::string(kRootHelp)},
      {.name = "ShortHelpOne", .args = {"-h=1"}, .out = std::string(kRootHelp)},
      {.name = "HelpFalseAtRoot", .args = {"--help=false"}, .out = std::string(kRootHelp)},  // no action either way
      {.name = "HelpCommand", .args = {"help"}, .out = std::string(kRootHelp)},
      // The root's -h is unknown while selecting, so it takes the name for its value.
      {.name = "HelpFlagHidesSubcommand", .args = {"-h", "json-to-flags"}, .out = std::string(kRootHelp)},
      {.name = "SubcommandHelp", .args = {"json-to-flags", "-h"}, .out = std::string(kJsonToFlagsHelp)},
      {.name = "HelpBeforeArgumentCheck", .args = {"json-to-flags", "extra", "-h"}, .out = std::string(kJsonToFlagsHelp)},
      {.name = "HelpCommandForSubcommand", .args = {"help", "json-to-flags"}, .out = std::string(kJsonToFlagsHelp)},
      {.name = "HelpCommandIgnoresSurplus", .args = {"help", "json-to-flags", "extra"}, .out = std::string(kJsonToFlagsHelp)},
      {.name = "FlagsToJsonHelp", .args = {"flags-to-json", "-h"}, .out = std::string(kFlagsToJsonHelp)},
      {.name = "FlagsToJsonHelpAmongArguments", .args = {"flags-to-json", "x", "--help", "y"}, .out = std::string(kFlagsToJsonHelp)},
      {.name = "HelpOfHelp", .args = {"help", "help"}, .out = std::string(kHelpHelp)},
      {.name = "HelpFlagOfHelp", .args = {"help", "-h"}, .out = std::string(kHelpHelp)},
      {.name = "Completion", .args = {"completion"}, .out = std::string(kCompletionHelp)},
      {.name = "CompletionUnknownShell", .args = {"completion", "foo"}, .out = std::string(kCompletionHelp)},
      {.name = "HelpCommandForCompletion", .args = {"help", "completion"}, .out = std::string(kCompletionHelp)},
      {.name = "ShellHelp", .args = {"completion", "bash", "-h"}, .out = ShellHelp("bash")},
      {.name = "HelpCommandForShell", .args = {"help", "completion", "powershell"}, .out = ShellHelp("powershell")},

      // Unknown help topics: standard error, status 0.
      {.name = "UnknownHelpTopic", .args = {"help", "foo", "bar"}, .err = UnknownTopic("[`foo` `bar`]")},
      {.name = "RequestIsNoHelpTopic", .args = {"help", "__complete"}, .err = UnknownTopic("[`__complete`]")},
      {.name = "HelpTopicsAreCaseSensitive", .args = {"help", "JSON-TO-FLAGS"}, .err = UnknownTopic("[`JSON-TO-FLAGS`]")},
      {.name = "HelpTopicQuoted", .args = {"help", "a`b", "c\nd"}, .err = UnknownTopic("[\"a`b\" \"c\\nd\"]")},
      {.name = "EmptyHelpTopic", .args = {"help", ""}, .err = UnknownTopic("[``]")},

      // The error table: one line on standard error, status 1, standard input untouched.
      {.name = "LongFlagBeforeSubcommand",
       .args = {"--help", "json-to-flags", "x"},
       .err = "Error: unknown command \"x\" for \"dravik\"\n",
       .status = 1},
      {.name = "SurplusArgument",
       .args = {"json-to-flags", "extra"},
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
      // An empty word is a word, and every listed name but help begins with it.
      {.name = "EmptyWord",
       .args = {""},
       .err = "Error: unknown command \"\" for \"dravik\"" + std::string(kEverySuggestion),
       .status = 1},
      {.name = "EmptyWordBeforeSubcommand",
       .args = {"", "json-to-flags"},
       .err = "Error: unknown command \"\" for \"dravik\"" + std::string(kEverySuggestion),
       .status = 1},
      {.name = "UnknownShorthand", .args = {"-x"}, .err = "Error: unknown shorthand flag: 'x' in -x\n", .status = 1},
      {.name = "ShorthandGroup", .args = {"-hx"}, .err = "Error: unknown shorthand flag: 'x' in -x\n", .status = 1},
      {.name = "ShorthandEmptyValue", .args = {"-h="}, .err = "Error: unknown shorthand flag: '=' in -=\n", .status = 1},
      // The letter is quoted as a text is: a double quote, a backslash and a single quote escaped.
      {.name = "ShorthandDoubleQuote",
       .args = {"json-to-flags", "-\""},
       .err = "Error: unknown shorthand flag: '\\\"' in -\"\n",
       .status = 1},
      {.name = "ShorthandBackslash", .args = {"-\\"}, .err = "Error: unknown shorthand flag: '\\\\' in -\\\n", .status = 1},
      {.name = "ShorthandSingleQuote", .args = {"-'"}, .err = "Error: unknown shorthand flag: '\\'' in -'\n", .status = 1},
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
      // --no-descriptions belongs to the shells, not to completion.
      {.name = "ShellFlagBeforeShell",
       .args = {"completion", "--no-descriptions", "bash"},
       .err = "Error: unknown flag: --no-descriptions\n",
       .status = 1},
      {.name = "RequestWithoutArguments",
       .args = {"__complete"},
       .err = "Error: requires at least 1 arg(s), only received 0\n",
       .status = 1},
      {.name = "HelpUnknownFlag", .args = {"help", "--bogus"}, .err = "Error: unknown flag: --bogus\n", .status = 1},

      // The completion request.
      {.name = "RequestAtRoot", .args = {"__complete", ""}, .out = std::string(kRootCandidates), .err = std::string(kNoFile)},
      {.name = "RequestAtRootNoDescriptions",
       .args = {"__completeNoDesc", ""},
       .out = "completion\nflags-to-json\nhelp\njson-to-flags\n:4\n",
       .err = std::string(kNoFile)},
      {.name = "RequestPrefix",
       .args = {"__complete", "j"},
       .out = "json-to-flags\tConverts a JSON config to yt-dlp flags.\n:4\n",
       .err = std::string(kNoFile)},
      {.name = "RequestPrefixNoDescriptions", .args = {"__completeNoDesc", "c"}, .out = "completion\n:4\n", .err = std::string(kNoFile)},
      {.name = "RequestIsCaseSensitive", .args = {"__complete", "J"}, .out = ":4\n", .err = std::string(kNoFile)},
      {.name = "RequestFlags",
       .args = {"__complete", "-"},
       .out = "--help\thelp for dravik\n-h\thelp for dravik\n:4\n",
       .err = std::string(kNoFile)},
      {.name = "RequestLongFlagsNoDescriptions", .args = {"__completeNoDesc", "--"}, .out = "--help\n:4\n", .err = std::string(kNoFile)},
      {.name = "RequestShorthand", .args = {"__complete", "-h"}, .out = "-h\thelp for dravik\n:4\n", .err = std::string(kNoFile)},
      // A value is being typed, not a flag.
      {.name = "RequestFlagValue", .args = {"__complete", "--help="}, .out = ":4\n", .err = std::string(kNoFile)},
      // A flag is not an argument: subcommand names may still follow.
      {.name = "RequestAfterFlag", .args = {"__complete", "-h", ""}, .out = std::string(kRootCandidates), .err = std::string(kNoFile)},
      {.name = "RequestAfterFalseHelp",
       .args = {"__complete", "--help=false", "j"},
       .out = "json-to-flags\tConverts a JSON config to yt-dlp flags.\n:4\n",
       .err = std::string(kNoFile)},
      {.name = "RequestAfterFalseShorthand",
       .args = {"__complete", "-h=0", "j"},
       .out = "json-to-flags\tConverts a JSON config to yt-dlp flags.\n:4\n",
       .err = std::string(kNoFile)},
      {.name = "RequestAfterFalseHelpNoDescriptions",
       .args = {"__completeNoDesc", "--help=false", "j"},
       .out = "json-to-flags\n:4\n",
       .err = std::string(kNoFile)},
      {.name = "RequestSubcommandArgument", .args = {"__complete", "json-to-flags", ""}, .out = ":0\n", .err = std::string(kDefault)},
      {.name = "RequestSubcommandFlags",
       .args = {"__complete", "json-to-flags", "-"},
       .out = "--help\thelp for json-to-flags\n-h\thelp for json-to-flags\n:4\n",
       .err = std::string(kNoFile)},
      {.name = "RequestAfterTerminator",
       .args = {"__complete", "json-to-flags", "--", "-"},
       .out = ":0\n",
       .err = std::string(kDefault)},
      {.name = "RequestAfterArgument", .args = {"__complete", "flags-to-json", "a", ""}, .out = ":0\n", .err = std::string(kDefault)},
      {.name = "RequestShells",
       .args = {"__complete", "completion", ""},
       .out = "bash\tGenerate the autocompletion script for bash\n"
              "fish\tGenerate the autocompletion script for fish\n"
              "powershell\tGenerate the autocompletion script for powershell\n"
              "zsh\tGenerate the autocompletion script for zsh\n:4\n",
       .err = std::string(kNoFile)},
      {.name = "RequestAfterShell", .args = {"__complete", "completion", "bash", ""}, .out = ":4\n", .err = std::string(kNoFile)},
      {.name = "RequestShellFlags",
       .args = {"__complete", "completion", "bash", "-"},
       .out = "--help\thelp for bash\n-h\thelp for bash\n--no-descriptions\tdisable completion descriptions\n:4\n",
       .err = std::string(kNoFile)},
      {.name = "RequestShellFlagNoDescriptions",
       .args = {"__completeNoDesc", "completion", "zsh", "--n"},
       .out = "--no-descriptions\n:4\n",
       .err = std::string(kNoFile)},
      {.name = "RequestHelpPath",
       .args = {"__complete", "help", "j"},
       .out = "json-to-flags\tConverts a JSON config to yt-dlp flags.\n:4\n",
       .err = std::string(kNoFile)},
      {.name = "RequestHelpNestedPath",
       .args = {"__complete", "help", "completion", "p"},
       .out = "powershell\tGenerate the autocompletion script for powershell\n:4\n",
       .err = std::string(kNoFile)},
      {.name = "RequestHelpWholePath", .args = {"__complete", "help", "json-to-flags", ""}, .out = ":4\n", .err = std::string(kNoFile)},
      {.name = "RequestHelpUnknownPath", .args = {"__complete", "help", "foo", ""}, .out = ":4\n", .err = std::string(kNoFile)},
      {.name = "RequestUnresolvable",
       .args = {"__complete", "foo", ""},
       .out = ":0\n",
       .err = "[Debug] [Error] Unable to find a command for arguments: [foo]\n" + std::string(kDefault)},
      {.name = "RequestEmptyWord",
       .args = {"__complete", "", ""},
       .out = ":0\n",
       .err = "[Debug] [Error] Unable to find a command for arguments: []\n" + std::string(kDefault)},
      {.name = "RequestFlagHidesSubcommand",
       .args = {"__complete", "--help", "json-to-flags", "x", ""},
       .out = ":0\n",
       .err = "[Debug] [Error] Unable to find a command for arguments: [--help json-to-flags x]\n" +
              std::string(kDefault)},
      {.name = "RequestUnparsableFlags",
       .args = {"__complete", "flags-to-json", "--format", ""},
       .out = ":0\n",
       .err = "[Debug] [Error] Unable to parse the flags in arguments [--format]: unknown flag: --format\n" +
              std::string(kDefault)},

      // The conversion road.
      {.name = "Conversion", .args = {"json-to-flags"}, .input = kNoUpdateDoc, .out = std::string(kNoUpdate), .reads_input = true},
      {.name = "KeysIgnoreCase",
       .args = {"json-to-flags"},
       .input = R"({"GENERAL":{"No_Update":true}})",
       .out = std::string(kNoUpdate),
       .reads_input = true},
      {.name = "HelpFalseStillConverts",
       .args = {"json-to-flags", "--help=false"},
       .input = kNoUpdateDoc,
       .out = std::string(kNoUpdate),
       .reads_input = true},
      {.name = "EmptyObject", .args = {"json-to-flags"}, .input = "{}", .reads_input = true},
      {.name = "Null", .args = {"json-to-flags"}, .input = "null", .reads_input = true},
      {.name = "EmptyInput",
       .args = {"json-to-flags"},
       .input = "",
       .err = std::string(kUnmarshal),
       .status = 1,
       .err_is_prefix = true,
       .reads_input = true},
      {.name = "LateReadErrorPrintsNoFlag",
       .args = {"json-to-flags"},
       .input = R"({"general":{"no_update":true}} x)",
       .err = std::string(kUnmarshal),
       .status = 1,
       .err_is_prefix = true,
       .reads_input = true},
      // Standard input is read to its end, also when reading it would not wait by itself.
      {.name = "NonBlockingInputWrittenLate",
       .args = {"json-to-flags"},
       .input = kNoUpdateDoc,
       .out = std::string(kNoUpdate),
       .reads_input = true,
       .nonblocking_input = true},

      // The real streams: a directory as input, and output that cannot be written, which is one
      // error line and status 1, also for help.
      {.name = "InputIsADirectory",
       .args = {"json-to-flags"},
       .err = "Error: read standard input: Is a directory\n",
       .status = 1,
       .reads_input = true,
       .input_path = "/"},
      {.name = "HelpToFullDevice", .args = {"--help"}, .err = std::string(kNoSpace), .status = 1, .to = Sink::kFull},
      {.name = "FlagsToFullDevice",
       .args = {"json-to-flags"},
       .input = kNoUpdateDoc,
       .err = std::string(kNoSpace),
       .status = 1,
       .reads_input = true,
       .to = Sink::kFull},
      {.name = "ScriptToFullDevice", .args = {"completion", "bash"}, .err = std::string(kNoSpace), .status = 1, .to = Sink::kFull},
      {.name = "StandardOutputClosed",
       .args = {"help"},
       .err = "Error: write standard output: Bad file descriptor\n",
       .status = 1,
       .to = Sink::kClosed},
  };
  return cases;
}

// Selects the rows that in-memory streams can reproduce. A directory as input and a full or closed
// output need real descriptors. The nonblocking_input field is not looked at, so
// NonBlockingInputWrittenLate also runs in-process, there as a plain conversion.
bool UsesOnlyTextStreams(const Case& c) { return c.input_path.empty() && c.to == Sink::kCapture; }

// Returns a filtered copy in table order, which leaves the shared table untouched for the other
// suite.
std::vector<Case> InProcessCases() {
  std::vector<Case> out;
  // Calling Cases() twice is sound only because it returns a reference to one static vector.
  // Returned by value, the begin and end iterators would belong to different vectors.
  std::copy_if(Cases().begin(), Cases().end(), std::back_inserter(out), UsesOnlyTextStreams);
  return out;
}

// Supplies the suffix of the test name, so a single row can be picked with a filter such as
// Cli.Run/NoArguments or CliInProcess.Run/NoArguments.
std::string CaseName(const testing::TestParamInfo<Case>& param) { return std::string(param.param.name); }

// Shared by both drivers so that they judge standard error alike. The checks are non-fatal, and
// the caller goes on with its remaining checks.
void ExpectError(const Case& c, const std::string& err) {
  if (c.err_is_prefix) {
    EXPECT_TRUE(err.starts_with(c.err)) << err;
    // The first newline must be the last character: for a text of 10 characters it is found at
    // index 9. A second line or a missing newline fails. For empty text both sides would be npos,
    // so it is the prefix check above that rejects that.
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
  } else {
    EXPECT_EQ(err, c.err);
  }
}

// Has no state of its own. It is a separate type from CliInProcess because each suite is
// instantiated with its own list of rows.
class Cli : public testing::TestWithParam<Case> {};

// Runs the built binary once per row, with real descriptors for its three streams.
TEST_P(Cli, Run) {
  const Case& c = GetParam();
  // A row with input_path opens that path as standard input, the others feed `input`. The 300 ms
  // delay applies to the non-blocking row alone: a read made before the data arrives finds the
  // pipe empty but still open, and a program that took this for the end of input would report a
  // JSON error instead of the flag.
  const Result r = RunProcess({.argv = DravikArgv(c.args),
                               .in = c.input_path.empty() ? Source::kText : Source::kFile,
                               .input = c.input,
                               .input_path = std::string(c.input_path),
                               .nonblocking_input = c.nonblocking_input,
                               .input_delay = c.nonblocking_input ? 300ms : 0ms,
                               .out = c.to});
  // Fatal, unlike the checks below, so a hang is reported once as a timeout and not followed by
  // mismatches in status and output.
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, c.status);
  // The rows with a full or closed output leave `out` empty, so nothing may appear as captured
  // output there either.
  EXPECT_EQ(r.out, c.out);
  ExpectError(c, r.err);
}

// The empty first argument leaves out the instantiation prefix, so test names start with the suite
// name.
INSTANTIATE_TEST_SUITE_P(, Cli, testing::ValuesIn(Cases()), CaseName);

class CliInProcess : public testing::TestWithParam<Case> {};

// Calls the front end directly with in-memory streams. This shows what a child process cannot: how
// often standard input was read.
TEST_P(CliInProcess, Run) {
  const Case& c = GetParam();
  // Views into the strings of the case, which outlive the call. The program name is not part of
  // the list, so NoArguments passes an empty vector.
  const std::vector<std::string_view> args(c.args.begin(), c.args.end());
  dravik::test_support::TextInput in{std::string(c.input)};
  dravik::test_support::TextOutput out;
  dravik::test_support::TextOutput err;
  // Has to run before the checks below, since the call fills `out` and `err` and counts the reads
  // on `in`.
  EXPECT_EQ(dravik::cli::RunDravik(args, in, out, err), c.status);
  EXPECT_EQ(out.text, c.out);
  ExpectError(c, err.text);
  // An exact count, so a second read fails just as a stray one does. It holds help, completion and
  // argument errors to leaving standard input alone even where their output would look right. For
  // rows that run against the binary only, reads_input is not checked.
  EXPECT_EQ(in.reads, c.reads_input ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(, CliInProcess, testing::ValuesIn(InProcessCases()), CaseName);

// Compares what the binary prints with what CompletionScript returns in this process, byte for
// byte. It proves that the script arrives whole, not that its content is right. The shells come
// from CompletionShells, so a newly listed one is covered without a change here.
TEST(CliScripts, ShellSubcommandsWriteTheirScripts) {
  for (std::string_view shell : dravik::cli::CompletionShells()) {
    // Names the shell in failure messages, which would otherwise look the same for every pass of
    // the loop.
    SCOPED_TRACE(shell);
    const Result with = RunProcess({.argv = DravikArgv({"completion", std::string(shell)})});
    EXPECT_EQ(with.status, 0);
    EXPECT_EQ(with.out, dravik::cli::CompletionScript(shell, true));
    EXPECT_EQ(with.err, "");
    // The flag has to follow the shell name: placed before it, it is an unknown flag, as the
    // ShellFlagBeforeShell case shows. The second argument of CompletionScript says whether
    // descriptions are included, hence false here.
    const Result without = RunProcess({.argv = DravikArgv({"completion", std::string(shell), "--no-descriptions"})});
    EXPECT_EQ(without.out, dravik::cli::CompletionScript(shell, false));
  }
}

// Pushes a large document in and a large result out through real pipes. The input is roughly
// 149,000 bytes, more than the usual 64 KiB of a Linux pipe, so it cannot simply be written in one
// go before the program starts reading.
TEST(CliLargeOutput, EveryLineArrives) {
  // Enough flags to need several chunks of output.
  std::string input = R"({"general":{"no_update":true},"extractor":{"extractor_args":[)";
  // The last entry is count - 1, and the literal 19999 in the check below depends on it, so the
  // two change together. At up to 48 bytes a line the expected output comes to nearly 950,000
  // bytes.
  const int count = 20000;
  // Only the first element goes without a comma, giving "0","1","2" and so on. The distinct
  // numbers make it possible to recognize the last line.
  for (int i = 0; i < count; ++i) input += (i > 0 ? ",\"" : "\"") + std::to_string(i) + '"';
  input += "]}}";
  const Result r = RunProcess({.argv = DravikArgv({"json-to-flags"}), .input = input});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  // The general section comes out ahead of the extractor section, so this line opens the output.
  EXPECT_TRUE(r.out.starts_with(kNoUpdate));
  EXPECT_TRUE(r.out.ends_with("&{extractor_args --extractor-args true [19999]}\n")) << r.out.substr(r.out.size() - 80);
  // One line per extractor argument plus the one for no_update, 20001 in total. The checks of the
  // beginning and the end would miss lines lost or doubled in between; this count finds them.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), count + 1);
}

}  // namespace
