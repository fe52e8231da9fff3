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
#include "dravik/json/walk.hpp"
#include "dravik/table/keys.hpp"
#include "dravik/table/kinds.hpp"
#include "dravik/table/table.hpp"
#include "dravik/visit.hpp"

namespace dravik {
namespace table {
namespace {

using json::Action;

// Decodes a deferred list's array (checked when it was read, so it cannot fail) one element at a
// time, exactly as reading stores elements, and hands each to f(const Element::Value&).
template <class E, class F>
class DeferredElements {
 public:
  explicit DeferredElements(F& f) : f_(f) {}

  Action Object(const char*) {
    if constexpr (!kRecords) return Action::kSkip;  // a text list has no objects
    value_ = {};
    return Action::kEnter;
  }
  void ObjectEnd(const char*) {
    f_(value_);
    field_ = nullptr;
  }
  Action Array(const char*) { return Action::kEnter; }  // only the list's own array is entered
  void ArrayEnd(const char*) {}
  FoldedKey& KeySink() {
    key_ = FoldedKey();
    return key_;
  }
  Action Key(const json::StringToken&) {
    if constexpr (kRecords) field_ = SelectField(value_, key_);
    return field_ != nullptr ? Action::kEnter : Action::kSkip;
  }
  // Decoded as it is checked, into the field or the text.
  std::string* StringTarget() {
    if constexpr (kRecords) {
      field_->clear();
      return field_;
    } else {
      value_.clear();
      return &value_;
    }
  }
  void String(const json::StringToken&) {
    if constexpr (!kRecords) f_(value_);
  }
  void Number(const json::NumberToken&) {}
  void Literal(json::Literal, const char*) {
    // Only null gets here: the empty text, an empty field, or no record.
    if constexpr (kRecords) {
      if (field_ != nullptr) field_->clear();
    } else {
      value_.clear();
      f_(value_);
    }
  }

 private:
  static constexpr bool kRecords = !std::is_same_v<E, TextElement>;

  F& f_;
  typename E::Value value_;  // the element being decoded
  std::string* field_ = nullptr;
  FoldedKey key_;
};

// Calls emit(member, repeatable, args) for each flag of `group`, member by member in record order.
// With `lists`, a list member deferred there is decoded from the input instead.
template <class G, class Emit>
void EachGroupFlag(const G& group, const std::vector<std::string_view>* lists, Emit&& emit) {
  ForEachMember(
      [&](const auto& member, auto traits, const auto& storage) {
        using K = decltype(traits);
        auto one = [&](std::span<const ArgView> args) { emit(*member.info, K::kRepeats, args); };
        if constexpr (ListKindTraits<K>) {
          if (lists != nullptr && !(*lists)[member.info->Index].empty()) {
            auto element = [&](const auto& value) { K::Element::Emit(value, one); };
            DeferredElements<typename K::Element, decltype(element)> elements(element);
            json::SyntaxError never;
            json::Walk((*lists)[member.info->Index], elements, never);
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
    EachGroupFlag(group, lists, [&](const MemberInfo& member, bool repeatable, std::span<const ArgView> args) {
      // Repeatable flags are always kept and claim no ID.
      if (!repeatable) {
        bool& seen = taken[kIdSlot[member.Index]];
        if (seen) return;
        seen = true;
      }
      visitor.Visit(FlagView{member.ID, member.Flag, repeatable, args});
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
  EachGroupFlag(group, nullptr, [&](const MemberInfo& member, bool repeatable, std::span<const ArgView> args) {
    builder.Visit(FlagView{member.ID, member.Flag, repeatable, args});
  });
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

void VisitFlags(const FlagConfig& config, FlagVisitor& visitor) { table::EachFlag(config, nullptr, visitor); }

DeferredConfig::DeferredConfig() : config_(std::make_unique<FlagConfig>()) {}
DeferredConfig::~DeferredConfig() = default;
DeferredConfig::DeferredConfig(DeferredConfig&&) noexcept = default;
DeferredConfig& DeferredConfig::operator=(DeferredConfig&&) noexcept = default;

void DeferredConfig::VisitFlags(FlagVisitor& visitor) const { table::EachFlag(*config_, &lists_, visitor); }

}  // namespace dravik
