// SPDX-License-Identifier: MIT
// The library's diagnostics as values: what each carries besides its message, the places of values
// and of list elements, and the same diagnostics whether the lists were read or left in the text.
#include <dravik/diagnostics.hpp>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dravik {
namespace {

const MemberInfo* Member(std::string_view group, std::string_view key) { return FindMember(group, key); }

// The reader reports the first byte that is not UTF-8 of each string, wherever the string stands.
TEST(ReadReport, PlacesOfBytesThatAreNotUtf8) {
  const std::string json = "{\"general\": {\"default_search\": \"a\xff\\\"\xfe\xc3\"},\n"
                           " \"x\xe9\": [\"\xf0\x9f\x98\x80 ok\", \"\xed\xa0\x80\"]}";
  for (const bool deferred : {false, true}) {
    ReadReport report;
    ASSERT_TRUE(deferred ? ReadDeferred(json, &report).has_value() : ReadConfig(json, &report).has_value());
    // One place for the first string (an escaped quote does not end it), one for the key, none for
    // the valid four-byte character, one for the encoded surrogate.
    EXPECT_EQ(report.InvalidUtf8,
              (std::vector<SourcePosition>{{33, 1, 34}, {45, 2, 4}, {62, 2, 21}}));
  }
  ReadReport report;
  ASSERT_TRUE(ReadConfig("{\"general\": {\"default_search\": \"caf\xc3\xa9\"}}", &report));
  EXPECT_TRUE(report.InvalidUtf8.empty());
  EXPECT_FALSE(ReadConfig("{\"a\xff\": [", &report));
  EXPECT_TRUE(report.InvalidUtf8.empty());
}

// Keys the reader matched only by folding case, U+017F to s among them; an escape is no folding.
TEST(ReadReport, KeysMatchedOnlyWithoutRegardToCase) {
  const std::string json = R"({"GENERAL": {"no\u005fupdate": true}, "workarounds": {"\u017fleep_interval": 1}})";
  ReadReport report;
  ASSERT_TRUE(ReadDeferred(json, &report));
  const MemberInfo* sleep = Member("workarounds", "sleep_interval");
  std::size_t group = 0;
  while (Groups()[group].Key != "workarounds") ++group;
  EXPECT_EQ(report.CaseFoldedKeys, (std::vector<CaseFoldedKey>{{0, std::nullopt, {1, 1, 2}},
                                                               {group, sleep->Index, {54, 1, 55}}}));
}

TEST(Diagnose, KeysThatDoNothingAreErrorsWithTheKeyMeant) {
  const std::string json = "{\"authentication\": {\"cookies\": \"c.txt\"},\n \"network\": {\"force_ipv4\": true}}";
  const Diagnosis strict = Diagnose(json);
  EXPECT_FALSE(strict.Ok());
  ASSERT_TRUE(strict.Config);
  ASSERT_EQ(strict.Diagnostics.size(), 2u);
  const Diagnostic& other_group = strict.Diagnostics[0];
  EXPECT_EQ(other_group.Level, Severity::Error);
  EXPECT_EQ(other_group.Path, "authentication.cookies");
  EXPECT_EQ(other_group.Suggestion, "filesystem.cookies");
  EXPECT_EQ(other_group.Members, std::vector{Member("filesystem", "cookies")});
  EXPECT_EQ(other_group.Where, (SourcePosition{20, 1, 21}));
  EXPECT_EQ(strict.Diagnostics[1].Suggestion, "network.force_ipv_4");
  EXPECT_EQ(strict.Diagnostics[1].Where, (SourcePosition{54, 2, 14}));

  const Diagnosis lenient = Diagnose(json, {.Lenient = true});
  EXPECT_TRUE(lenient.Ok());
  for (const Diagnostic& d : lenient.Diagnostics) EXPECT_EQ(d.Level, Severity::Warning) << d.Message;
}

TEST(Diagnose, ReadingErrorsHaveNoConfigurationAndAHint) {
  struct Case {
    std::string json;
    std::string message;
    SourcePosition where;
    std::string note;
    std::optional<SourcePosition> note_where;
  };
  for (const Case& c : std::vector<Case>{
           {"{\"general\": {\"no_update\": true,\n}}", "expected a string key, found '}'", {32, 2, 1},
            "JSON allows no comma before '}'; remove this one", SourcePosition{30, 1, 31}},
           {"[1, ]", "expected a value, found ']'", {4, 1, 5}, "JSON allows no comma before ']'; remove this one",
            SourcePosition{2, 1, 3}},
           {"{} /* c */", "unexpected text after the top-level value", {3, 1, 4}, "JSON has no comments; remove this one", {}},
           {"\xEF\xBB\xBF{}", "expected a value, found '\\ufeff'", {0, 1, 1},
            "the text begins with a byte-order mark (U+FEFF), which JSON does not allow; save it as UTF-8 without one", {}},
           {"{'general': {}}", "expected a string key, found '\\''", {1, 1, 2},
            "JSON writes strings and keys in double quotes, not single ones", {}},
           {"{\"general\": {\"no_update\": none}}", "invalid character 'o' in literal", {27, 1, 28},
            "JSON's only words are true, false and null, in lowercase", SourcePosition{26, 1, 27}},
           {"{\"general\": {\"no_update\": True}}", "expected a value, found 'T'", {26, 1, 27},
            "JSON's only words are true, false and null, in lowercase", {}},
           {"{\"general\": {no_update: true}}", "expected a string key, found 'n'", {13, 1, 14},
            "a key is a string in double quotes: write \"no_update\"", {}},
           {"{\"filesystem\": {\"output\": out}}", "expected a value, found 'o'", {26, 1, 27},
            "a text is a string in double quotes: write \"out\"", {}},
           {"{\"download\": {\"retries\": -1.5e2}}", "download.retries: expected a string or null, found a number", {25, 1, 26},
            "this member takes a text: write \"-1.5e2\"", {}},
           // Where the cause is not clear, no note.
           {"{\"general\": {\"no_update\": \"x\"}}", "general.no_update: expected true, false or null, found a string",
            {26, 1, 27}, "", {}},
       }) {
    SCOPED_TRACE(c.json);
    const Diagnosis diagnosis = Diagnose(c.json);
    EXPECT_FALSE(diagnosis.Config);
    ASSERT_EQ(diagnosis.Diagnostics.size(), 1u);
    const Diagnostic& d = diagnosis.Diagnostics[0];
    EXPECT_EQ(d.Message, c.message);
    EXPECT_EQ(d.Path, "");
    EXPECT_EQ(d.Where, c.where);
    EXPECT_EQ(d.Note, c.note);
    EXPECT_EQ(d.NoteWhere, c.note_where);
  }
}

TEST(Diagnose, RefusedValuesAreAtTheValueOrTheElement) {
  const std::string json = "{\"download\": {\"retries\": \"ten\",\n  \"retry_sleep\": [\"1\", \"fragment:2\", \"abc\"]},\n"
                           " \"post_processing\": {\"replace_in_metadata\": [null, {\"regex\": \"a\\u0000\"}]}}";
  const Diagnosis diagnosis = Diagnose(json);
  ASSERT_EQ(diagnosis.Diagnostics.size(), 3u);
  EXPECT_EQ(diagnosis.Diagnostics[0].Path, "download.retries");
  EXPECT_EQ(diagnosis.Diagnostics[0].Where, (SourcePosition{25, 1, 26}));
  EXPECT_EQ(diagnosis.Diagnostics[0].Members, std::vector{Member("download", "retries")});
  EXPECT_EQ(diagnosis.Diagnostics[1].Path, "download.retry_sleep[2]");
  EXPECT_EQ(diagnosis.Diagnostics[1].Where, (SourcePosition{69, 2, 38}));
  // A null of a record list is no record, but counts in the path and the place.
  EXPECT_EQ(diagnosis.Diagnostics[2].Path, "post_processing.replace_in_metadata[1]");
  EXPECT_EQ(diagnosis.Diagnostics[2].Message,
            "post_processing.replace_in_metadata[1]: argument 2 of --replace-in-metadata holds a NUL byte, which no "
            "command line can carry");
  EXPECT_EQ(diagnosis.Diagnostics[2].Where->Column, 52u);

  // Without validation only what no command line can carry is left.
  const Diagnosis unvalidated = Diagnose(json, {.Validate = false});
  ASSERT_EQ(unvalidated.Diagnostics.size(), 1u);
  EXPECT_EQ(unvalidated.Diagnostics[0].Path, "post_processing.replace_in_metadata[1]");
}

void ExpectSame(const std::string& json, const DiagnoseOptions& options = {}) {
  const Diagnosis whole = Diagnose(json, options);
  const DeferredDiagnosis deferred = DiagnoseDeferred(json, options);
  ASSERT_EQ(whole.Diagnostics.size(), deferred.Diagnostics.size());
  for (std::size_t i = 0; i < whole.Diagnostics.size(); ++i) {
    EXPECT_EQ(whole.Diagnostics[i].Message, deferred.Diagnostics[i].Message);
    EXPECT_EQ(whole.Diagnostics[i].Where, deferred.Diagnostics[i].Where);
    EXPECT_EQ(whole.Diagnostics[i].Level, deferred.Diagnostics[i].Level);
  }
  EXPECT_EQ(whole.Ok(), deferred.Ok());
}

// Long lists are checked in pieces when they stay in the text; a refusal far into one is found at
// its element all the same.
TEST(Diagnose, ListsLeftInTheTextGiveTheSameDiagnostics) {
  std::string json = R"({"download": {"retries": "x", "retry_sleep": [)";
  const std::size_t count = 150000;
  for (std::size_t i = 0; i < count; ++i) json += i == 0 ? "\"1\"" : ",\"1\"";
  json += R"(,"abc"]}, "general": {"config_locations": ["a", "b\u0000"]}, "geo_restriction": {"xff": "zz)" "\xff" R"("}})";
  ExpectSame(json);
  ExpectSame(json, {.Lenient = true, .Validate = false});
  std::vector<std::string> paths;
  for (const Diagnostic& d : Diagnose(json).Diagnostics) paths.push_back(d.Path);
  EXPECT_EQ(paths, (std::vector<std::string>{"download.retries", "download.retry_sleep[150000]",
                                             "general.config_locations[1]", "geo_restriction.xff"}));

  for (const char* small : {R"({"network": {"force_ipv4": true, "proxy": "a", "Proxy": "b"}})",
                            R"({"verbosity_simulation": {"print_to_file": [{"template": "\u0000", "file": "f"}, null]}})",
                            R"({"video_selection": {"no_playlist": true, "yes_playlist": true}})"}) {
    SCOPED_TRACE(small);
    ExpectSame(small);
  }
}

}  // namespace
}  // namespace dravik
