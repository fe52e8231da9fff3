// SPDX-License-Identifier: MIT
// Validation of the option groups and of the whole configuration, and its error records.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "dravik/config.hpp"
#include "dravik/errors.hpp"
#include "dravik/table/table.hpp"
#include "dravik/visit.hpp"

namespace dravik {
namespace {

// The four texts of one ErrJSONParsingFlag, flattened so that a whole error list can be compared
// with one EXPECT_EQ. The expected lists fill it by position, so the order id, path, flag, err
// must not change.
struct Record {
  std::string id, path, flag, err;
  bool operator==(const Record&) const = default;
};

// Keeps the order of `group.Errors`, so a comparison checks the order of reporting too. An error
// without a cause turns into "<no Err>" and shows up as a mismatch instead of a null dereference.
std::vector<Record> Records(const ErrMultipleJSONParsingFlags& group) {
  std::vector<Record> out;
  for (const ErrJSONParsingFlag& e : group.Errors) {
    out.push_back({e.ID, e.JSONPath, e.Flag, e.Err ? e.Err->Message() : "<no Err>"});
  }
  return out;
}

// GoogleTest finds this by argument-dependent lookup when a comparison fails, so it has to stay in
// the namespace of Record.
void PrintTo(const Record& r, std::ostream* os) { *os << "{" << r.id << ", " << r.path << ", " << r.flag << ", " << r.err << "}"; }

const std::string kIgnoreErrors =
    R"(error while parsing json at path "general.ignoreerrors" (flag: "--ignore-errors", id: "ignoreerrors"): )"
    R"(duplicate flag (with conflicting ID "ignoreerrors") found: --ignore-errors)";
const std::string kAbortOnError =
    R"(error while parsing json at path "general.ignoreerrors" (flag: "--abort-on-error", id: "ignoreerrors"): )"
    R"(duplicate flag (with conflicting ID "ignoreerrors") found: --abort-on-error)";
// Errors of one group are joined by a single space inside the brackets. Built at run time from the
// two strings above, so it must stay below them.
const std::string kGeneralMessage = "multiple errors while parsing json: [" + kIgnoreErrors + " " + kAbortOnError + "]";

// Two switches that share the ID "ignoreerrors", both true: the General group fails with exactly
// two records and no other group fails.
FlagConfig IgnoreAndAbort() {
  FlagConfig config;
  config.General.IgnoreErrors = true;
  config.General.AbortOnError = true;
  return config;
}

TEST(Validate, EmptyConfigurationIsValid) {
  const FlagConfig config;
  EXPECT_TRUE(config.Validate());
  table::ForEachGroup(config, [](const auto& group) { EXPECT_TRUE(group.Validate()); });
  // A group that is absent, passed as a null pointer, counts as valid.
  EXPECT_TRUE(Validate<FlagsPostProcessing>(nullptr));
}

TEST(Validate, SharedIdReportsEveryFlagWithItsMessage) {
  const FlagConfig config = IgnoreAndAbort();

  const auto valid = config.General.Validate();
  ASSERT_FALSE(valid);
  // A reference into `valid`, which therefore has to be a named variable that outlives it.
  const ErrMultipleJSONParsingFlags& group = valid.error();
  const std::string dup = R"(duplicate flag (with conflicting ID "ignoreerrors") found: )";
  EXPECT_EQ(Records(group), (std::vector<Record>{
                                 {"ignoreerrors", "general.ignoreerrors", "--ignore-errors", dup + "--ignore-errors"},
                                 {"ignoreerrors", "general.ignoreerrors", "--abort-on-error", dup + "--abort-on-error"},
                             }));
  EXPECT_EQ(group.Errors[0].Message(), kIgnoreErrors);
  EXPECT_EQ(group.Errors[1].Message(), kAbortOnError);
  EXPECT_EQ(group.Message(), kGeneralMessage);

  // With one group failing, the configuration's message is the group's.
  const auto joined = config.Validate();
  ASSERT_FALSE(joined);
  EXPECT_EQ(joined.error().Message(), kGeneralMessage);

  // It still converts, keeping the first flag only.
  ASSERT_EQ(config.ToFlags().size(), 1u);
  // Validation and conversion are independent: the same configuration that fails above gives one
  // flag here, --abort-on-error being dropped as the second of its ID.
  EXPECT_EQ(config.ToFlags()[0].Flag, "--ignore-errors");
}

TEST(Validate, ErrorChainsReachTheRecordsAndTheirCause) {
  const auto valid = IgnoreAndAbort().Validate();
  ASSERT_FALSE(valid);
  const ErrInvalidConfig& joined = valid.error();
  ASSERT_EQ(joined.Errors.size(), 1u);
  ASSERT_EQ(joined.Unwrap().size(), 1u);
  // Compares addresses, not texts: unwrapping hands out pointers to the records stored in
  // `joined`, so they are good only while `valid` lives.
  EXPECT_EQ(joined.Unwrap()[0], &joined.Errors[0]);

  // Callers that know only Error find the group's record through the chain.
  const auto* group = As<ErrMultipleJSONParsingFlags>(&joined);
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->Errors.size(), 2u);
  // The group record has no unwrapping of its own; each field-level record wraps its Err.
  EXPECT_TRUE(group->Unwrap().empty());

