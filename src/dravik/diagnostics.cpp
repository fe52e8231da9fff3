// SPDX-License-Identifier: MIT
// Diagnostics: what reading reports, validation and the value rules say, each told at its place in
// the text with the user's JSON keys.
#include "dravik/diagnostics.hpp"

#include <algorithm>
#include <cstddef>
#include <new>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "dravik/json/position.hpp"
#include "dravik/json/scan.hpp"
#include "dravik/json/token.hpp"
#include "dravik/quote.hpp"
#include "dravik/rules.hpp"
#include "dravik/suggest.hpp"
#include "dravik/table/kinds.hpp"
#include "dravik/table/table.hpp"

namespace dravik {

namespace {

using suggest::KeySet;
using suggest::Suggestion;

constexpr std::size_t kNoOffset = static_cast<std::size_t>(-1);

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

std::string MemberPath(const MemberInfo& member) { return std::string(member.Group) + '.' + std::string(member.Key); }

const GroupInfo* FindGroup(std::string_view key) {
  for (const GroupInfo& group : Groups()) {
    if (group.Key == key) return &group;
  }
  return nullptr;
}

// The member whose flags are `flag`; no two members share a flag. Every flag of a configuration
// is looked up, so by binary search among the members sorted once by flag.
const MemberInfo* MemberWithFlag(std::string_view flag) {
  static const std::vector<const MemberInfo*> by_flag = [] {
    std::vector<const MemberInfo*> members;
    for (const MemberInfo& member : Members()) members.push_back(&member);
    std::stable_sort(members.begin(), members.end(),
                     [](const MemberInfo* a, const MemberInfo* b) { return a->Flag < b->Flag; });
    return members;
  }();
  const auto found = std::lower_bound(by_flag.begin(), by_flag.end(), flag,
                                      [](const MemberInfo* member, std::string_view f) { return member->Flag < f; });
  return found != by_flag.end() && (*found)->Flag == flag ? *found : nullptr;
}

bool IsRecordList(const MemberInfo& member) { return !member.Fields.empty(); }

bool IsList(const MemberInfo& member) { return table::kMemberIsList[member.Index]; }

// ---- Places of values ---------------------------------------------------------------------------
// The text was read without a failure, so every value in it is well formed: these only step over
// values, they check nothing.

// Just after the string whose opening quote is at `p`.
const char* SkipString(const char* p, const char* end) {
  for (++p; p < end; ++p) {
    if (*p == '\\') {
      ++p;
    } else if (*p == '"') {
      return p + 1;
    }
  }
  return end;
}

// Just after the value that starts at `p`.
const char* SkipValue(const char* p, const char* end) {
  if (p == end) return end;
  if (*p == '"') return SkipString(p, end);
  if (*p != '{' && *p != '[') {
    while (p < end && !json::IsDelimiter(*p)) ++p;
    return p;
  }
  std::size_t depth = 0;
  while (p < end) {
    const char c = *p;
    if (c == '"') {
      p = SkipString(p, end);
      continue;
    }
    if (c == '{' || c == '[') ++depth;
    if ((c == '}' || c == ']') && --depth == 0) return p + 1;
    ++p;
  }
  return end;
}

// The offset of the value of the key whose opening quote is at `key`.
std::size_t ValueAfterKey(std::string_view text, std::size_t key) {
  const char* end = text.data() + text.size();
  const char* p = json::SkipSpace(SkipString(text.data() + key, end), end);
  if (p < end && *p == ':') ++p;
  return static_cast<std::size_t>(json::SkipSpace(p, end) - text.data());
}

// Calls f(offset) for each element of the array at `offset`, until f returns false.
template <class F>
void EachElement(std::string_view text, std::size_t offset, F&& f) {
  const char* end = text.data() + text.size();
  const char* p = text.data() + offset;
  if (p >= end || *p != '[') return;
  for (p = json::SkipSpace(p + 1, end); p < end && *p != ']';) {
    if (!f(static_cast<std::size_t>(p - text.data()))) return;
    p = json::SkipSpace(SkipValue(p, end), end);
    if (p < end && *p == ',') p = json::SkipSpace(p + 1, end);
  }
}

// Calls f(key offset, value offset) for each member of the object at `offset`, until f returns
// false.
template <class F>
void EachMember(std::string_view text, std::size_t offset, F&& f) {
  const char* end = text.data() + text.size();
  const char* p = text.data() + offset;
  if (p >= end || *p != '{') return;
  for (p = json::SkipSpace(p + 1, end); p < end && *p == '"';) {
    const std::size_t key = static_cast<std::size_t>(p - text.data());
    const std::size_t value = ValueAfterKey(text, key);
    if (!f(key, value)) return;
    p = json::SkipSpace(SkipValue(text.data() + value, end), end);
    if (p < end && *p == ',') p = json::SkipSpace(p + 1, end);
  }
}

bool IsNullAt(std::string_view text, std::size_t offset) { return text.substr(offset, 4) == "null"; }

// The field of a record list's element that the key at `key` selects, as reading matches it
// (exactly or without regard to ASCII case); nothing for a key that selects none.
std::optional<std::size_t> FieldOfKey(std::string_view text, std::size_t key, const MemberInfo& member) {
  json::StringToken token{text.data() + key, SkipString(text.data() + key, text.data() + text.size())};
  std::string decoded;
  json::AppendDecoded(decoded, token);
  for (char& c : decoded) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  for (std::size_t i = 0; i < member.Fields.size(); ++i) {
    if (member.Fields[i] == decoded) return i;
  }
  return std::nullopt;
}

// Where a member's value, or an element of a list member, stands. Elements are counted as the
// configuration holds them: a null of a record list is no record, and so no element.
struct ValuePlace {
  std::string path;
  std::size_t offset = kNoOffset;
};

class Places {
 public:
  Places(std::string_view text, const ReadReport& report) : text_(text), report_(report) {}

