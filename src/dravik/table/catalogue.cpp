// The member catalogue of the public API, straight from the constexpr table.
#include "dravik/catalogue.hpp"

#include <span>
#include <string_view>

#include "dravik/table/table.hpp"

namespace dravik {

std::span<const GroupInfo> Groups() { return table::kGroups; }

std::span<const MemberInfo> Members() { return table::kAllMembers; }

const MemberInfo* FindMember(std::string_view group, std::string_view key) {
  for (const GroupInfo& info : table::kGroups) {
    if (info.Key != group) continue;
    for (const MemberInfo& member : info.Members) {
      if (member.Key == key) return &member;
    }
  }
  return nullptr;
}

}  // namespace dravik