  const ErrJSONParsingFlag& first = group->Errors[0];
  ASSERT_EQ(first.Unwrap().size(), 1u);
  EXPECT_EQ(first.Unwrap()[0], first.Err.get());
  const auto* cause = As<ErrMessage>(&first);
  ASSERT_NE(cause, nullptr);
  // The cause found through the chain is the very object `Err` owns, not a copy with the same
  // text.
  EXPECT_EQ(cause, first.Err.get());
  EXPECT_EQ(cause->Message(), R"(duplicate flag (with conflicting ID "ignoreerrors") found: --ignore-errors)");
}

// Each case sets members on a fresh configuration and lists the flags that must be reported,
// flattened over all failing groups. An empty list means that nothing may be reported.
TEST(Validate, WhichFlagsConflict) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*set)(FlagConfig&);
    std::vector<std::string> flags;  // the flags reported, in order
  };
  const std::vector<Case> cases = {
      {"three of one ID",
       [](FlagConfig& c) { c.General.IgnoreErrors = c.General.NoAbortOnError = c.General.AbortOnError = true; },
       {"--ignore-errors", "--no-abort-on-error", "--abort-on-error"}},
      {"a list and a switch of one ID",
       [](FlagConfig& c) {
         c.General.NoConfigLocations = true;
         // The list shares its ID with the switch above, yet no conflict is expected, not even
         // with two elements.
         c.General.ConfigLocations = {"a", "b"};
       },
       {}},
      {"a text member and a switch",
       [](FlagConfig& c) {
         // An empty text is still a set member: it conflicts with --force-ipv6 just as a real
         // address would.
         c.Network.SourceAddress = "";
         c.Network.ForceIPv6 = true;
       },
       {"--source-address", "--force-ipv6"}},
      {"false switches take no part",
       [](FlagConfig& c) {
         c.General.IgnoreErrors = true;
         // Set, but false, which leaves --ignore-errors as the only flag of the ID and so no
         // duplicate.
         c.General.AbortOnError = false;
       },
       {}},
      // IDs in order of first occurrence, each ID's flags together.
      {"two IDs",
       [](FlagConfig& c) {
         // Assigned before the other pair but expected after it: the report follows the order of
         // the flags in the group, not the order of setting.
         c.General.NoMarkWatched = c.General.MarkWatched = true;
         c.General.AbortOnError = c.General.IgnoreErrors = true;
         // A true switch whose ID no other set flag shares; it must not be swept into the report.
         c.General.FlatPlaylist = true;
       },
       {"--ignore-errors", "--abort-on-error", "--mark-watched", "--no-mark-watched"}},
      {"groups without shared IDs",
       [](FlagConfig& c) {
         c.InternetShortcut.WriteLink = c.InternetShortcut.WriteURLLink = true;
         c.InternetShortcut.WriteWeblocLink = c.InternetShortcut.WriteDesktopLink = true;
         // Equal elements within one list are not duplicates either.
         c.Workarounds.AddHeaders = {"a", "a"};
       },
       {}},
  };
  for (const Case& c : cases) {
    FlagConfig config;
    c.set(config);
    std::vector<std::string> got;
    if (const auto valid = config.Validate(); !valid) {
      for (const ErrMultipleJSONParsingFlags& group : valid.error().Errors) {
        for (const ErrJSONParsingFlag& e : group.Errors) got.push_back(e.Flag);
      }
    }
    EXPECT_EQ(got, c.flags) << c.name;
  }
}

