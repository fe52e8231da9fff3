// SPDX-License-Identifier: MIT
// The member table expanded into constexpr descriptors that reading, conversion, validation, JSON
// writing and the catalogue walk, and the compile-time checks of the table. Nothing here allocates
// or runs at start-up.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "dravik/catalogue.hpp"
#include "dravik/config.hpp"
#include "dravik/table/kinds.hpp"

namespace dravik::table {

// ---- Groups -------------------------------------------------------------------------------------

enum class GroupIndex : std::size_t {
#define DRAVIK_GROUP(Group, json_key, count) Group,
#include "dravik/options.def"
  Count
};
inline constexpr std::size_t kGroupCount = static_cast<std::size_t>(GroupIndex::Count);

inline constexpr std::array<std::string_view, kGroupCount> kGroupKeys = {
#define DRAVIK_GROUP(Group, json_key, count) json_key,
#include "dravik/options.def"
};

inline constexpr std::array<std::string_view, kGroupCount> kRecordNames = {
#define DRAVIK_GROUP(Group, json_key, count) "Flags" #Group,
#include "dravik/options.def"
};

// Calls f(group) for each group of `config` in order; `config` may be const.
template <class Config, class F>
constexpr void ForEachGroup(Config& config, F&& f) {
#define DRAVIK_GROUP(Group, json_key, count) f(config.Group);
#include "dravik/options.def"
}

// Calls f(group_of_a, group_of_b) for each group of two configurations in order.
template <class A, class B, class F>
constexpr void ForEachGroupPair(A& a, B& b, F&& f) {
#define DRAVIK_GROUP(Group, json_key, count) f(a.Group, b.Group);
#include "dravik/options.def"
}

// Calls f(group) for the group with index `index`.
template <class Config, class F>
constexpr void VisitGroup(Config& config, GroupIndex index, F&& f) {
  switch (index) {
#define DRAVIK_GROUP(Group, json_key, count) \
  case GroupIndex::Group:                    \
    f(config.Group);                         \
    return;
#include "dravik/options.def"
    case GroupIndex::Count:
      return;
  }
}

// ---- The catalogue ------------------------------------------------------------------------------

template <class K>
constexpr std::span<const std::string_view> FieldKeysOf() {
  if constexpr (ListKindTraits<K>) {
    using Value = typename K::Element::Value;
    if constexpr (requires { RecordTraits<Value>::kFields; }) return kFieldKeys<Value>;
  }
  return {};
}

// Every member in table order; MemberInfo::Index is the position here.
inline constexpr auto kAllMembers = [] {
  const MemberInfo rows[] = {
#define DRAVIK_MEMBER(Group, Name, json_key, kind, flag_text, yt_id)                                          \
  MemberInfo{0, kGroupKeys[static_cast<std::size_t>(GroupIndex::Group)], json_key, #Name,                   \
             KindTraits<Kind::kind>::kName, flag_text, yt_id, KindTraits<Kind::kind>::kRepeats,               \
             FieldKeysOf<KindTraits<Kind::kind>>(), KindTraits<Kind::kind>::kValues},
#include "dravik/options.def"
  };
  std::array<MemberInfo, std::size(rows)> members{};
  for (std::size_t i = 0; i < members.size(); ++i) {
    members[i] = rows[i];
    members[i].Index = i;
  }
  return members;
}();
inline constexpr std::size_t kMemberCount = kAllMembers.size();

// The kind of every member, by MemberInfo::Index.
inline constexpr std::array<Kind, kMemberCount> kMemberKinds = {
#define DRAVIK_MEMBER(Group, Name, json_key, kind, flag_text, yt_id) Kind::kind,
#include "dravik/options.def"
};

// The position of each group's first member in kAllMembers, and one past the last group's last.
inline constexpr std::array<std::size_t, kGroupCount + 1> kFirstMember = [] {
  std::array<std::size_t, kGroupCount + 1> first{};
  std::size_t next = 0;
  std::size_t group = 0;
#define DRAVIK_GROUP(Group, json_key, count) \
  first[group++] = next;                     \
  next += count;
#include "dravik/options.def"
  first[group] = next;
  return first;
}();

inline constexpr auto kGroups = [] {
  std::array<GroupInfo, kGroupCount> groups{};
  for (std::size_t i = 0; i < kGroupCount; ++i) {
    groups[i] = GroupInfo{i, kGroupKeys[i], kRecordNames[i],
                          std::span<const MemberInfo>(kAllMembers).subspan(kFirstMember[i], kFirstMember[i + 1] - kFirstMember[i])};
  }
  return groups;
}();

// ---- Texts of the members at run time -----------------------------------------------------------
// Every pointer in a position-independent program's data is relocated each time it starts, and the
// catalogue's views would be most of that work. What runs on every conversion reads the members'
// texts from one block by offset instead, which needs none.

enum class MemberText : std::size_t { kKey, kName, kFlag, kID, Count };
inline constexpr std::size_t kTextsPerMember = static_cast<std::size_t>(MemberText::Count);

constexpr std::string_view TextOf(const MemberInfo& member, MemberText which) {
  switch (which) {
    case MemberText::kKey:
      return member.Key;
    case MemberText::kName:
      return member.Name;
    case MemberText::kFlag:
      return member.Flag;
    case MemberText::kID:
      return member.ID;
    case MemberText::Count:
      break;
  }
  return {};
}

struct MemberTexts {
  static constexpr std::size_t kBytes = [] {
    std::size_t bytes = 0;
    for (const MemberInfo& member : kAllMembers) {
      for (std::size_t t = 0; t < kTextsPerMember; ++t) bytes += TextOf(member, static_cast<MemberText>(t)).size();
    }
    return bytes;
  }();
  std::array<char, kBytes> bytes{};
  // Text t of member m is bytes [starts[m * kTextsPerMember + t], the next start).
  std::array<std::uint32_t, kMemberCount * kTextsPerMember + 1> starts{};
};

inline constexpr MemberTexts kMemberTexts = [] {
  MemberTexts texts;
  std::size_t at = 0;
  std::size_t n = 0;
  for (const MemberInfo& member : kAllMembers) {
    for (std::size_t t = 0; t < kTextsPerMember; ++t) {
      texts.starts[n++] = static_cast<std::uint32_t>(at);
      for (char c : TextOf(member, static_cast<MemberText>(t))) texts.bytes[at++] = c;
    }
  }
  texts.starts[n] = static_cast<std::uint32_t>(at);
  return texts;
}();

// Text `which` of the member with index `member`, as MemberInfo has it.
constexpr std::string_view MemberTextOf(std::size_t member, MemberText which) {
  const std::size_t i = member * kTextsPerMember + static_cast<std::size_t>(which);
  return {kMemberTexts.bytes.data() + kMemberTexts.starts[i], kMemberTexts.starts[i + 1] - kMemberTexts.starts[i]};
}

// MemberInfo::Fields of the member with index `member`.
inline std::span<const std::string_view> MemberFields(std::size_t member) {
  return WithKind(kMemberKinds[member], [](auto traits) { return FieldKeysOf<decltype(traits)>(); });
}

// ---- Member descriptors -------------------------------------------------------------------------

inline constexpr std::size_t kKindCount = 0
#define DRAVIK_KIND(Name, ...) +1
#include "dravik/options.def"
    ;

// A pointer to the field of group record G that stores a member: the variant's alternative is the
// member's Kind, so that kinds sharing a storage type stay apart.
template <class G, std::size_t... I>
auto FieldPtrOf(std::index_sequence<I...>) -> std::variant<typename KindTraits<static_cast<Kind>(I)>::Storage G::*...>;
template <class G>
using FieldPtr = decltype(FieldPtrOf<G>(std::make_index_sequence<kKindCount>{}));

template <class G>
struct Member {
  std::size_t index = 0;  // MemberInfo::Index
  FieldPtr<G> field;

