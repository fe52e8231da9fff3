// SPDX-License-Identifier: MIT
// Reading JSON documents into a FlagConfig: what is accepted and stored where, what is refused and
// how the refusal is reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dravik/catalogue.hpp"
#include "dravik/config.hpp"
#include "dravik/errors.hpp"
#include "dravik/visit.hpp"

namespace dravik {
namespace {

// Read fills one of these for a document, and the ExpectAccepted and ExpectRefused helpers judge
// it. A null error means the document was accepted and config holds what was read; otherwise
// config stays default constructed.
struct Outcome {
  FlagConfig config;
  ErrorPtr error;
};

// Turns the either-or result of ReadConfig into two plain fields, so that a test can compare the
// configuration and the error without unwrapping an Expected at each use.
Outcome Read(std::string_view json) {
  Outcome out;
  Expected<FlagConfig, ErrJSONRead> read = ReadConfig(json);
  if (read) {
    out.config = std::move(*read);
  } else {
    // The concrete ErrJSONRead goes behind the general ErrorPtr, which gives tests a null check
    // and Message(); those that need Line, Column or Offset get the type back with
    // As<ErrJSONRead>.
    out.error = std::make_shared<ErrJSONRead>(std::move(read).error());
  }
  return out;
}

// The wanted result is a function that edits a default FlagConfig, so a case names only the
// members it expects to be set. It is a plain function pointer, which means the lambdas in the
// tables cannot capture anything.
struct Accepted {
  std::string json;
  void (*want)(FlagConfig&);
};

// Compares whole configurations rather than single members, so a value stored in the wrong member,
// or in one member too many, fails as well as a missing one.
void ExpectAccepted(const std::vector<Accepted>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const Outcome got = Read(c.json);
    // The ASSERT returns from the helper, so the first refused document ends its table and later
    // cases do not run. The message is evaluated only on failure, when the error pointer is known
    // not to be null.
    ASSERT_EQ(got.error, nullptr) << got.error->Message();
    FlagConfig want;
    c.want(want);
    EXPECT_TRUE(got.config == want);
  }
}

// Line and column both count from 1: the empty document fails at 1, 1. At the end of input the
// column is one past the last character.
struct Refused {
  std::string json;
  std::string reason;  // a part of the reason
  std::size_t line;
  std::size_t column;
};

// Reports through ASSERT at first, because the later checks read through the pointers; a failure
// there leaves only this helper.
void ExpectRefused(const Refused& c) {
  const Outcome got = Read(c.json);
  ASSERT_NE(got.error, nullptr);
  const auto* read = As<ErrJSONRead>(got.error);
  ASSERT_NE(read, nullptr);
  // Looks for a substring, so a table entry may give only the telling part of the reason. Line and
  // column are compared exactly.
  EXPECT_NE(read->Reason.find(c.reason), std::string::npos) << read->Reason;
  EXPECT_EQ(read->Line, c.line) << read->Reason;
  EXPECT_EQ(read->Column, c.column) << read->Reason;
  EXPECT_TRUE(got.config == FlagConfig{});
}

// Unlike ExpectAccepted, a failed ASSERT inside ExpectRefused returns only from that call, so the
// loop goes on and one run shows the failures of the whole table.
void ExpectRefusedAll(const std::vector<Refused>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    ExpectRefused(c);
  }
}

// The expectation for documents that must leave a FlagConfig equal to a default constructed one.
void Nothing(FlagConfig&) {}

TEST(Reader, EmptyConfigurations) {
  // Null is taken at the top level, for a group and for a member, and has the same effect as
  // leaving the key out. The key "no_update " with its trailing blank and "no-update" with a dash
  // must not pass for no_update.
  ExpectAccepted({
      {"{}", Nothing},
      {"null", Nothing},
      {" \t\r\n{ }\n", Nothing},
      {R"({"general": {}})", Nothing},
      {R"({"general": null, "network": {"proxy": null}})", Nothing},
      // Keys that select nothing are skipped with whatever value they have, at any level.
      {R"({"foo": [1, {"x": null}], "general": {"bar": true}})", Nothing},
      {R"({"general": {"no_update ": true, "": 1, "no-update": true}})", Nothing},
      {R"({"nope": {"general": {"no_update": true}}})", Nothing},
  });
}

TEST(Reader, MemberKinds) {
  ExpectAccepted({
      {R"({"general": {"no_update": true, "ignore_errors": false, "use_extractors": "",
                       "config_locations": ["a", null, "b"]}})",
       [](FlagConfig& c) {
         c.General.NoUpdate = true;
         c.General.IgnoreErrors = false;
         c.General.UseExtractors = "";
         // A null element of a string list keeps its place as the empty text, so "b" stays at
         // index 2. This differs from a list of records, where a null element is dropped.
         c.General.ConfigLocations = {"a", "", "b"};
       }},
      {R"({"video_selection": {"playlist_start": 0}, "network": {"socket_timeout": 0.5}})",
       [](FlagConfig& c) {
         // Zero is stored although CheckValues refuses it for playlist_start: reading checks the
         // type and whether the number fits, while bounds belong to the value rules.
         c.VideoSelection.PlaylistStart = 0;
         c.Network.SocketTimeout = 0.5;
       }},
      // An integral literal is a float value too.
      {R"({"network": {"socket_timeout": 2}})", [](FlagConfig& c) { c.Network.SocketTimeout = 2.0; }},
      // Enumerated members take any text; only validation compares it with the allowed values.
      {R"({"post_processing": {"concat_playlist": "Always", "fixup": ""}})",
       [](FlagConfig& c) {
         c.PostProcessing.ConcatPlaylist = "Always";
         c.PostProcessing.Fixup = "";
       }},
      {R"({"general": {"config_locations": []}})", Nothing},
  });
}

