// SPDX-License-Identifier: MIT
// Reading a JSON document into a FlagConfig: the binder is the visitor of the grammar walk that
// looks keys up in the member table and stores values as soon as they are read.
//
// The containers the configuration knows about are at most four deep (the configuration object, a
// group object, a list member's array, a record object), so the binder's state has a fixed shape;
// it enters only those and answers "skip" to everything else, which the walk then checks without
// telling. A value of the wrong type is only noted (the first one wins) and skipped, so a syntax
// error later in the text still takes precedence over it. If anything fails, no configuration is
// handed out, so a caller never sees half of a document.
//
// Deferring lists is a policy of the binder: their elements are checked as usual but not stored,
// and only where each list's array lies is kept, to be decoded again while flags are visited
// (visit.cpp).
#include <cstddef>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dravik/config.hpp"
#include "dravik/errors.hpp"
#include "dravik/json/position.hpp"
#include "dravik/json/walk.hpp"
#include "dravik/table/keys.hpp"
#include "dravik/table/kinds.hpp"
#include "dravik/table/table.hpp"
#include "dravik/visit.hpp"

namespace dravik {
namespace table {
namespace {

using json::Action;

// What a value that does not fit shows in messages.
std::string_view TypeName(char first) {
  switch (first) {
    case '{':
      return "an object";
    case '[':
      return "an array";
    case '"':
      return "a string";
    case 't':
      return "true";
    case 'f':
      return "false";
    case 'n':
      return "null";
    default:
      return "a number";
  }
}

class Binder {
 public:
  // With `lists`, list members are deferred: their arrays' places go there, by kListSlot.
  Binder(std::string_view text, FlagConfig& config, std::vector<std::string_view>* lists, ReadReport* report)
      : text_(text), config_(config), lists_(lists), report_(report) {}

  // ---- Events of the walk -----------------------------------------------------------------------

  Action Object(const char* at) {
    switch (level_) {
      case kTop:
      case kInConfig:  // a group's object, selected by its key
        ++level_;
        return Action::kEnter;
      case kInList:
        return Element(at, [&](auto traits, auto& list) {
          using E = typename decltype(traits)::Element;
          if constexpr (requires { RecordTraits<typename E::Value>::kFields; }) {
            ++kept_;
            if (!Deferring()) list.emplace_back();
            level_ = kInRecord;
            return Action::kEnter;
          } else {
            return Mismatch(at, E::kExpected);
          }
        });
      default:  // no member or field takes an object
        return Mismatch(at, level_ == kInGroup ? MemberExpects() : "a string or null");
    }
  }

  void ObjectEnd(const char*) { --level_; }

  Action Array(const char* at) {
    switch (level_) {
      case kTop:
        return TopMismatch(at);
      case kInConfig:
        return Mismatch(at, "an object or null");
      case kInGroup:
        return VisitStorage(target_, [&](auto traits, auto& storage) {
          if constexpr (ListKindTraits<decltype(traits)>) {
            if (!Deferring()) storage.clear();
            texts_ = std::is_same_v<typename decltype(traits)::Element, TextElement>;
            list_begin_ = at;
            next_element_ = 0;
            kept_ = 0;
            level_ = kInList;
            return Action::kEnter;
          } else {
            return Mismatch(at, decltype(traits)::kExpected);
          }
        });
      case kInList:
        return Element(at, [&](auto traits, auto&) { return Mismatch(at, decltype(traits)::Element::kExpected); });
      default:
        return Mismatch(at, "a string or null");
    }
  }

  void ArrayEnd(const char* at) {
    // Only a list member's array is ever entered.
    level_ = kInGroup;
    if (Deferring()) {
      (*lists_)[kListSlot[member_]] = std::string_view(list_begin_, static_cast<std::size_t>(at + 1 - list_begin_));
    }
    Kept(kept_ > 0);
  }

  // Keys of the objects the binder enters are folded as they are read.
  FoldedKey& KeySink() {
    key_ = FoldedKey();
    return key_;
  }