  constexpr Kind kind() const { return static_cast<Kind>(field.index()); }
};

// Where a member is stored, whatever its group; like FieldPtr, the alternative is the member's Kind.
template <std::size_t... I>
auto StoragePtrOf(std::index_sequence<I...>) -> std::variant<typename KindTraits<static_cast<Kind>(I)>::Storage*...>;
using StoragePtr = decltype(StoragePtrOf(std::make_index_sequence<kKindCount>{}));

// Where `member` of `group` is stored.
template <class G>
StoragePtr Bind(G& group, const Member<G>& member) {
  switch (member.kind()) {
#define DRAVIK_KIND(Name, ...)                                           \
  case Kind::Name: {                                                     \
    constexpr auto kIndex = static_cast<std::size_t>(Kind::Name);        \
    return StoragePtr(std::in_place_index<kIndex>, &(group.*std::get<kIndex>(member.field))); \
  }
#include "dravik/options.def"
  }
  __builtin_unreachable();  // the switch covers every kind
}

// Calls f(traits, storage) for what `target` points to.
template <class F>
decltype(auto) VisitStorage(const StoragePtr& target, F&& f) {
  switch (static_cast<Kind>(target.index())) {
#define DRAVIK_KIND(Name, ...) \
  case Kind::Name:             \
    return f(KindTraits<Kind::Name>{}, *std::get<static_cast<std::size_t>(Kind::Name)>(target));
#include "dravik/options.def"
  }
  __builtin_unreachable();  // the switch covers every kind
}

// GroupTraits<FlagsX>: the group's position, JSON key and members in record order.
template <class G>
struct GroupTraits;

#define DRAVIK_GROUP(Group, json_key, count)                                                \
  template <>                                                                               \
  struct GroupTraits<Flags##Group> {                                                        \
    using Record = Flags##Group;                                                            \
    static constexpr std::size_t kIndex = static_cast<std::size_t>(GroupIndex::Group);      \
    static constexpr std::string_view kKey = json_key;                                      \
    static constexpr std::size_t kFirst = kFirstMember[kIndex];                             \
    static constexpr auto kMembers = [] {                                                   \
      constexpr FieldPtr<Record> fields[] = {
#define DRAVIK_MEMBER(Group, Name, json_key, member_kind, flag_text, yt_id) \
  FieldPtr<Record>(std::in_place_index<static_cast<std::size_t>(Kind::member_kind)>, &Record::Name),
#define DRAVIK_GROUP_END(Group)                                                               \
  }                                                                                           \
  ;                                                                                           \
  std::array<Member<Record>, std::size(fields)> members{};                                   \
  for (std::size_t i = 0; i < members.size(); ++i) members[i] = {kFirst + i, fields[i]};              \
  return members;                                                                             \
  }();                                                                                        \
  }                                                                                           \
  ;
