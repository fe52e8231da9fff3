// SPDX-License-Identifier: MIT
// The member catalogue: every option group and member of a configuration as data, for tools and
// documentation that walk the table (a reference of the options, editor schemas, diagnostics that
// name JSON keys). Everything here is fixed at build time and lives as long as the program.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "dravik/export.hpp"

namespace dravik {

// One member of an option group.
struct MemberInfo {
  std::size_t Index;        // position among all members: groups in order, members in record order
  std::string_view Group;   // the JSON key of its group ("general")
  std::string_view Key;     // its JSON key inside the group ("no_update")
  std::string_view Name;    // its name in the group record ("NoUpdate")
  std::string_view Kind;    // "bool", "string", "int", "float", "string list", "list of FlagPrintToFile",
                            // "list of FlagReplaceInMetadata", "ConcatPlaylistOption" or "FixupOption"
  std::string_view Flag;    // the yt-dlp flag text of its flags ("--no-update"); no other member has it
  std::string_view ID;      // the yt-dlp identifier of its flags ("update_self")
  bool Repeats;             // its flags are repeatable (AllowsMultiple), as those of every list
  std::span<const std::string_view> Fields;  // a record list's field keys, in argument order
  std::span<const std::string_view> Values;  // an enumeration's allowed values, in list order
};

// One option group.
struct GroupInfo {
  std::size_t Index;                  // position among the groups, general first
  std::string_view Key;               // its JSON key in the configuration ("general")
  std::string_view Record;            // the name of its record ("FlagsGeneral")
  std::span<const MemberInfo> Members;  // in record order
};

// The sixteen groups in configuration order.
DRAVIK_API std::span<const GroupInfo> Groups();

// Every member, in the order of MemberInfo::Index.
DRAVIK_API std::span<const MemberInfo> Members();

// The member with JSON key `key` in the group with JSON key `group`, both spelled as the table
// spells them (lowercase); null when there is none.
DRAVIK_API const MemberInfo* FindMember(std::string_view group, std::string_view key);

}  // namespace dravik