  // The place of `member`'s value, or of its element `element` (in the configuration's count).
  ValuePlace Of(const MemberInfo& member, std::optional<std::size_t> element) const {
    ValuePlace place{MemberPath(member)};
    const SourcePosition* key = report_.PositionOf(member);
    if (key == nullptr) return place;
    const std::size_t value = ValueAfterKey(text_, key->Offset);
    if (!element) {
      place.offset = value;
      return place;
    }
    const bool records = IsRecordList(member);
    std::size_t index = 0;    // in the array
    std::size_t counted = 0;  // in the configuration
    EachElement(text_, value, [&](std::size_t at) {
      if (records && IsNullAt(text_, at)) {
        ++index;
        return true;
      }
      if (counted++ == *element) {
        place.offset = at;
        return false;
      }
      ++index;
      return true;
    });
    place.path += '[' + std::to_string(index) + ']';
    return place;
  }

  // The place of the innermost value of `member` that holds `offset` (an element of a list, a
  // field of a record); nothing when that is a key or a field that selects nothing.
  std::optional<ValuePlace> Holding(const MemberInfo& member, std::size_t key, std::size_t offset) const {
    ValuePlace place{MemberPath(member), ValueAfterKey(text_, key)};
    if (text_[place.offset] != '[') return place;
    std::size_t index = 0;
    std::size_t element = kNoOffset;
    EachElement(text_, place.offset, [&](std::size_t at) {
      if (at > offset) return false;
      element = at;
      ++index;
      return true;
    });
    if (element == kNoOffset) return std::nullopt;
    place.path += '[' + std::to_string(index - 1) + ']';
    place.offset = element;
    if (text_[element] != '{') return place;
    std::optional<ValuePlace> field;
    EachMember(text_, element, [&](std::size_t field_key, std::size_t value) {
      if (field_key > offset) return false;
      field.reset();
      if (value > offset) return false;  // in the key
      if (const auto slot = FieldOfKey(text_, field_key, member)) {
        field = ValuePlace{place.path + '.' + std::string(member.Fields[*slot]), value};
      }
      return true;
    });
    return field;
  }