TEST(Reader, RecordLists) {
  ExpectAccepted({
      // Field order inside a record does not matter; a missing or null field is the empty text; a
      // null element is no record; unknown fields are skipped.
      {R"({"verbosity_simulation": {"print_to_file": [
           {"file": "F", "template": "T"}, null, {}, {"template": "x", "file": null, "extra": [1, {}]}]}})",
       [](FlagConfig& c) {
         // The braces give the template first and the file second, the reverse of the first JSON
         // record. Four elements make three records: the null is dropped, {} becomes a record of
         // two empty texts, and "extra" is skipped with its nested value.
         c.VerbositySimulation.PrintToFile = {{"T", "F"}, {"", ""}, {"x", ""}};
       }},
      {R"({"post_processing": {"replace_in_metadata": [{"replace": "c", "fields": "a"},
                                                        {"REGEX": "b", "regex": null}]}})",
       [](FlagConfig& c) {
         // The record order is fields, regex, replace. In the second element REGEX and regex name
         // the same field, and the later null wipes the "b" that came before it, leaving three
         // empty texts.
         c.PostProcessing.ReplaceInMetadata = {{"a", "", "c"}, {"", "", ""}};
       }},
      {R"({"post_processing": {"replace_in_metadata": [{"regex": "r", "regex": "s"}]}})",
       [](FlagConfig& c) { c.PostProcessing.ReplaceInMetadata = {{"", "s", ""}}; }},
      {R"({"post_processing": {"replace_in_metadata": [null, null]}})", Nothing},
  });
}

TEST(Reader, DuplicateKeysReadInDocumentOrder) {
  // Values are applied as they are met. Thus true followed by null ends unset, while null followed
  // by false ends as false; a reader that ignored null for a member already set would fail the
  // first case.
  ExpectAccepted({
      {R"({"general": {"no_update": true, "no_update": null}})", Nothing},
      {R"({"general": {"no_update": null, "no_update": false}})", [](FlagConfig& c) { c.General.NoUpdate = false; }},
      // A later list replaces the earlier one; null empties it.
      {R"({"general": {"config_locations": ["a", "b"], "config_locations": ["c"]}})",
       [](FlagConfig& c) { c.General.ConfigLocations = {"c"}; }},
      {R"({"general": {"config_locations": ["a"], "config_locations": null}})", Nothing},
      {R"({"verbosity_simulation": {"print_to_file": [{"file": "a"}], "print_to_file": [{"file": "b"}]}})",
       [](FlagConfig& c) { c.VerbositySimulation.PrintToFile = {{"", "b"}}; }},
      // A later group object merges into the group; a later null leaves it as it is.
      {R"({"general": {"no_update": true, "use_extractors": "x"}, "network": {"proxy": "p"},
           "general": {"ignore_errors": true, "use_extractors": "y"}, "general": null})",
       [](FlagConfig& c) {
         // The true comes from the first general object and survives the second, which does not
         // mention no_update. Only use_extractors appears in both, so "x" gives way to "y", and
         // the proxy read in between is untouched.
         c.General.NoUpdate = true;
         c.General.IgnoreErrors = true;
         c.General.UseExtractors = "y";
         c.Network.Proxy = "p";
       }},
      // Different spellings select the same member.
      {R"({"general": {"NO_UPDATE": true}, "GENERAL": {"no_update": false}})",
       [](FlagConfig& c) { c.General.NoUpdate = false; }},
  });
}

