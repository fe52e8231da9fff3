// SPDX-License-Identifier: MIT
// The TypeScript declarations of a configuration: one interface per group, every member optional
// with the type of its kind, so that an editor refuses a misspelled key and a value of the wrong
// kind. Keys that match only without regard to case, which dravik accepts, are refused here as
// the strict schema refuses them.
#include "typescript.hpp"

#include <algorithm>
#include <string_view>
#include <vector>

#include "dravik/catalogue.hpp"
#include "dravik/table/table.hpp"

namespace {

constexpr std::string_view kRecordPrefix = "list of ";

// "`a`, `b` and `c`"
std::string Codes(const std::vector<std::string_view>& texts) {
  std::string out;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) out += i + 1 == texts.size() ? " and " : ", ";
    out += '`';
    out += texts[i];
    out += '`';
  }
  return out;
}

// The type of a member's value; null leaves it unset, and a null element of a list is an empty
// text or no record.
std::string MemberType(const dravik::MemberInfo& member) {
  const std::string_view kind = member.Kind;
  if (kind == "bool") return "boolean";
  if (kind == "string") return "string";
  if (kind == "int" || kind == "float") return "number";
  if (kind == "string list") return "(string | null)[]";
  if (kind.starts_with(kRecordPrefix)) return "(" + std::string(kind.substr(kRecordPrefix.size())) + " | null)[]";
  return std::string(kind);  // an enumeration, declared by its own name
}

std::string MemberComment(const dravik::GroupInfo& group, const dravik::MemberInfo& member) {
  std::string out = "`";
  out += member.Flag;
  out += '`';
  if (member.Kind == "int") out += ", an integer";
  out += "; yt-dlp option `";
  out += member.ID;
  out += '`';
  std::vector<std::string_view> sharing;
  for (const dravik::MemberInfo& other : group.Members) {
    if (&other != &member && other.ID == member.ID) sharing.push_back(other.Key);
  }
  if (!sharing.empty()) out += ", which " + Codes(sharing) + (sharing.size() == 1 ? " also sets" : " also set");
  out += member.Repeats ? ". Repeatable." : ".";
  return out;
}

}  // namespace

std::string TypeScript() {
  std::string out =
      "// SPDX-License-Identifier: MIT\n"
      "// Generated from the member table (include/dravik/options.def) by tools/generate.cpp; do not edit.\n"
      "// Regenerate: cmake --build <build dir> --target dravik_update_generated\n"
      "\n"
      "/* eslint-disable */\n";

  // The record and enumeration types, each once, in table order.
  std::vector<std::string_view> declared;
  for (const dravik::MemberInfo& member : dravik::table::kAllMembers) {
    const std::string_view kind = member.Kind;
    std::string_view name;
    if (kind.starts_with(kRecordPrefix)) {
      name = kind.substr(kRecordPrefix.size());
    } else if (!member.Values.empty()) {
      name = kind;
    } else {
      continue;
    }
    if (std::find(declared.begin(), declared.end(), name) != declared.end()) continue;
    declared.push_back(name);
    out += '\n';
    if (!member.Fields.empty()) {
      out += "/** One element of `" + std::string(member.Group) + "." + std::string(member.Key) + "`: the arguments of `" +
             std::string(member.Flag) + "` in this order; a missing or null field is an empty text. */\n";
      out += "export interface " + std::string(name) + " {\n";
      for (const std::string_view field : member.Fields) out += "  " + std::string(field) + "?: string | null;\n";
      out += "}\n";
    } else {
      out += "/** The values validation accepts for `" + std::string(member.Group) + "." + std::string(member.Key) +
             "`. */\n";
      out += "export type " + std::string(name) + " =";
      for (std::size_t i = 0; i < member.Values.size(); ++i) {
        out += i == 0 ? " \"" : " | \"";
        out += member.Values[i];
        out += '"';
      }
      out += ";\n";
    }
  }

  for (const dravik::GroupInfo& group : dravik::table::kGroups) {
    out += "\n/** The `" + std::string(group.Key) + "` option group, " + std::to_string(group.Members.size()) +
           " members. */\n";
    out += "export interface " + std::string(group.Record) + " {\n";
    for (const dravik::MemberInfo& member : group.Members) {
      out += "  /** " + MemberComment(group, member) + " */\n";
      out += "  " + std::string(member.Key) + "?: " + MemberType(member) + " | null;\n";
    }
    out += "}\n";
  }

  out +=
      "\n/** A configuration: the option groups, each optional; null leaves a group or member unset. */\n"
      "export interface FlagConfig {\n"
      "  /** The schema this document follows, for editors; dravik ignores it. */\n"
      "  $schema?: string;\n";
  for (const dravik::GroupInfo& group : dravik::table::kGroups) {
    out += "  " + std::string(group.Key) + "?: " + std::string(group.Record) + " | null;\n";
  }
  out += "}\n";
  return out;
}