 private:
  std::string_view text_;
  const ReadReport& report_;
};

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

// A key that selects nothing, with the key probably meant; nothing for a key that is left alone.
std::optional<Diagnostic> UnknownKeyProblem(const UnknownKey& unknown, Severity level) {
  const KeyTables& tables = KeyTables::Get();
  std::string_view what;
  std::string_view parent;  // the path of the object of a key suggested from the same object
  Suggestion suggestion;
  switch (unknown.Place) {
    case KeyPlace::TopLevel:
      // Editors find the schema of a document under this key.
      if (unknown.Key == "$schema") return std::nullopt;
      what = "group";
      suggestion = suggest::Suggest(unknown.Key, tables.group_keys(), tables.groups());
      break;
    case KeyPlace::Group: {
      what = "key";
      parent = unknown.Path;
      const GroupInfo* group = FindGroup(unknown.Path);
      if (group != nullptr) suggestion = suggest::Suggest(unknown.Key, tables.members(group->Index), tables.groups());
      break;
    }
    case KeyPlace::Record: {
      // "group.member[n]"
      what = "field";
      parent = unknown.Path;
      const std::string_view path = unknown.Path;
      const std::size_t dot = path.find('.');
      const std::size_t bracket = path.find('[');
      if (dot != std::string_view::npos && bracket != std::string_view::npos && dot < bracket) {
        if (const MemberInfo* member = FindMember(path.substr(0, dot), path.substr(dot + 1, bracket - dot - 1))) {
          suggestion = suggest::Suggest(unknown.Key, member->Fields);
        }
      }
      break;
    }
  }

  Diagnostic out;
  out.Level = level;
  out.Path = unknown.Path;
  if (!out.Path.empty()) out.Path += '.';
  AppendKey(out.Path, unknown.Key);
  out.Where = unknown.Position;
  switch (suggestion.kind) {
    case Suggestion::Kind::kNone:
      break;
    case Suggestion::Kind::kKey:
      out.Suggestion =
          parent.empty() ? std::string(suggestion.key) : std::string(parent) + '.' + std::string(suggestion.key);
      break;
    case Suggestion::Kind::kGroup:
      out.Suggestion = std::string(suggestion.group) + '.' + std::string(suggestion.key);
      break;
  }
  out.Message = out.Path + ": unknown " + std::string(what);
  if (suggestion.kind != Suggestion::Kind::kNone) {
    out.Message += "; did you mean ";
    // A key of the same object is named alone, a member of another group with its group.
    out.Message += suggestion.kind == Suggestion::Kind::kKey ? std::string(suggestion.key) : out.Suggestion;
    out.Message += '?';
    if (const MemberInfo* member =
            suggestion.kind == Suggestion::Kind::kGroup ? FindMember(suggestion.group, suggestion.key) : nullptr) {
      out.Members.push_back(member);
    }
  }
  return out;
}

// A key whose value a later key of the same member replaced.
Diagnostic ReplacedKeyProblem(const ReplacedKey& replaced, Severity level) {
  const MemberInfo& member = Members()[replaced.Member];
  Diagnostic out;
  out.Level = level;
  out.Path = MemberPath(member);
  out.Where = replaced.Position;
  out.Message = out.Path + ": set again at " + std::to_string(replaced.By.Line) + ':' +
                std::to_string(replaced.By.Column) + ", so this key does nothing";
  out.Members.push_back(&member);
  return out;
}

// ---- Keys that match only without regard to case -------------------------------------------------

// The key at `key` decoded.
std::string KeyAt(std::string_view text, std::size_t key) {
  const json::StringToken token{text.data() + key, SkipString(text.data() + key, text.data() + text.size())};
  std::string decoded;
  json::AppendDecoded(decoded, token);
  return decoded;
}

// A key that selects its group or member only without regard to case: it does something, but
// editors and the strict schema refuse it, so it is a warning.
Diagnostic CaseFoldedProblem(std::string_view text, const CaseFoldedKey& folded) {
  const MemberInfo* member = folded.Member ? &Members()[*folded.Member] : nullptr;
  const std::string_view meant = member != nullptr ? member->Key : Groups()[folded.Group].Key;
  Diagnostic out;
  out.Level = Severity::Warning;
  out.Where = folded.Position;
  out.Path = member != nullptr ? MemberPath(*member) : std::string(meant);
  out.Suggestion = out.Path;
  // The key as written, in its group as the table spells it.
  if (member != nullptr) {
    out.Message = std::string(member->Group) + '.';
    out.Members.push_back(member);
  }
  AppendKey(out.Message, KeyAt(text, folded.Position.Offset));
  out.Message += ": matches " + std::string(meant) + " only without regard to case; write " + std::string(meant);
  return out;
}

// ---- Reading errors -----------------------------------------------------------------------------

bool IsWordByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
}

bool IsNumberByte(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'; }

// What is wrong in JSON terms where a reading error at `offset` makes it clear, with where that is
// when it is not at the error.
void AddReadingHint(std::string_view text, const ErrJSONRead& read, Diagnostic& out) {
  const std::size_t at = read.Offset;
  if (at == 0 && text.starts_with("\xEF\xBB\xBF")) {
    out.Note =
        "the text begins with a byte-order mark (U+FEFF), which JSON does not allow; save it as UTF-8 without one";
    return;
  }
  if (at >= text.size()) return;
  const char c = text[at];
  if (c == '/' && at + 1 < text.size() && (text[at + 1] == '/' || text[at + 1] == '*')) {
    out.Note = "JSON has no comments; remove this one";
    return;
  }
  if (c == '}' || c == ']') {
    std::size_t before = at;
    while (before > 0 && json::IsSpace(text[before - 1])) --before;
    if (before > 0 && text[before - 1] == ',') {
      out.Note = std::string("JSON allows no comma before '") + c + "'; remove this one";
      out.NoteWhere = SourcePosition{before - 1};
      return;
    }
  }
  if (c == '\'') {
    out.Note = "JSON writes strings and keys in double quotes, not single ones";
    return;
  }
  if (read.Reason.ends_with(": expected a string or null, found a number")) {
    std::size_t end = at;
    while (end < text.size() && IsNumberByte(text[end])) ++end;
    out.Note = "this member takes a text: write \"" + std::string(text.substr(at, end - at)) + '"';
    return;
  }
  if (!IsWordByte(c)) return;
  // A bare word: reading may stop inside it ("none" is refused at its 'o', as a "null" gone wrong).
  std::size_t begin = at;
  while (begin > 0 && IsWordByte(text[begin - 1])) --begin;
  std::size_t end = at;
  while (end < text.size() && IsWordByte(text[end])) ++end;
  const std::string_view word = text.substr(begin, end - begin);
  if (word.empty() || (word[0] >= '0' && word[0] <= '9')) return;
  std::string lower(word);
  for (char& l : lower) l = (l >= 'A' && l <= 'Z') ? static_cast<char>(l - 'A' + 'a') : l;
  if (begin != at) out.NoteWhere = SourcePosition{begin};
  const std::size_t after =
      static_cast<std::size_t>(json::SkipSpace(text.data() + end, text.data() + text.size()) - text.data());
  if (after < text.size() && text[after] == ':') {
    out.Note = "a key is a string in double quotes: write \"" + std::string(word) + '"';
  } else if (lower == "true" || lower == "false" || lower == "null" || lower == "none" || lower == "nil" ||
             lower == "undefined") {
    out.Note = "JSON's only words are true, false and null, in lowercase";
  } else if (lower == "nan" || lower == "infinity") {
    out.Note = "JSON has no NaN or Infinity";
  } else {
    out.Note = "a text is a string in double quotes: write \"" + std::string(word) + '"';
  }
}

Diagnostic ReadingProblem(std::string_view text, const ErrJSONRead& read) {
  Diagnostic out;
  out.Message = read.Reason;
  if (read.Line != 0) {
    out.Where = SourcePosition{read.Offset, read.Line, read.Column};
    AddReadingHint(text, read, out);
    if (out.NoteWhere) out.NoteWhere = json::Locate(text, out.NoteWhere->Offset);
  }
  return out;
}

// ---- Validation ---------------------------------------------------------------------------------

// One error per member that does nothing because an earlier member sets the same yt-dlp option,
// at that member's key; one per value outside its list, at the value.
void AddValidationProblems(const ErrInvalidConfig& invalid, const ReadReport& report, const Places& places,
                           std::vector<Diagnostic>& out) {
  for (const ErrMultipleJSONParsingFlags& group : invalid.Errors) {
    const std::span<const ErrJSONParsingFlag> records = group.Errors;
    for (std::size_t first = 0; first < records.size();) {
      const MemberInfo* kept = MemberWithFlag(records[first].Flag);
      // An enumerated member is the only one with its ID, so its record stands alone.
      if (kept == nullptr || !kept->Values.empty()) {
        const ErrJSONParsingFlag& record = records[first];
        Diagnostic& problem = out.emplace_back();
        problem.Message = record.Err ? record.Err->Message() : record.Message();
        if (kept != nullptr) {
          const ValuePlace place = places.Of(*kept, std::nullopt);
          problem.Path = place.path;
          if (place.offset != kNoOffset) problem.Where = SourcePosition{place.offset};
          problem.Members.push_back(kept);
        }
        ++first;
        continue;
      }
      // The records of one ID come together, in member order; only the first member's flag is kept.
      std::size_t end = first + 1;
      for (; end < records.size() && records[end].ID == records[first].ID; ++end) {
        const MemberInfo* dropped = MemberWithFlag(records[end].Flag);
        if (dropped == nullptr) continue;
        Diagnostic& problem = out.emplace_back();
        problem.Path = MemberPath(*dropped);
        if (const SourcePosition* key = report.PositionOf(*dropped)) problem.Where = *key;
        problem.Message = MemberPath(*kept) + " and " + problem.Path + " both set the yt-dlp option " +
                          records[first].ID + "; only the first would reach yt-dlp";
        problem.Members = {dropped, kept};
      }
      first = end;
    }
  }
}

// A value yt-dlp's parser would refuse, at the value (the element, for a list).
Diagnostic RefusalProblem(const ValueRefusal& refusal, const Places& places) {
  const ValuePlace place = places.Of(*refusal.Member, refusal.Element);
  Diagnostic out;
  out.Path = place.path;
  if (place.offset != kNoOffset) out.Where = SourcePosition{place.offset};
  out.Message = place.path + ": " + refusal.Message;
  out.Members.push_back(refusal.Member);
  out.Members.insert(out.Members.end(), refusal.Others.begin(), refusal.Others.end());
  return out;
}

// ---- Bytes that are not UTF-8 -------------------------------------------------------------------

// Each string with bytes that are not UTF-8 in a value that does something, at the value. A byte
// belongs to the value of the last key before it at the top or in a group; one in a key, or in the
// value of a key that does nothing, is told by that key's own diagnostic.
void AddInvalidUtf8Problems(const ReadReport& report, const Places& places, Severity level,
                            std::vector<Diagnostic>& out) {
  if (report.InvalidUtf8.empty()) return;
  struct Key {
    std::size_t offset;
    const MemberInfo* member;  // null for a key that does nothing
  };
  std::vector<Key> keys;
  for (const MemberInfo& member : Members()) {
    if (const SourcePosition* key = report.PositionOf(member)) keys.push_back({key->Offset, &member});
  }
  for (const ReplacedKey& replaced : report.ReplacedKeys) keys.push_back({replaced.Position.Offset, nullptr});
  for (const UnknownKey& unknown : report.UnknownKeys) {
    if (unknown.Place != KeyPlace::Record) keys.push_back({unknown.Position.Offset, nullptr});
  }
  std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.offset < b.offset; });
  for (const SourcePosition& invalid : report.InvalidUtf8) {
    auto after = std::upper_bound(keys.begin(), keys.end(), invalid.Offset,
                                  [](std::size_t offset, const Key& key) { return offset < key.offset; });
    if (after == keys.begin() || (after - 1)->member == nullptr) continue;
    const MemberInfo& member = *(after - 1)->member;
    const std::optional<ValuePlace> place = places.Holding(member, (after - 1)->offset, invalid.Offset);
    if (!place) continue;
    Diagnostic& problem = out.emplace_back();
    problem.Level = level;
    problem.Path = place->path;
    problem.Where = SourcePosition{place->offset};
    problem.Message =
        place->path + ": bytes that are not UTF-8 would reach yt-dlp as U+FFFD, not as they stand in the file";
    problem.Members.push_back(&member);
  }
}

