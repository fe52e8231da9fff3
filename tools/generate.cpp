// SPDX-License-Identifier: MIT
// Writes the files that are derived from the member table, so that they never drift from it:
//
//   generate schema [OUTPUT]          the JSON Schema of a configuration, for editors
//   generate strict-schema [OUTPUT]   the same with every key that selects nothing refused
//   generate options [OUTPUT]         the reference of every group and member, in Markdown
//   generate dict [OUTPUT]            the fuzzing dictionary: every key, JSON tokens and command words
//   generate typescript [OUTPUT]      the TypeScript declarations of a configuration (typescript.cpp)
//
// Without OUTPUT the text goes to standard output. Each output is one entry of kOutputs; a new one
// is a function that returns its text and a line there (and one in tools/CMakeLists.txt).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "dravik/catalogue.hpp"
#include "dravik/table/kinds.hpp"
#include "dravik/table/rules_table.hpp"
#include "dravik/table/table.hpp"
#include "typescript.hpp"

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
Value RecordSchema(const dravik::MemberInfo& member, bool strict) {
  Object properties;
  for (std::size_t n = 0; n < member.Fields.size(); ++n) {
    properties.emplace_back(std::string(member.Fields[n]),
                            Object{{"description", Ordinal(n) + " argument of " + std::string(member.Flag) +
                                                       "; missing or null gives an empty text."},
                                   {"type", Nullable("string")}});
  }
  return Object{{"type", Nullable("object")}, {"properties", std::move(properties)}, {"additionalProperties", !strict}};
}

// What the strict schema says of the values yt-dlp's option parser refuses: a least number or a
// pattern, where the rule table gives one.
void AddValueRule(Object& schema, const dravik::MemberInfo& member) {
  const dravik::table::ValueRule* rule = dravik::table::ValueRuleOf(member.Index);
  if (rule == nullptr) return;
  if (rule->Minimum) {
    const bool integer = dravik::table::kMemberKinds[member.Index] == dravik::table::Kind::Int;
    std::string_view key = rule->ExclusiveMinimum && !integer ? "exclusiveMinimum" : "minimum";
    const double least = rule->ExclusiveMinimum && integer ? *rule->Minimum + 1 : *rule->Minimum;
    const Value bound = static_cast<std::int64_t>(least);  // every least value is whole
    auto existing =
        std::find_if(schema.begin(), schema.end(), [](const auto& entry) { return entry.first == "minimum"; });
    if (existing != schema.end()) {
      *existing = {std::string(key), bound};
    } else {
      schema.emplace_back(std::string(key), bound);
    }
  }
  if (!rule->Pattern.empty()) schema.emplace_back("pattern", rule->Pattern);
}

// A member as its kind shows in the schema.
Value MemberSchema(const dravik::MemberInfo& member, bool strict) {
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
    schema.emplace_back("items", RecordSchema(member, strict));
  } else if (!shape.items.empty()) {
    schema.emplace_back("items", Object{{"type", Nullable(shape.items)}});
  }
  if (!member.Values.empty()) {
    Array allowed(member.Values.begin(), member.Values.end());
    allowed.emplace_back(nullptr);
    schema.emplace_back("enum", std::move(allowed));
  }
  if (strict) AddValueRule(schema, member);
  return schema;
}

// The schema of a configuration. The strict one refuses every key the table does not spell, so
// that an editor marks typos; it cannot say "without regard to case" and so refuses GENERAL too.
std::string Schema(bool strict) {
  Object groups;
  if (strict) {
    // Editors look here for the schema of a document, and dravik-args lets it be.
    groups.emplace_back("$schema", Object{{"description", "The schema this document follows, for editors; dravik ignores it."},
                                          {"type", "string"}});
  }
  for (const dravik::GroupInfo& group : dravik::table::kGroups) {
    Object members;
    for (const dravik::MemberInfo& member : group.Members) {
      members.emplace_back(std::string(member.Key), MemberSchema(member, strict));
    }
    std::string description = "The " + std::string(group.Key) + " option group (" + std::string(group.Record) +
                              "), " + std::to_string(group.Members.size()) + " members; null leaves it unchanged.";
    groups.emplace_back(std::string(group.Key), Object{{"description", std::move(description)},
                                                       {"type", Nullable("object")},
                                                       {"properties", std::move(members)},
                                                       {"additionalProperties", !strict}});
  }
  constexpr std::string_view kIntro =
      "A configuration of yt-dlp options for dravik json-to-flags: an object of option groups, each an "
      "object of optional members. Group and member keys also match without regard to case (GENERAL and "
      "No_Update select general and no_update); ";
  std::string description(kIntro);
  if (strict) {
    description +=
        "this strict schema accepts only the lowercase spelling, so it also refuses keys that differ from a "
        "known key only in case, which dravik accepts. Every other key is refused as well (dravik ignores "
        "such keys, and dravik-args warns about them), except $schema at the top. Null leaves a group or "
        "member unset.";
  } else {
    description +=
        "this schema checks only the lowercase spelling. Keys that select nothing are ignored, and null "
        "leaves a group or member unset. Its strict variant, dravik-config.strict.schema.json, refuses such keys.";
  }
  const Value schema = Object{
      {"$schema", "https://json-schema.org/draft/2020-12/schema"},
      {"title", strict ? "dravik configuration, strict" : "dravik configuration"},
      {"description", std::move(description)},
      {"type", Nullable("object")},
      {"properties", std::move(groups)},
      {"additionalProperties", !strict}};
  std::string text;
  AppendPretty(text, schema, 0, 0);
  return text + '\n';
}

