// SPDX-License-Identifier: MIT
// The configuration: sixteen option groups read from JSON, converted to yt-dlp flags, validated.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dravik/catalogue.hpp"
#include "dravik/errors.hpp"
#include "dravik/expected.hpp"
#include "dravik/export.hpp"
#include "dravik/flag.hpp"

namespace dravik {

// One element of the verbosity group's `print_to_file`: yields --print-to-file TEMPLATE FILE.
struct FlagPrintToFile {
  std::string Template;  // "template", the first argument
  std::string File;      // "file", the second argument
  bool operator==(const FlagPrintToFile&) const = default;
};

// One element of the post-processing group's `replace_in_metadata`:
// yields --replace-in-metadata FIELDS REGEX REPLACE.
struct FlagReplaceInMetadata {
  std::string Fields;   // "fields", the first argument
  std::string Regex;    // "regex", the second argument
  std::string Replace;  // "replace", the third argument
  bool operator==(const FlagReplaceInMetadata&) const = default;
};

// The value of `concat_playlist`. Any text reads and converts; only validation checks it against
// AllConcatPlaylistOptions.
using ConcatPlaylistOption = std::string;
inline constexpr std::string_view ConcatPlaylistNever = "never";
inline constexpr std::string_view ConcatPlaylistAlways = "always";
inline constexpr std::string_view ConcatPlaylistMultiVideo = "multi_video";
inline constexpr std::array<std::string_view, 3> AllConcatPlaylistOptions = {
    ConcatPlaylistNever, ConcatPlaylistAlways, ConcatPlaylistMultiVideo};

// The value of `fixup`. Any text reads and converts; only validation checks it against
// AllFixupOptions.
using FixupOption = std::string;
inline constexpr std::string_view FixupNever = "never";
inline constexpr std::string_view FixupIgnore = "ignore";
inline constexpr std::string_view FixupWarn = "warn";
inline constexpr std::string_view FixupDetectOrWarn = "detect_or_warn";
inline constexpr std::string_view FixupForce = "force";
inline constexpr std::array<std::string_view, 5> AllFixupOptions = {FixupNever, FixupIgnore, FixupWarn,
                                                                    FixupDetectOrWarn, FixupForce};

namespace detail {
// The C++ type of a member of each kind: BoolValue, StringValue, ... as options.def lists them.
#define DRAVIK_KIND(Kind, ...) using Kind##Value = __VA_ARGS__;
#include "dravik/options.def"
}  // namespace detail

// The sixteen group records: FlagsGeneral, FlagsNetwork, ... FlagsExtractor. Each has one field per
// member of its table, in record order, and the same two operations:
//   ToFlags()   the group's flags, member by member in record order; never fails.
//   Validate()  the group's conflicting non-repeatable flags (and, for post-processing, values
//               outside the enumerations) as field-level errors, or nothing when it is valid.
#define DRAVIK_GROUP(Group, key, count) struct DRAVIK_API Flags##Group {
#define DRAVIK_MEMBER(Group, Name, key, kind, flag, id) detail::kind##Value Name;
#define DRAVIK_GROUP_END(Group)                                 \
  Flags ToFlags() const;                                        \
  Expected<void, ErrMultipleJSONParsingFlags> Validate() const; \
  bool operator==(const Flags##Group&) const = default;         \
  };
#include "dravik/options.def"

// True for the sixteen group records.
template <class T>
inline constexpr bool IsGroup = false;
#define DRAVIK_GROUP(Group, key, count) \
  template <>                           \
  inline constexpr bool IsGroup<Flags##Group> = true;
#include "dravik/options.def"

// A group that may be missing: no group converts to no flags and is valid.
template <class G>
  requires IsGroup<G>
Flags ToFlags(const G* group) {
  return group == nullptr ? Flags{} : group->ToFlags();
}
template <class G>
  requires IsGroup<G>
Expected<void, ErrMultipleJSONParsingFlags> Validate(const G* group) {
  if (group == nullptr) return {};
  return group->Validate();
}

// The whole configuration: the sixteen groups by value, general first and extractor last.
struct DRAVIK_API FlagConfig {
#define DRAVIK_GROUP(Group, key, count) Flags##Group Group;
#include "dravik/options.def"

