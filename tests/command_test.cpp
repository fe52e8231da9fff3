// The command layer and the dravik tree, driven in-process: help texts byte for byte, selection,
// flag parsing, suggestions, the help command and the completion request.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/app.hpp"
#include "cli/command.hpp"
#include "cli/completion.hpp"
#include "dravik/errors.hpp"
#include "help_texts.hpp"

namespace dravik::cli {
namespace {

using Words = std::vector<std::string_view>;

class StringOutput final : public Output {
 public:
  std::string text;
  ErrorPtr Write(std::string_view data) override {
    text += data;
    return nullptr;
  }
};

class BrokenOutput final : public Output {
 public:
  int writes = 0;
  ErrorPtr Write(std::string_view) override {
    ++writes;
    return MakeError("write standard output: No space left on device");
  }
};

class StringInput final : public Input {
 public:
  explicit StringInput(std::string text, ErrorPtr error = nullptr) : text_(std::move(text)), error_(std::move(error)) {}
  int reads = 0;
  ErrorPtr ReadAll(std::string& text) override {
    ++reads;
    if (error_) return error_;
    text = text_;
    return nullptr;
  }

 private:
  std::string text_;
  ErrorPtr error_;
};

struct Outcome {
  int status = 0;
  std::string out;
  std::string err;
  int reads = 0;
};

Outcome Dravik(const Words& args, std::string input = "") {
  StringInput in(std::move(input));
  StringOutput out;
  StringOutput err;
  Outcome outcome;
  outcome.status = RunDravik(args, in, out, err);
  outcome.out = out.text;
  outcome.err = err.text;
  outcome.reads = in.reads;
  return outcome;
}

using namespace testing_texts;

std::string TrimmedLongHelp(std::string_view shell) {
  std::string text(CompletionLongHelp(shell));
  while (!text.empty() && std::string_view(" \t\n\r\v\f").find(text.back()) != std::string_view::npos) text.pop_back();
  return text;
}

// After the shell's long description.
constexpr std::string_view kBashUsage = R"(Usage:
  dravik completion bash [flags]

Flags:
  -h, --help              help for bash
      --no-descriptions   disable completion descriptions
)";

constexpr std::string_view kPowershellUsage = R"(Usage:
  dravik completion powershell [flags]

Flags:
  -h, --help              help for powershell
      --no-descriptions   disable completion descriptions
)";

TEST(HelpText, EveryCommandByteForByte) {
  const std::string bash_help = TrimmedLongHelp("bash") + "\n\n" + std::string(kBashUsage);
  const std::string powershell_help = TrimmedLongHelp("powershell") + "\n\n" + std::string(kPowershellUsage);
  const struct {
    Words args;
    std::string_view expected;
  } cases[] = {
      {{}, kRootHelp},
      {{"-h"}, kRootHelp},
      {{"--help"}, kRootHelp},
      {{"--help=true"}, kRootHelp},
      {{"-h=1"}, kRootHelp},
      {{"--help=false"}, kRootHelp},  // no action either way
      {{"help"}, kRootHelp},
      {{"-h", "json-to-flags"}, kRootHelp},  // the root's -h is unknown while selecting: it hides the name
      {{"json-to-flags", "-h"}, kJsonToFlagsHelp},
      {{"json-to-flags", "extra", "-h"}, kJsonToFlagsHelp},  // help comes before the argument check
      {{"help", "json-to-flags"}, kJsonToFlagsHelp},
      {{"help", "json-to-flags", "extra"}, kJsonToFlagsHelp},
      {{"flags-to-json", "-h"}, kFlagsToJsonHelp},
      {{"flags-to-json", "x", "--help", "y"}, kFlagsToJsonHelp},
      {{"help", "help"}, kHelpHelp},
      {{"help", "-h"}, kHelpHelp},
      {{"completion"}, kCompletionHelp},
      {{"completion", "foo"}, kCompletionHelp},
      {{"help", "completion"}, kCompletionHelp},
      {{"completion", "bash", "-h"}, bash_help},
      {{"help", "completion", "powershell"}, powershell_help},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const Outcome r = Dravik(c.args, "{");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, c.expected);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.reads, 0);
  }
}

