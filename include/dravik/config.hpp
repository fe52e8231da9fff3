// The configuration: sixteen option groups read from JSON, converted to yt-dlp flags, validated.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "dravik/errors.hpp"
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

// The kinds of group members: how a member reads from JSON and what it emits.
enum class Kind {
  Bool,                   // true or false; a flag without arguments when true
  String,                 // a text; one flag with the text
  Int,                    // a signed 64-bit integer; one flag with the integer
  Float,                  // a double; one flag with the number
  StringList,             // texts; one repeatable flag per element
  PrintToFileList,        // FlagPrintToFile records; one repeatable two-argument flag each
  ReplaceInMetadataList,  // FlagReplaceInMetadata records; one repeatable three-argument flag each
  ConcatPlaylist,         // a ConcatPlaylistOption, converted like a text
  Fixup,                  // a FixupOption, converted like a text
};

namespace detail {
template <Kind K> struct KindStorage;
template <> struct KindStorage<Kind::Bool> { using type = std::optional<bool>; };
template <> struct KindStorage<Kind::String> { using type = std::optional<std::string>; };
template <> struct KindStorage<Kind::Int> { using type = std::optional<std::int64_t>; };
template <> struct KindStorage<Kind::Float> { using type = std::optional<double>; };
template <> struct KindStorage<Kind::StringList> { using type = std::vector<std::string>; };
template <> struct KindStorage<Kind::PrintToFileList> { using type = std::vector<FlagPrintToFile>; };
template <> struct KindStorage<Kind::ReplaceInMetadataList> { using type = std::vector<FlagReplaceInMetadata>; };
template <> struct KindStorage<Kind::ConcatPlaylist> { using type = std::optional<ConcatPlaylistOption>; };
template <> struct KindStorage<Kind::Fixup> { using type = std::optional<FixupOption>; };
}  // namespace detail

// The C++ type that holds a member of kind K. Scalars are optional (unset or one value); lists are
// vectors (an absent list and an empty one convert alike).
template <Kind K>
using KindType = typename detail::KindStorage<K>::type;

// The sixteen group records: FlagsGeneral, FlagsNetwork, ... FlagsExtractor. Each has one field per
// member of its table, in record order, and the same two operations:
//   ToFlags()   the group's flags, member by member in record order; never fails.
//   Validate()  the group's conflicting non-repeatable flags (and, for post-processing, values outside
//               the enumerations) as field-level errors; nullopt when valid.
#define DRAVIK_GROUP(Group, key, count) struct Flags##Group {
#define DRAVIK_MEMBER(Group, Name, key, kind, flag, id) KindType<Kind::kind> Name;
#define DRAVIK_GROUP_END(Group)                                \
  Flags ToFlags() const;                                       \
  std::optional<ErrMultipleJSONParsingFlags> Validate() const; \
  bool operator==(const Flags##Group&) const = default;        \
  };
#include "dravik/options.def"
#undef DRAVIK_GROUP
#undef DRAVIK_MEMBER
#undef DRAVIK_GROUP_END

// True for the sixteen group records.
template <class T>
inline constexpr bool IsGroup = false;
#define DRAVIK_GROUP(Group, key, count) \
  template <>                           \
  inline constexpr bool IsGroup<Flags##Group> = true;
#define DRAVIK_MEMBER(Group, Name, key, kind, flag, id)
#define DRAVIK_GROUP_END(Group)
#include "dravik/options.def"
#undef DRAVIK_GROUP
#undef DRAVIK_MEMBER
#undef DRAVIK_GROUP_END

// A group that may be missing: no group converts to no flags and is valid.
template <class G>
  requires IsGroup<G>
Flags ToFlags(const G* group) {
  return group == nullptr ? Flags{} : group->ToFlags();
}
template <class G>
  requires IsGroup<G>
std::optional<ErrMultipleJSONParsingFlags> Validate(const G* group) {
  if (group == nullptr) return std::nullopt;
  return group->Validate();
}

// The whole configuration: the sixteen groups by value, general first and extractor last.
struct FlagConfig {
#define DRAVIK_GROUP(Group, key, count) Flags##Group Group;
#define DRAVIK_MEMBER(Group, Name, key, kind, flag, id)
#define DRAVIK_GROUP_END(Group)
#include "dravik/options.def"
#undef DRAVIK_GROUP
#undef DRAVIK_MEMBER
#undef DRAVIK_GROUP_END

  // Every group's flags in group order, then every later non-repeatable flag whose ID an earlier
  // non-repeatable flag carries removed. Never fails.
  Flags ToFlags() const;
  // Validates the sixteen groups in order; nullopt when all are valid, otherwise the failing groups'
  // ErrMultipleJSONParsingFlags joined.
  std::optional<ErrJoined> Validate() const;
  // A copy that shares nothing, made by writing the JSON form and reading it back.
  FlagConfig Clone() const;

  bool operator==(const FlagConfig&) const = default;
};

// Reads a JSON document into `config`, which is reset to empty first. Returns null on success, or an
// ErrJSONRead naming the first problem; after a failure `config` is empty.
ErrorPtr ReadConfig(std::string_view json, FlagConfig& config);

// The JSON form of a configuration: unset members, empty lists and empty groups left out.
std::string WriteJSON(const FlagConfig& config);

}  // namespace dravik
