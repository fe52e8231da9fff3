// SPDX-License-Identifier: MIT
// The member catalogue of the public API. Its records are views, and views in the program's data
// would be relocated at every start, used or not; so the records are filled on first use from the
// table's texts, which need no relocation.
#include "dravik/catalogue.hpp"

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "dravik/table/kinds.hpp"
#include "dravik/table/table.hpp"

namespace dravik {
namespace {

using table::kGroupCount;
using table::kMemberCount;

struct Catalogue {
  Catalogue() {
    for (std::size_t g = 0; g < kGroupCount; ++g) {
      const std::size_t first = table::kFirstMember[g];
      const std::size_t count = table::kFirstMember[g + 1] - first;
      groups[g] = GroupInfo{g, table::kGroupKeys[g], table::kRecordNames[g], std::span(members).subspan(first, count)};
      for (std::size_t i = first; i < first + count; ++i) {
        MemberInfo& member = members[i];
        member.Index = i;
        member.Group = table::kGroupKeys[g];
        member.Key = table::MemberTextOf(i, table::MemberText::kKey);
        member.Name = table::MemberTextOf(i, table::MemberText::kName);
        member.Flag = table::MemberTextOf(i, table::MemberText::kFlag);
        member.ID = table::MemberTextOf(i, table::MemberText::kID);
        table::WithKind(table::kMemberKinds[i], [&](auto traits) {
          using K = decltype(traits);
          member.Kind = K::kName;
          member.Repeats = K::kRepeats;
          member.Fields = table::FieldKeysOf<K>();
          member.Values = K::kValues;
        });
      }
    }
  }

  std::array<MemberInfo, kMemberCount> members{};
  std::array<GroupInfo, kGroupCount> groups{};
};

const Catalogue& TheCatalogue() {
  static const Catalogue catalogue;
  return catalogue;
}

}  // namespace

std::span<const GroupInfo> Groups() { return TheCatalogue().groups; }

std::span<const MemberInfo> Members() { return TheCatalogue().members; }

const MemberInfo* FindMember(std::string_view group, std::string_view key) {
  for (const GroupInfo& info : Groups()) {
    if (info.Key != group) continue;
    for (const MemberInfo& member : info.Members) {
      if (member.Key == key) return &member;
    }
  }
  return nullptr;
}

}  // namespace dravik
