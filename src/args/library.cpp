// SPDX-License-Identifier: MIT
#include "library.hpp"

#include <dravik/dravik.hpp>

#include <algorithm>
#include <span>
#include <utility>

#include "suggest.hpp"

namespace dravik::args {

namespace {

// ---- Names in messages --------------------------------------------------------------------------

// A key as paths show it: bare when it is made of letters, digits, '_' and '-' only, as every key
// of the table is; otherwise in the quoted form, so that no key can pass for a path or break a line.
void AppendKey(std::string& out, std::string_view key) {
  const bool bare = !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
  if (bare) {
    out += key;
  } else {
    AppendQuoted(out, key);
  }
}

std::string MemberPath(const MemberInfo& member) {
  return std::string(member.Group) + '.' + std::string(member.Key);
}

const GroupInfo* FindGroup(std::string_view key) {
  for (const GroupInfo& group : Groups()) {
    if (group.Key == key) return &group;
  }
  return nullptr;
}

// The member whose flags are `flag`; no two members share a flag.
const MemberInfo* MemberWithFlag(std::string_view flag) {
  for (const MemberInfo& member : Members()) {
    if (member.Flag == flag) return &member;
  }
  return nullptr;
}

Diagnostic Problem(Diagnostic::Level level, const SourcePosition* where, std::string message) {
  Diagnostic out{level, std::nullopt, std::move(message)};
  if (where != nullptr) out.where = *where;
  return out;
}

// ---- Keys that do nothing -----------------------------------------------------------------------

// The keys of every object the configuration knows, as the suggestions take them.
class KeyTables {
 public:
  static const KeyTables& Get() {
    static const KeyTables tables;
    return tables;
  }
  std::span<const std::string_view> group_keys() const { return group_keys_; }
  std::span<const KeySet> groups() const { return groups_; }
  std::span<const std::string_view> members(std::size_t group) const { return groups_[group].keys; }

 private:
  KeyTables() {
    for (const GroupInfo& group : Groups()) {
      group_keys_.push_back(group.Key);
      std::vector<std::string_view>& keys = member_keys_.emplace_back();
      for (const MemberInfo& member : group.Members) keys.push_back(member.Key);
    }
    for (std::size_t i = 0; i < group_keys_.size(); ++i) groups_.push_back({group_keys_[i], member_keys_[i]});
  }

  std::vector<std::string_view> group_keys_;
  std::vector<std::vector<std::string_view>> member_keys_;
  std::vector<KeySet> groups_;
};

// The suggestion for `unknown` and the name of what it stands in place of, or nothing for a key
// that is left alone.
std::optional<Diagnostic> UnknownKeyProblem(const UnknownKey& unknown, Diagnostic::Level level) {
  const KeyTables& tables = KeyTables::Get();
  std::string_view what;
  Suggestion suggestion;
  switch (unknown.Place) {
    case KeyPlace::TopLevel:
      // Editors find the schema of a document under this key.
      if (unknown.Key == "$schema") return std::nullopt;
      what = "group";
      suggestion = Suggest(unknown.Key, tables.group_keys(), tables.groups());
      break;
    case KeyPlace::Group: {
      what = "key";
      const GroupInfo* group = FindGroup(unknown.Path);
      if (group != nullptr) suggestion = Suggest(unknown.Key, tables.members(group->Index), tables.groups());
      break;
    }
    case KeyPlace::Record: {
      // "group.member[n]"
      what = "field";
      const std::string_view path = unknown.Path;
      const std::size_t dot = path.find('.');
      const std::size_t bracket = path.find('[');
      if (dot != std::string_view::npos && bracket != std::string_view::npos && dot < bracket) {
        if (const MemberInfo* member = FindMember(path.substr(0, dot), path.substr(dot + 1, bracket - dot - 1))) {
          suggestion = Suggest(unknown.Key, member->Fields);
        }
      }
      break;
    }
  }

  std::string message = unknown.Path;
  if (!message.empty()) message += '.';
  AppendKey(message, unknown.Key);
  message += ": unknown ";
  message += what;
  switch (suggestion.kind) {
    case Suggestion::Kind::kNone:
      break;
    case Suggestion::Kind::kKey:
      message += "; did you mean ";
      message += suggestion.key;
      message += '?';
      break;
    case Suggestion::Kind::kGroup:
      message += "; did you mean ";
      message += suggestion.group;
      message += '.';
      message += suggestion.key;
      message += '?';
      break;
  }
  return Problem(level, &unknown.Position, std::move(message));
}

// A key whose value a later key of the same member replaced.
Diagnostic ReplacedKeyProblem(const ReplacedKey& replaced, Diagnostic::Level level) {
  return Problem(level, &replaced.Position,
                 MemberPath(Members()[replaced.Member]) + ": set again at " + std::to_string(replaced.By.Line) + ':' +
                     std::to_string(replaced.By.Column) + ", so this key does nothing");
}

// ---- Validation ---------------------------------------------------------------------------------

// One error per member that does nothing because an earlier member sets the same yt-dlp option,
// at that member's key; one per value outside its list, at the member's key.
void AddValidationProblems(const ErrInvalidConfig& invalid, const ReadReport& report,
                           std::vector<Diagnostic>& out) {
  for (const ErrMultipleJSONParsingFlags& group : invalid.Errors) {
    const std::span<const ErrJSONParsingFlag> records = group.Errors;
    for (std::size_t first = 0; first < records.size();) {
      const MemberInfo* kept = MemberWithFlag(records[first].Flag);
      // An enumerated member is the only one with its ID, so its record stands alone.
      if (kept == nullptr || !kept->Values.empty()) {
        const ErrJSONParsingFlag& record = records[first];
        out.push_back(Problem(Diagnostic::Level::kError, kept != nullptr ? report.PositionOf(*kept) : nullptr,
                              record.Err ? record.Err->Message() : record.Message()));
        ++first;
        continue;
      }
      // The records of one ID come together, in member order; only the first member's flag is kept.
      std::size_t end = first + 1;
      for (; end < records.size() && records[end].ID == records[first].ID; ++end) {
        const MemberInfo* dropped = MemberWithFlag(records[end].Flag);
        if (dropped == nullptr) continue;
        out.push_back(Problem(Diagnostic::Level::kError, report.PositionOf(*dropped),
                              MemberPath(*kept) + " and " + MemberPath(*dropped) + " both set the yt-dlp option " +
                                  records[first].ID + "; only the first would reach yt-dlp"));
      }
      first = end;
    }
  }
}

// ---- The argument vector ------------------------------------------------------------------------

// Writes each flag with its arguments as Raw gives them. An argument with a NUL byte can reach
// yt-dlp in no form (it ends an argument of execve and a line of yt-dlp's reader alike), so it is
// an error at its member's key; after any error only the checking goes on.
class Printer final : public FlagVisitor {
 public:
  Printer(Format format, BlockText& out, const ReadReport& report, std::vector<Diagnostic>& diagnostics,
          bool write)
      : writer_(format, out), report_(report), diagnostics_(diagnostics), write_(write) {}

