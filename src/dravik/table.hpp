// The member table expanded into constexpr descriptors that reading, conversion, validation and JSON
// writing walk. Nothing here allocates or runs at start-up.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string_view>
#include <variant>

#include "dravik/config.hpp"

namespace dravik::table {

// What every member has apart from its storage.
struct MemberInfo {
  std::string_view key;   // JSON key inside the group object
  std::string_view flag;  // yt-dlp flag text
  std::string_view id;    // yt-dlp identifier
  Kind kind;
};

// A pointer to the field of group record G that stores a member, one alternative per storage type.
template <class G>
using FieldPtr = std::variant<std::optional<bool> G::*, std::optional<std::string> G::*,
                              std::optional<std::int64_t> G::*, std::optional<double> G::*,
                              std::vector<std::string> G::*, std::vector<FlagPrintToFile> G::*,
                              std::vector<FlagReplaceInMetadata> G::*>;

template <class G>
struct Member {
  MemberInfo info;
  FieldPtr<G> field;
};

// The fields of the two record kinds, all texts.
template <class R>
struct Field {
  std::string_view key;
  std::string R::*field;
};

template <class R>
struct RecordTraits;
template <>
struct RecordTraits<FlagPrintToFile> {
  static constexpr std::array<Field<FlagPrintToFile>, 2> kFields = {{
      {"template", &FlagPrintToFile::Template},
      {"file", &FlagPrintToFile::File},
  }};
};
template <>
struct RecordTraits<FlagReplaceInMetadata> {
  static constexpr std::array<Field<FlagReplaceInMetadata>, 3> kFields = {{
      {"fields", &FlagReplaceInMetadata::Fields},
      {"regex", &FlagReplaceInMetadata::Regex},
      {"replace", &FlagReplaceInMetadata::Replace},
  }};
};

// The allowed values of an enumerated kind; empty for every other kind.
constexpr std::span<const std::string_view> AllowedValues(Kind kind) {
  switch (kind) {
    case Kind::ConcatPlaylist:
      return AllConcatPlaylistOptions;
    case Kind::Fixup:
      return AllFixupOptions;
    default:
      return {};
  }
}

// GroupTraits<FlagsX>: the group's JSON key and its members in record order.
template <class G>
struct GroupTraits;

#define DRAVIK_GROUP(Group, json_key, count)                     \
  template <>                                                    \
  struct GroupTraits<Flags##Group> {                             \
    using Record = Flags##Group;                                 \
    static constexpr std::string_view kKey = json_key;           \
    static constexpr std::size_t kStatedCount = count;           \
    static constexpr Member<Record> kMembers[] = {
#define DRAVIK_MEMBER(Group, Name, json_key, member_kind, flag_text, yt_id) \
  Member<Record>{{json_key, flag_text, yt_id, Kind::member_kind}, &Record::Name},
#define DRAVIK_GROUP_END(Group) \
  }                             \
  ;                             \
  }                             \
  ;
#include "dravik/options.def"
#undef DRAVIK_GROUP
#undef DRAVIK_MEMBER
#undef DRAVIK_GROUP_END

// The groups in FlagConfig order.
enum class GroupIndex : std::size_t {
#define DRAVIK_GROUP(Group, json_key, count) Group,
#define DRAVIK_MEMBER(Group, Name, json_key, member_kind, flag_text, yt_id)
#define DRAVIK_GROUP_END(Group)
#include "dravik/options.def"
#undef DRAVIK_GROUP
#undef DRAVIK_MEMBER
#undef DRAVIK_GROUP_END
  Count
};
inline constexpr std::size_t kGroupCount = static_cast<std::size_t>(GroupIndex::Count);

inline constexpr std::array<std::string_view, kGroupCount> kGroupKeys = {
#define DRAVIK_GROUP(Group, json_key, count) json_key,
#define DRAVIK_MEMBER(Group, Name, json_key, member_kind, flag_text, yt_id)
#define DRAVIK_GROUP_END(Group)
#include "dravik/options.def"
#undef DRAVIK_GROUP
#undef DRAVIK_MEMBER
#undef DRAVIK_GROUP_END
};

// Calls f(group) for each group of `config` in order; `config` may be const.
template <class Config, class F>
constexpr void ForEachGroup(Config& config, F&& f) {
#define DRAVIK_GROUP(Group, json_key, count) f(config.Group);
#define DRAVIK_MEMBER(Group, Name, json_key, member_kind, flag_text, yt_id)
#define DRAVIK_GROUP_END(Group)
#include "dravik/options.def"
#undef DRAVIK_GROUP
#undef DRAVIK_MEMBER
#undef DRAVIK_GROUP_END
}

// Calls f(group) for the group with index `index`.
template <class Config, class F>
constexpr void VisitGroup(Config& config, GroupIndex index, F&& f) {
  switch (index) {
#define DRAVIK_GROUP(Group, json_key, count) \
  case GroupIndex::Group:                    \
    f(config.Group);                         \
    return;
#define DRAVIK_MEMBER(Group, Name, json_key, member_kind, flag_text, yt_id)
#define DRAVIK_GROUP_END(Group)
#include "dravik/options.def"
#undef DRAVIK_GROUP
#undef DRAVIK_MEMBER
#undef DRAVIK_GROUP_END
    case GroupIndex::Count:
      return;
  }
}