TEST(Reader, KeysMatchUnderCaseFolding) {
  ExpectAccepted({
      {R"({"GENERAL": {"No_Update": true}})", [](FlagConfig& c) { c.General.NoUpdate = true; }},
      {R"({"General": {"NO_UPDATE": true}})", [](FlagConfig& c) { c.General.NoUpdate = true; }},
      // Escapes are decoded before matching.
      {R"({"\u0067eneral": {"no\u005fupdate": true}})", [](FlagConfig& c) { c.General.NoUpdate = true; }},
      // U+017F folds to s and U+212A to k, escaped or raw.
      {R"({"verbosity_simulation": {"\u017Fimulate": true}})",
       [](FlagConfig& c) { c.VerbositySimulation.Simulate = true; }},
      {"{\"verbosity_simulation\": {\"\xC5\xBFimulate\": true}}",
       [](FlagConfig& c) { c.VerbositySimulation.Simulate = true; }},
      {R"({"post_processing": {"\u212Aeep_video": true}})", [](FlagConfig& c) { c.PostProcessing.KeepVideo = true; }},
      {"{\"post_processing\": {\"\xE2\x84\xAA" "eep_video\": true}}",
       [](FlagConfig& c) { c.PostProcessing.KeepVideo = true; }},
      {R"({"post_processing": {"replace_in_metadata": [{"FIELDS": "f", "Re\u017Fgex": "x"}]}})",
       [](FlagConfig& c) { c.PostProcessing.ReplaceInMetadata = {{"f", "", ""}}; }},
      // Characters that fold to something else select nothing: U+0130 is not i, U+212B is not a,
      // a lone surrogate and invalid UTF-8 are nothing at all; nor does a key longer than every
      // key of the table.
      {R"({"general": {"\u0130gnore_errors": true, "\u212Bbort_on_error": true}})", Nothing},
      {R"({"general": {"no_updat\uD835": true}})", Nothing},
      {"{\"general\": {\"no_update\xFF\": true, \"\xC0\xAE\": true}}", Nothing},
      {"{\"general\": {\"" + std::string(300, 'n') + "\": true}}", Nothing},
      {"{\"general\": {\"no_update" + std::string(100, ' ') + "\": true}}", Nothing},
  });
}

TEST(Reader, Integers) {
  struct Case {
    // JSON text pasted into the document as it stands, so that the sign and the digits reach the
    // reader unchanged.
    const char* literal;
    std::int64_t value;
  };
  // The two extremes must read exactly, and the smallest has no positive counterpart:
  // 9223372036854775808 does not fit an int64, so code that reads the digits first and negates
  // afterwards would overflow. One step beyond either end is refused in TypeMismatches.
  const Case cases[] = {
      {"3", 3},
      {"-1", -1},
      {"-0", 0},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.literal);
    const Outcome got = Read(std::string(R"({"video_selection": {"playlist_start": )") + c.literal + "}}");
    ASSERT_EQ(got.error, nullptr) << got.error->Message();
    EXPECT_EQ(got.config.VideoSelection.PlaylistStart, c.value);
  }
}

TEST(Reader, Floats) {
  // The value is 2^53 + 1 plus 10^-1001. Without the last 1 it is an exact tie and goes to the
  // even neighbour 9007199254740992; with it the value is above the tie and must go to
  // 9007199254740994.
  const std::string just_past_half = "9007199254740993." + std::string(1000, '0') + "1";
  struct Case {
    std::string literal;
    double value;
  };
  // Exponent and digits have to be weighed together. "0." with 300 zeros and then 1e300 is 10^-301
  // times 10^300, which is 0.1, so neither part alone may decide that the number underflows.
  // Likewise 1e followed by 1000 zeros and a 1 is just 1e1.
  const Case cases[] = {
      {"0.5", 0.5},
      {"-2.5e-3", -0.0025},
      {"1E2", 100.0},
      {"1e308", 1e308},
      {"1.7976931348623157e308", 1.7976931348623157e308},
      {"-1.7976931348623157e308", -1.7976931348623157e308},
      {"5e-324", 5e-324},   // the smallest subnormal still reads as itself
      {"1e-400", 0.0},      // too small for a double
      {"-1e-400", -0.0},
      {"0e999999", 0.0},
      {"0.1", 0.1},
      {"123456789012345678901234567890", 123456789012345678901234567890.0},
      // 2^53 + 1 lies halfway between two doubles and rounds to even; a nonzero digit far past
      // the point tips it up, so dropped digits must still count.
      {"9007199254740993", 9007199254740992.0},
      {"9007199254740993." + std::string(1000, '0'), 9007199254740992.0},
      {just_past_half, 9007199254740994.0},
      // Leading zeros of the fraction and a long exponent.
      {"0." + std::string(300, '0') + "1e300", 0.1},
      {"1e" + std::string(1000, '0') + "1", 10.0},
  };
  for (const auto& c : cases) {
    // Some literals are over a thousand characters long; the first 40 are enough to recognise the
    // case in a failure message.
    SCOPED_TRACE(c.literal.substr(0, 40));
    const Outcome got = Read(R"({"network": {"socket_timeout": )" + c.literal + "}}");
    ASSERT_EQ(got.error, nullptr) << got.error->Message();
    // The member is an optional, and the next checks dereference it, so an unset value has to stop
    // the test here.
    ASSERT_TRUE(got.config.Network.SocketTimeout.has_value());
    EXPECT_EQ(*got.config.Network.SocketTimeout, c.value);
    // Zero and minus zero compare equal, so the check above cannot see a lost sign. This one makes
    // "-1e-400" come back as -0.0 and not 0.0.
    EXPECT_EQ(std::signbit(*got.config.Network.SocketTimeout), std::signbit(c.value));
  }
}

