// SPDX-License-Identifier: MIT
// Conversion as a visit: every flag a configuration converts to is handed to a visitor as views,
// member by member in table order. ToFlags of the groups and of the configuration only build
// records from the visit, so the order of the flags and the removal of repeated IDs exist only here.
#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "dravik/config.hpp"
#include "dravik/flag.hpp"
#include "dravik/json/blocks.hpp"
#include "dravik/json/token.hpp"
#include "dravik/json/walk.hpp"
#include "dravik/table/keys.hpp"
#include "dravik/table/kinds.hpp"
#include "dravik/table/table.hpp"
#include "dravik/visit.hpp"

namespace dravik {
namespace table {
namespace {

using json::Action;

// Decodes a deferred record list's array (checked when it was read, so it cannot fail) one record
// at a time, exactly as reading stores records, and hands each to f(const R&).
template <class R, class F>
class DeferredRecords {
 public:
  explicit DeferredRecords(F& f) : f_(f) {}

  Action Object(const char*) {
    record_ = {};
    return Action::kEnter;
  }
  void ObjectEnd(const char*) {
    f_(record_);
    field_ = nullptr;
  }
  Action Array(const char*) { return Action::kEnter; }  // only the list's own array is entered
  void ArrayEnd(const char*) {}
  FoldedKey& KeySink() {
    key_ = FoldedKey();
    return key_;
  }
  Action Key(const json::StringToken&) {
    field_ = SelectField(record_, key_);
    return field_ != nullptr ? Action::kEnter : Action::kSkip;
  }
  // Decoded as it is checked, into the field.
  std::string* StringTarget() {
    field_->clear();
    return field_;
  }
  void String(const json::StringToken&) {}
  void Number(const json::NumberToken&) {}
  void Literal(json::Literal, const char*) {
    // Only null gets here: an empty field, or no record.
    if (field_ != nullptr) field_->clear();
  }

 private:
  F& f_;
  R record_;  // the record being decoded
  std::string* field_ = nullptr;
  FoldedKey key_;
};

// Gathers the elements of one text list and hands them on in runs.
class TextRuns {
 public:
  TextRuns(std::size_t member, FlagVisitor& visitor)
      : id_(MemberTextOf(member, MemberText::kID)), flag_(MemberTextOf(member, MemberText::kFlag)), visitor_(visitor) {}

  void Add(std::string_view text) {
    texts_[size_++] = text;
    if (size_ == std::size(texts_)) Flush();
  }
  // Hands on what was added; Add's texts need live only until then.
  void Flush() {
    if (size_ == 0) return;
    visitor_.VisitTexts(FlagView{id_, flag_, true, {}}, std::span(texts_, size_));
    size_ = 0;
  }