std::string LenientSchema() { return Schema(false); }
std::string StrictSchema() { return Schema(true); }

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

// Pieces of the values that yt-dlp's option parser reads, so that a fuzzer reaches the value
// rules' edges: numbers as Python reads them, dates, durations, templates, browsers, blocks.
constexpr std::string_view kValueRuleTokens = R"("inf"
"infinite"
"1_0"
"\xd9\xa1\xd9\xa0"
"today-"
"yesterday"
"weeks"
"months"
"1:30:00"
"P1DT2H"
"%(title)s"
"%(id)l"
"%%"
"firefox+kwallet:"
"::"
"1.2.3.4/8"
"linear=1:10:2"
"exp="
"fragment:"
"*10:15-inf"
"webm>mp4/"
"1:3:-1"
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
  return text + std::string(kDictTokens) + std::string(kValueRuleTokens);
}

// ---- The reference of the options ---------------------------------------------------------------

// The yt-dlp that the table follows is newer than Debian 12's, 2023.03.04: these flags came later,
// and these identifiers were different then. tests/packaging/ytdlp_flags.py checks both against
// that yt-dlp's option parser.
constexpr std::string_view kNewerFlags[] = {
    "--plugin-dirs", "--no-plugin-dirs", "--color", "--preset-alias", "--impersonate", "--list-impersonate-targets",
    "--xff", "--no-match-filters", "--no-break-on-existing", "--no-quiet", "--progress-delta", "--netrc-cmd",
};
struct EarlierID {
  std::string_view flag;
  std::string_view id;  // in 2023.03.04
};
constexpr EarlierID kEarlierIDs[] = {
    {"--no-colors", "no_color"},
    {"--geo-bypass-country", "geo_bypass_country"},
    {"--geo-bypass-ip-block", "geo_bypass_ip_block"},
};

std::string Code(std::string_view text) {
  std::string out = "`";
  out += text;
  out += '`';
  return out;
}

// "`a`, `b` and `c`"
std::string CodeList(std::span<const std::string_view> texts, std::string_view last = " and ") {
  std::string out;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) out += i + 1 == texts.size() ? std::string(last) : ", ";
    out += Code(texts[i]);
  }
  return out;
}

std::string KindText(const dravik::MemberInfo& member) {
  if (!member.Fields.empty()) return "records of " + CodeList(member.Fields);
  if (!member.Values.empty()) return "string, one of " + CodeList(member.Values, " or ");
  return std::string(member.Kind);
}

// The member whose flag is `flag`; no two members share a flag.
constexpr const dravik::MemberInfo* MemberWithFlag(std::string_view flag) {
  for (const dravik::MemberInfo& member : dravik::table::kAllMembers) {
    if (member.Flag == flag) return &member;
  }
  return nullptr;
}
static_assert(std::all_of(std::begin(kNewerFlags), std::end(kNewerFlags), MemberWithFlag));
static_assert(std::all_of(std::begin(kEarlierIDs), std::end(kEarlierIDs),
                          [](const EarlierID& earlier) { return MemberWithFlag(earlier.flag) != nullptr; }));

// One line per flag of kNewerFlags: the flag and the member that has it.
std::string NewerFlags() {
  std::string out;
  for (const std::string_view flag : kNewerFlags) {
    const dravik::MemberInfo& member = *MemberWithFlag(flag);
    out += "- " + Code(flag) + ": " + Code(std::string(member.Group) + "." + std::string(member.Key)) + "\n";
  }
  return out;
}

// The section on the values that yt-dlp's option parser refuses, from the rule table.
std::string ValueRules() {
  std::string out =
      "## Values yt-dlp refuses\n"
      "\n"
      "yt-dlp 2023.03.04 checks these members' values as it parses its options, before it downloads\n"
      "anything, and stops on a value it refuses. `dravik-args` refuses the same values first, at the value,\n"
      "unless `--no-validate` is given; the strict schema carries the rules that JSON Schema can state\n"
      "exactly. The last column says what yt-dlp refuses that `dravik-args` cannot judge before yt-dlp\n"
      "runs, and why.\n"
      "\n"
      "| Member | yt-dlp takes | Not judged before yt-dlp runs |\n"
      "|---|---|---|\n";
  for (const dravik::table::ValueRule& rule : dravik::table::ValueRules()) {
    const dravik::MemberInfo& member = dravik::table::kAllMembers[rule.Member];
    out += "| " + Code(std::string(member.Group) + "." + std::string(member.Key)) + " | " + std::string(rule.Takes) +
           " | " + (rule.Unjudged.empty() ? std::string("—") : std::string(rule.Unjudged)) + " |\n";
  }
  return out + "\n";
}