  Action Key(const json::StringToken& key) {
    switch (level_) {
      case kInConfig: {
        const std::size_t slot = Lookup(kGroupIndex, key_);
        if (slot == kGroupCount) return Unknown(key, KeyPlace::TopLevel);
        group_ = static_cast<GroupIndex>(slot);
        if (report_ != nullptr && !SpelledAs(key, kGroupKeys[slot])) Folded(key, std::nullopt);
        return Action::kEnter;
      }
      case kInGroup: {
        Action action = Action::kSkip;
        VisitGroup(config_, group_, [&](auto& group) {
          using G = std::remove_cvref_t<decltype(group)>;
          constexpr auto& members = GroupTraits<G>::kMembers;
          const std::size_t slot = Lookup(kMemberIndex<G>, key_);
          if (slot == members.size()) return;
          member_ = members[slot].index;
          target_ = Bind(group, members[slot]);
          if (report_ != nullptr && !SpelledAs(key, MemberTextOf(member_, MemberText::kKey))) Folded(key, member_);
          key_at_ = key.begin;
          action = Action::kEnter;
        });
        return action == Action::kEnter ? action : Unknown(key, KeyPlace::Group);
      }
      default: {  // in a record
        Action action = Action::kSkip;
        VisitStorage(target_, [&](auto traits, auto& list) {
          using K = decltype(traits);
          if constexpr (ListKindTraits<K> && requires { RecordTraits<typename K::Element::Value>::kFields; }) {
            using R = typename K::Element::Value;
            const std::size_t slot = Lookup(kFieldIndex<R>, key_);
            if (slot == RecordTraits<R>::kFields.size()) return;
            field_slot_ = slot;
            field_ = Deferring() ? nullptr : &(list.back().*RecordTraits<R>::kFields[slot].field);
            action = Action::kEnter;
          }
        });
        return action == Action::kEnter ? action : Unknown(key, KeyPlace::Record);
      }
    }
  }

  // Where a string's content goes: the selected text member, a new element of a stored text list,
  // or the selected record field; null for strings that are only checked. The elements of a
  // deferred list, most strings of a long list, get their answer inline.
  [[gnu::always_inline]] std::string* StringTarget() {
    if (level_ == kInList && Deferring()) return nullptr;
    return StoredStringTarget();
  }

  std::string* StoredStringTarget() {
    switch (level_) {
      case kInGroup:
        return VisitStorage(target_, [](auto traits, auto& storage) -> std::string* {
          if constexpr (requires { decltype(traits)::Text(storage); }) {
            return &decltype(traits)::Text(storage);
          } else {
            return nullptr;
          }
        });
      case kInList:
        return VisitStorage(target_, [](auto traits, auto& list) -> std::string* {
          if constexpr (std::is_same_v<std::remove_cvref_t<decltype(list)>, std::vector<std::string>>) {
            (void)traits;
            return &list.emplace_back();
          } else {
            return nullptr;
          }
        });
      case kInRecord:
        if (field_ != nullptr) field_->clear();
        return field_;
      default:
        return nullptr;
    }
  }

  void String(const json::StringToken& string) {
    // The common case of long lists, without going through the member's kind for each element.
    if (level_ == kInList && texts_) {
      element_ = next_element_++;
      ++kept_;
      return;
    }
    Value(string.begin, string);
  }
  void Number(const json::NumberToken& number) { Value(number.begin, number); }
  void Literal(json::Literal literal, const char* at) {
    if (literal == json::Literal::kNull) {
      Null(at);
    } else {
      Value(at, literal);
    }
  }

  // ---- After the walk ---------------------------------------------------------------------------

  // The first value of the wrong type, if there was one.
  const char* mismatch_at() const { return mismatch_at_; }
  std::string& mismatch() { return mismatch_; }

  // Where each member's key stands, as offsets; only kept with a report.
  std::vector<std::optional<std::size_t>>& positions() { return positions_; }
  // The keys replaced by later ones: the member, the offsets of both keys; only kept with a report.
  struct Replaced {
    std::size_t member, key, by;
  };
  const std::vector<Replaced>& replaced() const { return replaced_; }

 private:
  // Known containers, outermost first; the level is how many are open.
  enum Level : int { kTop = 0, kInConfig = 1, kInGroup = 2, kInList = 3, kInRecord = 4 };

  bool Deferring() const { return lists_ != nullptr; }

  // A null: the top level and a group stay as they are, a member becomes unset, a text element is
  // the empty text, a record element is no record, a field is the empty text.
  void Null(const char*) {
    switch (level_) {
      case kInGroup:
        VisitStorage(target_, [&](auto traits, auto& storage) {
          storage = {};
          if constexpr (ListKindTraits<decltype(traits)>) {
            if (Deferring()) (*lists_)[kListSlot[member_]] = {};
          }
        });
        Kept(false);
        return;
      case kInList:
        Element(nullptr, [&](auto traits, auto& list) {
          if constexpr (std::is_same_v<typename decltype(traits)::Element, TextElement>) {
            ++kept_;
            if (!Deferring()) list.emplace_back();
          }
          return Action::kEnter;
        });
        return;
      case kInRecord:
        if (field_ != nullptr) field_->clear();
        return;
      default:
        return;
    }
  }