#include "dravik/options.def"

template <class G>
using Traits = GroupTraits<std::remove_cvref_t<G>>;

// Calls f(member, traits, storage...) for each member of the group in record order, with the
// member's storage in `group` and in each of `more` (groups of the same record, any may be const).
// A straight walk: every member's kind is known at compile time.
template <class F, class Group, class... More>
void ForEachMember(F&& f, Group& group, More&... more) {
  using G = std::remove_const_t<Group>;
  static_assert((std::is_same_v<std::remove_const_t<More>, G> && ...));
  constexpr auto& members = GroupTraits<G>::kMembers;
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (
        [&] {
          constexpr Kind kind = members[I].kind();
          constexpr auto field = std::get<static_cast<std::size_t>(kind)>(members[I].field);
          f(members[I], KindTraits<kind>{}, group.*field, (more.*field)...);
        }(),
        ...);
  }(std::make_index_sequence<members.size()>{});
}

// ---- Key lookup ---------------------------------------------------------------------------------
// Keys are matched exactly or under simple case folding. Every key of the table is lowercase ASCII
// (checked below), and the only characters outside ASCII whose simple case folding is an ASCII
// character are U+017F (to s) and U+212A (to k), so folding a candidate key to lowercase ASCII and
// comparing it byte for byte decides both rules at once.

// Keys in the order of a key index: shorter first, then byte by byte, so that most steps of a search
// compare only sizes.
constexpr bool KeyBefore(std::string_view a, std::string_view b) {
  return a.size() != b.size() ? a.size() < b.size() : a < b;
}

// An index of N keys, laid out in `Bytes` bytes, for binary search in KeyBefore order.
template <std::size_t N, std::size_t Bytes>
struct KeyIndex {
  std::array<char, Bytes> bytes{};
  std::array<std::uint16_t, N + 1> starts{};  // the i-th key in order is bytes [starts[i], starts[i + 1])
  std::array<std::uint16_t, N> slots{};

  constexpr std::string_view Key(std::size_t i) const {
    return {bytes.data() + starts[i], static_cast<std::size_t>(starts[i + 1] - starts[i])};
  }
  // The slot of `folded`, or N when no key equals it.
  constexpr std::size_t Find(std::string_view folded) const {
    std::size_t low = 0;
    std::size_t high = N;
    while (low < high) {
      const std::size_t mid = low + (high - low) / 2;
      if (KeyBefore(Key(mid), folded)) {
        low = mid + 1;
      } else {
        high = mid;
      }
    }
    return low < N && Key(low) == folded ? slots[low] : N;
  }
};

template <std::size_t N>
consteval std::size_t KeyBytes(const std::array<std::string_view, N>& keys) {
  std::size_t bytes = 0;
  for (std::string_view key : keys) bytes += key.size();
  return bytes;
}

template <std::size_t Bytes, std::size_t N>
consteval KeyIndex<N, Bytes> MakeKeyIndex(const std::array<std::string_view, N>& keys) {
  KeyIndex<N, Bytes> index;
  std::array<std::size_t, N> order{};
  for (std::size_t i = 0; i < N; ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return KeyBefore(keys[a], keys[b]); });
  std::size_t at = 0;
  for (std::size_t i = 0; i < N; ++i) {
    const std::string_view key = keys[order[i]];
    index.starts[i] = static_cast<std::uint16_t>(at);
    for (char c : key) index.bytes[at++] = c;
    index.slots[i] = static_cast<std::uint16_t>(order[i]);
  }
  index.starts[N] = static_cast<std::uint16_t>(at);
  return index;
}