// A million digits must neither take quadratic time nor lose the verdict.
TEST(Reader, MillionDigitNumbers) {
  // Sevens make a number that is huge as an integer part and ordinary as a fraction, while the
  // zeros push a final 1 far to the right.
  const std::string digits(1'000'000, '7');
  const std::string zeros(1'000'000, '0');
  // These two put the same kind of literal under a float member and under an integer member, as
  // the two are read by different rules: the float may underflow or round, the integer must fit
  // exactly.
  auto timeout = [](const std::string& literal) { return R"({"network": {"socket_timeout": )" + literal + "}}"; };
  auto start = [](const std::string& literal) { return R"({"video_selection": {"playlist_start": )" + literal + "}}"; };

  // The value is 10^-1000001, far below the smallest subnormal. Underflow is accepted and gives
  // zero, whereas overflow is refused further down.
  Outcome got = Read(timeout("0." + zeros + "1"));
  ASSERT_EQ(got.error, nullptr) << got.error->Message();
  // An empty optional never equals a value, so this also proves that the member was set and not
  // just skipped.
  EXPECT_EQ(got.config.Network.SocketTimeout, 0.0);

  got = Read(timeout("1." + zeros + "1"));
  ASSERT_EQ(got.error, nullptr) << got.error->Message();
  EXPECT_EQ(got.config.Network.SocketTimeout, 1.0);

  got = Read(timeout("0." + digits + "e-5"));
  ASSERT_EQ(got.error, nullptr) << got.error->Message();
  // Forty sevens serve as the reference for a million. The two numbers differ by a relative amount
  // near 1e-40, while neighbouring doubles are about 1e-16 apart, so both round to the same
  // double.
  EXPECT_EQ(got.config.Network.SocketTimeout, std::strtod(("0." + std::string(40, '7') + "e-5").c_str(), nullptr));

  // Columns 32 and 40 are where the literals start, after 31 and 39 characters of document. A
  // range error points at the start of the number and not at the digit where it became too large.
  ExpectRefused({timeout(digits), "network.socket_timeout: number out of range", 1, 32});
  ExpectRefused({start(digits), "video_selection.playlist_start: integer out of range", 1, 40});
  // Under a key that selects nothing the literal is only checked.
  EXPECT_EQ(Read("{\"x\": -" + digits + "." + digits + "e+" + digits + "}").error, nullptr);
}

// The tests give the expected text as UTF-8 bytes, whatever mix of escapes and raw bytes the JSON
// used.
TEST(Reader, Strings) {
  struct Case {
    std::string literal;  // the JSON string without its quotes
    std::string value;
  };
  const std::string bad = "\xEF\xBF\xBD";  // U+FFFD
  const Case cases[] = {
      {"", ""},
      {R"(\"\\\/\b\f\n\r\t)", "\"\\/\b\f\n\r\t"},
      {R"(\u0041\u00e9\u20AC\u0000.)", std::string("A\xC3\xA9\xE2\x82\xAC\0.", 8)},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      // Surrogate escapes: a pair is one character, anything left over is U+FFFD.
      {R"(\uD83D\uDE00)", "\xF0\x9F\x98\x80"},
      {R"(\ud83d\ude00)", "\xF0\x9F\x98\x80"},
      {R"(\uD83Dx)", bad + "x"},
      {R"(\uDE00)", bad},
      {R"(\uDE00\uD83D)", bad + bad},
      {R"(\uD800\uD83D\uDE00)", bad + "\xF0\x9F\x98\x80"},
      {R"(\uD83D\n)", bad + "\n"},
      {R"(\uD83D\u0041)", bad + "A"},
      // Every byte that is not part of valid UTF-8 is one U+FFFD.
      {"a\xFF" "b", "a" + bad + "b"},
      {"\x80", bad},
      {"\xC3", bad},                           // truncated
      {"\xE2\x82", bad + bad},                 // truncated
      {"\xC0\xAF", bad + bad},                 // overlong
      {"\xE0\x80\xAF", bad + bad + bad},       // overlong
      {"\xED\xA0\x80", bad + bad + bad},       // a surrogate
      {"\xF4\x90\x80\x80", bad + bad + bad + bad},  // past U+10FFFF
      {"\xC3\xA9\xE9" "e", "\xC3\xA9" + bad + "e"},  // Latin-1 after UTF-8
      // Long runs on both sides of escapes and of invalid bytes.
      {"0123456789abcdef\\n0123456789abcdef\xFF" "0123456789abcdef",
       "0123456789abcdef\n0123456789abcdef" + bad + "0123456789abcdef"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.literal);
    // The literal is read once as a scalar and once as a list element, so the two ways of storing
    // a string are held to the same decoding.
    const Outcome got =
        Read(R"({"general": {"use_extractors": ")" + c.literal + R"(", "config_locations": [")" + c.literal + "\"]}}");
    ASSERT_EQ(got.error, nullptr) << got.error->Message();
    EXPECT_EQ(got.config.General.UseExtractors, c.value);
    EXPECT_EQ(got.config.General.ConfigLocations, std::vector<std::string>{c.value});
  }
}