// ---- The arguments ------------------------------------------------------------------------------

// Goes through the flags: finds the arguments that no command line can carry or that exec refuses
// and, for a configuration whose lists stayed in the text, checks the lists' values in batches
// through a configuration that holds the other members and one batch of one list.
class ArgumentChecker final : public FlagVisitor {
 public:
  struct Problem {
    const MemberInfo* member;
    std::optional<std::size_t> element;
    std::size_t argument;  // from 1
    std::size_t bytes;     // of the argument; 0 for a NUL byte
  };

  // With `lists`, list elements are gathered into a configuration of their own, made when the
  // first list comes, and checked by CheckValues. The rules of a list read that list alone (no rule
  // across members concerns one), so the other members stay out of it: a long text is never copied.
  explicit ArgumentChecker(bool lists) : lists_(lists) {}

  void Visit(const FlagView& flag) override {
    const MemberInfo& member = MemberOf(flag);
    const std::optional<std::size_t> element = IsList(member) ? std::optional(Next(member)) : std::nullopt;
    for (std::size_t i = 0; i < flag.Args.size(); ++i) {
      if (const auto* text = std::get_if<std::string_view>(&flag.Args[i])) Check(member, element, i + 1, *text);
    }
    if (element) Gather(member, flag.Args);
  }