  // A string, number, true or false where the open container takes one: a member reads it if its
  // kind takes that kind of value, a list if its elements are texts and it is a string, a record
  // field if it is a string (which StringTarget has stored).
  template <class Token>
  void Value(const char* at, const Token& token) {
    constexpr bool kString = std::is_same_v<Token, json::StringToken>;
    switch (level_) {
      case kTop:
        TopMismatch(at);
        return;
      case kInConfig:
        Mismatch(at, "an object or null");
        return;
      case kInGroup:
        VisitStorage(target_, [&](auto traits, auto& storage) {
          using K = decltype(traits);
          if constexpr (kString && requires { K::Text(storage); }) {
            Kept(true);
          } else if constexpr (requires { K::Read(storage, token); }) {
            const std::string_view problem = K::Read(storage, token);
            if (problem.empty()) {
              Kept(true);
            } else {
              Note(at, Path() + ": " + std::string(problem));
            }
          } else {
            Mismatch(at, K::kExpected);
          }
        });
        return;
      case kInList:
        Element(at, [&](auto traits, auto&) {
          using E = typename decltype(traits)::Element;
          if constexpr (kString && std::is_same_v<E, TextElement>) {
            ++kept_;
            return Action::kEnter;
          } else {
            return Mismatch(at, E::kExpected);
          }
        });
        return;
      default:
        if constexpr (!kString) Mismatch(at, "a string or null");
        return;
    }
  }

  // An element of the open list: numbers it, then calls f(traits, list).
  template <class F>
  Action Element(const char*, F&& f) {
    element_ = next_element_++;
    return VisitStorage(target_, [&](auto traits, auto& list) -> Action {
      if constexpr (ListKindTraits<decltype(traits)>) {
        return f(traits, list);
      } else {
        return Action::kSkip;  // only list members open a list
      }
    });
  }

  // What the selected member takes, for messages.
  std::string_view MemberExpects() const {
    return VisitStorage(target_, [](auto traits, auto&) { return decltype(traits)::kExpected; });
  }

  // Whether the selected member holds a value now, for the report; a value it held before came from
  // an earlier key, which so did nothing.
  void Kept(bool kept) {
    if (report_ == nullptr) return;
    if (positions_.empty()) positions_.resize(kMemberCount);
    const auto at = static_cast<std::size_t>(key_at_ - text_.data());
    std::optional<std::size_t>& position = positions_[member_];
    if (position && *position != at) replaced_.push_back({member_, *position, at});
    position = kept ? std::optional(at) : std::nullopt;
  }

  Action Unknown(const json::StringToken& key, KeyPlace place) {
    if (report_ != nullptr) {
      UnknownKey& unknown = report_->UnknownKeys.emplace_back();
      unknown.Path = place == KeyPlace::TopLevel ? std::string() : Path(place == KeyPlace::Group ? kInConfig : kInList);
      json::AppendDecoded(unknown.Key, key);
      unknown.Position.Offset = static_cast<std::size_t>(key.begin - text_.data());
      unknown.Place = place;
    }
    return Action::kSkip;
  }

  // Whether `key` is `spelled` exactly, escapes resolved.
  static bool SpelledAs(const json::StringToken& key, std::string_view spelled) {
    if (key.Body() == spelled) return true;
    if (key.Body().find('\\') == std::string_view::npos) return false;
    std::string decoded;
    json::AppendDecoded(decoded, key);
    return decoded == spelled;
  }

  void Folded(const json::StringToken& key, std::optional<std::size_t> member) {
    report_->CaseFoldedKeys.push_back(
        {static_cast<std::size_t>(group_), member, SourcePosition{static_cast<std::size_t>(key.begin - text_.data())}});
  }

  Action TopMismatch(const char* at) {
    Note(at, "the top-level value must be an object or null, found " + std::string(TypeName(*at)));
    return Action::kSkip;
  }

  Action Mismatch(const char* at, std::string_view expected) {
    if (mismatch_at_ == nullptr) {
      Note(at, Path() + ": expected " + std::string(expected) + ", found " + std::string(TypeName(*at)));
    }
    return Action::kSkip;
  }

  void Note(const char* at, std::string reason) {
    if (mismatch_at_ != nullptr) return;
    mismatch_at_ = at;
    mismatch_ = std::move(reason);
  }

  // The JSON path of the value being read at `level`: "group", "group.member", "group.member[3]" or
  // "group.member[3].field", with the keys as the table spells them.
  std::string Path(int level) const {
    std::string path(kGroupKeys[static_cast<std::size_t>(group_)]);
    if (level < kInGroup) return path;
    path += '.';
    path += MemberTextOf(member_, MemberText::kKey);
    if (level < kInList) return path;
    path += '[' + std::to_string(element_) + ']';
    if (level < kInRecord) return path;
    path += '.';
    path += MemberFields(member_)[field_slot_];
    return path;
  }
  std::string Path() const { return Path(level_); }

  std::string_view text_;
  FlagConfig& config_;
  std::vector<std::string_view>* lists_;
  ReadReport* report_;