TEST(Reader, SyntaxErrors) {
  ExpectRefusedAll({
      {"", "unexpected end of input", 1, 1},
      {"  \n\t", "unexpected end of input", 2, 2},
      {"{} {}", "unexpected text after the top-level value", 1, 4},
      {"{}\n]", "unexpected text after the top-level value", 2, 1},
      {"\xEF\xBB\xBF{}", "expected a value, found '\\ufeff'", 1, 1},
      {"{\"a\":\f1}", "expected a value, found '\\f'", 1, 6},
      {R"({"general": tru})", "invalid character '}' in literal", 1, 16},
      {R"({"a": nul)", "unexpected end of input", 1, 10},
      {R"({"a": True})", "expected a value, found 'T'", 1, 7},
      {R"({"a": +1})", "expected a value, found '+'", 1, 7},
      {R"({"a": .5})", "expected a value, found '.'", 1, 7},
      {R"({"a": -})", "invalid character '}' in number", 1, 8},
      {R"({"a": 1.})", "invalid character '}' in number", 1, 9},
      {R"({"a": 1.e5})", "invalid character 'e' in number", 1, 9},
      {R"({"a": 1e+})", "invalid character '}' in number", 1, 10},
      {R"({"a": 012})", "leading zero in number", 1, 7},
      {R"({"a": -01})", "leading zero in number", 1, 8},
      {R"({"a": 0x1})", "expected ',' or '}' after an object member, found 'x'", 1, 8},
      {R"({"a": NaN})", "expected a value, found 'N'", 1, 7},
      {R"({"a": -Infinity})", "invalid character 'I' in number", 1, 8},
      {R"({"a": "\q"})", R"(invalid escape '\q' in string)", 1, 8},
      {R"({"a": "\x41"})", R"(invalid escape '\x' in string)", 1, 8},
      {R"({"a": "\u12G4"})", "invalid character 'G' in \\u escape", 1, 12},
      {R"({"a": "\u12"})", R"(invalid character '\"' in \u escape)", 1, 12},
      {"{\"a\": \"x\ny\"}", "control character 0x0a in string", 1, 9},
      {"{\"a\": \"\t\"}", "control character 0x09 in string", 1, 8},
      {"{\"a\x01\": 1}", "control character 0x01 in string", 1, 4},
      {R"({"a": "abc)", "unexpected end of input", 1, 11},
      {R"({"a": "abc\)", "unexpected end of input", 1, 12},
      {R"({"a" 1})", "expected ':' after an object key, found '1'", 1, 6},
      {R"({"a": 1,})", "expected a string key, found '}'", 1, 9},
      {R"({a: 1})", "expected a string key, found 'a'", 1, 2},
      {R"({'a': 1})", "expected a string key, found '\\''", 1, 2},
      {R"({"a": [1 2]})", "expected ',' or ']' after an array element, found '2'", 1, 10},
      {R"({"a": [1,]})", "expected a value, found ']'", 1, 10},
      {R"({"a": [,1]})", "expected a value, found ','", 1, 8},
      {R"({"a": {"b": 1]})", "expected ',' or '}' after an object member, found ']'", 1, 14},
      {R"({"a": [1})", "expected ',' or ']' after an array element, found '}'", 1, 9},
      {"{\"a\": [\xE5]}", "expected a value, found '\\xe5'", 1, 8},
      {R"({"general": {"no_update": true)", "unexpected end of input", 1, 31},
      {std::string("{\"general\": {\"no_update\": tr\0}}", 31), "invalid character '\\x00' in literal", 1, 29},
  });
}

// A mismatch is placed at the value and not at its key: in {"general": []} the bracket stands in
// column 13.
TEST(Reader, TypeMismatches) {
  // Paths use the member's own spelling and not the document's, so "General" is reported as
  // general and "File" as file, and list elements are numbered from 0. Whether a number is an
  // integer depends on how it is written: 1.0 and 1e3 are refused for playlist_start even though
  // their values are whole.
  ExpectRefusedAll({
      {"[]", "the top-level value must be an object or null, found an array", 1, 1},
      {" 5", "the top-level value must be an object or null, found a number", 1, 2},
      {R"("x")", "the top-level value must be an object or null, found a string", 1, 1},
      {"true", "the top-level value must be an object or null, found true", 1, 1},
      {R"({"general": []})", "general: expected an object or null, found an array", 1, 13},
      {R"({"General": false})", "general: expected an object or null, found false", 1, 13},
      {R"({"general": {"no_update": "true"}})",
       "general.no_update: expected true, false or null, found a string", 1, 27},
      {R"({"general": {"no_update": 1}})", "general.no_update: expected true, false or null, found a number", 1, 27},
      {R"({"general": {"use_extractors": false}})",
       "general.use_extractors: expected a string or null, found false", 1, 32},
      {R"({"post_processing": {"fixup": ["warn"]}})",
       "post_processing.fixup: expected a string or null, found an array", 1, 31},
      {R"({"video_selection": {"playlist_start": 1.5}})",
       "video_selection.playlist_start: expected an integer, found a number with a fraction or exponent", 1, 40},
      {R"({"video_selection": {"playlist_start": 1.0}})", "expected an integer, found a number with a fraction", 1, 40},
      {R"({"video_selection": {"playlist_start": 1e3}})", "expected an integer, found a number with a fraction", 1, 40},
      {R"({"video_selection": {"playlist_start": "1"}})",
       "video_selection.playlist_start: expected an integer or null, found a string", 1, 40},
      {R"({"video_selection": {"playlist_start": 9223372036854775808}})",
       "video_selection.playlist_start: integer out of range", 1, 40},
      {R"({"video_selection": {"playlist_start": -9223372036854775809}})",
       "video_selection.playlist_start: integer out of range", 1, 40},
      {R"({"network": {"socket_timeout": 1e309}})", "network.socket_timeout: number out of range", 1, 32},
      {R"({"network": {"socket_timeout": -1.8e308}})", "network.socket_timeout: number out of range", 1, 32},
      {R"({"network": {"socket_timeout": {}}})",
       "network.socket_timeout: expected a number or null, found an object", 1, 32},
      {R"({"general": {"config_locations": "a"}})",
       "general.config_locations: expected an array of strings or null, found a string", 1, 34},
      {R"({"general": {"config_locations": ["a", 1]}})",
       "general.config_locations[1]: expected a string or null, found a number", 1, 40},
      {R"({"general": {"config_locations": [["a"]]}})",
       "general.config_locations[0]: expected a string or null, found an array", 1, 35},
      {R"({"verbosity_simulation": {"print_to_file": {}}})",
       "verbosity_simulation.print_to_file: expected an array of objects or null, found an object", 1, 44},
      {R"({"verbosity_simulation": {"print_to_file": [{}, "t"]}})",
       "verbosity_simulation.print_to_file[1]: expected an object or null, found a string", 1, 49},
      {R"({"verbosity_simulation": {"print_to_file": [{"File": true}]}})",
       "verbosity_simulation.print_to_file[0].file: expected a string or null, found true", 1, 54},
      {R"({"post_processing": {"replace_in_metadata": [{}, {"fields": "f", "regex": [] }]}})",
       "post_processing.replace_in_metadata[1].regex: expected a string or null, found an array", 1, 75},
      {"{\n  \"general\": {\n    \"no_update\": \"yes\"\n  }\n}",
       "general.no_update: expected true, false or null, found a string", 3, 18},
  });
}

