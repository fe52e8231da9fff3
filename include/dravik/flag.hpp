// SPDX-License-Identifier: MIT
// One yt-dlp command-line flag, lists of flags, and their text forms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "dravik/export.hpp"

namespace dravik {

// The null argument value: written "<nil>" in the text form and left out by Raw.
using Null = std::monostate;

// One argument of a flag: null, a text, a boolean, a signed 64-bit integer or a double.
using Arg = std::variant<Null, std::string, bool, std::int64_t, double>;

// An argument that refers to its text instead of owning it.
using ArgView = std::variant<Null, std::string_view, bool, std::int64_t, double>;

// The view of an argument; a text refers to the argument's own.
inline ArgView ViewOf(const Arg& arg) {
  if (const auto* text = std::get_if<std::string>(&arg)) return std::string_view(*text);
  if (const auto* flag = std::get_if<bool>(&arg)) return *flag;
  if (const auto* integer = std::get_if<std::int64_t>(&arg)) return *integer;
  if (const auto* number = std::get_if<double>(&arg)) return *number;
  return Null{};
}

// One yt-dlp flag as the conversion produces it.
struct DRAVIK_API Flag {
  std::string ID;               // yt-dlp's identifier of the option the flag sets ("id")
  std::string Flag;             // the flag as written on yt-dlp's command line ("flag")
  bool AllowsMultiple = false;  // yt-dlp accepts the flag several times ("allows_multiple")
  std::vector<Arg> Args;        // the arguments in order, empty for a switch ("args")

  // The argument vector yt-dlp expects: the flag text, then each non-null argument's text.
  std::vector<std::string> Raw() const;
  // The one-line text form: &{ID Flag AllowsMultiple [args...]}.
  std::string String() const;

  bool operator==(const struct Flag&) const = default;
};

// A flag that refers to its texts and arguments instead of owning them, as a visit of a
// configuration hands it over (visit.hpp). Valid as long as what it refers to.
struct FlagView {
  std::string_view ID;
  std::string_view Flag;
  bool AllowsMultiple = false;
  std::span<const ArgView> Args;
};

// Appends the text form of `flag` to `out` (no line feed). Every text form of the library, Flag's
// String included, is written by this one routine.
DRAVIK_API void AppendText(std::string& out, const FlagView& flag);
DRAVIK_API void AppendText(std::string& out, const Flag& flag);

// Appends the argument text of `arg`, as Raw and the text form write it; null appends nothing.
DRAVIK_API void AppendArgText(std::string& out, const ArgView& arg);

// The number text of a double: shortest round-trip digits, scientific below 1e-4 and from 1e6 on,
// "+Inf", "-Inf", "NaN", "-0".
DRAVIK_API std::string FormatNumber(double value);

// An ordered list of references to flag records: `Flags` may change its records, `ConstFlags` only
// reads them. Lists derived from a list (FindByID, Duplicates) share its records, and so does a
// copy: copying a list copies references, never records. A const list hands out const records, and
// the lists derived from it are ConstFlags.
template <class Record>
class DRAVIK_API BasicFlags {
  static_assert(std::is_same_v<std::remove_const_t<Record>, Flag>, "a list of Flag or const Flag");

 public:
  using Ref = std::shared_ptr<Record>;
  using ConstRef = std::shared_ptr<const Flag>;

  // Iteration yields Record& (or const Flag& through a const list).
  template <class T>
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using difference_type = std::ptrdiff_t;
    using value_type = Flag;
    using pointer = T*;
    using reference = T&;

    Iterator() = default;
    explicit Iterator(typename std::vector<Ref>::const_iterator it) : it_(it) {}
    T& operator*() const { return **it_; }
    T* operator->() const { return it_->get(); }
    Iterator& operator++() {
      ++it_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator old = *this;
      ++it_;
      return old;
    }
    bool operator==(const Iterator&) const = default;

   private:
    typename std::vector<Ref>::const_iterator it_;
  };
  using iterator = Iterator<Record>;
  using const_iterator = Iterator<const Flag>;

  BasicFlags() = default;
  // A writable list seen as a read-only one, sharing its records.
  template <class Other>
    requires(std::is_const_v<Record> && std::is_same_v<Other, Flag>)
  BasicFlags(const BasicFlags<Other>& list) {  // implicit, as the const view of a list
    refs_.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) refs_.push_back(list.ref(i));
  }

  // Adds a reference to an existing record.
  void Add(Ref flag) { refs_.push_back(std::move(flag)); }
  // Adds a fresh record.
  Record& Add(Flag flag) {
    refs_.push_back(std::make_shared<Flag>(std::move(flag)));
    return *refs_.back();
  }

  std::size_t size() const { return refs_.size(); }
  bool empty() const { return refs_.empty(); }
  void reserve(std::size_t n) { refs_.reserve(n); }

  Record& operator[](std::size_t i) { return *refs_[i]; }
  const Flag& operator[](std::size_t i) const { return *refs_[i]; }
  // The reference to the i-th record, for sharing it with another list.
  const Ref& ref(std::size_t i) { return refs_[i]; }
  ConstRef ref(std::size_t i) const { return refs_[i]; }

  iterator begin() { return iterator(refs_.begin()); }
  iterator end() { return iterator(refs_.end()); }
  const_iterator begin() const { return const_iterator(refs_.begin()); }
  const_iterator end() const { return const_iterator(refs_.end()); }
  const_iterator cbegin() const { return begin(); }
  const_iterator cend() const { return end(); }

  // The flags whose ID equals `id` byte for byte, in list order.
  BasicFlags FindByID(std::string_view id);
  BasicFlags<const Flag> FindByID(std::string_view id) const;
  // The non-repeatable flags whose ID occurs on more than one non-repeatable flag; each ID's flags
  // together and in list order, the IDs in the order they first occur.
  BasicFlags Duplicates();
  BasicFlags<const Flag> Duplicates() const;

  // The argument vector of the whole list: every flag's Raw, one after the other.
  std::vector<std::string> Raw() const;

 private:
  // The positions of the flags FindByID and Duplicates select, in the order they return them.
  std::vector<std::size_t> WithID(std::string_view id) const;
  std::vector<std::size_t> Duplicated() const;
  template <class List>
  List Select(const std::vector<std::size_t>& positions) const {
    List out;
    out.reserve(positions.size());
    for (std::size_t i : positions) out.Add(refs_[i]);
    return out;
  }

  std::vector<Ref> refs_;
};

template <class Record>
BasicFlags<Record> BasicFlags<Record>::FindByID(std::string_view id) {
  return Select<BasicFlags>(WithID(id));
}
template <class Record>
BasicFlags<const Flag> BasicFlags<Record>::FindByID(std::string_view id) const {
  return Select<BasicFlags<const Flag>>(WithID(id));
}
template <class Record>
BasicFlags<Record> BasicFlags<Record>::Duplicates() {
  return Select<BasicFlags>(Duplicated());
}
template <class Record>
BasicFlags<const Flag> BasicFlags<Record>::Duplicates() const {
  return Select<BasicFlags<const Flag>>(Duplicated());
}

extern template class BasicFlags<Flag>;
extern template class BasicFlags<const Flag>;

using Flags = BasicFlags<Flag>;
using ConstFlags = BasicFlags<const Flag>;

}  // namespace dravik