 private:
  std::string_view id_;
  std::string_view flag_;
  FlagVisitor& visitor_;
  // In a union, so that the texts are not cleared one by one for every list: only the first
  // size_ are read, each after it is assigned.
  union {
    std::string_view texts_[256];
  };
  std::size_t size_ = 0;
};

// Goes through a deferred text list's array (checked when it was read, so it cannot fail). An
// element that stands for itself, ASCII without escapes, is handed on as the bytes between its
// quotes; any other is decoded exactly as reading stores elements.
template <std::size_t kBlocks>
void EachDeferredTextIn(std::string_view array, TextRuns& runs) {
  json::TextLister<kBlocks> lister(array);
  std::string decoded;
  for (auto texts = lister.Next(); !texts.empty(); texts = lister.Next()) {
    for (const json::ListedText& text : texts) {
      if (text.plain) {
        runs.Add(std::string_view(text.begin, static_cast<std::size_t>(text.end - text.begin)));
        continue;
      }
      decoded.clear();
      json::Tokens tokens(text.begin - 1, text.end + 1);
      const char* p = text.begin;
      json::AppendSink sink{decoded};
      tokens.String(p, sink);
      runs.Add(decoded);
      runs.Flush();  // before decoded is used again
    }
  }
}

// Most lists are a few short texts, which a short lister goes through in one batch.
void EachDeferredText(std::string_view array, TextRuns& runs) {
  if (array.size() <= json::kShortListerBlocks * 64) {
    EachDeferredTextIn<json::kShortListerBlocks>(array, runs);
  } else {
    EachDeferredTextIn<json::kListerBlocks>(array, runs);
  }
}

// Calls emit(member index, flag) for each flag of `group`, member by member in record order, but
// hands the flags of a text list to visitor.VisitTexts. With `lists`, a list member deferred there
// is decoded from the input instead.
template <class G, class Emit>
void EachGroupFlag(const G& group, const std::vector<std::string_view>* lists, FlagVisitor& visitor, Emit&& emit) {
  ForEachMember(
      [&](const auto& member, auto traits, const auto& storage) {
        using K = decltype(traits);
        auto one = [&](std::span<const ArgView> args) {
          emit(member.index, FlagView{MemberTextOf(member.index, MemberText::kID),
                                      MemberTextOf(member.index, MemberText::kFlag), K::kRepeats, args});
        };
        if constexpr (ListKindTraits<K>) {
          const std::string_view deferred = lists != nullptr ? (*lists)[kListSlot[member.index]] : std::string_view();
          if constexpr (std::is_same_v<typename K::Element, TextElement>) {
            // Runs go to the visitor directly, past the removal of repeated IDs in `emit`, which
            // only flags that do not repeat need.
            static_assert(K::kRepeats);
            if (deferred.empty() && storage.empty()) return;
            TextRuns runs(member.index, visitor);
            if (!deferred.empty()) {
              EachDeferredText(deferred, runs);
            } else {
              for (const std::string& text : storage) runs.Add(text);
            }
            runs.Flush();
            return;
          } else if (!deferred.empty()) {
            auto element = [&](const auto& value) { K::Element::Emit(value, one); };
            DeferredRecords<typename K::Element::Value, decltype(element)> records(element);
            json::SyntaxError never;
            json::Walk(deferred, records, never);
            return;
          }
        }
        K::Emit(storage, one);
      },
      group);
}

// Every flag FlagConfig::ToFlags returns, in its order: the groups in table order, and of the
// non-repeatable flags that share an ID only the first.
void EachFlag(const FlagConfig& config, const std::vector<std::string_view>* lists, FlagVisitor& visitor) {
  std::array<bool, kMemberCount> taken{};
  ForEachGroup(config, [&](const auto& group) {
    EachGroupFlag(group, lists, visitor, [&](std::size_t member, const FlagView& flag) {
      // Repeatable flags are always kept and claim no ID.
      if (!flag.AllowsMultiple) {
        bool& seen = taken[kIdSlot[member]];
        if (seen) return;
        seen = true;
      }
      visitor.Visit(flag);
    });
  });
}

// Builds a fresh record for each flag it visits.
class FlagsBuilder final : public FlagVisitor {
 public:
  void Visit(const FlagView& view) override {
    Flag flag{std::string(view.ID), std::string(view.Flag), view.AllowsMultiple, {}};
    flag.Args.reserve(view.Args.size());
    for (const ArgView& arg : view.Args) {
      // Texts become owned strings; the record must not point into the configuration.
      std::visit(
          [&](auto value) {
            using T = decltype(value);
            using Stored = std::conditional_t<std::is_same_v<T, std::string_view>, std::string, T>;
            flag.Args.emplace_back(std::in_place_type<Stored>, value);
          },
          arg);
    }
    flags.Add(std::move(flag));
  }

  Flags flags;
};

template <class G>
Flags GroupToFlags(const G& group) {
  FlagsBuilder builder;
  EachGroupFlag(group, nullptr, builder, [&](std::size_t, const FlagView& flag) { builder.Visit(flag); });
  return std::move(builder.flags);
}

}  // namespace
}  // namespace table

#define DRAVIK_GROUP(Group, key, count) \
  Flags Flags##Group::ToFlags() const { return table::GroupToFlags(*this); }
#include "dravik/options.def"

Flags FlagConfig::ToFlags() const {
  table::FlagsBuilder builder;
  table::EachFlag(*this, nullptr, builder);
  return std::move(builder.flags);
}

FlagVisitor::~FlagVisitor() = default;

void FlagVisitor::VisitTexts(const FlagView& flag, std::span<const std::string_view> texts) {
  for (std::string_view text : texts) {
    const ArgView arg{text};
    Visit(FlagView{flag.ID, flag.Flag, flag.AllowsMultiple, std::span(&arg, 1)});
  }
}

void VisitFlags(const FlagConfig& config, FlagVisitor& visitor) { table::EachFlag(config, nullptr, visitor); }

DeferredConfig::DeferredConfig() : config_(std::make_unique<FlagConfig>()) {}
DeferredConfig::~DeferredConfig() = default;
DeferredConfig::DeferredConfig(DeferredConfig&&) noexcept = default;
DeferredConfig& DeferredConfig::operator=(DeferredConfig&&) noexcept = default;

void DeferredConfig::VisitFlags(FlagVisitor& visitor) const { table::EachFlag(*config_, &lists_, visitor); }

}  // namespace dravik
