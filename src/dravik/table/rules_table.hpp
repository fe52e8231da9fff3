// SPDX-License-Identifier: MIT
// The value rules as data, for the reference and the schemas that tools/generate.cpp writes.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace dravik::table {

// What yt-dlp's option parser checks of one member's value.
struct ValueRule {
  std::size_t Member = 0;         // MemberInfo::Index
  std::string_view Takes;         // what yt-dlp takes, in the reference's words (Markdown)
  std::string_view Unjudged;      // what yt-dlp refuses that dravik lets through, and why; or empty
  std::string_view Pattern;       // an ECMA-262 pattern no looser than needed and never stricter
                                  // than yt-dlp, for the strict schema; or empty
  std::optional<double> Minimum;  // the least number yt-dlp takes (int and float members)
  bool ExclusiveMinimum = false;  // Minimum itself is refused
};

// Every rule, in member order; a member has at most one.
std::span<const ValueRule> ValueRules();

// The rule of the member with MemberInfo::Index `member`, or null.
const ValueRule* ValueRuleOf(std::size_t member);

}  // namespace dravik::table
