// SPDX-License-Identifier: MIT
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

// Checks the exit status, standard output and standard error of dravik-args against exact texts.
// Cases() holds the table: ArgsInProcess hands each entry to args::Run with a Reader in place of
// standard input, ArgsBinary starts the built program with the same arguments and input, and both
// end in ExpectOutcome. The strings and helpers ahead of the table build expected texts, so
// wording shared by several cases is changed in one place. The ArgsStreams tests leave the table
// and run the binary with streams that are full, closed, slow, very long or backed by a file.
struct Case {
  // Becomes the last part of the test's name through CaseName, so it must be unique in the table
  // and made of letters, digits and underscores.
  std::string name;
  // The arguments without the program's own name, which RunProgram gets separately.
  std::vector<std::string> args;
  std::string input;  // standard input
  // 0 for success, 1 when the input or its contents are refused, 2 for a mistake on the command
  // line.
  int status = 0;
  // Compared byte for byte. A std::string can hold the NUL bytes of the nul format, where a C
  // string would end at the first one.
  std::string out;
  // Compared whole as well, so an empty text means that nothing may be reported, not even a
  // warning.
  std::string err;
};

// gtest names a case by its parameter; the name is enough.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// Adds the newline after the message itself, so the text is passed without one: "invalid option --
// 'x'" becomes "dravik-args: invalid option -- 'x'" followed by the hint on a second line.
std::string Usage(std::string_view what) {
  return "dravik-args: " + std::string(what) + "\nTry 'dravik-args --help' for more information.\n";
}

// Starts with the semicolon because it follows the rejected value, as in "invalid format 'xml'" +
// kFormats. That + needs a std::string here; two literals could not be added.
const std::string kFormats = "; the formats are config, nul and json";

// small.json, and the same document on standard input.
const std::string kSmall = ReadFile(DRAVIK_ARGS_DATA "/small.json");
// This and the next two strings hold the same six arguments, so a change to small.json changes all
// three. Here a flag shares its line with its values, texts with blanks or parentheses are quoted,
// and the empty last argument must show as '' or it would be lost.
const std::string kSmallConfig =
    "--no-update\n"
    "--output '%(title)s [%(id)s].%(ext)s'\n"
    "--print-to-file '%(title)s' ''\n";
// The raw literal spares escaping the JSON quotes, but a \n inside it would stay a backslash and
// an n. The newline therefore comes from the ordinary literal joined to it.
const std::string kSmallJson = R"(["--no-update","--output","%(title)s [%(id)s].%(ext)s","--print-to-file","%(title)s",""])"
                               "\n";
// Without the s suffix the string would end at the first NUL and hold just "--no-update". Of the
// two NULs at the end, the first closes "%(title)s" and the second closes the empty argument after
// it.
const std::string kSmallNul = "--no-update\0--output\0%(title)s [%(id)s].%(ext)s\0--print-to-file\0%(title)s\0\0"s;

const std::string kConflicts =
    "conflict.json:4:5: error: video_selection.no_playlist and video_selection.yes_playlist both set the yt-dlp "
    "option noplaylist; only the first would reach yt-dlp\n"
    "conflict.json:7:14: error: invalid value for post_processing.fixup: \"Force\" (expected one of: [never ignore "
    "warn detect_or_warn force])\n"
    "conflict.json:9:5: error: post_processing.keep_video and post_processing.no_keep_video both set the yt-dlp "
    "option keepvideo; only the first would reach yt-dlp\n";

const std::string kNul = R"({"general": {"default_search": "a\u0000b"}, "video_selection": {"match_filters": ["x", "\u0000"]}})";
// The column is that of the value, not of its key: "default_search" starts at column 14 and its
// value at 32. List elements are named by a zero-based index, so "x" is [0] and passes, and the
// element at column 88 is [1].
const std::string kNulErrors =
    "<stdin>:1:32: error: general.default_search: argument 1 of --default-search holds a NUL byte, which no "
    "command line can carry\n"
    "<stdin>:1:88: error: video_selection.match_filters[1]: argument 1 of --match-filters holds a NUL byte, which no "
    "command line can carry\n";