TEST(Reader, FirstProblemInDocumentOrderAndSyntaxWins) {
  // A type mismatch can only be remembered when it is met, since the rest of the text may still
  // hold a syntax error. In the case with "x": [1 2] the mismatch stands at column 27, but the
  // stray 2 at column 39 is what gets reported. Between two mismatches the first one met is kept.
  ExpectRefusedAll({
      // The earlier problem in the text wins, not the earlier group.
      {R"({"network": {"socket_timeout": "x"}, "general": {"no_update": 1}})",
       "network.socket_timeout: expected a number or null", 1, 32},
      {R"({"general": {"config_locations": [1, 2], "no_update": 1}})", "general.config_locations[0]", 1, 35},
      // What a mismatched value holds is not looked at.
      {R"({"general": [{"no_update": 1}], "network": {"proxy": 1}})", "general: expected an object", 1, 13},
      // A syntax error anywhere beats a type mismatch, also a later one, also inside a skipped value.
      {R"({"general": {"no_update": 1}, "x": [1 2]})", "expected ',' or ']' after an array element", 1, 39},
      {R"({"general": {"no_update": [1 2]}})", "expected ',' or ']' after an array element", 1, 30},
      {R"({"general": {"no_update": "\x"}})", "invalid escape", 1, 28},
      {R"([1, 2, {"a": 01}])", "leading zero in number", 1, 14},
      {R"({"video_selection": {"playlist_start": 1.5}} x)", "unexpected text after the top-level value", 1, 46},
      {R"({"general": {"no_update": 1})", "unexpected end of input", 1, 29},
  });
}

TEST(Reader, ErrorMessageNamesTheLineAndColumn) {
  const Outcome got = Read("{\n  \"general\": 7\n}");
  ASSERT_NE(got.error, nullptr);
  EXPECT_EQ(got.error->Message(), "general: expected an object or null, found a number at line 2, column 14");
  const auto* read = As<ErrJSONRead>(got.error);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Offset, 15u);
}

TEST(Reader, Nesting) {
  // The empty innermost array counts as a level, so nested(9999) under one object reaches exactly
  // 10000 levels and is still accepted.
  auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  // Depth counts every open container, the top-level object included.
  EXPECT_EQ(Read("{\"x\": " + nested(9999) + "}").error, nullptr);
  // One object and 10000 arrays make 10001 levels. Six characters precede the first bracket, so
  // the one that goes too deep, the 10000th, stands at column 6 + 10000.
  ExpectRefused({"{\"x\": " + nested(10000) + "}", "nesting deeper than 10000 levels", 1, 6 + 10000});

  // Each level adds the five characters {"a": and the innermost value is a 1, which opens no level
  // of its own.
  auto objects = [](std::size_t depth) {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) text += "{\"a\":";
    return text + "1" + std::string(depth, '}');
  };
  // Two known levels (the configuration and a group) leave 9998 for the skipped value.
  EXPECT_EQ(Read("{\"general\": {\"x\": " + objects(9998) + "}}").error, nullptr);
  // The two outer objects take 18 characters. The 9999th inner brace is the first beyond the limit
  // and follows 9998 levels of five characters, so its column is 18 + 5 * 9998 + 1 = 50009.
  ExpectRefused({"{\"general\": {\"x\": " + objects(9999) + "}}", "nesting deeper than 10000 levels", 1,
                 18 + 5 * 9998 + 1});

  // At the top level the syntax error wins over the wrong type.
  ExpectRefused({nested(10000), "the top-level value must be an object or null, found an array", 1, 1});
  ExpectRefused({nested(10001), "nesting deeper than 10000 levels", 1, 10001});
  // None of these brackets is closed, yet the answer is the depth and not an unexpected end: the
  // reader gives up at bracket 10001 and does not go on to the end of the text.
  ExpectRefused({std::string(1'000'000, '['), "nesting deeper than 10000 levels", 1, 10001});
}

