// SPDX-License-Identifier: MIT
// TEMPORARY: Diagnose on the reading report and validation, saying what dravik-args says of them,
// until the library has its own (see diagnose_shim.hpp). Keys that do nothing are errors unless
// lenient.
#include "diagnose_shim.hpp"

#include <dravik/dravik.hpp>

#include <algorithm>
#include <span>
#include <utility>

#include "suggest.hpp"

namespace dravik {

namespace {

// A key as paths show it: bare when made of letters, digits, '_' and '-', else quoted.
void AppendKey(std::string& out, std::string_view key) {
  // all_of is true for an empty range, so the emptiness test is what makes an empty key show as ""
  // instead of vanishing from the path. A key such as a.b is quoted too, so its point can't be
  // taken for the one between group and member.
  const bool bare = !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
  if (bare) {
    out += key;
  } else {
    AppendQuoted(out, key);
  }
}

std::string MemberPath(const MemberInfo& member) { return std::string(member.Group) + '.' + std::string(member.Key); }

// Finds the member by a byte-for-byte match of its flag text, scanning the member table from the
// start. Null means that no member has this flag; callers must handle it.
const MemberInfo* MemberWithFlag(std::string_view flag) {
  for (const MemberInfo& member : Members()) {
    if (member.Flag == flag) return &member;
  }
  return nullptr;
}

// Builds a diagnostic without suggestion or note. `where` may be null, which leaves Where empty;
// otherwise the position is copied, so the pointer need only live for the call.
Diagnostic Problem(Severity level, std::string path, const SourcePosition* where, std::string message,
                   std::vector<const MemberInfo*> members = {}) {
  Diagnostic out;
  out.Level = level;
  out.Path = std::move(path);
  if (where != nullptr) out.Where = *where;
  out.Message = std::move(message);
  out.Members = std::move(members);
  return out;
}

// The catalogue's keys in the shape args::Suggest takes. The three vectors run in parallel: index
// i means the same group in each, which lets a position found in group_keys select from
// member_keys.
struct KeyTables {
  std::vector<std::string_view> group_keys;
  std::vector<std::vector<std::string_view>> member_keys;
  std::vector<args::KeySet> groups;

