// SPDX-License-Identifier: MIT
// The member catalogue, checked against the group tables as the documentation lists them.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dravik/catalogue.hpp"
#include "dravik/config.hpp"
#include "dravik/table/table.hpp"

namespace dravik {
namespace {

using Texts = std::vector<std::string_view>;

// Checks the catalogue of configuration members from three sides: literal tables written out here,
// the constant tables in dravik::table, and the flags a parsed configuration emits. Groups() and
// Members() are walked together to prove they describe the same objects, and FindMember is tried
// with keys that exist and keys that do not. Spans have no equality operator, so Of copies them
// into vectors, which compare by content. Container sizes are asserted before indexing where an
// index could otherwise run past the end.
Texts Of(std::span<const std::string_view> values) { return {values.begin(), values.end()}; }

// The counts add up to the 276 checked at the end. Adding a member to a group means changing its
// count here and both totals.
TEST(Catalogue, GroupsInOrderWithTheirMemberCounts) {
  const std::vector<std::pair<std::string_view, std::size_t>> expected = {
      {"general", 24},          {"network", 8},         {"geo_restriction", 6}, {"video_selection", 28},
      {"download", 27},         {"filesystem", 40},     {"thumbnail", 4},       {"internet_shortcut", 4},
      {"verbosity_simulation", 32}, {"workarounds", 12}, {"video_format", 18},  {"subtitle", 8},
      {"authentication", 14},   {"post_processing", 40}, {"sponsor_block", 5},  {"extractor", 6},
  };
  // Asserted rather than expected, because the loop indexes Groups() by positions taken from the
  // expected list.
  ASSERT_EQ(Groups().size(), expected.size());
  // Runs on across groups and is not reset: general takes 0 to 23, so the first member of network
  // must have index 24.
  std::size_t next = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const GroupInfo& group = Groups()[i];
    EXPECT_EQ(group.Index, i);
    EXPECT_EQ(group.Key, expected[i].first);
    EXPECT_EQ(group.Members.size(), expected[i].second) << group.Key;
    for (const MemberInfo& member : group.Members) {
      // Members are numbered across groups, and each names its group.
      EXPECT_EQ(member.Index, next++);
      EXPECT_EQ(member.Group, group.Key);
      // Compares addresses, not contents: a group's members have to be the very elements of
      // Members(), not equal copies of them.
      EXPECT_EQ(&Members()[member.Index], &member);
    }
  }
  EXPECT_EQ(next, 276u);
  EXPECT_EQ(Members().size(), 276u);
  EXPECT_EQ(Groups()[0].Record, "FlagsGeneral");
  EXPECT_EQ(Groups()[14].Record, "FlagsSponsorBlock");
}

// The records are filled at run time from the table's texts; they must say what the constant
// table says, which the generated documentation is written from.
TEST(Catalogue, RecordsAreTheConstantTable) {
  ASSERT_EQ(Members().size(), table::kAllMembers.size());
  for (const MemberInfo& want : table::kAllMembers) {
    // Looked up by the wanted index instead of by loop position, so the Index comparison below
    // also proves that a record stands at the place its own number names.
    const MemberInfo& got = Members()[want.Index];
    SCOPED_TRACE(want.Key);
    EXPECT_EQ(got.Index, want.Index);
    EXPECT_EQ(got.Group, want.Group);
    EXPECT_EQ(got.Key, want.Key);
    EXPECT_EQ(got.Name, want.Name);
    EXPECT_EQ(got.Kind, want.Kind);
    EXPECT_EQ(got.Flag, want.Flag);
    EXPECT_EQ(got.ID, want.ID);
    EXPECT_EQ(got.Repeats, want.Repeats);
    EXPECT_EQ(Of(got.Fields), Of(want.Fields));
    EXPECT_EQ(Of(got.Values), Of(want.Values));
  }
  for (const GroupInfo& want : table::kGroups) {
    const GroupInfo& got = Groups()[want.Index];
    EXPECT_EQ(got.Key, want.Key);
    EXPECT_EQ(got.Record, want.Record);
    // The count is enough here, since the loop above has compared the contents of the members and
    // the test before ties group members to Members() by address.
    EXPECT_EQ(got.Members.size(), want.Members.size());
  }
}

// Samples with plain, list, record and option kinds, spelled out by hand. They show that the
// identifier cannot be worked out from the key or flag: force_ipv_4 has the flag --force-ipv4 and
// the identifier source_address.
TEST(Catalogue, MembersOfEveryKind) {
  struct Row {
    std::string_view group, key, name, kind, flag, id;
    bool repeats;
    Texts fields, values;
  };
  const Row rows[] = {
      {"general", "no_update", "NoUpdate", "bool", "--no-update", "update_self", false, {}, {}},
      {"general", "use_extractors", "UseExtractors", "string", "--use-extractors", "allowed_extractors", false, {}, {}},
      {"general", "config_locations", "ConfigLocations", "string list", "--config-locations", "config_locations", true,
       {}, {}},
      {"general", "preset_alias", "PresetAlias", "string list", "--preset-alias", "preset-alias", true, {}, {}},
      {"network", "socket_timeout", "SocketTimeout", "float", "--socket-timeout", "socket_timeout", false, {}, {}},
      {"network", "force_ipv_4", "ForceIPv4", "bool", "--force-ipv4", "source_address", false, {}, {}},
      {"video_selection", "playlist_start", "PlaylistStart", "int", "--playlist-start", "playliststart", false, {}, {}},
      {"verbosity_simulation", "print_to_file", "PrintToFile", "list of FlagPrintToFile", "--print-to-file",
       "print_to_file", true, {"template", "file"}, {}},
      {"post_processing", "replace_in_metadata", "ReplaceInMetadata", "list of FlagReplaceInMetadata",
       "--replace-in-metadata", "parse_metadata", true, {"fields", "regex", "replace"}, {}},
      {"post_processing", "concat_playlist", "ConcatPlaylist", "ConcatPlaylistOption", "--concat-playlist",
       "concat_playlist", false, {}, {"never", "always", "multi_video"}},
      {"post_processing", "fixup", "Fixup", "FixupOption", "--fixup", "fixup", false, {},
       {"never", "ignore", "warn", "detect_or_warn", "force"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.key);
    const MemberInfo* member = FindMember(row.group, row.key);
    // Has to stop the test on null, because the lines below dereference the pointer.
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->Name, row.name);
    EXPECT_EQ(member->Kind, row.kind);
    EXPECT_EQ(member->Flag, row.flag);
    EXPECT_EQ(member->ID, row.id);
    EXPECT_EQ(member->Repeats, row.repeats);
    EXPECT_EQ(Of(member->Fields), row.fields);
    EXPECT_EQ(Of(member->Values), row.values);
  }
  // Keys as the table spells them, in the group that has them.
  EXPECT_EQ(FindMember("network", "force_ipv4"), nullptr);
  // Lookup does not fold case in the group name, and the next two lines expect null for a key
  // asked of another group and for an unknown group.
  EXPECT_EQ(FindMember("NETWORK", "proxy"), nullptr);
  EXPECT_EQ(FindMember("filesystem", "proxy"), nullptr);
  EXPECT_EQ(FindMember("nope", "proxy"), nullptr);
}

TEST(Catalogue, KindsOfTheTwoGroupsWithSpecialKinds) {
  // Tallies the kinds of one group. Comparing whole maps means that an unexpected kind fails as
  // well as a wrong count; an unknown group would give an empty map.
  auto kinds = [](std::string_view group) {
    std::map<std::string_view, int> count;
    for (const GroupInfo& info : Groups()) {
      if (info.Key != group) continue;
      for (const MemberInfo& member : info.Members) ++count[member.Kind];
    }
    return count;
  };
  EXPECT_EQ(kinds("verbosity_simulation"),
            (std::map<std::string_view, int>{
                {"bool", 28}, {"string", 1}, {"float", 1}, {"string list", 1}, {"list of FlagPrintToFile", 1}}));
  EXPECT_EQ(kinds("post_processing"), (std::map<std::string_view, int>{{"bool", 23},
                                                                       {"string", 10},
                                                                       {"string list", 4},
                                                                       {"list of FlagReplaceInMetadata", 1},
                                                                       {"ConcatPlaylistOption", 1},
                                                                       {"FixupOption", 1}}));
}

// Every flag of the every-member fixture comes from a member with its flag text and identifier,
// and is repeatable exactly when the catalogue says so.
TEST(Catalogue, AgreesWithTheFlagsTheMembersEmit) {
  // A file that cannot be opened leaves json empty without an error at this point, so the result
  // of ReadConfig is the first thing that can report it.
  std::ifstream in(DRAVIK_TEST_DATA "/all_members.json", std::ios::binary);
  const std::string json{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const auto config = ReadConfig(json);
  ASSERT_TRUE(config) << config.error().Message();
  std::size_t checked = 0;
  for (const Flag& flag : config->ToFlags()) {
    // Matches on flag text and identifier together, so a member that has the right flag but a
    // different identifier does not count as found.
    const auto member = std::find_if(Members().begin(), Members().end(), [&](const MemberInfo& m) {
      return m.Flag == flag.Flag && m.ID == flag.ID;
    });
    ASSERT_NE(member, Members().end()) << flag.String();
    EXPECT_EQ(member->Repeats, flag.AllowsMultiple) << flag.String();
    ++checked;
  }
  // Keeps the test from passing on a fixture that yields few or no flags, in which case the loop
  // would have checked next to nothing.
  EXPECT_GT(checked, 200u);
}

}  // namespace
}  // namespace dravik
