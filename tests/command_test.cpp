// SPDX-License-Identifier: MIT
// The command layer, driven in-process below the front end: help rendering and listing, selection,
// flag parsing, suggestions, candidates, and how the front end turns failures into its error line.
// The command lines of dravik itself, byte for byte, are the table in cli_test.cpp.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "app.hpp"
#include "command.hpp"
#include "dravik/errors.hpp"
#include "support/streams.hpp"

namespace dravik::cli {
namespace {

using Words = std::vector<std::string_view>;
using test_support::TextInput;
using test_support::TextOutput;

// A small tree for the rendering and listing rules that the dravik tree does not reach.
ErrorPtr Nothing(const Invocation&) { return nullptr; }

// A '\0' letter means the flag has no short form. verbose stands before all here, while the
// expected help lists them by name.
constexpr BoolFlag kRunFlags[] = {{"verbose", '\0', "say more"}, {"all", 'a', "everything"}};
// The trailing blanks and newlines of the long help are there to be trimmed: the rendered text has
// "Really." followed by a single empty line.
constexpr Command kRun{.usage = "run [flags] FILE",
                       .short_help = "Runs a file.",
                       .long_help = "Runs a file.\nReally.  \n\n",
                       .flags = kRunFlags,
                       .action = Nothing};
constexpr Command kSecret{.usage = "secret", .short_help = "Hidden.", .action = Nothing, .hidden = true};
// With neither an action nor children it is left out of listings, although it is not marked
// hidden.
constexpr Command kEmpty{.usage = "empty", .short_help = "Neither runs nor has children."};
constexpr Command kLeaf{.usage = "leaf", .short_help = "A leaf.", .action = Nothing};
constexpr const Command* kGroupChildren[] = {&kLeaf};
// Has no action of its own; its runnable child is what earns it a place in the listing.
constexpr Command kGroup{.usage = "group", .short_help = "Groups things.", .children = kGroupChildren};
// Registered as run, secret, empty, group, whereas the expected help shows group before run, in
// name order.
constexpr const Command* kToolChildren[] = {&kRun, &kSecret, &kEmpty, &kGroup};
constexpr Command kTool{.usage = "tool", .short_help = "Does things.", .children = kToolChildren};

// Builds the path from the root to the named child. A name that matches no child leaves the path
// at the root.
CommandPath ToolPath(std::string_view child) {
  CommandPath path(kTool);
  for (const Command* c : kToolChildren) {
    if (c->Name() == child) path.Push(*c);
  }
  return path;
}

// completion, help and the -h flag are declared nowhere in this tree, so the rendering has to add
// them.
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
  // The flag descriptions start in one column: --verbose takes 9 characters and 3 blanks, --all
  // takes 5 and 7. A flag without a letter is indented so that its long name still lines up.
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
  // Each row gives the arguments, the selected path, the words left for that command, and the
  // error. A bare flag may take the next word as its value, so that word is not tried as a name:
  // in "-v x json-to-flags" x is passed over and the command is found, but in "--help
  // json-to-flags x" the name is passed over and x becomes the unknown command. "--v=1" carries
  // its value and hides nothing, and "--" ends the search for names.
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
      // An empty word is a name word like any other.
      {{"", "json-to-flags"}, "dravik", {}, "unknown command \"\" for \"dravik\"\n\nDid you mean this?\n"
                                             "\tflags-to-json\n\tjson-to-flags\n\tcompletion\n"},
      {{"json-to-flags", ""}, "dravik json-to-flags", {""}, ""},
      {{"--", "json-to-flags"}, "dravik", {"--", "json-to-flags"}, ""},
      {{"json-to-flags", "json-to-flags"}, "dravik json-to-flags", {"json-to-flags"}, ""},
      {{"completion", "-x", "y", "bash"}, "dravik completion bash", {"-x", "y"}, ""},
      {{"completion", "bash", "--no-descriptions", "x", "y"}, "dravik completion bash", {"--no-descriptions", "x", "y"}, ""},
      // --no-descriptions belongs to the shells, so at `completion` it hides the shell's name.
      {{"completion", "--no-descriptions", "bash"}, "dravik completion", {"--no-descriptions", "bash"}, ""},
      {{"JSON-TO-FLAGS"}, "dravik", {}, "unknown command \"JSON-TO-FLAGS\" for \"dravik\"\n\nDid you mean this?\n\tjson-to-flags\n"},
      {{"help", "x"}, "dravik help", {"x"}, ""},
      {{"__completeNoDesc", "-h", "x"}, "dravik __complete", {"-h", "x"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const Selection s = Select(kDravikCommand, c.args);
    EXPECT_EQ(s.path.Text(), c.path);
    EXPECT_EQ(s.error ? s.error->Message() : "", c.error);
    // The words are compared only after a successful selection; for failing rows the table leaves
    // them empty and unchecked.
    if (!s.error) {
      EXPECT_EQ(s.words, c.words);
    }
  }
  // Help topics are selected alike, but the request command is none of them.
  const Words request = {"__complete", "x"};
  EXPECT_EQ(Select(kDravikCommand, request, Scope::kHelpTopic).error->Message(),
            "unknown command \"__complete\" for \"dravik\"");
}

TEST(FlagParsing, ValuesArgumentsAndErrors) {
  // The order matters: parsed.values holds one entry per declared flag in this order, so help is
  // entry 0 and no-descriptions entry 1.
  constexpr BoolFlag kFlags[] = {{"help", 'h', "help for run"}, {"no-descriptions", '\0', "disable completion descriptions"}};
  // The last setting of a flag wins, and after "--" every word is an argument. Short flags are
  // read letter by letter and an error shows what is left: "-hx" accepts h and then reports 'x' in
  // -x, while "-xh" fails at once and shows -xh whole. In "-h=" nothing follows the sign, so '='
  // is taken for the next letter. The two bytes of \xc3\xa9 are reported as one character.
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
      // gtest evaluates the streamed message only when the assertion fails, so a null error is not
      // dereferenced here.
      ASSERT_FALSE(parsed.error) << parsed.error->Message();
      EXPECT_EQ(parsed.values, (std::vector<bool>{c.help, c.no_descriptions}));
      EXPECT_EQ(parsed.args, c.args);
    } else {
      // Has to be an ASSERT, because the next check dereferences the error.
      ASSERT_TRUE(parsed.error);
      // The reason of an invalid value is ours to word; the rest is fixed.
      EXPECT_TRUE(parsed.error->Message().starts_with(c.error)) << parsed.error->Message();
    }
  }
}