// A typo of each kind, the known member beside them printed all the same.
const std::string kTypos = R"({
  "genral": {"no_update": true},
  "network": {"force_ipv4": true, "proxy": "p"},
  "authentication": {"cookies": "c.txt"},
  "post_processing": {"replace_in_metadata": [{"fields": "t", "regex": "a", "replace": "b"},
                                              {"field": "title", "regex": "a", "replace": "b"}]}
})";
// What remains of kTypos once the unknown names are skipped. The second record says "field" where
// "fields" is known, so its first argument comes out empty, as '', and the other two keep their
// places.
const std::string kTyposOut = "--proxy p\n--replace-in-metadata t a b\n--replace-in-metadata '' a b\n";
// Takes the level as a parameter because --lenient changes that word and nothing else in these
// lines: "error" gives "<stdin>:2:3: error: genral: ...". The positions are tied to the layout of
// kTypos, so moving a key there by a single blank changes its column here.
std::string TypoDiagnostics(std::string_view level) {
  const std::string at = "<stdin>:";
  const std::string kind = ": " + std::string(level) + ": ";
  return at + "2:3" + kind + "genral: unknown group; did you mean general?\n" +
         at + "3:15" + kind + "network.force_ipv4: unknown key; did you mean force_ipv_4?\n" +
         at + "4:22" + kind + "authentication.cookies: unknown key; did you mean filesystem.cookies?\n" +
         at + "6:48" + kind + "post_processing.replace_in_metadata[1].field: unknown field; did you mean fields?\n";
}

// Ends the line itself, so several results can be joined with + in the order in which they are
// printed. The first parameter is "line:column", both counted from 1. The prefix fits documents on
// standard input; cases that read a named file spell out their text.
std::string Warning(std::string_view at, std::string_view message) {
  return "<stdin>:" + std::string(at) + ": warning: " + std::string(message) + "\n";
}
// For findings that make the run fail with status 1. The same finding in a case with --lenient is
// written with Warning.
std::string Error(std::string_view at, std::string_view message) {
  return "<stdin>:" + std::string(at) + ": error: " + std::string(message) + "\n";
}
// The first name must be the member that wins, and the place passed to Error is then that of the
// second. With yes_playlist at 1:35 and no_playlist behind it, no_playlist is still named first,
// because the table's order decides. The id is the option both flags set, such as noplaylist, not
// a flag. The result has no newline, since Error adds it.
std::string BothSet(std::string_view first, std::string_view second, std::string_view id) {
  return std::string(first) + " and " + std::string(second) + " both set the yt-dlp option " + std::string(id) +
         "; only the first would reach yt-dlp";
}