// ---- The read report ----------------------------------------------------------------------------

// "@offset line:column" of the first occurrence of `needle` in `text`, counted here by hand.
std::string PlaceOf(std::string_view text, std::string_view needle) {
  // The needle has to occur in the text, and its first occurrence has to be the meant one, which
  // is why callers add the opening quote and, for repeated keys, part of the value.
  const std::size_t offset = text.find(needle);
  const std::string_view before = text.substr(0, offset);
  // The line starts just after the last newline before the needle, or at 0 when there is none; the
  // npos test keeps the first line apart from the others.
  const std::size_t line_start = before.rfind('\n') == std::string_view::npos ? 0 : before.rfind('\n') + 1;
  return "@" + std::to_string(offset) + " " + std::to_string(std::count(before.begin(), before.end(), '\n') + 1) +
         ":" + std::to_string(offset - line_start + 1);
}

// Writes the place in the same "@offset line:column" form as PlaceOf, so the expected strings can
// be put together from the document and no offset has to be typed in.
std::string Describe(const UnknownKey& key) {
  const char* place = key.Place == KeyPlace::TopLevel ? "top" : key.Place == KeyPlace::Group ? "group" : "record";
  return std::string(place) + " [" + key.Path + "] " + key.Key + " @" + std::to_string(key.Position.Offset) + " " +
         std::to_string(key.Position.Line) + ":" + std::to_string(key.Position.Column);
}

TEST(ReadReport, UnknownKeysWithTheirPathsAndPlaces) {
  const std::string json =
      "{\n"
      "  \"genral\": {\"no_update\": true},\n"
      "  \"network\": {\"force_ipv4\": true, \"PROXY\": \"p\"},\n"
      "  \"post_processing\": {\"replace_in_metadata\": [{}, {\"field\": \"t\"},\n"
      "    {\"fields\": \"x\", \"\\u0052egex\": \"r\", \"b\\u00e9\": [1]}]},\n"
      "  \"x\": {\"nested\": {\"not\": \"looked at\"}}\n"
      "}";
  ReadReport report;
  const auto config = ReadConfig(json, &report);
  ASSERT_TRUE(config) << config.error().Message();
  std::vector<std::string> keys;
  // The keys are kept in the order of the report, so the comparison that follows also requires
  // document order.
  for (const UnknownKey& key : report.UnknownKeys) keys.push_back(Describe(key));
  // Keys inside skipped values are not listed.
  EXPECT_EQ(keys, (std::vector<std::string>{
                      "top [] genral " + PlaceOf(json, "\"genral"),
                      "group [network] force_ipv4 " + PlaceOf(json, "\"force_ipv4"),
                      "record [post_processing.replace_in_metadata[1]] field " + PlaceOf(json, "\"field\""),
                      "record [post_processing.replace_in_metadata[2]] b\xC3\xA9 " + PlaceOf(json, "\"b\\u00e9"),
                      "top [] x " + PlaceOf(json, "\"x\": {"),
                  }));
  // The report changes nothing about the configuration.
  const auto plain = ReadConfig(json);
  // Reading again without a report has to give an equal configuration, since the report is only an
  // extra output.
  ASSERT_TRUE(plain);
  EXPECT_TRUE(*plain == *config);
}

