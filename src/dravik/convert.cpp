// Conversion and validation of the option groups and of the whole configuration.
//
// Conversion itself is the walk of emit.hpp; here it only builds Flag records. The sixteen groups'
// ToFlags and Validate are generated from the member table and do nothing but call the generic code.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "dravik/config.hpp"
#include "dravik/emit.hpp"
#include "dravik/errors.hpp"
#include "dravik/flag.hpp"
#include "dravik/quote.hpp"
#include "dravik/table.hpp"

namespace dravik {

namespace {

// A fresh record for one flag of the walk.
Flag MakeFlag(const table::MemberInfo& info, bool repeatable, std::span<const emit::ArgView> args) {
  Flag flag{std::string(info.id), std::string(info.flag), repeatable, {}};
  flag.Args.reserve(args.size());
  for (const emit::ArgView& arg : args) {
    std::visit(
        [&](auto value) {
          using T = decltype(value);
          // Texts become owned strings; the record must not point into the configuration.
          using Stored = std::conditional_t<std::is_same_v<T, std::string_view>, std::string, T>;
          flag.Args.emplace_back(std::in_place_type<Stored>, value);
        },
        arg);
  }
  return flag;
}

template <class G>
Flags GroupToFlags(const G& group) {
  Flags out;
  std::string scratch;
  emit::EachGroupFlag(group, nullptr, scratch,
                      [&](std::size_t, const table::MemberInfo& info, bool repeatable,
                          std::span<const emit::ArgView> args) { out.Add(MakeFlag(info, repeatable, args)); });
  return out;
}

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
  using Traits = table::GroupTraits<G>;
  for (const auto& member : Traits::kMembers) {
    const auto allowed = table::AllowedValues(member.info.kind);
    if (allowed.empty()) continue;
    const auto* field = std::get_if<std::optional<std::string> G::*>(&member.field);
    if (field == nullptr) continue;
    const std::optional<std::string>& value = group.**field;
    if (!value || std::find(allowed.begin(), allowed.end(), *value) != allowed.end()) continue;

    std::string path = JoinPath(Traits::kKey, member.info.key);
    std::string message = "invalid value for " + path + ": " + Quote(*value) +
                          " (expected one of: " + ListText(allowed) + ")";
    errors.emplace_back(std::string(member.info.id), std::move(path), std::string(member.info.flag),
                        MakeError(std::move(message)));
  }
}

// Non-repeatable flags that share an ID. The IDs are taken in order of first occurrence so that
// the records come out the same on every call; the flags of one ID stay in emission order.
void CheckDuplicates(std::string_view group_key, const Flags& flags, std::vector<ErrJSONParsingFlag>& errors) {
  std::vector<std::pair<std::string_view, std::vector<const Flag*>>> by_id;
  for (const Flag& flag : flags) {
    if (flag.AllowsMultiple) continue;
    auto it = std::find_if(by_id.begin(), by_id.end(), [&](const auto& entry) { return entry.first == flag.ID; });
    if (it == by_id.end()) {
      by_id.emplace_back(flag.ID, std::vector<const Flag*>{&flag});
    } else {
      it->second.push_back(&flag);
    }
  }
  for (const auto& [id, sharing] : by_id) {
    if (sharing.size() < 2) continue;
    // The path names the ID, not a member's key: the conflict belongs to the yt-dlp option.
    const std::string path = JoinPath(group_key, id);
    const std::string prefix = "duplicate flag (with conflicting ID " + Quote(id) + ") found: ";
    for (const Flag* flag : sharing) {
      errors.emplace_back(std::string(id), path, flag->Flag, MakeError(prefix + flag->Flag));
    }
  }
}

template <class G>
std::optional<ErrMultipleJSONParsingFlags> ValidateGroup(const G& group) {
  std::vector<ErrJSONParsingFlag> errors;
  CheckEnumerations(group, errors);
  CheckDuplicates(table::GroupTraits<G>::kKey, GroupToFlags(group), errors);
  if (errors.empty()) return std::nullopt;
  return ErrMultipleJSONParsingFlags(std::move(errors));
}

}  // namespace

#define DRAVIK_GROUP(Group, key, count)                                                                    \
  Flags Flags##Group::ToFlags() const { return GroupToFlags(*this); }                                      \
  std::optional<ErrMultipleJSONParsingFlags> Flags##Group::Validate() const { return ValidateGroup(*this); }
#define DRAVIK_MEMBER(Group, Name, key, kind, flag, id)
#define DRAVIK_GROUP_END(Group)
#include "dravik/options.def"
#undef DRAVIK_GROUP
#undef DRAVIK_MEMBER
#undef DRAVIK_GROUP_END

Flags FlagConfig::ToFlags() const {
  Flags joined;
  emit::EachFlag(*this, nullptr, [&](const table::MemberInfo& info, bool repeatable, std::span<const emit::ArgView> args) {
    joined.Add(MakeFlag(info, repeatable, args));
  });
  return joined;
}

std::optional<ErrJoined> FlagConfig::Validate() const {
  std::vector<ErrorPtr> failed;
  table::ForEachGroup(*this, [&](const auto& group) {
    if (auto err = group.Validate()) failed.push_back(std::make_shared<ErrMultipleJSONParsingFlags>(std::move(*err)));
  });
  if (failed.empty()) return std::nullopt;
  return ErrJoined(std::move(failed));
}

}  // namespace dravik
