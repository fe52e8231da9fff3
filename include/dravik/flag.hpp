// One yt-dlp command-line flag, lists of flags, and their text forms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace dravik {

// The null argument value: written "<nil>" in the text form and left out by Raw.
using Null = std::monostate;

// One argument of a flag: null, a text, a boolean, a signed 64-bit integer or a double.
using Arg = std::variant<Null, std::string, bool, std::int64_t, double>;

// One yt-dlp flag as the conversion produces it.
struct Flag {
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

// Appends the text form of `flag` to `out` (no line feed).
void AppendText(std::string& out, const Flag& flag);

// Appends the argument text of `arg` (as Raw and the text form write it; null appends nothing).
void AppendArgText(std::string& out, const Arg& arg);

// The number text of a double: shortest round-trip digits, scientific below 1e-4 and from 1e6 on,
// "+Inf", "-Inf", "NaN", "-0".
std::string FormatNumber(double value);
// Appends FormatNumber(value) to `out` without a temporary.
void AppendNumber(std::string& out, double value);

// An ordered list of references to flag records. Lists derived from a list (FindByID, Duplicates)
// share its records; copying a Flags copies references, never records.
class Flags {
 public:
  using Ref = std::shared_ptr<Flag>;

  Flags() = default;

  // Adds a reference to an existing record.
  void Add(Ref flag) { refs_.push_back(std::move(flag)); }
  // Adds a fresh record.
  Flag& Add(Flag flag);

  std::size_t size() const { return refs_.size(); }
  bool empty() const { return refs_.empty(); }
  Flag& operator[](std::size_t i) const { return *refs_[i]; }
  const Ref& ref(std::size_t i) const { return refs_[i]; }
  const std::vector<Ref>& refs() const { return refs_; }
  void reserve(std::size_t n) { refs_.reserve(n); }

  // Iteration yields Flag&.
  class iterator {
   public:
    using difference_type = std::ptrdiff_t;
    using value_type = Flag;
    iterator() = default;
    explicit iterator(std::vector<Ref>::const_iterator it) : it_(it) {}
    Flag& operator*() const { return **it_; }
    Flag* operator->() const { return it_->get(); }
    iterator& operator++() {
      ++it_;
      return *this;
    }
    iterator operator++(int) {
      iterator old = *this;
      ++it_;
      return old;
    }
    bool operator==(const iterator&) const = default;

   private:
    std::vector<Ref>::const_iterator it_;
  };
  iterator begin() const { return iterator(refs_.begin()); }
  iterator end() const { return iterator(refs_.end()); }

  // The flags whose ID equals `id` byte for byte, in list order.
  Flags FindByID(std::string_view id) const;
  // The non-repeatable flags whose ID occurs on more than one non-repeatable flag; each ID's flags
  // together and in list order.
  Flags Duplicates() const;

 private:
  std::vector<Ref> refs_;
};

}  // namespace dravik
