// SPDX-License-Identifier: MIT
// Validation of the option groups and of the whole configuration.
#include <algorithm>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dravik/catalogue.hpp"
#include "dravik/config.hpp"
#include "dravik/errors.hpp"
#include "dravik/quote.hpp"
#include "dravik/table/kinds.hpp"
#include "dravik/table/table.hpp"

namespace dravik {
namespace table {
namespace {

std::string JoinPath(std::string_view group_key, std::string_view name) {
  std::string path;
  path.reserve(group_key.size() + 1 + name.size());
  path += group_key;
  path += '.';
  path += name;
  return path;
}

// "[a b c]"
std::string ListText(std::span<const std::string_view> values) {
  std::string out = "[";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += ' ';
    out += values[i];
  }
  out += ']';
  return out;
}

// Enumerated members whose value is outside their list of allowed values, in record order. The
// path names the member's JSON key, since the value, not a flag, is at fault.
template <class G>
void CheckEnumerations(const G& group, std::vector<ErrJSONParsingFlag>& errors) {
  ForEachMember(
      [&](const auto& member, auto traits, const auto& value) {
        using K = decltype(traits);
        if constexpr (!K::kValues.empty()) {
          if (!value || std::find(K::kValues.begin(), K::kValues.end(), *value) != K::kValues.end()) return;
          const MemberInfo& info = Members()[member.index];
          std::string path = JoinPath(info.Group, info.Key);
          std::string message =
              "invalid value for " + path + ": " + Quote(*value) + " (expected one of: " + ListText(K::kValues) + ")";
          errors.emplace_back(std::string(info.ID), std::move(path), std::string(info.Flag),
                              MakeError(std::move(message)));
        }
      },
      group);
}

// Non-repeatable flags of the group that share an ID. A non-repeatable member emits at most one
// flag, so the flags are the set members themselves. The IDs are taken in order of first occurrence
// so that the records come out the same on every call; the flags of one ID stay in emission order.
template <class G>
void CheckDuplicates(const G& group, std::vector<ErrJSONParsingFlag>& errors) {
  std::vector<std::pair<std::string_view, std::vector<const MemberInfo*>>> by_id;
  ForEachMember(
      [&](const auto& member, auto traits, const auto& storage) {
        using K = decltype(traits);
        if constexpr (!K::kRepeats) {
          bool emits = false;
          K::Emit(storage, [&](std::span<const ArgView>) { emits = true; });
          if (!emits) return;
          const MemberInfo* info = &Members()[member.index];
          auto it = std::find_if(by_id.begin(), by_id.end(), [&](const auto& entry) { return entry.first == info->ID; });
          if (it == by_id.end()) {
            by_id.emplace_back(info->ID, std::vector<const MemberInfo*>{info});
          } else {
            it->second.push_back(info);
          }
        }
      },
      group);
  for (const auto& [id, sharing] : by_id) {
    if (sharing.size() < 2) continue;
    // The path names the ID, not a member's key: the conflict belongs to the yt-dlp option.
    const std::string path = JoinPath(GroupTraits<G>::kKey, id);
    const std::string prefix = "duplicate flag (with conflicting ID " + Quote(id) + ") found: ";
    for (const MemberInfo* info : sharing) {
      errors.emplace_back(std::string(id), path, std::string(info->Flag), MakeError(prefix + std::string(info->Flag)));
    }
  }
}

template <class G>
Expected<void, ErrMultipleJSONParsingFlags> ValidateGroup(const G& group) {
  std::vector<ErrJSONParsingFlag> errors;
  CheckEnumerations(group, errors);
  CheckDuplicates(group, errors);
  if (errors.empty()) return {};
  return Unexpected(ErrMultipleJSONParsingFlags(std::move(errors)));
}

}  // namespace
}  // namespace table

#define DRAVIK_GROUP(Group, key, count)                                             \
  Expected<void, ErrMultipleJSONParsingFlags> Flags##Group::Validate() const {      \
    return table::ValidateGroup(*this);                                             \
  }
#include "dravik/options.def"

Expected<void, ErrInvalidConfig> FlagConfig::Validate() const {
  std::vector<ErrMultipleJSONParsingFlags> failed;
  table::ForEachGroup(*this, [&](const auto& group) {
    if (auto valid = group.Validate(); !valid) failed.push_back(std::move(valid).error());
  });
  if (failed.empty()) return {};
  return Unexpected(ErrInvalidConfig(std::move(failed)));
}

}  // namespace dravik