TEST(ReadReport, PositionsOfTheMembersLeftSet) {
  // A member may be named several times with different results: no_update ends as null,
  // remove_chapters had an element before its null, and proxy is given twice with different
  // spelling.
  const std::string json = R"({"general": {"no_update": true, "no_update": null, "ignore_errors": false,
  "config_locations": [], "plugin_dirs": [null]}, "network": {"proxy": "a", "Proxy": "b"},
  "post_processing": {"replace_in_metadata": [null], "remove_chapters": ["x"], "remove_chapters": null},
  "verbosity_simulation": {"print_to_file": [{}]}})";
  ReadReport report;
  ASSERT_TRUE(ReadConfig(json, &report));
  // The separate answer for an unknown name keeps a misspelt member in this test from passing as
  // "unset".
  auto at = [&](std::string_view group, std::string_view key) -> std::string {
    const MemberInfo* member = FindMember(group, key);
    if (member == nullptr) return "no such member";
    const SourcePosition* position = report.PositionOf(*member);
    return position == nullptr ? "unset"
                               : "@" + std::to_string(position->Offset) + " " + std::to_string(position->Line) + ":" +
                                     std::to_string(position->Column);
  };
  // Null and an empty list leave a member unset, a later key's place replaces an earlier one, and
  // false is a value like any other.
  EXPECT_EQ(at("general", "no_update"), "unset");
  EXPECT_EQ(at("general", "ignore_errors"), PlaceOf(json, "\"ignore_errors"));
  EXPECT_EQ(at("general", "config_locations"), "unset");
  // The null here is an element of a string list and becomes an empty text, so the list is not
  // empty and the member counts as set. Below, replace_in_metadata with the same [null] holds no
  // record and stays unset, while print_to_file with [{}] holds one.
  EXPECT_EQ(at("general", "plugin_dirs"), PlaceOf(json, "\"plugin_dirs"));
  EXPECT_EQ(at("network", "proxy"), PlaceOf(json, "\"Proxy"));
  EXPECT_EQ(at("post_processing", "replace_in_metadata"), "unset");
  EXPECT_EQ(at("post_processing", "remove_chapters"), "unset");
  EXPECT_EQ(at("verbosity_simulation", "print_to_file"), PlaceOf(json, "\"print_to_file"));
  EXPECT_EQ(at("general", "use_extractors"), "unset");
  // There is one slot for every member of the table, set or not, so after a successful read a
  // position can be looked up for any of them.
  EXPECT_EQ(report.MemberPositions.size(), Members().size());
}

TEST(ReadReport, KeysThatALaterKeyReplaced) {
  // The three spellings of no_update form a chain: true is replaced by false, and false by null,
  // which gives two entries. For ignore_errors and plugin_dirs the first key left the member
  // unset, so there was nothing to replace. The proxy is replaced across two group objects spelled
  // differently.
  const std::string json = R"({"general": {"no_update": true, "No_Update": false, "NO_UPDATE": null,
  "ignore_errors": null, "ignore_errors": true, "config_locations": ["a"], "config_locations": []},
  "network": {"proxy": "a"}, "Network": {"proxy": "b"}, "general": {"plugin_dirs": [], "plugin_dirs": ["p"]}})";
  ReadReport report;
  ASSERT_TRUE(ReadDeferred(json, &report));
  std::vector<std::string> replaced;
  for (const ReplacedKey& key : report.ReplacedKeys) {
    // The entry stores an index into Members() and no name, so the group and key printed here come
    // from the table and not from the document's spelling.
    const MemberInfo& member = Members()[key.Member];
    auto place = [](const SourcePosition& p) {
      return "@" + std::to_string(p.Offset) + " " + std::to_string(p.Line) + ":" + std::to_string(p.Column);
    };
    replaced.push_back(std::string(member.Group) + "." + std::string(member.Key) + " " + place(key.Position) + " by " +
                       place(key.By));
  }
  // Keys that left their member unset replaced nothing; repeated groups replace member by member.
  EXPECT_EQ(replaced, (std::vector<std::string>{
                          "general.no_update " + PlaceOf(json, "\"no_update") + " by " + PlaceOf(json, "\"No_Update"),
                          "general.no_update " + PlaceOf(json, "\"No_Update") + " by " + PlaceOf(json, "\"NO_UPDATE"),
                          "general.config_locations " + PlaceOf(json, "\"config_locations\": [\"a") + " by " +
                              PlaceOf(json, "\"config_locations\": []"),
                          "network.proxy " + PlaceOf(json, "\"proxy\": \"a") + " by " + PlaceOf(json, "\"proxy\": \"b"),
                      }));
  // ReadDeferred and ReadConfig must agree on the replaced keys, although only the second returns
  // a finished FlagConfig.
  ReadReport stored;
  ASSERT_TRUE(ReadConfig(json, &stored));
  EXPECT_EQ(stored.ReplacedKeys, report.ReplacedKeys);
}

TEST(ReadReport, SameForDeferredListsAndEmptyAfterAFailure) {
  // "Color" is a known list member under folding, so "nope" is the only unknown key here; the
  // count of one checked below relies on that.
  const std::string json = R"({"general": {"config_locations": ["a"], "Color": ["x"], "nope": 1}})";
  ReadReport stored;
  ReadReport deferred;
  ASSERT_TRUE(ReadConfig(json, &stored));
  ASSERT_TRUE(ReadDeferred(json, &deferred));
  EXPECT_EQ(stored.UnknownKeys, deferred.UnknownKeys);
  EXPECT_EQ(stored.MemberPositions, deferred.MemberPositions);
  // Makes sure that the reports just compared are not simply both empty, and that the copy used
  // next starts with something to clear.
  ASSERT_EQ(stored.UnknownKeys.size(), 1u);

  // A failure leaves nothing behind, not even what was found before it.
  ReadReport failed = stored;
  // The report passed in already has entries, and this document adds an unknown key before its
  // mismatch. Neither the old entries nor the new one may remain after the refusal.
  EXPECT_FALSE(ReadConfig(R"({"nope": 1, "general": {"no_update": 1}})", &failed));
  EXPECT_TRUE(failed.UnknownKeys.empty());
  EXPECT_TRUE(failed.MemberPositions.empty());
  EXPECT_TRUE(failed.ReplacedKeys.empty());
}

}  // namespace
}  // namespace dravik
