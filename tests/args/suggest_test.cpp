// SPDX-License-Identifier: MIT
// Suggestions for keys that select nothing, on small lists of keys.
#include "dravik/suggest.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

namespace dravik::suggest {
namespace {

using Kind = Suggestion::Kind;

TEST(ArgsEditDistance, CountsEditsAndSwapsOfNeighbours) {
  struct Case {
    std::string_view a, b;
    std::size_t distance;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"", "", 0},
           {"", "abc", 3},
           {"general", "general", 0},
           {"genral", "general", 1},       // one left out
           {"generall", "general", 1},     // one too many
           {"genaral", "general", 1},      // one wrong
           {"ingore_errors", "ignore_errors", 1},  // two swapped
           {"GENERAL", "general", 0},      // case is no edit
           {"abc", "cab", 2},
           {"network", "netwrok", 1},
           {"print", "exec", 5},
       }) {
    EXPECT_EQ(EditDistance(c.a, c.b), c.distance) << c.a << " / " << c.b;
    EXPECT_EQ(EditDistance(c.b, c.a), c.distance) << c.b << " / " << c.a;
  }
}

constexpr std::array<std::string_view, 5> kNetwork = {"proxy", "socket_timeout", "source_address", "force_ipv_4",
                                                      "force_ipv_6"};
constexpr std::array<std::string_view, 3> kFilesystem = {"output", "cookies", "cookies_from_browser"};
constexpr std::array<std::string_view, 2> kAuthentication = {"username", "password"};
constexpr std::array<KeySet, 3> kGroups = {{{"network", kNetwork}, {"filesystem", kFilesystem},
                                            {"authentication", kAuthentication}}};
constexpr std::array<std::string_view, 4> kGroupKeys = {"general", "network", "filesystem", "authentication"};
constexpr std::array<std::string_view, 3> kReplaceFields = {"fields", "regex", "replace"};

TEST(ArgsSuggest, NamesTheKeyOrTheGroupMeant) {
  struct Case {
    std::string_view key;
    std::span<const std::string_view> siblings;
    std::span<const KeySet> groups;
    Kind kind;
    std::string_view suggested;  // "key", or "group.key"
  };
  for (const Case& c : std::initializer_list<Case>{
           // Underscores and case ignored, whatever the edit distance.
           {"force_ipv4", kNetwork, kGroups, Kind::kKey, "force_ipv_4"},
           {"ForceIPv6", kNetwork, kGroups, Kind::kKey, "force_ipv_6"},
           {"SOCKETTIMEOUT", kNetwork, kGroups, Kind::kKey, "socket_timeout"},
           // A member of another group, so too, before any close key of this one.
           {"cookies", kAuthentication, kGroups, Kind::kGroup, "filesystem.cookies"},
           {"Output", kNetwork, kGroups, Kind::kGroup, "filesystem.output"},
           {"username", kNetwork, kGroups, Kind::kGroup, "authentication.username"},
           {"cookiesfrombrowser", kAuthentication, kGroups, Kind::kGroup, "filesystem.cookies_from_browser"},
           {"force_ipv4", kFilesystem, kGroups, Kind::kGroup, "network.force_ipv_4"},
           // Close keys, the closest first, the first of equally close ones.
           {"proxi", kNetwork, kGroups, Kind::kKey, "proxy"},
           {"socket_timeuot", kNetwork, kGroups, Kind::kKey, "socket_timeout"},
           {"force_ipv_5", kNetwork, kGroups, Kind::kKey, "force_ipv_4"},
           {"proxyxx", kNetwork, kGroups, Kind::kKey, "proxy"},
           {"genral", kGroupKeys, {}, Kind::kKey, "general"},
           {"netwrk", kGroupKeys, {}, Kind::kKey, "network"},
           {"field", kReplaceFields, {}, Kind::kKey, "fields"},
           // Nothing close: three edits are too many.
           {"replacement", kReplaceFields, {}, Kind::kNone, ""},
           {"proksie", kNetwork, kGroups, Kind::kNone, ""},
           {"proxyxxx", kNetwork, kGroups, Kind::kNone, ""},
           {"$schema", kGroupKeys, {}, Kind::kNone, ""},
           {"", kGroupKeys, kGroups, Kind::kNone, ""},
           // "cookie" is close to a member of filesystem, but only this object's keys count as typos.
           {"cookie", kAuthentication, kGroups, Kind::kNone, ""},
       }) {
    const Suggestion got = Suggest(c.key, c.siblings, c.groups);
    EXPECT_EQ(got.kind, c.kind) << c.key;
    const std::string suggested = got.kind == Kind::kGroup ? std::string(got.group) + "." + std::string(got.key)
                                                           : std::string(got.key);
    EXPECT_EQ(suggested, c.suggested) << c.key;
  }
}

}  // namespace
}  // namespace dravik::suggest
