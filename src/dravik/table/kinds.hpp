// SPDX-License-Identifier: MIT
// The member kinds: for each kind one traits record that says everything about it, the C++ type
// that holds it, how it reads from JSON, what it emits, how it is written back as JSON and how the
// JSON Schema shows it. The binder, the conversion, validation, the writer and the schema generator
// all work through these records and know no kind by name.
//
// A traits record has:
//   Storage             the member's C++ type (from options.def)
//   kName               the kind's name as the documentation writes it
//   kExpected           what a value of the wrong type is told it should have been
//   kRepeats            whether its flags are repeatable
//   kSchema             how the schema shows it
//   kValues             the allowed values (enumerations only, else empty)
//   Read(Storage&, T)   for each number or literal it takes (T: the token); the empty text when
//                       stored, otherwise the problem
//   Text(Storage&)      for a kind that takes a string: where its decoded content goes
//   Emit(Storage, f)    calls f(std::span<const ArgView>) once per flag
//   IsSet(Storage)      whether the member holds anything to write or convert
//   Write(out, Storage) appends the value's JSON form (only called when IsSet)
//   CopyUnwritten(from, to)  optional: takes over what the JSON form cannot carry, for Clone
// List kinds instead of Read and Text have Element, a traits record of their elements (below).
// Null is handled alike for every kind (the member becomes unset) and never reaches the kind.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "dravik/config.hpp"
#include "dravik/flag.hpp"
#include "dravik/json/number.hpp"
#include "dravik/json/token.hpp"
#include "dravik/json/walk.hpp"
#include "dravik/writer.hpp"

namespace dravik::table {

enum class Kind : std::uint8_t {
#define DRAVIK_KIND(Kind, ...) Kind,
#include "dravik/options.def"
};

// How the schema shows a kind: "Adds --flag<usage> (yt-dlp option id).<note>", of JSON type
// `type` or null, with `items` the JSON type of a list's elements.
struct SchemaShape {
  std::string_view type;
  std::string_view usage;
  std::string_view note = {};
  std::string_view items = {};
  bool int64_range = false;  // bounded to a signed 64-bit integer
};

// One flag with one argument.
inline void EmitArg(const ArgView& arg, auto&& emit) { emit(std::span(&arg, 1)); }
inline void EmitText(std::string_view text, auto&& emit) { EmitArg(ArgView{text}, emit); }

// ---- Scalars ------------------------------------------------------------------------------------

struct BoolKind {
  using Storage = detail::BoolValue;
  static constexpr std::string_view kName = "bool";
  static constexpr std::string_view kExpected = "true, false or null";
  static constexpr bool kRepeats = false;
  static constexpr SchemaShape kSchema{"boolean", " when true"};
  static constexpr std::span<const std::string_view> kValues{};

  static std::string_view Read(Storage& value, json::Literal literal) {
    value = literal == json::Literal::kTrue;
    return {};
  }
  // A switch: present only when set and true.
  static void Emit(const Storage& value, auto&& emit) {
    if (value.value_or(false)) emit(std::span<const ArgView>{});
  }
  static bool IsSet(const Storage& value) { return value.has_value(); }
  static void Write(std::string& out, const Storage& value) { out += *value ? "true" : "false"; }
};

// A text, and the enumerated texts, which read and convert alike; only validation tells them apart.
struct TextValues {
  std::string_view name;                     // of the kind
  std::span<const std::string_view> values;  // allowed; empty for a free text
};

template <const TextValues& kText>
struct TextKind {
  using Storage = std::optional<std::string>;
  static constexpr std::string_view kName = kText.name;
  static constexpr std::string_view kExpected = "a string or null";
  static constexpr bool kRepeats = false;
  static constexpr std::span<const std::string_view> kValues = kText.values;
  static constexpr SchemaShape kSchema =
      kValues.empty() ? SchemaShape{"string", " with this text"}
                      : SchemaShape{"string", " with this value", " Any text converts; validation accepts only the values listed."};