  void VisitTexts(const FlagView& flag, std::span<const std::string_view> texts) override {
    const MemberInfo& member = MemberOf(flag);
    for (const std::string_view text : texts) {
      Check(member, Next(member), 1, text);
      const ArgView arg{text};
      Gather(member, std::span(&arg, 1));
    }
  }

  // Checks the last batch.
  void Finish() { Flush(); }

  const std::vector<Problem>& problems() const { return problems_; }
  std::vector<ValueRefusal>& refusals() { return refusals_; }

 private:
  const MemberInfo& MemberOf(const FlagView& flag) {
    // Flags come member by member, their texts from the table, so one look-up serves a run.
    if (flag.Flag.data() != last_flag_) {
      last_flag_ = flag.Flag.data();
      last_member_ = MemberWithFlag(flag.Flag);
    }
    return *last_member_;
  }

  std::size_t Next(const MemberInfo& member) {
    if (counting_ != &member) {
      counting_ = &member;
      count_ = 0;
    }
    return count_++;
  }

  void Check(const MemberInfo& member, std::optional<std::size_t> element, std::size_t argument,
             std::string_view text) {
    if (text.find('\0') != std::string_view::npos) problems_.push_back({&member, element, argument, 0});
    if (text.size() + 1 >= kMaxArgumentBytes) problems_.push_back({&member, element, argument, text.size()});
  }

