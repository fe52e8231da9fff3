// Writes the files that are derived from the member table, so that they never drift from it:
//
//   generate schema [OUTPUT]   the JSON Schema of a configuration, for editors
//   generate dict [OUTPUT]     the fuzzing dictionary: every key, JSON tokens and command words
//
// Without OUTPUT the text goes to standard output. Each output is one entry of kOutputs; a new one
// is a function that returns its text and a line there (and one in tools/CMakeLists.txt).
#include <algorithm>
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

#include "dravik/catalogue.hpp"
#include "dravik/table/kinds.hpp"
#include "dravik/table/table.hpp"

namespace {

// ---- A small ordered JSON tree ------------------------------------------------------------------
// Keys stay in the order written here, so the output is stable and reads top-down.

struct Value;
using Object = std::vector<std::pair<std::string, Value>>;
using Array = std::vector<Value>;

struct Value {
  std::variant<std::nullptr_t, bool, std::int64_t, std::string, Array, Object> v;

  Value() : v(nullptr) {}
  Value(std::nullptr_t) : v(nullptr) {}
  Value(bool b) : v(b) {}
  Value(std::int64_t i) : v(i) {}
  Value(std::string s) : v(std::move(s)) {}
  Value(std::string_view s) : v(std::string(s)) {}
  Value(const char* s) : v(std::string(s)) {}
  Value(Array a) : v(std::move(a)) {}
  Value(Object o) : v(std::move(o)) {}
};

void AppendString(std::string& out, std::string_view text) {
  out += '"';
  for (char c : text) {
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

void AppendPretty(std::string& out, const Value& value, std::size_t indent, std::size_t prefix) {
  std::string compact;
  AppendCompact(compact, value);
  bool container = std::holds_alternative<Array>(value.v) || std::holds_alternative<Object>(value.v);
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
    std::size_t start = out.size();
    AppendString(out, o[n].first);
    out += ": ";
    AppendPretty(out, o[n].second, indent + 2, out.size() - start);
    out += n + 1 < o.size() ? ",\n" : "\n";
  }
  out += std::string(indent, ' ') + "}";
}

// ---- The JSON Schema ----------------------------------------------------------------------------

Value Nullable(std::string_view type) { return Array{type, "null"}; }

std::string Ordinal(std::size_t n) {
  static constexpr std::string_view kWords[] = {"First", "Second", "Third"};
  return n < std::size(kWords) ? std::string(kWords[n]) : std::to_string(n + 1) + "th";
}

// The elements of a record list: objects whose fields are texts (a missing or null field is an
// empty one); a null element stands for no record and adds no flag.
Value RecordSchema(const dravik::MemberInfo& member) {
  Object properties;
  for (std::size_t n = 0; n < member.Fields.size(); ++n) {
    properties.emplace_back(std::string(member.Fields[n]),
                            Object{{"description", Ordinal(n) + " argument of " + std::string(member.Flag) +
                                                       "; missing or null gives an empty text."},
                                   {"type", Nullable("string")}});
  }
  return Object{{"type", Nullable("object")}, {"properties", std::move(properties)}, {"additionalProperties", true}};
}

// A member as its kind shows in the schema.
Value MemberSchema(const dravik::MemberInfo& member) {
  const dravik::table::SchemaShape shape = dravik::table::WithKind(
      dravik::table::kMemberKinds[member.Index], [](auto traits) { return decltype(traits)::kSchema; });
  Object schema{{"description", "Adds " + std::string(member.Flag) + std::string(shape.usage) + " (yt-dlp option " +
                                    std::string(member.ID) + ")." + std::string(shape.note)},
                {"type", Nullable(shape.type)}};
  if (shape.int64_range) {
    schema.emplace_back("minimum", std::numeric_limits<std::int64_t>::min());
    schema.emplace_back("maximum", std::numeric_limits<std::int64_t>::max());
  }
  if (shape.items == "object") {
    schema.emplace_back("items", RecordSchema(member));
  } else if (!shape.items.empty()) {
    schema.emplace_back("items", Object{{"type", Nullable(shape.items)}});
  }
  if (!member.Values.empty()) {
    Array allowed(member.Values.begin(), member.Values.end());
    allowed.emplace_back(nullptr);
    schema.emplace_back("enum", std::move(allowed));
  }
  return schema;
}

std::string Schema() {
  Object groups;
  for (const dravik::GroupInfo& group : dravik::table::kGroups) {
    Object members;
    for (const dravik::MemberInfo& member : group.Members) {
      members.emplace_back(std::string(member.Key), MemberSchema(member));
    }
    std::string description = "The " + std::string(group.Key) + " option group (" + std::string(group.Record) +
                              "), " + std::to_string(group.Members.size()) + " members; null leaves it unchanged.";
    groups.emplace_back(std::string(group.Key), Object{{"description", std::move(description)},
                                                       {"type", Nullable("object")},
                                                       {"properties", std::move(members)},
                                                       {"additionalProperties", true}});
  }
  const Value schema = Object{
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
  std::string text;
  AppendPretty(text, schema, 0, 0);
  return text + '\n';
}

// ---- The fuzzing dictionary ---------------------------------------------------------------------

// Tokens a fuzzer would take long to find by itself: the JSON grammar's, escapes and surrogates,
// numbers at the limits, bytes that stress UTF-8 and case folding, and the command line's words.
constexpr std::string_view kDictTokens = R"("{"
"}"
"["
"]"
":"
","
"null"
"true"
"false"
"\"\""
"\\\""
"\\\\"
"\\/"
"\\b"
"\\f"
"\\n"
"\\r"
"\\t"
"\\u"
"\\ud800"
"\\udc00"
"\\u00e9"
"-0"
"1e"
"E+"
".5"
"9223372036854775807"
"9223372036854775808"
"-9223372036854775808"
"1e308"
"1e400"
"\xef\xbb\xbf"
"\xc3\xa9"
"\xe2\x84\xaa"
"\xc5\xbf"
"\xff"
"json-to-flags"
"flags-to-json"
"completion"
"help"
"__complete"
"--help"
"-h"
"--"
)";

std::string Dictionary() {
  std::vector<std::string_view> keys;
  for (const dravik::GroupInfo& group : dravik::table::kGroups) {
    keys.push_back(group.Key);
    for (const dravik::MemberInfo& member : group.Members) {
      keys.push_back(member.Key);
      keys.insert(keys.end(), member.Fields.begin(), member.Fields.end());
    }
  }
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  std::string text =
      "# Fuzzing dictionary for dravik, generated from the member table by tools/generate.cpp.\n"
      "# Regenerate: cmake --build <build dir> --target dravik_update_generated\n";
  for (std::string_view key : keys) text += "\"\\\"" + std::string(key) + "\\\"\"\n";
  return text + std::string(kDictTokens);
}

// ---- Outputs ------------------------------------------------------------------------------------

struct Output {
  std::string_view name;
  std::string (*text)();
};

constexpr Output kOutputs[] = {
    {"schema", Schema},
    {"dict", Dictionary},
};

int Usage() {
  std::cerr << "usage: generate OUTPUT [FILE]\n  OUTPUT:";
  for (const Output& output : kOutputs) std::cerr << ' ' << output.name;
  std::cerr << '\n';
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) return Usage();
  const auto* output = std::find_if(std::begin(kOutputs), std::end(kOutputs),
                                    [&](const Output& o) { return o.name == argv[1]; });
  if (output == std::end(kOutputs)) return Usage();
  const std::string text = output->text();
  if (argc == 2) {
    std::cout << text;
    std::cout.flush();
    return std::cout ? 0 : 1;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) {
    std::cerr << "generate: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