  void Visit(const FlagView& flag) override {
    // Numbers are written into texts of their own, sized before any view of them is taken.
    if (numbers_.size() < flag.Args.size()) numbers_.resize(flag.Args.size());
    words_.clear();
    words_.push_back(flag.Flag);
    for (std::size_t i = 0; i < flag.Args.size(); ++i) {
      const ArgView& arg = flag.Args[i];
      if (const auto* text = std::get_if<std::string_view>(&arg)) {
        words_.push_back(*text);
      } else if (!std::holds_alternative<Null>(arg)) {
        numbers_[i].clear();
        AppendArgText(numbers_[i], arg);
        words_.push_back(numbers_[i]);
      }
    }
    for (std::size_t i = 1; i < words_.size(); ++i) {
      if (words_[i].find('\0') != std::string_view::npos) NulByte(flag.Flag, i);
    }
    if (write_) writer_.Add(words_);
  }

  void Finish() { writer_.Finish(); }

 private:
  void NulByte(std::string_view flag, std::size_t argument) {
    write_ = false;
    const MemberInfo* member = MemberWithFlag(flag);
    std::string message = member != nullptr ? MemberPath(*member) + ": " : std::string();
    message += "argument " + std::to_string(argument) + " of " + std::string(flag) +
               " holds a NUL byte, which no command line can carry";
    diagnostics_.push_back(
        Problem(Diagnostic::Level::kError, member != nullptr ? report_.PositionOf(*member) : nullptr, std::move(message)));
  }

  ArgvWriter writer_;
  const ReadReport& report_;
  std::vector<Diagnostic>& diagnostics_;
  bool write_;
  std::vector<std::string_view> words_;
  std::vector<std::string> numbers_;
};

bool AnyError(const std::vector<Diagnostic>& diagnostics) {
  return std::any_of(diagnostics.begin(), diagnostics.end(),
                     [](const Diagnostic& d) { return d.level == Diagnostic::Level::kError; });
}

}  // namespace

Conversion Convert(std::string_view text, const Options& options) {
  Conversion out;
  ReadReport report;
  // The lists stay in `text` and are decoded one element at a time while the flags are written,
  // so a configuration is never held as flag records.
  const auto config = ReadDeferred(text, &report);
  if (!config) {
    const ErrJSONRead& read = config.error();
    std::optional<SourcePosition> where;
    if (read.Line != 0) where = SourcePosition{read.Offset, read.Line, read.Column};
    out.diagnostics.push_back({Diagnostic::Level::kError, where, read.Reason});
    return out;
  }

  // Keys that do nothing: those that select nothing and those a later key replaced.
  const auto idle_level = options.strict ? Diagnostic::Level::kError : Diagnostic::Level::kWarning;
  for (const UnknownKey& unknown : report.UnknownKeys) {
    if (auto problem = UnknownKeyProblem(unknown, idle_level)) out.diagnostics.push_back(*std::move(problem));
  }
  for (const ReplacedKey& replaced : report.ReplacedKeys) {
    out.diagnostics.push_back(ReplacedKeyProblem(replaced, idle_level));
  }
  if (options.validate) {
    // Every list is repeatable and so takes no part in validation: the lists left in the input
    // change nothing here.
    if (const auto valid = config->Config().Validate(); !valid) {
      AddValidationProblems(valid.error(), report, out.diagnostics);
    }
  }

  Printer printer(options.format, out.out, report, out.diagnostics, !AnyError(out.diagnostics));
  config->VisitFlags(printer);
  printer.Finish();
  if (AnyError(out.diagnostics)) out.out = BlockText();

  std::stable_sort(out.diagnostics.begin(), out.diagnostics.end(), [](const Diagnostic& a, const Diagnostic& b) {
    // Those without a place go last.
    const std::size_t none = static_cast<std::size_t>(-1);
    return (a.where ? a.where->Offset : none) < (b.where ? b.where->Offset : none);
  });
  return out;
}

}  // namespace dravik::args