  // Adds an element to the batch of its list.
  void Gather(const MemberInfo& member, std::span<const ArgView> args) {
    if (!lists_) return;
    if (!scratch_) scratch_.emplace();
    if (&member != batch_member_) {
      Flush();
      batch_member_ = &member;
      batch_base_ = 0;
      storage_ = StorageOf(*scratch_, member.Index);
    }
    table::VisitStorage(storage_, [&](auto traits, auto& storage) {
      if constexpr (table::ListKindTraits<decltype(traits)>) {
        using Value = typename decltype(traits)::Element::Value;
        auto text = [&](std::size_t i) { return std::string(std::get<std::string_view>(args[i])); };
        batch_bytes_ += sizeof(Value);
        if constexpr (std::is_same_v<Value, std::string>) {
          storage.push_back(text(0));
          batch_bytes_ += storage.back().size();
        } else {
          Value& record = storage.emplace_back();
          constexpr auto& fields = table::RecordTraits<Value>::kFields;
          for (std::size_t i = 0; i < fields.size(); ++i) {
            record.*(fields[i].field) = text(i);
            batch_bytes_ += (record.*(fields[i].field)).size();
          }
        }
        if (batch_bytes_ >= kBatchBytes) Flush();
      }
    });
  }

  // Checks the gathered batch, keeps what concerns its list (the other members' values were
  // checked on their own), and empties it.
  void Flush() {
    if (batch_member_ == nullptr) return;
    std::size_t size = 0;
    table::VisitStorage(storage_, [&](auto traits, auto& storage) {
      if constexpr (table::ListKindTraits<decltype(traits)>) size = storage.size();
    });
    if (size == 0) return;
    for (ValueRefusal& refusal : CheckValues(*scratch_)) {
      if (refusal.Member == nullptr) continue;
      const bool concerns = refusal.Member == batch_member_ || std::find(refusal.Others.begin(), refusal.Others.end(),
                                                                         batch_member_) != refusal.Others.end();
      if (!concerns) continue;
      if (refusal.Element && refusal.Member == batch_member_) *refusal.Element += batch_base_;
      if (!seen_.emplace(refusal.Member->Index, refusal.Element.value_or(kNoOffset), refusal.Message).second) continue;
      refusals_.push_back(std::move(refusal));
    }
    table::VisitStorage(storage_, [&](auto traits, auto& storage) {
      if constexpr (table::ListKindTraits<decltype(traits)>) storage.clear();
    });
    batch_base_ += size;
    batch_bytes_ = 0;
  }

