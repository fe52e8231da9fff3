// Conversion as a walk: every flag a configuration converts to is handed to a visitor as views,
// without building Flag records. The groups' ToFlags and FlagConfig::ToFlags are built on this walk,
// so the order of the flags and the removal of repeated IDs exist only here; the front end uses it
// to write lines straight into its output buffer.
//
// For the front end, string lists may also be read lazily: reading records where each list's JSON
// array sits in the input instead of storing its texts, and the walk decodes one element at a time
// into a reused buffer as it hands the flag over.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "dravik/config.hpp"
#include "dravik/errors.hpp"
#include "dravik/table.hpp"

namespace dravik::emit {

// One argument as conversion produces it.
using ArgView = std::variant<std::string_view, std::int64_t, double>;

// ---- Member positions ---------------------------------------------------------------------------

// The position of a group in the table, and of its first member among all members.
template <class G>
inline constexpr std::size_t kGroupPosition = 0;
#define DRAVIK_GROUP(Group, key, count) \
  template <>                           \
  inline constexpr std::size_t kGroupPosition<Flags##Group> = static_cast<std::size_t>(table::GroupIndex::Group);
#define DRAVIK_MEMBER(Group, Name, key, kind, flag, id)
#define DRAVIK_GROUP_END(Group)
#include "dravik/options.def"
#undef DRAVIK_GROUP
#undef DRAVIK_MEMBER
#undef DRAVIK_GROUP_END

inline constexpr std::array<std::size_t, table::kGroupCount> kFirstMember = [] {
  std::array<std::size_t, table::kGroupCount> first{};
  std::size_t next = 0;
  std::size_t group = 0;
#define DRAVIK_GROUP(Group, key, count) \
  first[group++] = next;                \
  next += std::size(table::GroupTraits<Flags##Group>::kMembers);
#define DRAVIK_MEMBER(Group, Name, key, kind, flag, id)
#define DRAVIK_GROUP_END(Group)
#include "dravik/options.def"
#undef DRAVIK_GROUP
#undef DRAVIK_MEMBER
#undef DRAVIK_GROUP_END
  return first;
}();

// For each member (in table order), the first member that carries the same ID: members with equal
// slots set the same yt-dlp option. A fixed table, so removing repeated IDs needs no hashing.
inline constexpr std::array<std::uint16_t, table::kMemberCount> kIdSlot = [] {
  std::array<std::uint16_t, table::kMemberCount> slots{};
  for (std::size_t i = 0; i < table::kMemberCount; ++i) {
    std::size_t first = i;
    for (std::size_t j = 0; j < i; ++j) {
      if (table::kAllIds[j].id == table::kAllIds[i].id) {
        first = j;
        break;
      }
    }
    slots[i] = static_cast<std::uint16_t>(first);
  }
  return slots;
}();

// ---- Lazily read string lists -------------------------------------------------------------------

// For each member, the text of its JSON array in the input, '[' to ']', when it is a string list
// read lazily; empty when the member was not given or was null. Only string lists are ever set.
// The input must outlive the views.
struct LazyLists {
  std::array<std::string_view, table::kMemberCount> arrays{};
};

// Reads a document like ReadConfig, with every check and message the same, except that string
// lists are recorded in `lists` and their members in `config` stay empty. Reading still verifies
// each list's syntax and element types, so the walk over the lists cannot fail.
ErrorPtr ReadConfigLazy(std::string_view json, FlagConfig& config, LazyLists& lists);

// The elements of an array recorded in LazyLists, decoded one by one exactly as reading stores
// them (escapes resolved, invalid UTF-8 as U+FFFD, null as the empty text).
class ListElements {
 public:
  explicit ListElements(std::string_view array);
  // Decodes the next element into `scratch` (replacing its content); false after the last one.
  bool Next(std::string& scratch);

 private:
  const char* p_;
  const char* end_;
};

// ---- The walk -----------------------------------------------------------------------------------

namespace detail {

// What one member emits, by its storage type; `visit(args, repeatable)`.
template <class Visit>
void Member(const std::optional<bool>& value, Visit& visit) {
  // A switch: present only when set and true.
  if (value.value_or(false)) visit(std::span<const ArgView>{}, false);
}

template <class Visit>
void Member(const std::optional<std::string>& value, Visit& visit) {
  // The empty text is a value like any other and still gives its flag.
  if (!value) return;
  const ArgView arg{std::string_view(*value)};
  visit(std::span(&arg, 1), false);
}

template <class T, class Visit>
  requires std::is_same_v<T, std::int64_t> || std::is_same_v<T, double>
void Member(const std::optional<T>& value, Visit& visit) {
  // A float stays a double even when whole, so that 10 prints as a number, not as an integer.
  if (!value) return;
  const ArgView arg{*value};
  visit(std::span(&arg, 1), false);
}

template <class Visit>
void Member(const std::vector<std::string>& list, Visit& visit) {
  for (const std::string& element : list) {
    const ArgView arg{std::string_view(element)};
    visit(std::span(&arg, 1), true);
  }
}

// The record lists: one repeatable flag per record, whose arguments are its fields in field
// order, empty ones included.
template <class R, class Visit>
  requires requires { table::RecordTraits<R>::kFields; }
void Member(const std::vector<R>& records, Visit& visit) {
  constexpr auto& fields = table::RecordTraits<R>::kFields;
  std::array<ArgView, fields.size()> args;
  for (const R& record : records) {
    for (std::size_t i = 0; i < fields.size(); ++i) args[i] = std::string_view(record.*(fields[i].field));
    visit(std::span<const ArgView>(args), true);
  }
}

}  // namespace detail

// Calls visit(member, info, repeatable, args) for each flag of `group`, member by member in record
// order; `member` is the member's position in the whole table. With `lists`, a string list recorded
// there is decoded from the input into `scratch`, one element per flag.
template <class G, class Visit>
void EachGroupFlag(const G& group, const LazyLists* lists, std::string& scratch, Visit&& visit) {
  constexpr auto& members = table::GroupTraits<G>::kMembers;
  constexpr std::size_t first = kFirstMember[kGroupPosition<G>];
  for (std::size_t i = 0; i < std::size(members); ++i) {
    const table::MemberInfo& info = members[i].info;
    const std::size_t member = first + i;
    if (lists != nullptr && !lists->arrays[member].empty()) {
      ListElements elements(lists->arrays[member]);
      while (elements.Next(scratch)) {
        const ArgView arg{std::string_view(scratch)};
        visit(member, info, true, std::span(&arg, 1));
      }
      continue;
    }
    auto emit = [&](std::span<const ArgView> args, bool repeatable) { visit(member, info, repeatable, args); };
    std::visit([&](auto field) { detail::Member(group.*field, emit); }, members[i].field);
  }
}

// Calls visit(info, repeatable, args) for each flag FlagConfig::ToFlags returns, in its order: the
// groups in table order, and of the non-repeatable flags that share an ID only the first.
template <class Visit>
void EachFlag(const FlagConfig& config, const LazyLists* lists, Visit&& visit) {
  std::array<bool, table::kMemberCount> taken{};
  std::string scratch;
  table::ForEachGroup(config, [&](const auto& group) {
    EachGroupFlag(group, lists, scratch,
                  [&](std::size_t member, const table::MemberInfo& info, bool repeatable,
                      std::span<const ArgView> args) {
                    // Repeatable flags are always kept and claim no ID.
                    if (!repeatable) {
                      bool& seen = taken[kIdSlot[member]];
                      if (seen) return;
                      seen = true;
                    }
                    visit(info, repeatable, args);
                  });
  });
}

// Appends the text form of one flag (&{ID Flag AllowsMultiple [args...]}, no line feed).
void AppendText(std::string& out, const table::MemberInfo& info, bool repeatable, std::span<const ArgView> args);

}  // namespace dravik::emit