template <class G>
using Traits = GroupTraits<std::remove_cvref_t<G>>;

// ---- Key lookup -------------------------------------------------------------------------------
// Keys are matched exactly or under simple case folding. Every key of the table is lowercase ASCII
// (checked below), and the only characters outside ASCII whose simple case folding is an ASCII
// character are U+017F (to s) and U+212A (to k), so folding a candidate key to lowercase ASCII and
// comparing it byte for byte decides both rules at once.

// A sorted index of up to N keys for binary search.
template <std::size_t N>
struct KeyIndex {
  std::array<std::string_view, N> keys{};
  std::array<std::size_t, N> slots{};

  // The slot of `folded`, or N when no key equals it.
  constexpr std::size_t Find(std::string_view folded) const {
    auto it = std::lower_bound(keys.begin(), keys.end(), folded);
    if (it == keys.end() || *it != folded) return N;
    return slots[static_cast<std::size_t>(it - keys.begin())];
  }
};

template <std::size_t N>
consteval KeyIndex<N> MakeKeyIndex(const std::array<std::string_view, N>& keys) {
  KeyIndex<N> index;
  std::array<std::size_t, N> order{};
  for (std::size_t i = 0; i < N; ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
  for (std::size_t i = 0; i < N; ++i) {
    index.keys[i] = keys[order[i]];
    index.slots[i] = order[i];
  }
  return index;
}

template <class G>
consteval auto MemberKeys() {
  constexpr auto& members = Traits<G>::kMembers;
  std::array<std::string_view, std::size(members)> keys{};
  for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = members[i].info.key;
  return keys;
}

template <class G>
inline constexpr auto kMemberIndex = MakeKeyIndex(MemberKeys<G>());

inline constexpr auto kGroupIndex = MakeKeyIndex(kGroupKeys);

template <class R>
consteval auto FieldKeys() {
  constexpr auto& fields = RecordTraits<R>::kFields;
  std::array<std::string_view, fields.size()> keys{};
  for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = fields[i].key;
  return keys;
}
template <class R>
inline constexpr auto kFieldIndex = MakeKeyIndex(FieldKeys<R>());

// The longest key of the table; a longer candidate matches nothing.
inline constexpr std::size_t kMaxKeyLength = 48;

// ---- Compile-time checks of the table -----------------------------------------------------------

consteval bool IsLowerAsciiKey(std::string_view key) {
  if (key.empty() || key.size() > kMaxKeyLength) return false;
  for (char c : key) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

template <std::size_t N>
consteval bool KeysValid(const std::array<std::string_view, N>& keys) {
  for (std::size_t i = 0; i < N; ++i) {
    if (!IsLowerAsciiKey(keys[i])) return false;
    for (std::size_t j = i + 1; j < N; ++j) {
      if (keys[i] == keys[j]) return false;
    }
  }
  return true;
}

static_assert(KeysValid(kGroupKeys), "group keys must be unique lowercase ASCII");
static_assert(KeysValid(FieldKeys<FlagPrintToFile>()) && KeysValid(FieldKeys<FlagReplaceInMetadata>()));

#define DRAVIK_GROUP(Group, json_key, count)                                                  \
  static_assert(std::size(GroupTraits<Flags##Group>::kMembers) == count,                      \
                "member count of " json_key " differs from the stated count");                \
  static_assert(KeysValid(MemberKeys<Flags##Group>()),                                        \
                "member keys of " json_key " must be unique lowercase ASCII");
#define DRAVIK_MEMBER(Group, Name, json_key, member_kind, flag_text, yt_id)
#define DRAVIK_GROUP_END(Group)
#include "dravik/options.def"
#undef DRAVIK_GROUP
#undef DRAVIK_MEMBER
#undef DRAVIK_GROUP_END

// Every (group, identifier) pair of the table.
struct IdEntry {
  std::size_t group;
  std::string_view id;
};
inline constexpr IdEntry kAllIds[] = {
#define DRAVIK_GROUP(Group, json_key, count)
#define DRAVIK_MEMBER(Group, Name, json_key, member_kind, flag_text, yt_id) \
  {static_cast<std::size_t>(GroupIndex::Group), yt_id},
#define DRAVIK_GROUP_END(Group)
#include "dravik/options.def"
#undef DRAVIK_GROUP
#undef DRAVIK_MEMBER
#undef DRAVIK_GROUP_END
};

consteval bool IdsStayInTheirGroup() {
  for (std::size_t i = 0; i < std::size(kAllIds); ++i) {
    for (std::size_t j = i + 1; j < std::size(kAllIds); ++j) {
      if (kAllIds[i].id == kAllIds[j].id && kAllIds[i].group != kAllIds[j].group) return false;
    }
  }
  return true;
}
static_assert(IdsStayInTheirGroup(), "an identifier is shared between two groups");

inline constexpr std::size_t kMemberCount = std::size(kAllIds);
static_assert(kMemberCount == 276);

}  // namespace dravik::table