  // The tables are built on the first call and shared afterwards; initialisation of a local static
  // is thread-safe.
  static const KeyTables& Get() {
    static const KeyTables tables = [] {
      KeyTables t;
      for (const GroupInfo& group : Groups()) {
        t.group_keys.push_back(group.Key);
        // This reference holds only until the next emplace_back, so the group's keys are filled in
        // before the loop moves on.
        std::vector<std::string_view>& keys = t.member_keys.emplace_back();
        for (const MemberInfo& member : group.Members) keys.push_back(member.Key);
      }
      // A second pass, begun only when member_keys no longer grows and its inner lists are
      // complete.
      for (std::size_t i = 0; i < t.group_keys.size(); ++i) t.groups.push_back({t.group_keys[i], t.member_keys[i]});
      return t;
    }();
    return tables;
  }
};

// Turns one unknown key into a diagnostic, with the nearest known key where one is found. The
// place of the key decides which names it is compared with. Returns nothing only for "$schema" at
// the top level.
std::optional<Diagnostic> UnknownKeyProblem(const UnknownKey& unknown, Severity level) {
  const KeyTables& tables = KeyTables::Get();
  std::string_view what;
  args::Suggestion suggestion;
  switch (unknown.Place) {
    case KeyPlace::TopLevel:
      // Editors find the schema of a document under this key.
      if (unknown.Key == "$schema") return std::nullopt;
      what = "group";
      suggestion = args::Suggest(unknown.Key, tables.group_keys, tables.groups);
      break;
    case KeyPlace::Group: {
      what = "key";
      // For a key inside a group, Path is the group's key. The group's own members are the first
      // candidates, and all groups are passed along as well, so that a member written in the wrong
      // group can be recognised.
      const auto group = std::find(tables.group_keys.begin(), tables.group_keys.end(), unknown.Path);
      if (group != tables.group_keys.end()) {
        suggestion = args::Suggest(unknown.Key, tables.member_keys[static_cast<std::size_t>(group - tables.group_keys.begin())],
                                   tables.groups);
      }
      break;
    }
    case KeyPlace::Record: {
      what = "field";
      const std::string_view path = unknown.Path;
      const std::size_t dot = path.find('.');
      const std::size_t bracket = path.find('[');
      // For "post_processing.replace_in_metadata[1]" the point is at 15 and the bracket at 35,
      // which gives the group "post_processing" and the 19 characters "replace_in_metadata".
      // Requiring the point to come before the bracket keeps the length from wrapping below zero.
      if (dot != std::string_view::npos && bracket != std::string_view::npos && dot < bracket) {
        if (const MemberInfo* member = FindMember(path.substr(0, dot), path.substr(dot + 1, bracket - dot - 1))) {
          suggestion = args::Suggest(unknown.Key, member->Fields);
        }
      }
      break;
    }
  }
  std::string path = unknown.Path;
  // At the top level Path is empty, and the key then stands without a leading point.
  if (!path.empty()) path += '.';
  AppendKey(path, unknown.Key);
  std::string message = path + ": unknown " + std::string(what);
  std::string suggested;
  if (suggestion.kind == args::Suggestion::Kind::kKey) {
    suggested = std::string(suggestion.key);
  } else if (suggestion.kind == args::Suggestion::Kind::kGroup) {
    suggested = std::string(suggestion.group) + '.' + std::string(suggestion.key);
  }
  if (!suggested.empty()) message += "; did you mean " + suggested + '?';
  Diagnostic out = Problem(level, std::move(path), &unknown.Position, std::move(message));
  out.Suggestion = std::move(suggested);
  return out;
}

// Rewrites validation errors, which speak of flags and IDs, in terms of members and their places
// in the text. `first` moves past one record or one whole run of records with the same ID at a
// time.
void AddValidationProblems(const ErrInvalidConfig& invalid, const ReadReport& report, std::vector<Diagnostic>& out) {
  for (const ErrMultipleJSONParsingFlags& group : invalid.Errors) {
    const std::span<const ErrJSONParsingFlag> records = group.Errors;
    for (std::size_t first = 0; first < records.size();) {
      const MemberInfo* kept = MemberWithFlag(records[first].Flag);
      // An enumerated member is the only one with its ID, so its record stands alone.
      if (kept == nullptr || !kept->Values.empty()) {
        const ErrJSONParsingFlag& record = records[first];
        std::vector<const MemberInfo*> members;
        if (kept != nullptr) members.push_back(kept);
        // Without a known member, the record's own path is used and there is no place to show.
        out.push_back(Problem(Severity::Error, kept != nullptr ? MemberPath(*kept) : record.JSONPath,
                              kept != nullptr ? report.PositionOf(*kept) : nullptr,
                              record.Err ? record.Err->Message() : record.Message(), std::move(members)));
        ++first;
        continue;
      }
      // The records of one ID come together, in member order; only the first member's flag is kept.
      std::size_t end = first + 1;
      // Each later record is paired with the first: records A, B, C of one ID give two
      // diagnostics, A with B and A with C, each placed at the later member, since that is the one
      // whose flag is lost.
      for (; end < records.size() && records[end].ID == records[first].ID; ++end) {
        const MemberInfo* dropped = MemberWithFlag(records[end].Flag);
        if (dropped == nullptr) continue;
        out.push_back(Problem(Severity::Error, MemberPath(*dropped), report.PositionOf(*dropped),
                              MemberPath(*kept) + " and " + MemberPath(*dropped) + " both set the yt-dlp option " +
                                  records[first].ID + "; only the first would reach yt-dlp",
                              {kept, dropped}));
      }
      first = end;
    }
  }
}

// An argument with a NUL byte can reach yt-dlp in no form. Numbers never hold one.
void AddNulProblems(const FlagConfig& config, const ReadReport& report, std::vector<Diagnostic>& out) {
  VisitFlags(config, [&](const FlagView& flag) {
    std::size_t word = 0;
    for (const ArgView& arg : flag.Args) {
      // Null arguments are left off the command line, so they aren't counted: with null, "a", "b"
      // the text "b" is argument 2.
      if (std::holds_alternative<Null>(arg)) continue;
      ++word;
      const auto* text = std::get_if<std::string_view>(&arg);
      if (text == nullptr || text->find('\0') == std::string_view::npos) continue;
      const MemberInfo* member = MemberWithFlag(flag.Flag);
      std::string message = member != nullptr ? MemberPath(*member) + ": " : std::string();
      message += "argument " + std::to_string(word) + " of " + std::string(flag.Flag) +
                 " holds a NUL byte, which no command line can carry";
      std::vector<const MemberInfo*> members;
      if (member != nullptr) members.push_back(member);
      out.push_back(Problem(Severity::Error, member != nullptr ? MemberPath(*member) : std::string(),
                            member != nullptr ? report.PositionOf(*member) : nullptr, std::move(message),
                            std::move(members)));
    }
  });
}

}  // namespace

// A failed read leaves Config empty and so is never Ok; warnings alone don't prevent it.
bool Diagnosis::Ok() const {
  return Config && std::none_of(Diagnostics.begin(), Diagnostics.end(),
                                [](const Diagnostic& d) { return d.Level == Severity::Error; });
}

// Reads first, then gathers problems from the reading report, from validation and from the flags,
// and finally sorts them by place. `report` is filled by ReadConfig and supplies the positions for
// the later steps. A text that can't be read yields a single diagnostic and no Config.
Diagnosis Diagnose(std::string_view json, const DiagnoseOptions& options) {
  Diagnosis out;
  ReadReport report;
  Expected<FlagConfig, ErrJSONRead> read = ReadConfig(json, &report);
  if (!read) {
    const ErrJSONRead& error = read.error();
    std::optional<SourcePosition> where;
    if (error.Line != 0) where = SourcePosition{error.Offset, error.Line, error.Column};
    Diagnostic problem;
    problem.Where = where;
    problem.Message = error.Reason;
    out.Diagnostics.push_back(std::move(problem));
    return out;
  }
  const Severity idle = options.Lenient ? Severity::Warning : Severity::Error;
  for (const UnknownKey& unknown : report.UnknownKeys) {
    if (auto problem = UnknownKeyProblem(unknown, idle)) out.Diagnostics.push_back(*std::move(problem));
  }
  for (const ReplacedKey& replaced : report.ReplacedKeys) {
    const MemberInfo& member = Members()[replaced.Member];
    // The diagnostic sits at the earlier key, the one without effect, while the message gives line
    // and column of the key that replaced it.
    out.Diagnostics.push_back(Problem(idle, MemberPath(member), &replaced.Position,
                                      MemberPath(member) + ": set again at " + std::to_string(replaced.By.Line) + ':' +
                                          std::to_string(replaced.By.Column) + ", so this key does nothing",
                                      {&member}));
  }
  if (options.Validate) {
    if (const auto valid = read->Validate(); !valid) AddValidationProblems(valid.error(), report, out.Diagnostics);
  }
  // Runs even when Validate is off, and its findings stay errors under Lenient.
  AddNulProblems(*read, report, out.Diagnostics);
  // The steps above append by kind, not by place. A stable sort keeps that order for diagnostics
  // at the same offset.
  std::stable_sort(out.Diagnostics.begin(), out.Diagnostics.end(), [](const Diagnostic& a, const Diagnostic& b) {
    // Those without a place go last.
    const std::size_t none = static_cast<std::size_t>(-1);
    return (a.Where ? a.Where->Offset : none) < (b.Where ? b.Where->Offset : none);
  });
  // Moved out last, because validation and the NUL check still read the configuration through
  // `read`.
  out.Config = std::move(*read);
  return out;
}

}  // namespace dravik