  static table::StoragePtr StorageOf(FlagConfig& config, std::size_t member) {
    std::size_t group = 0;
    while (table::kFirstMember[group + 1] <= member) ++group;
    table::StoragePtr out;
    table::VisitGroup(config, static_cast<table::GroupIndex>(group), [&](auto& records) {
      using G = std::remove_cvref_t<decltype(records)>;
      out = table::Bind(records, table::GroupTraits<G>::kMembers[member - table::GroupTraits<G>::kFirst]);
    });
    return out;
  }

  // A list that takes less than this as the configuration holds it (some 30,000 short texts) is
  // checked whole, as a rule across its elements needs (the last sleep of each type in
  // retry_sleep); a longer one in pieces of this size, so that memory stays bounded.
  static constexpr std::size_t kBatchBytes = std::size_t{1} << 20;

  bool lists_;
  std::optional<FlagConfig> scratch_;
  const char* last_flag_ = nullptr;
  const MemberInfo* last_member_ = nullptr;
  const MemberInfo* counting_ = nullptr;
  std::size_t count_ = 0;
  std::vector<Problem> problems_;

  const MemberInfo* batch_member_ = nullptr;
  table::StoragePtr storage_;
  std::size_t batch_base_ = 0;
  std::size_t batch_bytes_ = 0;
  std::set<std::tuple<std::size_t, std::size_t, std::string>> seen_;
  std::vector<ValueRefusal> refusals_;
};

void AddArgumentProblems(const std::vector<ArgumentChecker::Problem>& problems, const Places& places, bool for_exec,
                         std::vector<Diagnostic>& out) {
  for (const ArgumentChecker::Problem& problem : problems) {
    const ValuePlace place = places.Of(*problem.member, problem.element);
    Diagnostic& d = out.emplace_back();
    d.Path = place.path;
    if (place.offset != kNoOffset) d.Where = SourcePosition{place.offset};
    d.Members.push_back(problem.member);
    d.Message =
        place.path + ": argument " + std::to_string(problem.argument) + " of " + std::string(problem.member->Flag);
    if (problem.bytes == 0) {
      d.Message += " holds a NUL byte, which no command line can carry";
      continue;
    }
    d.Level = for_exec ? Severity::Error : Severity::Warning;
    d.Message += " is " + std::to_string(problem.bytes) + " bytes long; exec refuses an argument of " +
                 std::to_string(kMaxArgumentBytes - 1) + " bytes or more";
  }
}

// ---- The whole --------------------------------------------------------------------------------