TEST(Validate, TwoFailingGroupsJoinInGroupOrder) {
  FlagConfig config = IgnoreAndAbort();
  // IPv6 is set first, yet --force-ipv4 leads the expected message.
  config.Network.ForceIPv6 = true;
  config.Network.ForceIPv4 = true;

  const std::string network =
      "multiple errors while parsing json: ["
      R"(error while parsing json at path "network.source_address" (flag: "--force-ipv4", id: "source_address"): )"
      R"(duplicate flag (with conflicting ID "source_address") found: --force-ipv4 )"
      R"(error while parsing json at path "network.source_address" (flag: "--force-ipv6", id: "source_address"): )"
      R"(duplicate flag (with conflicting ID "source_address") found: --force-ipv6])";
  const auto valid = config.Validate();
  ASSERT_FALSE(valid);
  const ErrInvalidConfig& joined = valid.error();
  ASSERT_EQ(joined.Errors.size(), 2u);
  EXPECT_EQ(joined.Errors[0].Message(), kGeneralMessage);
  EXPECT_EQ(joined.Errors[1].Message(), network);
  // Groups are separated by a newline, while the errors inside a group are separated by a space.
  EXPECT_EQ(joined.Message(), kGeneralMessage + "\n" + network);
  EXPECT_EQ(joined.Unwrap().size(), 2u);
}

TEST(Validate, PostProcessingChecksValuesBeforeDuplicates) {
  FlagConfig config;
  // Set in the opposite order of the checks.
  config.PostProcessing.NoKeepVideo = true;
  config.PostProcessing.KeepVideo = true;
  // An empty text is checked like any other value and rejected, rather than taken as unset.
  config.PostProcessing.Fixup = "";
  // Differs from the accepted "always" only in its capital letter, so this also pins that case
  // matters.
  config.PostProcessing.ConcatPlaylist = "Always";

  const auto valid = config.PostProcessing.Validate();
  ASSERT_FALSE(valid);
  const ErrMultipleJSONParsingFlags& group = valid.error();
  const std::string dup = R"(duplicate flag (with conflicting ID "keepvideo") found: )";
  EXPECT_EQ(Records(group),
            (std::vector<Record>{
                {"concat_playlist", "post_processing.concat_playlist", "--concat-playlist",
                 R"(invalid value for post_processing.concat_playlist: "Always" (expected one of: [never always multi_video]))"},
                {"fixup", "post_processing.fixup", "--fixup",
                 R"(invalid value for post_processing.fixup: "" (expected one of: [never ignore warn detect_or_warn force]))"},
                {"keepvideo", "post_processing.keepvideo", "--keep-video", dup + "--keep-video"},
                {"keepvideo", "post_processing.keepvideo", "--no-keep-video", dup + "--no-keep-video"},
            }));
  EXPECT_EQ(group.Errors[0].Message(),
            R"(error while parsing json at path "post_processing.concat_playlist" (flag: "--concat-playlist", )"
            R"(id: "concat_playlist"): invalid value for post_processing.concat_playlist: "Always" )"
            R"((expected one of: [never always multi_video]))");
}

