// Writes the JSON Schema of a dravik configuration, derived from the member table, so that editors
// can check and complete configuration files. Usage: gen_schema [OUTPUT]; without OUTPUT the schema
// goes to standard output.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "dravik/table.hpp"

namespace {

// A small ordered JSON tree: the schema keeps its keys in the order written here, so the output is
// stable and reads top-down.
struct Value;
using Object = std::vector<std::pair<std::string, Value>>;
using Array = std::vector<Value>;

// One JSON value. Object and Array are vectors of a type that is still incomplete where they are
// named; std::vector allows that as long as Value is complete before their members are used.
// Integers are held as int64_t rather than as doubles, so large ones print with all their digits.
struct Value {
  std::variant<std::nullptr_t, bool, std::int64_t, std::string, Array, Object> v;

  // The constructors are implicit on purpose: nested braces such as {"type", "string"} turn into a
  // tree without naming Value at each level.
  Value() : v(nullptr) {}
  Value(std::nullptr_t) : v(nullptr) {}
  Value(bool b) : v(b) {}
  // Takes std::int64_t exactly. A plain int converts equally well to bool and to int64_t, so
  // passing one is ambiguous and does not compile.
  Value(std::int64_t i) : v(i) {}
  Value(std::string s) : v(std::move(s)) {}
  Value(std::string_view s) : v(std::string(s)) {}
  // Needed for string literals: without it a const char* would pick the bool constructor, a
  // built-in conversion that wins over one to a string class, and the text would come out as true.
  Value(const char* s) : v(std::string(s)) {}
  Value(Array a) : v(std::move(a)) {}
  Value(Object o) : v(std::move(o)) {}
};

// Appends text as a quoted JSON string. Bytes from 0x80 up are copied as they are, so UTF-8 input
// stays UTF-8.
void AppendString(std::string& out, std::string_view text) {
  out += '"';
  for (char c : text) {
    // Where char is signed, bytes from 0x80 up are negative and would pass the u < 0x20 test below
    // without this cast.
    auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (u < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", u);
      out += buf;
    } else {
      out += c;
    }
  }
  out += '"';
}

// Appends value on one line, recursing into arrays and objects. AppendPretty also uses the result
// to measure whether a container fits, so the separators here count towards the width.
void AppendCompact(std::string& out, const Value& value) {
  if (std::holds_alternative<std::nullptr_t>(value.v)) {
    out += "null";
  } else if (auto* b = std::get_if<bool>(&value.v)) {
    out += *b ? "true" : "false";
  } else if (auto* i = std::get_if<std::int64_t>(&value.v)) {
    out += std::to_string(*i);
  } else if (auto* s = std::get_if<std::string>(&value.v)) {
    AppendString(out, *s);
  } else if (auto* a = std::get_if<Array>(&value.v)) {
    out += '[';
    for (std::size_t n = 0; n < a->size(); ++n) {
      if (n > 0) out += ", ";
      AppendCompact(out, (*a)[n]);
    }
    out += ']';
  } else if (auto* o = std::get_if<Object>(&value.v)) {
    out += '{';
    for (std::size_t n = 0; n < o->size(); ++n) {
      if (n > 0) out += ", ";
      AppendString(out, (*o)[n].first);
      out += ": ";
      AppendCompact(out, (*o)[n].second);
    }
    out += '}';
  }
}

// Objects and arrays that fit on one line stay on one line; longer ones are spread out with
// two-blank indentation. Keeps the committed file short enough to review.
constexpr std::size_t kLineWidth = 100;

// Appends value, breaking containers that are too wide. The caller has already written the blanks
// and any key of the first line: indent is the number of those blanks, prefix the bytes of the key
// with its colon and blank. Each level renders its whole subtree compactly again to measure it, so
// the cost grows with the nesting depth.
void AppendPretty(std::string& out, const Value& value, std::size_t indent, std::size_t prefix) {
  std::string compact;
  AppendCompact(compact, value);
  bool container = std::holds_alternative<Array>(value.v) || std::holds_alternative<Object>(value.v);
  // The 1 leaves room for a comma after the value. With indent 4 and prefix 10, a compact text of
  // 85 bytes gives exactly 100 and stays on the line, while 86 is spread out. Scalars have no
  // place to break, so they are written whole at any length.
  if (!container || indent + prefix + compact.size() + 1 <= kLineWidth) {
    out += compact;
    return;
  }
  std::string pad(indent + 2, ' ');
  if (auto* a = std::get_if<Array>(&value.v)) {
    out += "[\n";
    for (std::size_t n = 0; n < a->size(); ++n) {
      out += pad;
      AppendPretty(out, (*a)[n], indent + 2, 0);
      out += n + 1 < a->size() ? ",\n" : "\n";
    }
    out += std::string(indent, ' ') + "]";
    return;
  }
  const auto& o = std::get<Object>(value.v);
  out += "{\n";
  for (std::size_t n = 0; n < o.size(); ++n) {
    out += pad;
    // Measured around the key as written, so quotes and escapes count: "type" with its colon and
    // blank gives a prefix of 8.
    std::size_t start = out.size();
    AppendString(out, o[n].first);
    out += ": ";
    AppendPretty(out, o[n].second, indent + 2, out.size() - start);
    out += n + 1 < o.size() ? ",\n" : "\n";
  }
  out += std::string(indent, ' ') + "}";
}

using dravik::Kind;

// Nullable("string") gives ["string", "null"], which lets a null pass wherever the type itself
// does.
Value Nullable(std::string_view type) { return Array{type, "null"}; }

// Counts from zero: 0 gives First, 3 gives 4th.
std::string Ordinal(std::size_t n) {
  static constexpr std::string_view kWords[] = {"First", "Second", "Third"};
  return n < std::size(kWords) ? std::string(kWords[n]) : std::to_string(n + 1) + "th";
}

// The elements of a record list: objects whose fields are texts (a missing or null field is an
// empty one); a null element stands for no record and adds no flag.
template <class R>
Value RecordSchema(std::string_view flag) {
  // Properties follow the order of kFields, and the position in it is also the argument number
  // named in the description.
  Object properties;
  std::string usage(flag);
  const auto& fields = dravik::table::RecordTraits<R>::kFields;
  for (std::size_t n = 0; n < fields.size(); ++n) {
    properties.emplace_back(
        std::string(fields[n].key),
        Object{{"description", Ordinal(n) + " argument of " + std::string(flag) +
                                   "; missing or null gives an empty text."},
               {"type", Nullable("string")}});
  }
  return Object{{"type", Nullable("object")}, {"properties", std::move(properties)}, {"additionalProperties", true}};
}

// Maps a member's kind to its schema. The description is put together from flag, a phrase for the
// kind and option, which closes the sentence.
Value MemberSchema(const dravik::table::MemberInfo& info) {
  std::string flag = "Adds " + std::string(info.flag);
  std::string option = " (yt-dlp option " + std::string(info.id) + ").";
  switch (info.kind) {
    case Kind::Bool:
      return Object{{"description", flag + " when true" + option},
                    {"type", Nullable("boolean")}};
    case Kind::String:
      return Object{{"description", flag + " with this text" + option}, {"type", Nullable("string")}};
    case Kind::Int:
      // The bounds are those of a signed 64-bit integer, since the JSON Schema type integer has no
      // limits of its own.
      return Object{
          {"description", flag + " with this integer, written without fraction or exponent" + option},
          {"type", Nullable("integer")},
          {"minimum", std::numeric_limits<std::int64_t>::min()},
          {"maximum", std::numeric_limits<std::int64_t>::max()}};
    case Kind::Float:
      return Object{{"description", flag + " with this number" + option}, {"type", Nullable("number")}};
    case Kind::StringList:
      return Object{
          {"description",
           flag + " once per element, in order; a null element stands for an empty text" + option},
          {"type", Nullable("array")},
          {"items", Object{{"type", Nullable("string")}}}};
    // The template argument selects the record whose fields become the properties of each element.
    case Kind::PrintToFileList:
      return Object{{"description", flag + " TEMPLATE FILE once per element, in order" + option},
                    {"type", Nullable("array")},
                    {"items", RecordSchema<dravik::FlagPrintToFile>(info.flag)}};
    case Kind::ReplaceInMetadataList:
      return Object{{"description", flag + " FIELDS REGEX REPLACE once per element, in order" + option},
                    {"type", Nullable("array")},
                    {"items", RecordSchema<dravik::FlagReplaceInMetadata>(info.flag)}};
    case Kind::ConcatPlaylist:
    case Kind::Fixup: {
      Array allowed;
      for (std::string_view value : dravik::table::AllowedValues(info.kind)) allowed.emplace_back(value);
      // A value must satisfy both type and enum, so null has to be listed here too; otherwise the
      // enum would refuse the null that Nullable admits.
      allowed.emplace_back(nullptr);
      return Object{{"description", flag + " with this value" + option +
                                        " Any text converts; validation accepts only the values listed."},
                    {"type", Nullable("string")},
                    {"enum", std::move(allowed)}};
    }
  }
  // Reached only for a kind without a case above; an empty schema accepts any value.
  return Object{};
}

// Appends the schema of group G to groups. The record argument is the name without its Flags
// prefix, which the description puts back.
template <class G>
void AddGroup(Object& groups, std::string_view record) {
  using Traits = dravik::table::GroupTraits<G>;
  Object members;
  for (const auto& member : Traits::kMembers) {
    members.emplace_back(std::string(member.info.key), MemberSchema(member.info));
  }
  std::string description = "The " + std::string(Traits::kKey) + " option group (Flags" + std::string(record) +
                            "), " + std::to_string(std::size(Traits::kMembers)) +
                            " members; null leaves it unchanged.";
  groups.emplace_back(std::string(Traits::kKey), Object{{"description", std::move(description)},
                                                        {"type", Nullable("object")},
                                                        {"properties", std::move(members)},
                                                        {"additionalProperties", true}});
}

// Groups appear in the order in which options.def lists them, because its lines expand to AddGroup
// calls right here in the function body.
Value ConfigSchema() {
  Object groups;
// Only the group lines produce code. Member lines expand to nothing, as AddGroup reads the members
// from GroupTraits instead.
#define DRAVIK_GROUP(Group, json_key, count) AddGroup<dravik::Flags##Group>(groups, #Group);
#define DRAVIK_MEMBER(Group, Name, json_key, kind, flag, id)
#define DRAVIK_GROUP_END(Group)
#include "dravik/options.def"
#undef DRAVIK_GROUP
#undef DRAVIK_MEMBER
#undef DRAVIK_GROUP_END
  return Object{
      {"$schema", "https://json-schema.org/draft/2020-12/schema"},
      {"title", "dravik configuration"},
      {"description",
       "A configuration of yt-dlp options for dravik json-to-flags: an object of option groups, each an "
       "object of optional members. Group and member keys also match without regard to case (GENERAL and "
       "No_Update select general and no_update); this schema checks only the lowercase spelling. Keys "
       "that select nothing are ignored, and null leaves a group or member unset."},
      {"type", Nullable("object")},
      {"properties", std::move(groups)},
      {"additionalProperties", true}};
}

}  // namespace

// Exits with 2 for too many arguments, 1 when the output cannot be written and 0 otherwise.
int main(int argc, char** argv) {
  if (argc > 2) {
    std::cerr << "usage: gen_schema [OUTPUT]\n";
    return 2;
  }
  std::string text;
  AppendPretty(text, ConfigSchema(), 0, 0);
  text += '\n';
  if (argc == 1) {
    std::cout << text;
    // Flushed before the stream is tested, so that a write error still waiting in the buffer shows
    // in the exit status.
    std::cout.flush();
    return std::cout ? 0 : 1;
  }
  // Binary mode keeps line ends as a bare newline on every platform, so the file's bytes do not
  // depend on where it was generated.
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << text;
  // Closing writes out what is still buffered and sets the stream's fail state on error. A failed
  // open leaves that state set as well, so the one test below covers opening, writing and closing.
  out.close();
  if (!out) {
    std::cerr << "gen_schema: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