  int level_ = kTop;
  // What the open known containers and their current keys select.
  GroupIndex group_{};              // the group of the current top-level key, or the open group
  std::size_t member_ = 0;          // the member of the current group key, or of the open list
  StoragePtr target_;               // where that member is stored
  const char* key_at_ = nullptr;    // that member's key
  const char* list_begin_ = nullptr;
  std::size_t element_ = 0;         // the current element of the open list
  std::size_t next_element_ = 0;
  std::size_t kept_ = 0;            // elements of the open list that the list keeps
  bool texts_ = false;              // the open list's elements are texts
  std::size_t field_slot_ = 0;      // the field of the current record key
  std::string* field_ = nullptr;    // where it is stored; null while deferring
  FoldedKey key_;                   // the key being read

  std::vector<std::optional<std::size_t>> positions_;
  std::vector<Replaced> replaced_;
  const char* mismatch_at_ = nullptr;
  std::string mismatch_;
};

// Reads `json` into `config`; with `lists`, list members are deferred there.
Expected<void, ErrJSONRead> Read(std::string_view json, FlagConfig& config, std::vector<std::string_view>* lists,
                                 ReadReport* report) {
  auto fail = [&](const char* at, std::string reason) {
    if (report != nullptr) *report = ReadReport{};
    const SourcePosition where = json::Locate(json, static_cast<std::size_t>(at - json.data()));
    return Unexpected(ErrJSONRead(std::move(reason), where.Offset, where.Line, where.Column));
  };
  if (report != nullptr) *report = ReadReport{};
  Binder binder(json, config, lists, report);
  json::SyntaxError syntax;
  if (!json::Walk(json, binder, syntax)) return fail(syntax.at, std::move(syntax.reason));
  if (binder.mismatch_at() != nullptr) return fail(binder.mismatch_at(), std::move(binder.mismatch()));
  if (report != nullptr) {
    std::vector<SourcePosition*> places;
    report->MemberPositions.resize(kMemberCount);
    for (std::size_t i = 0; i < binder.positions().size(); ++i) {
      if (const auto offset = binder.positions()[i]) {
        places.push_back(&report->MemberPositions[i].emplace(SourcePosition{*offset}));
      }
    }
    for (UnknownKey& unknown : report->UnknownKeys) places.push_back(&unknown.Position);
    report->ReplacedKeys.reserve(binder.replaced().size());
    for (const Binder::Replaced& replaced : binder.replaced()) {
      report->ReplacedKeys.push_back({replaced.member, SourcePosition{replaced.key}, SourcePosition{replaced.by}});
    }
    for (ReplacedKey& replaced : report->ReplacedKeys) {
      places.push_back(&replaced.Position);
      places.push_back(&replaced.By);
    }
    // A byte that is not UTF-8 outside a string fails the walk, so each one found is in a string;
    // one place per string is enough, and the search goes on after the string's closing quote.
    const char* const end = json.data() + json.size();
    for (const char* p = json::FindInvalidUtf8(json.data(), end); p != end;) {
      report->InvalidUtf8.push_back(SourcePosition{static_cast<std::size_t>(p - json.data())});
      while (p != end && *p != '"') p += *p == '\\' && end - p > 1 ? 2 : 1;
      p = json::FindInvalidUtf8(p, end);
    }
    for (SourcePosition& invalid : report->InvalidUtf8) places.push_back(&invalid);
    for (CaseFoldedKey& folded : report->CaseFoldedKeys) places.push_back(&folded.Position);
    json::Locate(json, places);
  }
  return {};
}

// Memory ran out: only storing values allocates, and it is reported like any other failure
// instead of being let out.
Unexpected<ErrJSONRead> OutOfMemory(ReadReport* report) {
  if (report != nullptr) *report = ReadReport{};
  return Unexpected(ErrJSONRead::OutOfMemory());
}

}  // namespace
}  // namespace table

Expected<FlagConfig, ErrJSONRead> ReadConfig(std::string_view json, ReadReport* report) {
  try {
    FlagConfig config;
    if (auto read = table::Read(json, config, nullptr, report); !read) return Unexpected(std::move(read).error());
    return config;
  } catch (const std::bad_alloc&) {
    return table::OutOfMemory(report);
  }
}

Expected<DeferredConfig, ErrJSONRead> ReadDeferred(std::string_view json, ReadReport* report) {
  try {
    DeferredConfig deferred;
    deferred.lists_.resize(table::kListCount);
    if (auto read = table::Read(json, *deferred.config_, &deferred.lists_, report); !read) {
      return Unexpected(std::move(read).error());
    }
    return deferred;
  } catch (const std::bad_alloc&) {
    return table::OutOfMemory(report);
  }
}

}  // namespace dravik
