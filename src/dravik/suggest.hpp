// SPDX-License-Identifier: MIT
// What to suggest for a key that selects nothing: a key of the same object that was probably
// meant, or another group that has a member of that name.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace dravik::suggest {

// The keys of one object of the configuration: the group keys, a group's member keys, or the
// fields of a record.
struct KeySet {
  std::string_view name;  // the group's key, for the member keys of a group
  std::span<const std::string_view> keys;
};

struct Suggestion {
  enum class Kind {
    kNone,
    kKey,    // `key` is the key of the same object that was probably meant
    kGroup,  // `key` is a member of the other group `group`
  };
  Kind kind = Kind::kNone;
  std::string_view key;    // as the table spells it
  std::string_view group;  // for kGroup
};

// The number of single-character insertions, deletions, substitutions and swaps of neighbours
// that turn `a` into `b`, ASCII letters compared without regard to case.
std::size_t EditDistance(std::string_view a, std::string_view b);

// For `key`, unknown among `siblings`: a sibling that equals it once underscores and case are
// ignored ("force_ipv4" for "force_ipv_4"); else the first of `groups` that has a member that
// equals it so; else the closest sibling within an edit distance of 2 (the first of equally
// close ones); else nothing. Case means ASCII case here, which is all the table's keys have.
Suggestion Suggest(std::string_view key, std::span<const std::string_view> siblings,
                   std::span<const KeySet> groups = {});

}  // namespace dravik::suggest