TEST(Suggestions, DistancePrefixAndOrder) {
  // Letter case is ignored and small misspellings are accepted: "jsn-to-flags" lacks one character
  // and "jsontoflags" two. "json" is nine characters short of "json-to-flags" and is matched only
  // because it is a prefix.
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
  // This one and kAd match the prefix "a" as well as the others do, so only being hidden or having
  // nothing to run keeps them out.
  static constexpr Command kAc{.usage = "ac", .short_help = "", .action = Nothing, .hidden = true};
  static constexpr Command kAd{.usage = "ad", .short_help = ""};
  // The commands above are static because a constexpr array can hold only addresses of objects
  // with static storage.
  static constexpr const Command* kChildren[] = {&kAb, &kAa, &kAc, &kAd};
  static constexpr Command kRoot{.usage = "tool", .short_help = "", .children = kChildren};
  EXPECT_EQ(Suggestions(kRoot, "a"), (std::vector<std::string_view>{"ab", "aa"}));
}

TEST(Front, ReadFailureIsReturnedUnchanged) {
  // The input fails with this error when it is read. The front end may add only "Error: " and the
  // newline, with no further context.
  TextInput in("", MakeError("read standard input: Is a directory"));
  TextOutput out;
  TextOutput err;
  const Words args = {"json-to-flags"};
  EXPECT_EQ(RunDravik(args, in, out, err), 1);
  EXPECT_EQ(out.text, "");
  EXPECT_EQ(err.text, "Error: read standard input: Is a directory\n");
}

TEST(Front, ReaderFailureKeepsItsCauseAndPrintsNoFlag) {
  // The text breaks off after a complete setting, so a flag could already have been printed by the
  // time the failure shows. The empty output checks that nothing is written before the whole input
  // has been read.
  TextInput in(R"({"general":{"no_update":true},)");
  TextOutput out;
  TextOutput err;
  const Words args = {"json-to-flags"};
  // Calls Execute and not RunDravik, since the latter yields only an exit status and text, and the
  // error object is needed to look for its cause.
  const ErrorPtr error = Execute(kDravikCommand, args, in, out, err);
  ASSERT_TRUE(error);
  EXPECT_TRUE(error->Message().starts_with("failed to unmarshal JSON: ")) << error->Message();
  // The cause must still be reachable by type behind the "failed to unmarshal JSON: " prefix.
  EXPECT_NE(As<ErrJSONRead>(error), nullptr);
  EXPECT_EQ(out.text, "");
}

TEST(Front, LostOutputIsAnError) {
  // One row for each kind of output: help, a completion script and converted flags. The JSON is
  // valid, so the write is the only step that can fail.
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
    TextInput in(c.input);
    // Built with 0, this output takes no text, which is where the expected "No space left on
    // device" comes from.
    TextOutput out(0);
    TextOutput err;
    EXPECT_EQ(RunDravik(c.args, in, out, err), 1);
    EXPECT_EQ(err.text, "Error: write standard output: No space left on device\n");
  }
}

TEST(Completion, CandidatesKeepOnlyTheirFirstLineTrimmed) {
  // The candidate must end at the newline, because the answer holds one candidate a line and a
  // second line would be read as another name.
  static constexpr Command kAlpha{.usage = "alpha", .short_help = "first line\nsecond line", .action = Nothing};
  static constexpr Command kBeta{.usage = "beta", .short_help = "", .action = Nothing};
  // Only the end is trimmed: the leading blanks and the inner tab are still there in the expected
  // "gamma\t  spaced\tout".
  static constexpr Command kGamma{.usage = "gamma", .short_help = "  spaced\tout  ", .action = Nothing};
  static constexpr const Command* kChildren[] = {&kAlpha, &kBeta, &kGamma};
  static constexpr Command kRoot{.usage = "tool", .short_help = "", .children = kChildren};
  // Names come out in order, with completion placed between beta and gamma. A candidate without a
  // description, like beta, gets no tab either. The closing ":4" is the directive that turns file
  // name completion off, and it stays when descriptions are left out.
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
    TextInput in("");
    TextOutput out;
    TextOutput err;
    // A null error means success, so the request has to succeed before its text is compared.
    EXPECT_FALSE(Execute(kRoot, c.args, in, out, err));
    EXPECT_EQ(out.text, c.out);
  }
}

}  // namespace
}  // namespace dravik::cli