TEST(Validate, EnumeratedValues) {
  // Every listed value passes; anything else, compared byte for byte, fails with its quoted form.
  for (std::string_view value : AllConcatPlaylistOptions) {
    FlagConfig config;
    config.PostProcessing.ConcatPlaylist = std::string(value);
    EXPECT_TRUE(config.Validate()) << value;
  }
  for (std::string_view value : AllFixupOptions) {
    FlagConfig config;
    config.PostProcessing.Fixup = std::string(value);
    EXPECT_TRUE(config.Validate()) << value;
  }
  struct Case {
    std::string value, quoted;
  };
  // Nothing is trimmed before comparing, so a trailing space or newline is enough to fail. In the
  // quoted form, quotes and backslashes are escaped, the valid UTF-8 pair C3 B8 stays as it is,
  // and the control byte 01 and the stray byte FF become \x01 and \xff.
  const std::vector<Case> rejected = {
      {"never ", R"("never ")"}, {"warn\n", R"("warn\n")"}, {"say \"hi\"\\", R"("say \"hi\"\\")"},
      {"f\xC3\xB8rce", "\"f\xC3\xB8rce\""}, {"x\x01\xff", R"("x\x01\xff")"},
  };
  for (const Case& c : rejected) {
    FlagConfig config;
    config.PostProcessing.Fixup = c.value;
    const auto group = config.PostProcessing.Validate();
    ASSERT_FALSE(group) << c.quoted;
    ASSERT_EQ(group.error().Errors.size(), 1u);
    EXPECT_EQ(group.error().Errors[0].Err->Message(), "invalid value for post_processing.fixup: " + c.quoted +
                                                   " (expected one of: [never ignore warn detect_or_warn force])");
  }
}

TEST(Validate, LeavesTheConfigurationAloneAndRepeats) {
  FlagConfig config = IgnoreAndAbort();
  // Makes a second group fail beside General; the list and the number below are valid values that
  // must survive unchanged as well.
  config.PostProcessing.ConcatPlaylist = "sometimes";
  config.PostProcessing.ReplaceInMetadata = {{"title", "a", "b"}};
  config.Network.SocketTimeout = 1.5;
  const FlagConfig before = config;

  const auto first = config.Validate();
  // A second run on the same object must give the same message, so validation may not leave
  // anything behind that adds or hides errors.
  const auto second = config.Validate();
  ASSERT_FALSE(first);
  ASSERT_FALSE(second);
  EXPECT_EQ(first.error().Message(), second.error().Message());
  EXPECT_EQ(config, before);
}

// Validating what a deferred reading holds is how a program that never stores the lists checks a
// configuration; it finds what validating the whole configuration finds.
TEST(Validate, ListsLeftInTheInputChangeNothing) {
  // Checks the premise of the comparison below: each record list or string list is marked as
  // repeating. A list that did not repeat could take part in an ID conflict, and leaving it in the
  // input would then hide an error.
  for (const MemberInfo& member : Members()) {
    if (!member.Fields.empty() || member.Kind == "string list") {
      EXPECT_TRUE(member.Repeats) << member.Key;
    }
  }
  std::ifstream in(DRAVIK_TEST_DATA "/all_members.json", std::ios::binary);
  const std::string json{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const auto stored = ReadConfig(json);
  const auto deferred = ReadDeferred(json);
  ASSERT_TRUE(stored && deferred);
  const auto whole = stored->Validate();
  const auto without_lists = deferred->Config().Validate();
  // The document has to fail validation, or there would be no messages to compare and the test
  // would prove little.
  ASSERT_FALSE(whole);
  ASSERT_FALSE(without_lists);
  EXPECT_EQ(without_lists.error().Message(), whole.error().Message());
}

}  // namespace
}  // namespace dravik