TEST(HelpText, UnknownTopicGoesToStandardErrorWithStatusZero) {
  const struct {
    Words args;
    std::string_view topic;
  } cases[] = {
      {{"help", "foo", "bar"}, "[`foo` `bar`]"},
      {{"help", "__complete"}, "[`__complete`]"},  // the request command only exists when it is selected
      {{"help", "JSON-TO-FLAGS"}, "[`JSON-TO-FLAGS`]"},
      {{"help", "a`b", "c\nd"}, "[\"a`b\" \"c\\nd\"]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const Outcome r = Dravik(c.args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Unknown help topic " + std::string(c.topic) + "\n" + std::string(kRootUsage));
  }
}

// A small tree for the rendering and listing rules that the dravik tree does not reach.
ErrorPtr Nothing(const Invocation&) { return nullptr; }

constexpr BoolFlag kRunFlags[] = {{"verbose", '\0', "say more"}, {"all", 'a', "everything"}};
constexpr Command kRun{.usage = "run [flags] FILE",
                       .short_help = "Runs a file.",
                       .long_help = "Runs a file.\nReally.  \n\n",
                       .flags = kRunFlags,
                       .action = Nothing};
constexpr Command kSecret{.usage = "secret", .short_help = "Hidden.", .action = Nothing, .hidden = true};
constexpr Command kEmpty{.usage = "empty", .short_help = "Neither runs nor has children."};
constexpr Command kLeaf{.usage = "leaf", .short_help = "A leaf.", .action = Nothing};
constexpr const Command* kGroupChildren[] = {&kLeaf};
constexpr Command kGroup{.usage = "group", .short_help = "Groups things.", .children = kGroupChildren};
constexpr const Command* kToolChildren[] = {&kRun, &kSecret, &kEmpty, &kGroup};
constexpr Command kTool{.usage = "tool", .short_help = "Does things.", .children = kToolChildren};

CommandPath ToolPath(std::string_view child) {
  CommandPath path(kTool);
  for (const Command* c : kToolChildren) {
    if (c->Name() == child) path.Push(*c);
  }
  return path;
}

TEST(HelpText, ListingAndFlagColumns) {
  // Hidden and unlisted children widen the name column all the same.
  EXPECT_EQ(RenderHelp(CommandPath(kTool)), R"(Does things.

Usage:
  tool [command]

Available Commands:
  completion  Generate the autocompletion script for the specified shell
  group       Groups things.
  help        Help about any command
  run         Runs a file.

Flags:
  -h, --help   help for tool

Use "tool [command] --help" for more information about a command.
)");
  EXPECT_EQ(RenderHelp(ToolPath("run")), R"(Runs a file.
Really.

Usage:
  tool run [flags] FILE

Flags:
  -a, --all       everything
  -h, --help      help for run
      --verbose   say more
)");
  // Neither runnable nor a parent: the description alone.
  EXPECT_EQ(RenderHelp(ToolPath("empty")), "Neither runs nor has children.\n\n");
}