  // Every group's flags in group order, then every later non-repeatable flag whose ID an earlier
  // non-repeatable flag carries removed. Never fails.
  Flags ToFlags() const;
  // Validates the sixteen groups in order: nothing when all are valid, otherwise the failing
  // groups' errors.
  Expected<void, ErrInvalidConfig> Validate() const;
  // A copy that shares nothing, made by writing the JSON form and reading it back.
  FlagConfig Clone() const;

  bool operator==(const FlagConfig&) const = default;
};

// ---- Reading ------------------------------------------------------------------------------------

// A place in a JSON document.
struct SourcePosition {
  std::size_t Offset = 0;  // in bytes from the start
  std::size_t Line = 1;    // from 1
  std::size_t Column = 1;  // in bytes, from 1
  bool operator==(const SourcePosition&) const = default;
};

// Where a key that selects nothing stands.
enum class KeyPlace {
  TopLevel,  // in the configuration object, in place of a group
  Group,     // in a group object, in place of a member
  Record,    // in an element of a record list, in place of a field
};

// A key that selects nothing, and so is skipped with its value. Keys inside such a value, or inside
// a value of the wrong type, are not looked at.
struct UnknownKey {
  std::string Path;         // JSON path of the object holding it: "", "network",
                            // "post_processing.replace_in_metadata[2]"
  std::string Key;          // the key decoded (escapes resolved, invalid UTF-8 as U+FFFD)
  SourcePosition Position;  // of the key's opening quote
  KeyPlace Place = KeyPlace::TopLevel;
  bool operator==(const UnknownKey&) const = default;
};

// A member's key whose value a later key of the same member replaced, or made unset with null, so
// that it did nothing.
struct ReplacedKey {
  std::size_t Member = 0;   // MemberInfo::Index of the member
  SourcePosition Position;  // of the key replaced, its opening quote
  SourcePosition By;        // of the later key
  bool operator==(const ReplacedKey&) const = default;
};

// A key that selects a group or a member only without regard to case ("GENERAL", "No_Update").
struct CaseFoldedKey {
  std::size_t Group = 0;               // GroupInfo::Index of the group it selects, or of its member's
  std::optional<std::size_t> Member;   // MemberInfo::Index of the member it selects; nothing for a group key
  SourcePosition Position;             // of the key's opening quote
  bool operator==(const CaseFoldedKey&) const = default;
};

// What reading can tell besides the configuration, for diagnostics. Asking for it costs a little
// time; reading without it works as if it did not exist.
struct DRAVIK_API ReadReport {
  // Every key that selects nothing, in document order.
  std::vector<UnknownKey> UnknownKeys;
  // For each member (by MemberInfo::Index), the position of the key whose value it holds after
  // reading; nothing for a member left unset, and for a list left empty.
  std::vector<std::optional<SourcePosition>> MemberPositions;
  // Every key of a member whose value a later key of that member replaced, in the order of the
  // later keys. A key that left its member unset (null, an empty list) is not listed.
  std::vector<ReplacedKey> ReplacedKeys;
  // For each string that holds bytes that are not UTF-8, which reading takes as U+FFFD, the place
  // of the first such byte, in document order; strings inside skipped values included.
  std::vector<SourcePosition> InvalidUtf8;
  // Every key that selects its group or member only without regard to case, in document order.
  std::vector<CaseFoldedKey> CaseFoldedKeys;

  const SourcePosition* PositionOf(const MemberInfo& member) const {
    if (member.Index >= MemberPositions.size() || !MemberPositions[member.Index]) return nullptr;
    return &*MemberPositions[member.Index];
  }
};

// Reads a JSON document into a fresh configuration, or names the first problem. With `report`, it
// also tells what the document held beyond the configuration; after a failure it is empty.
DRAVIK_API Expected<FlagConfig, ErrJSONRead> ReadConfig(std::string_view json, ReadReport* report = nullptr);

// The JSON form of a configuration: unset members, empty lists and empty groups left out.
DRAVIK_API std::string WriteJSON(const FlagConfig& config);

}  // namespace dravik