// Built on the first call and kept until the program ends, so both suites draw on one table. A new
// entry runs twice without further work, and its expectation must therefore hold for Run and for
// the binary alike. Positions are counted by hand: in CloseKey, the text {"general": { fills 13
// columns, so the misspelt key is reported at 1:14.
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
      {"RunWithoutFile", {"--run"}, "", 2, "", Usage("option '--run' requires FILE")},
      {"RunAfterFile", {"small.json", "--run"}, "", 2, "", Usage("option '--run' must come before FILE")},
      {"ProgramWithoutRun", {"--program=x", "small.json"}, "", 2, "", Usage("option '--program' needs '--run'")},
      {"FormatWithRun", {"--run", "-fjson", "small.json"}, "", 2, "", Usage("option '--format' does nothing with '--run'")},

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
      // A note says what is wrong in JSON terms, where that is clear, at the place it concerns.
      {"NoteAtTheTrailingComma", {}, "{\"general\": {\"no_update\": true,\n}}", 1, "",
       Error("2:1", "expected a string key, found '}'") +
           "<stdin>:1:31: note: JSON allows no comma before '}'; remove this one\n"},
      {"NoteForANumberGivenForAText", {}, R"({"download": {"retries": 10}})", 1, "",
       Error("1:26", "download.retries: expected a string or null, found a number") +
           "<stdin>:1:26: note: this member takes a text: write \"10\"\n"},

      // Keys that do nothing: errors at the key, with what was probably meant, and nothing printed;
      // warnings with --lenient, which prints the rest; --strict changes nothing.
      {"Typos", {}, kTypos, 1, "", TypoDiagnostics("error")},
      {"TyposLenient", {"--lenient"}, kTypos, 0, kTyposOut, TypoDiagnostics("warning")},
      {"TyposStrict", {"--strict"}, kTypos, 1, "", TypoDiagnostics("error")},
      {"TyposStrictNotValidated", {"--strict", "--no-validate"}, kTypos, 1, "", TypoDiagnostics("error")},
      {"Newcomer", {}, R"({"network":{"force_ipv4":true}})", 1, "",
       Error("1:13", "network.force_ipv4: unknown key; did you mean force_ipv_4?")},
      {"StrictWithoutUnknownKeys", {"--strict"}, R"({"network": {"proxy": "p"}})", 0, "--proxy p\n", ""},
      {"CloseKey", {}, R"({"general": {"ignroe_errors": true}})", 1, "",
       Error("1:14", "general.ignroe_errors: unknown key; did you mean ignore_errors?")},
      {"MemberAsGroup", {}, R"({"no_update": true})", 1, "",
       Error("1:2", "no_update: unknown group; did you mean general.no_update?")},
      {"OtherGroupUnderscoresIgnored", {}, R"({"filesystem": {"ForceIPv4": true}})", 1, "",
       Error("1:17", "filesystem.ForceIPv4: unknown key; did you mean network.force_ipv_4?")},
      {"PrintToFileField", {"--lenient"}, R"({"verbosity_simulation": {"print_to_file": [null, {"templte": "t", "file": "f"}]}})",
       0, "--print-to-file '' f\n",
       Warning("1:52", "verbosity_simulation.print_to_file[1].templte: unknown field; did you mean template?")},
      {"NothingClose", {}, R"({"general": {"bogus": 1}, "foo": {"bar": [{"baz": 1}]}})", 1, "",
       Error("1:14", "general.bogus: unknown key") + Error("1:27", "foo: unknown group")},
      {"KeysQuotedWhenNotPlain", {}, R"({"general": {"a.b\n": 1, "": 2}})", 1, "",
       Error("1:14", R"(general."a.b\n": unknown key)") + Error("1:26", R"(general."": unknown key)")},
      // Columns count bytes; a tab is one.
      {"LinesAndColumns", {"--lenient"}, "{\n\t\"general\": {\"default_search\": \"\xc3\xa9\",\n\n   \"x\": 1}}", 0,
       "--default-search \xc3\xa9\n", Warning("4:4", "general.x: unknown key")},
      {"FileName", {"unknown.json"}, "", 1, "",
       "unknown.json:3:5: error: general.no_updates: unknown key; did you mean no_update?\n"},
      // A key whose value a later key replaces does nothing either.
      {"ReplacedKeys", {"--lenient"}, "{\"general\": {\"no_update\": true,\n \"no_update\": null}, \"network\": {\"proxy\": \"a\"},\n \"network\": {\"proxy\": \"b\"}}",
       0, "--proxy b\n",
       Warning("1:14", "general.no_update: set again at 2:2, so this key does nothing") +
           Warning("2:34", "network.proxy: set again at 3:14, so this key does nothing")},
      {"ReplacedKeysAreErrors", {}, R"({"network": {"proxy": "a", "proxy": "b"}})", 1, "",
       Error("1:14", "network.proxy: set again at 1:28, so this key does nothing")},
      // Keys that select something only without regard to case do something: warnings, also
      // without --lenient. Editors read $schema.
      {"CaseFoldedKeysWarn", {}, R"({"GENERAL": {"No_Update": true}})", 0, "--no-update\n",
       Warning("1:2", "GENERAL: matches general only without regard to case; write general") +
           Warning("1:14", "general.No_Update: matches no_update only without regard to case; write no_update")},
      {"SchemaKey", {}, R"({"$schema": "dravik-config.strict.schema.json"})", 0, "", ""},
      {"SchemaKeyOnlyAtTheTop", {}, R"({"general": {"$schema": "x"}})", 1, "",
       Error("1:14", R"(general."$schema": unknown key)")},
      // Bytes that are not UTF-8 reach yt-dlp as U+FFFD: an error at the value that holds them.
      {"NotUtf8", {}, "{\"filesystem\": {\"output\": \"caf\xe9\"}}", 1, "",
       Error("1:27", "filesystem.output: bytes that are not UTF-8 would reach yt-dlp as U+FFFD, not as they stand in the file")},
      {"NotUtf8InARecordField", {"--lenient"},
       "{\"post_processing\": {\"replace_in_metadata\": [null, {\"zz\": 1, \"regex\": \"\xff\"}]}}", 0,
       "--replace-in-metadata '' \xef\xbf\xbd ''\n",
       Warning("1:53", "post_processing.replace_in_metadata[1].zz: unknown field") +
           Warning("1:71", "post_processing.replace_in_metadata[1].regex: bytes that are not UTF-8 would reach yt-dlp as "
                           "U+FFFD, not as they stand in the file")},
      // A document that cannot be read has only its reading error.
      {"ReadErrorOnly", {}, R"({"genral": {}, "general": {"no_update": "x"}})", 1, "",
       Error("1:41", "general.no_update: expected true, false or null, found a string")},

      // Validation, on by default, at the key of each member whose flag would not reach yt-dlp;
      // --no-validate prints the arguments anyway.
      {"Conflicts", {"conflict.json"}, "", 1, "", kConflicts},
      {"ConflictsNotValidated", {"--no-validate", "conflict.json"}, "", 0, "--no-playlist\n--keep-video\n--fixup Force\n", ""},
      {"ThreeMembersOneOption", {}, R"({"general": {"ignore_errors": true, "no_abort_on_error": true, "abort_on_error": true}})",
       1, "",
       Error("1:37", BothSet("general.ignore_errors", "general.no_abort_on_error", "ignoreerrors")) +
           Error("1:64", BothSet("general.ignore_errors", "general.abort_on_error", "ignoreerrors"))},
      // The member first in the table wins, wherever it stands in the document.
      {"TableOrderNotDocumentOrder", {}, R"({"general": {"abort_on_error": true}, "general": {"ignore_errors": true}})",
       1, "", Error("1:14", BothSet("general.ignore_errors", "general.abort_on_error", "ignoreerrors"))},
      {"FalseSetsNothing", {}, R"({"video_selection": {"no_playlist": true, "yes_playlist": false}})", 0, "--no-playlist\n", ""},
      {"ValueOutsideItsList", {}, R"({"post_processing": {"concat_playlist": "sometimes"}})", 1, "",
       Error("1:41", R"(invalid value for post_processing.concat_playlist: "sometimes" (expected one of: [never always multi_video]))")},
      // Warnings and errors together, in document order.
      {"WarningsAndErrors", {}, R"({"genral": 1, "video_selection": {"yes_playlist": true, "no_playlist": true}})", 1, "",
       Error("1:2", "genral: unknown group; did you mean general?") +
           Error("1:35", BothSet("video_selection.no_playlist", "video_selection.yes_playlist", "noplaylist"))},
      {"WarningsNotValidated", {"--no-validate", "--lenient"}, R"({"genral": 1, "video_selection": {"yes_playlist": true, "no_playlist": true}})",
       0, "--no-playlist\n", Warning("1:2", "genral: unknown group; did you mean general?")},

      // An argument with a NUL byte cannot be printed in any format.
      {"NulByteConfig", {}, kNul, 1, "", kNulErrors},
      {"NulByteJson", {"-fjson", "--no-validate"}, kNul, 1, "", kNulErrors},
      {"NulByteNul", {"-fnul"}, kNul, 1, "", kNulErrors},
  };
  return cases;
}