TEST(Selection, Corners) {
  const struct {
    Words args;
    std::string_view path;
    Words words;
    std::string_view error;
  } cases[] = {
      {{}, "dravik", {}, ""},
      {{"json-to-flags", "a", "b"}, "dravik json-to-flags", {"a", "b"}, ""},
      {{"-h", "json-to-flags"}, "dravik", {"-h", "json-to-flags"}, ""},
      {{"--help", "json-to-flags", "x"}, "dravik", {}, "unknown command \"x\" for \"dravik\""},
      {{"-v", "x", "json-to-flags"}, "dravik json-to-flags", {"-v", "x"}, ""},
      {{"--v=1", "json-to-flags"}, "dravik json-to-flags", {"--v=1"}, ""},
      {{"-vx", "json-to-flags"}, "dravik json-to-flags", {"-vx"}, ""},  // a group never takes a value
      {{"-", "json-to-flags"}, "dravik json-to-flags", {"-"}, ""},
      {{"", "json-to-flags"}, "dravik json-to-flags", {""}, ""},
      {{"--", "json-to-flags"}, "dravik", {"--", "json-to-flags"}, ""},
      {{"json-to-flags", "json-to-flags"}, "dravik json-to-flags", {"json-to-flags"}, ""},
      {{"completion", "-x", "y", "bash"}, "dravik completion bash", {"-x", "y"}, ""},
      {{"completion", "bash", "--no-descriptions", "x", "y"}, "dravik completion bash", {"--no-descriptions", "x", "y"}, ""},
      // --no-descriptions belongs to the shells, so at `completion` it hides the shell's name.
      {{"completion", "--no-descriptions", "bash"}, "dravik completion", {"--no-descriptions", "bash"}, ""},
      {{"JSON-TO-FLAGS"}, "dravik", {}, "unknown command \"JSON-TO-FLAGS\" for \"dravik\"\n\nDid you mean this?\n\tjson-to-flags\n"},
      {{"help", "x"}, "dravik help", {"x"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const Selection s = Select(kDravikCommand, c.args);
    EXPECT_EQ(s.path.Text(), c.path);
    EXPECT_EQ(s.error ? s.error->Message() : "", c.error);
    if (!s.error) {
      EXPECT_EQ(s.words, c.words);
    }
  }
}

TEST(FlagParsing, ValuesArgumentsAndErrors) {
  constexpr BoolFlag kFlags[] = {{"help", 'h', "help for run"}, {"no-descriptions", '\0', "disable completion descriptions"}};
  const struct {
    Words words;
    bool help;
    bool no_descriptions;
    Words args;
    std::string_view error;
  } cases[] = {
      {{"-h"}, true, false, {}, ""},
      {{"--help"}, true, false, {}, ""},
      {{"-hh"}, true, false, {}, ""},
      {{"--help", "--help=false"}, false, false, {}, ""},
      {{"-h=1"}, true, false, {}, ""},
      {{"-h=F"}, false, false, {}, ""},
      {{"--no-descriptions=TRUE", "a"}, false, true, {"a"}, ""},
      {{"a", "-", "", "--", "-h", "--bogus"}, false, false, {"a", "-", "", "-h", "--bogus"}, ""},
      {{"-hx"}, false, false, {}, "unknown shorthand flag: 'x' in -x"},
      {{"-xh"}, false, false, {}, "unknown shorthand flag: 'x' in -xh"},
      {{"-h="}, false, false, {}, "unknown shorthand flag: '=' in -="},
      {{"-\xc3\xa9"}, false, false, {}, "unknown shorthand flag: '\xc3\xa9' in -\xc3\xa9"},
      {{"-'"}, false, false, {}, "unknown shorthand flag: '\\'' in -'"},
      {{"--format"}, false, false, {}, "unknown flag: --format"},
      {{"--format=best"}, false, false, {}, "unknown flag: --format"},
      {{"---x"}, false, false, {}, "bad flag syntax: ---x"},
      {{"--=x"}, false, false, {}, "bad flag syntax: --=x"},
      {{"--help=yes"}, false, false, {}, "invalid argument \"yes\" for \"-h, --help\" flag: "},
      {{"-h=\t"}, false, false, {}, "invalid argument \"\\t\" for \"-h, --help\" flag: "},
      {{"--help="}, false, false, {}, "invalid argument \"\" for \"-h, --help\" flag: "},
      {{"--no-descriptions=2"}, false, false, {}, "invalid argument \"2\" for \"--no-descriptions\" flag: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.words));
    const ParsedFlags parsed = ParseFlags(kFlags, c.words);
    if (c.error.empty()) {
      ASSERT_FALSE(parsed.error) << parsed.error->Message();
      EXPECT_EQ(parsed.values, (std::vector<bool>{c.help, c.no_descriptions}));
      EXPECT_EQ(parsed.args, c.args);
    } else {
      ASSERT_TRUE(parsed.error);
      // The reason of an invalid value is ours to word; the rest is fixed.
      EXPECT_TRUE(parsed.error->Message().starts_with(c.error)) << parsed.error->Message();
    }
  }
}

TEST(Suggestions, DistancePrefixAndOrder) {
  const struct {
    std::string_view word;
    std::vector<std::string_view> expected;
  } cases[] = {
      {"jsn-to-flags", {"json-to-flags"}},
      {"JSON-TO-FLAGS", {"json-to-flags"}},
      {"jsontoflags", {"json-to-flags"}},
      {"json", {"json-to-flags"}},  // a prefix, however far
      {"Comp", {"completion"}},
      {"flags-to-jsonx", {"flags-to-json"}},
      {"hlep", {}},  // help is never suggested
      {"help", {}},
      {"xyz", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(Suggestions(kDravikCommand, c.word), c.expected);
  }

  // Registration order, not name order; hidden and unlisted children are left out.
  static constexpr Command kAb{.usage = "ab", .short_help = "", .action = Nothing};
  static constexpr Command kAa{.usage = "aa", .short_help = "", .action = Nothing};
  static constexpr Command kAc{.usage = "ac", .short_help = "", .action = Nothing, .hidden = true};
  static constexpr Command kAd{.usage = "ad", .short_help = ""};
  static constexpr const Command* kChildren[] = {&kAb, &kAa, &kAc, &kAd};
  static constexpr Command kRoot{.usage = "tool", .short_help = "", .children = kChildren};
  EXPECT_EQ(Suggestions(kRoot, "a"), (std::vector<std::string_view>{"ab", "aa"}));
}

TEST(Front, ErrorsAreOneLineAndNothingElse) {
  const struct {
    Words args;
    std::string_view err;
  } cases[] = {
      {{"json-to-flags", "extra"}, "Error: unknown command \"extra\" for \"dravik json-to-flags\"\n"},
      {{"flags-to-json"}, "Error: requires at least 1 arg(s), only received 0\n"},
      {{"flags-to-json", "--format", "best"}, "Error: unknown flag: --format\n"},
      {{"flags-to-json", "--", "--format", "best"}, "Error: flags-to-json is not supported by the underlying dravik library\n"},
      {{"jsn-to-flags"}, "Error: unknown command \"jsn-to-flags\" for \"dravik\"\n\nDid you mean this?\n\tjson-to-flags\n\n"},
      {{"hlep"}, "Error: unknown command \"hlep\" for \"dravik\"\n"},
      {{"completion", "bash", "extra"}, "Error: unknown command \"extra\" for \"dravik completion bash\"\n"},
      {{"completion", "--no-descriptions", "bash"}, "Error: unknown flag: --no-descriptions\n"},
      {{"__complete"}, "Error: requires at least 1 arg(s), only received 0\n"},
      {{"help", "--bogus"}, "Error: unknown flag: --bogus\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const Outcome r = Dravik(c.args, "{}");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.reads, 0);
  }
}

TEST(Front, ReadFailureIsReturnedUnchanged) {
  StringInput in("", MakeError("read standard input: Is a directory"));
  StringOutput out;
  StringOutput err;
  const Words args = {"json-to-flags"};
  EXPECT_EQ(RunDravik(args, in, out, err), 1);
  EXPECT_EQ(out.text, "");
  EXPECT_EQ(err.text, "Error: read standard input: Is a directory\n");
}

TEST(Front, ReaderFailureKeepsItsCauseAndPrintsNoFlag) {
  StringInput in(R"({"general":{"no_update":true},)");
  StringOutput out;
  StringOutput err;
  const Words args = {"json-to-flags"};
  const ErrorPtr error = Execute(kDravikCommand, args, in, out, err);
  ASSERT_TRUE(error);
  EXPECT_TRUE(error->Message().starts_with("failed to unmarshal JSON: ")) << error->Message();
  EXPECT_NE(As<ErrJSONRead>(error), nullptr);
  EXPECT_EQ(out.text, "");
}

TEST(Front, LostOutputIsAnError) {
  const struct {
    Words args;
    std::string input;
  } cases[] = {
      {{"--help"}, ""},
      {{"completion", "zsh"}, ""},
      {{"json-to-flags"}, R"({"general":{"no_update":true}})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    StringInput in(c.input);
    BrokenOutput out;
    StringOutput err;
    EXPECT_EQ(RunDravik(c.args, in, out, err), 1);
    EXPECT_EQ(err.text, "Error: write standard output: No space left on device\n");
  }
}

TEST(Completion, ShellSubcommandWritesTheScript) {
  const Outcome with = Dravik({"completion", "bash"});
  EXPECT_EQ(with.status, 0);
  EXPECT_EQ(with.out, CompletionScript("bash", true));
  const Outcome without = Dravik({"completion", "fish", "--no-descriptions"});
  EXPECT_EQ(without.status, 0);
  EXPECT_EQ(without.out, CompletionScript("fish", false));
}

constexpr std::string_view kNoFile = "Completion ended with directive: no file completion\n";
constexpr std::string_view kDefault = "Completion ended with directive: default\n";

TEST(Completion, RequestAnswers) {
  const struct {
    Words args;
    std::string_view out;
    std::string_view err;
  } cases[] = {
      {{"__complete", ""},
       "completion\tGenerate the autocompletion script for the specified shell\n"
       "flags-to-json\tConverts yt-dlp flags to a JSON config.\n"
       "help\tHelp about any command\n"
       "json-to-flags\tConverts a JSON config to yt-dlp flags.\n:4\n",
       kNoFile},
      {{"__completeNoDesc", ""}, "completion\nflags-to-json\nhelp\njson-to-flags\n:4\n", kNoFile},
      {{"__complete", "j"}, "json-to-flags\tConverts a JSON config to yt-dlp flags.\n:4\n", kNoFile},
      {{"__complete", "J"}, ":4\n", kNoFile},
      {{"__complete", "-"}, "--help\thelp for dravik\n-h\thelp for dravik\n:4\n", kNoFile},
      {{"__completeNoDesc", "--"}, "--help\n:4\n", kNoFile},
      {{"__complete", "-h"}, "-h\thelp for dravik\n:4\n", kNoFile},
      {{"__complete", "--help="}, ":4\n", kNoFile},  // a value is being typed, not a flag
      {{"__complete", "-h", ""}, ":0\n", kDefault},  // after a flag no subcommand can follow
      {{"__complete", "json-to-flags", ""}, ":0\n", kDefault},
      {{"__complete", "json-to-flags", "-"}, "--help\thelp for json-to-flags\n-h\thelp for json-to-flags\n:4\n", kNoFile},
      {{"__complete", "json-to-flags", "--", "-"}, ":0\n", kDefault},
      {{"__complete", "flags-to-json", "a", ""}, ":0\n", kDefault},
      {{"__complete", "completion", ""},
       "bash\tGenerate the autocompletion script for bash\n"
       "fish\tGenerate the autocompletion script for fish\n"
       "powershell\tGenerate the autocompletion script for powershell\n"
       "zsh\tGenerate the autocompletion script for zsh\n:4\n",
       kNoFile},
      {{"__complete", "completion", "bash", ""}, ":4\n", kNoFile},
      {{"__complete", "completion", "bash", "-"},
       "--help\thelp for bash\n-h\thelp for bash\n--no-descriptions\tdisable completion descriptions\n:4\n", kNoFile},
      {{"__completeNoDesc", "completion", "zsh", "--n"}, "--no-descriptions\n:4\n", kNoFile},
      {{"__complete", "help", "j"}, "json-to-flags\tConverts a JSON config to yt-dlp flags.\n:4\n", kNoFile},
      {{"__complete", "help", "completion", "p"}, "powershell\tGenerate the autocompletion script for powershell\n:4\n",
       kNoFile},
      {{"__complete", "help", "json-to-flags", ""}, ":4\n", kNoFile},
      {{"__complete", "help", "foo", ""}, ":4\n", kNoFile},
      {{"__complete", "foo", ""}, ":0\n",
       "[Debug] [Error] Unable to find a command for arguments: [foo]\n"
       "Completion ended with directive: default\n"},
      {{"__complete", "--help", "json-to-flags", "x", ""}, ":0\n",
       "[Debug] [Error] Unable to find a command for arguments: [--help json-to-flags x]\n"
       "Completion ended with directive: default\n"},
      {{"__complete", "flags-to-json", "--format", ""}, ":0\n",
       "[Debug] [Error] Unable to parse the flags in arguments [--format]: unknown flag: --format\n"
       "Completion ended with directive: default\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const Outcome r = Dravik(c.args, "{");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.reads, 0);
  }
}

TEST(Completion, CandidatesKeepOnlyTheirFirstLineTrimmed) {
  static constexpr Command kAlpha{.usage = "alpha", .short_help = "first line\nsecond line", .action = Nothing};
  static constexpr Command kBeta{.usage = "beta", .short_help = "", .action = Nothing};
  static constexpr Command kGamma{.usage = "gamma", .short_help = "  spaced\tout  ", .action = Nothing};
  static constexpr const Command* kChildren[] = {&kAlpha, &kBeta, &kGamma};
  static constexpr Command kRoot{.usage = "tool", .short_help = "", .children = kChildren};
  const struct {
    Words args;
    std::string_view out;
  } cases[] = {
      {{"__complete", ""},
       "alpha\tfirst line\nbeta\ncompletion\tGenerate the autocompletion script for the specified shell\n"
       "gamma\t  spaced\tout\nhelp\tHelp about any command\n:4\n"},
      {{"__completeNoDesc", ""}, "alpha\nbeta\ncompletion\ngamma\nhelp\n:4\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    StringInput in("");
    StringOutput out;
    StringOutput err;
    EXPECT_FALSE(Execute(kRoot, c.args, in, out, err));
    EXPECT_EQ(out.text, c.out);
  }
}

}  // namespace
}  // namespace dravik::cli