  static std::string& Text(Storage& value) { return value.emplace(); }
  // The empty text is a value like any other and still gives its flag.
  static void Emit(const Storage& value, auto&& emit) {
    if (value) EmitText(*value, emit);
  }
  static bool IsSet(const Storage& value) { return value.has_value(); }
  static void Write(std::string& out, const Storage& value) { AppendJSONString(out, *value); }
};

inline constexpr TextValues kFreeText{"string", {}};
inline constexpr TextValues kConcatPlaylistText{"ConcatPlaylistOption", AllConcatPlaylistOptions};
inline constexpr TextValues kFixupText{"FixupOption", AllFixupOptions};
using StringKind = TextKind<kFreeText>;
using ConcatPlaylistKind = TextKind<kConcatPlaylistText>;
using FixupKind = TextKind<kFixupText>;

struct IntKind {
  using Storage = detail::IntValue;
  static constexpr std::string_view kName = "int";
  static constexpr std::string_view kExpected = "an integer or null";
  static constexpr bool kRepeats = false;
  static constexpr SchemaShape kSchema{"integer", " with this integer, written without fraction or exponent", {}, {}, true};
  static constexpr std::span<const std::string_view> kValues{};

  static std::string_view Read(Storage& value, const json::NumberToken& number) {
    if (!number.integral) return "expected an integer, found a number with a fraction or exponent";
    std::int64_t read = 0;
    if (!json::ToInt64(number, read)) return "integer out of range";
    value = read;
    return {};
  }
  static void Emit(const Storage& value, auto&& emit) {
    if (value) EmitArg(ArgView{*value}, emit);
  }
  static bool IsSet(const Storage& value) { return value.has_value(); }
  static void Write(std::string& out, const Storage& value) { AppendJSONNumber(out, *value); }
};

struct FloatKind {
  using Storage = detail::FloatValue;
  static constexpr std::string_view kName = "float";
  static constexpr std::string_view kExpected = "a number or null";
  static constexpr bool kRepeats = false;
  static constexpr SchemaShape kSchema{"number", " with this number"};
  static constexpr std::span<const std::string_view> kValues{};

  static std::string_view Read(Storage& value, const json::NumberToken& number) {
    double read = 0;
    if (!json::ToDouble(number, read)) return "number out of range";
    value = read;
    return {};
  }
  // A float stays a double even when whole, so that 10 prints as a number, not as an integer.
  static void Emit(const Storage& value, auto&& emit) {
    if (value) EmitArg(ArgView{*value}, emit);
  }
  static bool IsSet(const Storage& value) { return value.has_value(); }
  // Infinities and NaN have no JSON form; null reads back as unset, and Clone copies them over.
  static void Write(std::string& out, const Storage& value) {
    if (std::isfinite(*value)) {
      AppendJSONNumber(out, *value);
    } else {
      out += "null";
    }
  }
  static void CopyUnwritten(const Storage& from, Storage& to) {
    if (from && !std::isfinite(*from)) to = from;
  }
};

// ---- Lists --------------------------------------------------------------------------------------

// The elements of a list kind:
//   Value                 what one element holds
//   kExpected             for an element of the wrong type
//   kListExpected         for a list value of the wrong type
//   kSchemaItems          the JSON type of an element in the schema
//   Emit(Value, f)        the element's one flag
//   Write(out, Value)     the element's JSON form
// Text elements read from a string or null (the empty text); record elements from an object
// (whose fields the binder reads, see RecordTraits) or null (no record).

struct TextElement {
  using Value = std::string;
  static constexpr std::string_view kExpected = "a string or null";
  static constexpr std::string_view kListExpected = "an array of strings or null";
  static constexpr std::string_view kSchemaItems = "string";
  static constexpr std::string_view kSchemaUsage = " once per element, in order; a null element stands for an empty text";
  static void Emit(const Value& text, auto&& emit) { EmitText(text, emit); }
  static void Write(std::string& out, const Value& text) { AppendJSONString(out, text); }
};

// A record: its fields, all texts, in argument order.
template <class R>
struct RecordTraits;

template <class R>
struct Field {
  std::string_view key;
  std::string R::*field;
};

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

template <class R>
inline constexpr auto kFieldKeys = [] {
  std::array<std::string_view, RecordTraits<R>::kFields.size()> keys{};
  for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = RecordTraits<R>::kFields[i].key;
  return keys;
}();

// " TEMPLATE FILE once per element, in order": the schema's words for a record list, which name
// the fields as the flag's arguments.
template <class R>
inline constexpr auto kFieldUsage = [] {
  std::array<char, 64> text{};
  std::size_t n = 0;
  for (const auto& field : RecordTraits<R>::kFields) {
    text[n++] = ' ';
    for (char c : field.key) text[n++] = static_cast<char>(c - 'a' + 'A');
  }
  for (char c : std::string_view(" once per element, in order")) text[n++] = c;
  return std::pair{text, n};
}();

template <class R>
struct RecordElement {
  using Value = R;
  static constexpr std::string_view kExpected = "an object or null";
  static constexpr std::string_view kListExpected = "an array of objects or null";
  static constexpr std::string_view kSchemaItems = "object";
  static constexpr std::string_view kSchemaUsage{kFieldUsage<R>.first.data(), kFieldUsage<R>.second};