// Without this gtest would number the cases, and the numbers would shift with each one inserted.
// With it a single case can be picked by name, for example Cases/ArgsBinary.Runs/HelpShort.
std::string CaseName(const testing::TestParamInfo<Case>& info) { return info.param.name; }

// EXPECT instead of ASSERT lets a case with a wrong status go on to show its output and messages,
// which often tell the cause. A failure is reported at a line of this function, so the case has to
// be recognised by the test's name.
void ExpectOutcome(const Case& c, int status, const std::string& out, const std::string& err) {
  EXPECT_EQ(status, c.status);
  EXPECT_EQ(out, c.out);
  EXPECT_EQ(err, c.err);
}

// A fixture class of its own gives this way of running its own suite name, so the two can be
// filtered apart.
class ArgsInProcess : public testing::TestWithParam<Case> {};

// Runs the case without a child process, so a failure can be followed in a debugger. Run hands
// back status, output and messages as values; whether they reach real streams is left to the
// binary's tests.
TEST_P(ArgsInProcess, Runs) {
  const Case& c = GetParam();
  // Files are looked up in the data directory, where the binary runs.
  const Reader read = [&](const std::string& path, std::string& text) -> std::optional<std::string> {
    // Stands in for standard input, which a test running inside the gtest process could not set
    // for each case. Returning std::nullopt says that the text was read.
    if (path == "-") {
      text = c.input;
      return std::nullopt;
    }
    // The expected messages name the path as it was typed, such as ".: Is a directory", so the
    // directory joined on here must not show up in them.
    return ReadInput((fs::path(DRAVIK_ARGS_DATA) / path).string(), text);
  };
  // The views borrow the strings of the case, which outlives the call.
  const std::vector<std::string_view> args(c.args.begin(), c.args.end());
  // The qualification is needed: inside a gtest fixture a bare Run would find testing::Test::Run.
  // The local vector named args does no harm, since variables are ignored when the name before ::
  // is looked up.
  const Outcome outcome = args::Run(args, read);
  ExpectOutcome(c, outcome.status, outcome.out.Joined(), outcome.err);
}

// The cases are copied out of the table by ValuesIn, and CaseName supplies the last part of each
// test's name.
INSTANTIATE_TEST_SUITE_P(Cases, ArgsInProcess, testing::ValuesIn(Cases()), CaseName);

class ArgsBinary : public testing::TestWithParam<Case> {};

