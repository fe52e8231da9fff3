// Conversion and validation of the option groups and of the whole configuration.
//
// One generic implementation walks a group's member table; the sixteen groups' ToFlags and
// Validate are generated from the table below and do nothing but call it.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "dravik/config.hpp"
#include "dravik/errors.hpp"
#include "dravik/flag.hpp"
#include "dravik/quote.hpp"
#include "dravik/table.hpp"

namespace dravik {

namespace {

Flag MakeFlag(const table::MemberInfo& info, bool repeatable, std::vector<Arg> args) {
  return Flag{std::string(info.id), std::string(info.flag), repeatable, std::move(args)};
}

// What one member emits, chosen by its storage type. Kinds that share a storage type convert
// alike: the enumerated kinds are texts here, and only validation looks at their values.

void Emit(const table::MemberInfo& info, const std::optional<bool>& value, Flags& out) {
  // A switch: present only when set and true.
  if (value.value_or(false)) out.Add(MakeFlag(info, false, {}));
}

void Emit(const table::MemberInfo& info, const std::optional<std::string>& value, Flags& out) {
  // The empty text is a value like any other and still gives its flag.
  if (value) out.Add(MakeFlag(info, false, {Arg(*value)}));
}

void Emit(const table::MemberInfo& info, const std::optional<std::int64_t>& value, Flags& out) {
  if (value) out.Add(MakeFlag(info, false, {Arg(*value)}));
}

void Emit(const table::MemberInfo& info, const std::optional<double>& value, Flags& out) {
  // Stays a double even when whole, so that 10 prints as a number, not as an integer.
  if (value) out.Add(MakeFlag(info, false, {Arg(*value)}));
}

void Emit(const table::MemberInfo& info, const std::vector<std::string>& list, Flags& out) {
  for (const std::string& element : list) out.Add(MakeFlag(info, true, {Arg(element)}));
}

// The record lists (print_to_file, replace_in_metadata): one repeatable flag per record, whose
// arguments are the record's fields in field order, empty ones included. The reader drops a null
// element of such a list instead of storing a record for it, so every element here is a record.
template <class R>
  requires requires { table::RecordTraits<R>::kFields; }
void Emit(const table::MemberInfo& info, const std::vector<R>& records, Flags& out) {
  constexpr auto& fields = table::RecordTraits<R>::kFields;
  for (const R& record : records) {
    std::vector<Arg> args;
    args.reserve(fields.size());
    for (const auto& field : fields) args.emplace_back(std::in_place_type<std::string>, record.*(field.field));
    out.Add(MakeFlag(info, true, std::move(args)));
  }
}

template <class G>
Flags GroupToFlags(const G& group) {
  Flags out;
  for (const auto& member : table::GroupTraits<G>::kMembers) {
    std::visit([&](auto field) { Emit(member.info, group.*field, out); }, member.field);
  }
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
  // IDs of the non-repeatable flags kept so far; the views point into records that `joined` keeps.
  std::unordered_set<std::string_view> taken;
  table::ForEachGroup(*this, [&](const auto& group) {
    const Flags flags = group.ToFlags();
    for (const Flags::Ref& ref : flags.refs()) {
      // Repeatable flags are always kept and claim no ID.
      if (!ref->AllowsMultiple && !taken.insert(ref->ID).second) continue;
      joined.Add(ref);
    }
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