// Everything but the reading error, for a configuration read with `report`. `scalars` holds every
// member but, with lists deferred, the lists; `visit` goes through the flags.
template <class Visit>
std::vector<Diagnostic> Collect(std::string_view text, const ReadReport& report, const FlagConfig& scalars,
                                bool deferred, const DiagnoseOptions& options, Visit&& visit) {
  std::vector<Diagnostic> out;
  const Places places(text, report);
  const Severity idle = options.Lenient ? Severity::Warning : Severity::Error;
  for (const UnknownKey& unknown : report.UnknownKeys) {
    if (auto problem = UnknownKeyProblem(unknown, idle)) out.push_back(*std::move(problem));
  }
  for (const ReplacedKey& replaced : report.ReplacedKeys) out.push_back(ReplacedKeyProblem(replaced, idle));
  AddInvalidUtf8Problems(report, places, idle, out);
  for (const CaseFoldedKey& folded : report.CaseFoldedKeys) out.push_back(CaseFoldedProblem(text, folded));

  if (options.Validate) {
    // Every list is repeatable and so takes no part in these: the lists left in the text change
    // nothing here.
    if (const auto valid = scalars.Validate(); !valid) AddValidationProblems(valid.error(), report, places, out);
    for (const ValueRefusal& refusal : CheckValues(scalars)) {
      if (refusal.Member != nullptr) out.push_back(RefusalProblem(refusal, places));
    }
  }
  ArgumentChecker checker(options.Validate && deferred);
  visit(checker);
  checker.Finish();
  for (const ValueRefusal& refusal : checker.refusals()) out.push_back(RefusalProblem(refusal, places));
  AddArgumentProblems(checker.problems(), places, options.ForExec, out);

  // Lines and columns of the places found here, in one pass; then document order, those without
  // a place last.
  std::vector<SourcePosition*> unplaced;
  for (Diagnostic& d : out) {
    if (d.Where && d.Where->Line == 1 && d.Where->Column == 1) unplaced.push_back(&*d.Where);
  }
  json::Locate(text, unplaced);
  std::stable_sort(out.begin(), out.end(), [](const Diagnostic& a, const Diagnostic& b) {
    return (a.Where ? a.Where->Offset : kNoOffset) < (b.Where ? b.Where->Offset : kNoOffset);
  });
  return out;
}

bool NoError(const std::vector<Diagnostic>& diagnostics) {
  return std::none_of(diagnostics.begin(), diagnostics.end(),
                      [](const Diagnostic& d) { return d.Level == Severity::Error; });
}

Diagnostic OutOfMemory() {
  Diagnostic out;
  out.Message = ErrJSONRead::OutOfMemory().Reason;
  return out;
}

}  // namespace

bool Diagnosis::Ok() const { return Config.has_value() && NoError(Diagnostics); }
bool DeferredDiagnosis::Ok() const { return Config.has_value() && NoError(Diagnostics); }

Diagnosis Diagnose(std::string_view json, const DiagnoseOptions& options) {
  Diagnosis out;
  try {
    ReadReport report;
    auto config = ReadConfig(json, &report);
    if (!config) {
      out.Diagnostics.push_back(ReadingProblem(json, config.error()));
      return out;
    }
    out.Diagnostics =
        Collect(json, report, *config, false, options, [&](FlagVisitor& visitor) { VisitFlags(*config, visitor); });
    out.Config = std::move(*config);
  } catch (const std::bad_alloc&) {
    out = Diagnosis{};
    out.Diagnostics.push_back(OutOfMemory());
  }
  return out;
}

DeferredDiagnosis DiagnoseDeferred(std::string_view json, const DiagnoseOptions& options) {
  DeferredDiagnosis out;
  try {
    ReadReport report;
    auto config = ReadDeferred(json, &report);
    if (!config) {
      out.Diagnostics.push_back(ReadingProblem(json, config.error()));
      return out;
    }
    out.Diagnostics = Collect(json, report, config->Config(), true, options,
                              [&](FlagVisitor& visitor) { config->VisitFlags(visitor); });
    out.Config = std::move(*config);
  } catch (const std::bad_alloc&) {
    out = DeferredDiagnosis{};
    out.Diagnostics.push_back(OutOfMemory());
  }
  return out;
}

}  // namespace dravik