  // One flag whose arguments are the fields in order, empty ones included.
  static void Emit(const Value& record, auto&& emit) {
    constexpr auto& fields = RecordTraits<R>::kFields;
    std::array<ArgView, fields.size()> args;
    for (std::size_t i = 0; i < fields.size(); ++i) args[i] = std::string_view(record.*(fields[i].field));
    emit(std::span<const ArgView>(args));
  }
  // An empty field is left out; it reads back as the empty text anyway.
  static void Write(std::string& out, const Value& record) {
    out += '{';
    bool first = true;
    for (const auto& field : RecordTraits<R>::kFields) {
      const std::string& text = record.*(field.field);
      if (text.empty()) continue;
      if (!first) out += ',';
      first = false;
      AppendJSONString(out, field.key);
      out += ':';
      AppendJSONString(out, text);
    }
    out += '}';
  }
};

template <class E, std::string_view const& kKindName>
struct ListKind {
  using Element = E;
  using Storage = std::vector<typename E::Value>;
  static constexpr std::string_view kName = kKindName;
  static constexpr std::string_view kExpected = E::kListExpected;
  static constexpr bool kRepeats = true;
  static constexpr SchemaShape kSchema{"array", E::kSchemaUsage, {}, E::kSchemaItems};
  static constexpr std::span<const std::string_view> kValues{};

  static void Emit(const Storage& list, auto&& emit) {
    for (const auto& element : list) E::Emit(element, emit);
  }
  static bool IsSet(const Storage& list) { return !list.empty(); }
  static void Write(std::string& out, const Storage& list) {
    out += '[';
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (i > 0) out += ',';
      E::Write(out, list[i]);
    }
    out += ']';
  }
};

inline constexpr std::string_view kStringListName = "string list";
inline constexpr std::string_view kPrintToFileListName = "list of FlagPrintToFile";
inline constexpr std::string_view kReplaceInMetadataListName = "list of FlagReplaceInMetadata";
using StringListKind = ListKind<TextElement, kStringListName>;
using PrintToFileListKind = ListKind<RecordElement<FlagPrintToFile>, kPrintToFileListName>;
using ReplaceInMetadataListKind = ListKind<RecordElement<FlagReplaceInMetadata>, kReplaceInMetadataListName>;

template <class K>
concept ListKindTraits = requires { typename K::Element; };

// ---- From the kind to its traits ----------------------------------------------------------------

template <Kind K>
struct KindTraitsOf;
#define DRAVIK_KIND(Name, ...)          \
  template <>                           \
  struct KindTraitsOf<Kind::Name> {     \
    using type = Name##Kind;            \
  };
#include "dravik/options.def"

template <Kind K>
using KindTraits = typename KindTraitsOf<K>::type;

// Every traits record keeps the storage type that options.def gives its kind.
#define DRAVIK_KIND(Name, ...) \
  static_assert(std::is_same_v<KindTraits<Kind::Name>::Storage, detail::Name##Value>, #Name);
#include "dravik/options.def"

// Calls f(KindTraits<kind>{}) for a kind known only at run time.
template <class F>
decltype(auto) WithKind(Kind kind, F&& f) {
  switch (kind) {
#define DRAVIK_KIND(Name, ...) \
  case Kind::Name:             \
    return f(KindTraits<Kind::Name>{});
#include "dravik/options.def"
  }
  return f(KindTraits<Kind::Bool>{});  // not reached: the switch covers every kind
}

}  // namespace dravik::table