template <class G>
consteval auto MemberKeys() {
  constexpr auto& members = GroupTraits<G>::kMembers;
  std::array<std::string_view, members.size()> keys{};
  for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = kAllMembers[members[i].index].Key;
  return keys;
}

template <class G>
inline constexpr auto kMemberIndex = MakeKeyIndex<KeyBytes(MemberKeys<G>())>(MemberKeys<G>());
inline constexpr auto kGroupIndex = MakeKeyIndex<KeyBytes(kGroupKeys)>(kGroupKeys);
template <class R>
inline constexpr auto kFieldIndex = MakeKeyIndex<KeyBytes(kFieldKeys<R>)>(kFieldKeys<R>);

// The longest key of the table; a longer candidate matches nothing.
inline constexpr std::size_t kMaxKeyLength = [] {
  std::size_t longest = 0;
  for (std::string_view key : kGroupKeys) longest = std::max(longest, key.size());
  for (const MemberInfo& member : kAllMembers) {
    longest = std::max(longest, member.Key.size());
    for (std::string_view field : member.Fields) longest = std::max(longest, field.size());
  }
  return longest;
}();

// For each member, the first member that carries the same ID: members with equal slots set the
// same yt-dlp option. A fixed table, so removing repeated IDs needs no hashing.
inline constexpr std::array<std::uint16_t, kMemberCount> kIdSlot = [] {
  std::array<std::uint16_t, kMemberCount> slots{};
  for (std::size_t i = 0; i < kMemberCount; ++i) {
    std::size_t first = i;
    for (std::size_t j = 0; j < i; ++j) {
      if (kAllMembers[j].ID == kAllMembers[i].ID) {
        first = j;
        break;
      }
    }
    slots[i] = static_cast<std::uint16_t>(first);
  }
  return slots;
}();

// For each list member, its place among the list members in table order, and kNotAList for every
// other member: reading with the lists left in the input keeps where each list's array lies by it.
inline constexpr std::uint16_t kNotAList = 0xFFFF;
inline constexpr bool kMemberIsList[] = {
#define DRAVIK_MEMBER(Group, Name, json_key, kind, flag_text, yt_id) ListKindTraits<KindTraits<Kind::kind>>,
#include "dravik/options.def"
};
inline constexpr auto kListCount =
    static_cast<std::size_t>(std::count(std::begin(kMemberIsList), std::end(kMemberIsList), true));
inline constexpr std::array<std::uint16_t, kMemberCount> kListSlot = [] {
  std::array<std::uint16_t, kMemberCount> slots{};
  std::uint16_t next = 0;
  for (std::size_t i = 0; i < kMemberCount; ++i) slots[i] = kMemberIsList[i] ? next++ : kNotAList;
  return slots;
}();

// ---- Compile-time checks of the table -----------------------------------------------------------

consteval bool IsLowerAsciiKey(std::string_view key) {
  if (key.empty()) return false;
  for (char c : key) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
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
static_assert(KeysValid(kFieldKeys<FlagPrintToFile>) && KeysValid(kFieldKeys<FlagReplaceInMetadata>),
              "record field keys must be unique lowercase ASCII");

#define DRAVIK_GROUP(Group, json_key, count)                                                  \
  static_assert(GroupTraits<Flags##Group>::kMembers.size() == count,                         \
                "member count of " json_key " differs from the stated count");                \
  static_assert(KeysValid(MemberKeys<Flags##Group>()), "member keys of " json_key " must be unique lowercase ASCII");
#include "dravik/options.def"

consteval bool IdsStayInTheirGroup() {
  for (std::size_t i = 0; i < kMemberCount; ++i) {
    for (std::size_t j = i + 1; j < kMemberCount; ++j) {
      if (kAllMembers[i].ID == kAllMembers[j].ID && kAllMembers[i].Group != kAllMembers[j].Group) return false;
    }
  }
  return true;
}
static_assert(IdsStayInTheirGroup(), "an identifier is shared between two groups");

consteval bool FlagsUnique() {
  for (std::size_t i = 0; i < kMemberCount; ++i) {
    for (std::size_t j = i + 1; j < kMemberCount; ++j) {
      if (kAllMembers[i].Flag == kAllMembers[j].Flag) return false;
    }
  }
  return true;
}
static_assert(FlagsUnique(), "two members have the same flag");
static_assert(kMemberCount == 276);

}  // namespace dravik::table