std::string Options() {
  std::string out =
      "# dravik configuration options\n"
      "\n"
      "<!-- Generated from the member table (include/dravik/options.def) by tools/generate.cpp; do not edit.\n"
      "     Regenerate: cmake --build <build dir> --target dravik_update_generated -->\n"
      "\n"
      "A configuration is a JSON object of option groups, each an object of optional members. Every member\n"
      "that is set adds its flag to yt-dlp's command line, the groups in the order below and the members of\n"
      "a group in the order of its table. A key matches exactly or without regard to case (`GENERAL` and\n"
      "`No_Update` select `general` and `no_update`); a key that selects nothing is ignored by\n"
      "`dravik json-to-flags` and reported by `dravik-args`. A null leaves a group or member unset.\n"
      "\n"
      "Kinds of member:\n"
      "\n"
      "| Kind | JSON value | Adds |\n"
      "|---|---|---|\n"
      "| bool | `true` or `false` | the flag when true |\n"
      "| string | a string | the flag with the text, also when it is empty |\n"
      "| int | an integer without fraction or exponent, signed 64 bits | the flag with the integer |\n"
      "| float | a number | the flag with the number |\n"
      "| string list | an array of strings (a null element is an empty text) | the flag once per element |\n"
      "| records of ... | an array of objects with these fields, all strings | the flag once per element, "
      "with the fields as its arguments in this order |\n"
      "| string, one of ... | a string | the flag with the text |\n"
      "\n"
      "A missing or null field of a record is an empty text; a null element of a list of records adds\n"
      "nothing. Any text converts for a member that takes one of a list of values, but validation accepts\n"
      "only those values.\n"
      "\n"
      "Several members of one group may set the same yt-dlp option, with the same identifier; the last\n"
      "column names them. A repeatable flag is always kept. Of the others, only the first in the table\n"
      "that is set reaches yt-dlp, and `dravik-args` reports the rest as errors.\n"
      "\n"
      "## The yt-dlp these options follow\n"
      "\n"
      "The table follows a yt-dlp newer than 2023.03.04, the release in Debian 12. The flags marked † came\n"
      "later, and that yt-dlp refuses them:\n"
      "\n" +
      NewerFlags() +
      "\n"
      "Where 2023.03.04 knew an option by another identifier, the identifier column names that one too.\n"
      "\n"
      "## Schemas\n"
      "\n"
      "`dravik-config.schema.json` describes a configuration for editors; it checks the members' types and\n"
      "lets every other key pass. `dravik-config.strict.schema.json` refuses every key it does not know, so\n"
      "that an editor marks typos: it also refuses keys that differ from a known key only in case, which\n"
      "dravik accepts, and lets only `$schema` pass at the top. Both are installed in `share/dravik`.\n"
      "\n" +
      ValueRules() +
      "## Groups\n"
      "\n"
      "| Group | Record | Members |\n"
      "|---|---|---|\n";
  for (const dravik::GroupInfo& group : dravik::table::kGroups) {
    out += "| [" + Code(group.Key) + "](#" + std::string(group.Key) + ") | " + Code(group.Record) + " | " +
           std::to_string(group.Members.size()) + " |\n";
  }
  for (const dravik::GroupInfo& group : dravik::table::kGroups) {
    out += "\n## " + std::string(group.Key) + "\n\n";
    out += "| JSON key | Kind | Flag | yt-dlp identifier | Repeatable | Shares the identifier with |\n";
    out += "|---|---|---|---|---|---|\n";
    for (const dravik::MemberInfo& member : group.Members) {
      std::string flag = Code(member.Flag);
      if (std::find(std::begin(kNewerFlags), std::end(kNewerFlags), member.Flag) != std::end(kNewerFlags)) flag += " †";
      std::string id = Code(member.ID);
      for (const EarlierID& earlier : kEarlierIDs) {
        if (earlier.flag == member.Flag) id += " (2023.03.04: " + Code(earlier.id) + ")";
      }
      std::vector<std::string_view> sharing;
      for (const dravik::MemberInfo& other : group.Members) {
        if (&other != &member && other.ID == member.ID) sharing.push_back(other.Key);
      }
      out += "| " + Code(member.Key) + " | " + KindText(member) + " | " + flag + " | " + id + " | " +
             (member.Repeats ? "yes" : "no") + " | " + CodeList(sharing, ", ") + " |\n";
    }
  }
  return out;
}

// ---- Outputs ------------------------------------------------------------------------------------

struct Output {
  std::string_view name;
  std::string (*text)();
};

constexpr Output kOutputs[] = {
    {"schema", LenientSchema},
    {"strict-schema", StrictSchema},
    {"options", Options},
    {"dict", Dictionary},
    {"typescript", TypeScript},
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