// Covers what the in-process run bypasses: the program's own reading of standard input, its
// writing to both streams and its exit status.
TEST_P(ArgsBinary, Runs) {
  const Case& c = GetParam();
  // The last argument is the working directory, which makes a relative name such as small.json
  // refer to the same file as in the in-process run.
  const Result run = RunProgram(DRAVIK_ARGS_BINARY, c.args, c.input, DRAVIK_ARGS_DATA);
  ExpectOutcome(c, run.status, run.out, run.err);
}

INSTANTIATE_TEST_SUITE_P(Cases, ArgsBinary, testing::ValuesIn(Cases()), CaseName);

// The real streams.

TEST(ArgsStreams, OutputThatCannotBeWrittenIsAnError) {
  // The three arguments cover the printed arguments, the help and the version. Each run would
  // succeed if its output could be written.
  for (const char* arg : {"small.json", "--help", "--version"}) {
    // Names the argument in a failure message, which would otherwise be the same for all three
    // rounds.
    SCOPED_TRACE(arg);
    const Result run = RunProcess(Options{.argv = {DRAVIK_ARGS_BINARY, arg},
                                          .working_directory = DRAVIK_ARGS_DATA,
                                          .out = test_support::Sink::kFull});
    // The status must not stay 0, or a script that redirects the output to a full disk would take
    // a cut file for a complete one.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "dravik-args: write error: No space left on device\n");
  }
}

TEST(ArgsStreams, NothingIsWrittenWhenTheRunFails) {
  // On the full device, any write would fail and add a write error; a failed run writes nothing.
  const Result run = RunProcess(Options{.argv = {DRAVIK_ARGS_BINARY, "conflict.json"},
                                        .working_directory = DRAVIK_ARGS_DATA,
                                        .out = test_support::Sink::kFull});
  // A write error would give status 1 too, so this line alone does not tell the two apart; the
  // exact comparison of the messages does.
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, kConflicts);
}

// Makes the output far larger than one write is likely to take, so pieces that are lost, repeated
// or swapped would show. The numbered paths make each element different.
TEST(ArgsStreams, OutputOfManyBlocksArrivesWholeAndInOrder) {
  std::string json = R"({"general": {"config_locations": [)";
  std::string expected;
  for (int i = 0; i < 200000; ++i) {
    const std::string element = "/some/where/" + std::to_string(i) + ".conf";
    // A comma goes before each element but the first: i = 0 adds "/some/where/0.conf" and i = 1
    // adds ,"/some/where/1.conf", both with their quotes.
    json += (i > 0 ? ",\"" : "\"") + element + '"';
    // The s suffix keeps the NUL after the flag, which a plain literal would drop. Element 0 takes
    // 19 bytes for the flag and 19 for its value; all 200000 come to 8488890 bytes.
    expected += "--config-locations\0"s + element + '\0';
  }
  // Closes the list, the group and the document.
  json += "]}}";
  const Result run = RunArgs({"-fnul"}, json);
  EXPECT_EQ(run.status, 0) << run.err;
  // Compared first because a size is short to read when output is missing.
  EXPECT_EQ(run.out.size(), expected.size());
  // EXPECT_EQ would print both strings on failure, more than eight megabytes each.
  EXPECT_TRUE(run.out == expected);
}

// A closed descriptor must not pass for an empty document, which would give "<stdin>:1:1: error:
// unexpected end of input" instead.
TEST(ArgsStreams, ClosedStandardInputIsAReadError) {
  const Result run = RunProcess(Options{.argv = {DRAVIK_ARGS_BINARY}, .in = test_support::Source::kClosed});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "dravik-args: <stdin>: Bad file descriptor\n");
}

// Reading a non-blocking descriptor before data arrives fails with EAGAIN. The delay gives the
// program time to run into that, and it has to wait for the document instead of reporting an
// error.
TEST(ArgsStreams, NonBlockingStandardInputIsWaitedFor) {
  const Result run = RunProcess(Options{.argv = {DRAVIK_ARGS_BINARY, "-fjson"},
                                        .input = kSmall,
                                        .nonblocking_input = true,
                                        .input_delay = std::chrono::milliseconds(100)});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, kSmallJson);
}

// Standard input is a regular file here, not text fed in by the test, and the result must be the
// same as for that text.
TEST(ArgsStreams, StandardInputFromAFileReadsLikeTheFile) {
  const Result run = RunProcess(Options{.argv = {DRAVIK_ARGS_BINARY, "-fjson"},
                                        .in = test_support::Source::kFile,
                                        .input_path = DRAVIK_ARGS_DATA "/small.json"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, kSmallJson);
}

}  // namespace
}  // namespace dravik::args::test
