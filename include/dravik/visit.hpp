// SPDX-License-Identifier: MIT
// Visiting a configuration's flags without building Flag records, and reading with the lists left
// in the input: the road for programs that write flags straight out, as `dravik json-to-flags`
// does. ToFlags is built on the same visit, so both give the same flags in the same order.
#pragma once

#include <concepts>
#include <memory>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "dravik/config.hpp"
#include "dravik/errors.hpp"
#include "dravik/expected.hpp"
#include "dravik/export.hpp"
#include "dravik/flag.hpp"

namespace dravik {

// Receives flags one at a time.
class DRAVIK_API FlagVisitor {
 public:
  virtual ~FlagVisitor();
  // One flag. What `flag` refers to is valid only during the call.
  virtual void Visit(const FlagView& flag) = 0;
  // Flags in a row that differ only in their one text argument, as a list of texts gives them:
  // for each of `texts` in order, `flag` with that text as its only argument (`flag.Args` itself
  // is empty). A list comes in one or more such runs. By default each flag goes to Visit; a
  // visitor that writes flags out can lay out what they share once. What the arguments refer to
  // is valid only during the call.
  virtual void VisitTexts(const FlagView& flag, std::span<const std::string_view> texts);
};

// A callable that takes `const FlagView&`, as the visits below also accept.
template <class F>
concept FlagCallable = std::invocable<F&, const FlagView&> && !std::derived_from<std::remove_cvref_t<F>, FlagVisitor>;

namespace detail {
template <class F>
class CallVisitor final : public FlagVisitor {
 public:
  explicit CallVisitor(F& f) : f_(f) {}
  void Visit(const FlagView& flag) override { f_(flag); }

 private:
  F& f_;
};
}  // namespace detail

// Calls `visitor` for each flag config.ToFlags() returns, in its order.
DRAVIK_API void VisitFlags(const FlagConfig& config, FlagVisitor& visitor);
template <FlagCallable F>
void VisitFlags(const FlagConfig& config, F&& visit) {
  detail::CallVisitor<F> visitor(visit);
  VisitFlags(config, static_cast<FlagVisitor&>(visitor));
}

class DeferredConfig;

// Reads `json` like ReadConfig, with the lists left in `json`.
DRAVIK_API Expected<DeferredConfig, ErrJSONRead> ReadDeferred(std::string_view json, ReadReport* report = nullptr);

// A configuration read with its lists left in the input. Reading checks every list exactly as
// ReadConfig does, with the same results and messages, but keeps only where the list's array lies;
// visiting decodes the elements one at a time. A document with millions of list elements is so
// never held twice. Refers to the text it was read from, which must outlive it.
class DRAVIK_API DeferredConfig {
 public:
  DeferredConfig();
  ~DeferredConfig();
  DeferredConfig(DeferredConfig&&) noexcept;
  DeferredConfig& operator=(DeferredConfig&&) noexcept;

  // Every member but the lists, which are empty here. Its Validate() says what the fully read
  // configuration's says: every list is repeatable, and validation concerns only the flags that
  // are not.
  const FlagConfig& Config() const { return *config_; }

  // Calls `visitor` for each flag the fully read configuration's ToFlags() returns, in its order.
  void VisitFlags(FlagVisitor& visitor) const;
  template <FlagCallable F>
  void VisitFlags(F&& visit) const {
    detail::CallVisitor<F> visitor(visit);
    VisitFlags(static_cast<FlagVisitor&>(visitor));
  }

 private:
  friend Expected<DeferredConfig, ErrJSONRead> ReadDeferred(std::string_view json, ReadReport* report);

  std::unique_ptr<FlagConfig> config_;
  // For each list member, in table order, the text of its list's array, '[' to ']'; empty for a
  // list that was absent or null.
  std::vector<std::string_view> lists_;
};

}  // namespace dravik
