// SPDX-License-Identifier: MIT
// Keys as the table matches them: exactly, or under simple case folding.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "dravik/json/token.hpp"
#include "dravik/table/table.hpp"

namespace dravik::table {

// A key folded to lowercase ASCII for lookup. Every key of the table is lowercase ASCII, and the
// only other characters whose simple case folding is ASCII are U+017F (s) and U+212A (k); any other
// character, an invalid byte, or more characters than the longest key has, means the key can
// select nothing. It is filled as the key is read, as the key sink of a walk (json/walk.hpp).
class FoldedKey {
 public:
  // What selects a key of the table, or nothing.
  bool Usable() const { return usable_; }
  std::string_view View() const { return {buf_.data(), size_}; }

  // As a string sink (json/token.hpp). Runs hold ASCII only, and are folded in one go.
  static constexpr bool kStopAtNonAscii = true;
  static constexpr bool kKeepsUtf8 = false;
  void Run(const char* from, const char* to) {
    const auto n = static_cast<std::size_t>(to - from);
    if (!usable_ || n == 0) return;
    if (n > buf_.size() - size_) {
      usable_ = false;
      return;
    }
    for (std::size_t i = 0; i < n; ++i) {
      const char c = from[i];
      buf_[size_ + i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
    }
    size_ += n;
  }
  void CodePoint(char32_t cp) {
    if (!usable_) return;
    char folded;
    if (cp < 0x80) {
      folded = static_cast<char>(cp >= 'A' && cp <= 'Z' ? cp + ('a' - 'A') : cp);
    } else if (cp == 0x017F) {
      folded = 's';
    } else if (cp == 0x212A) {
      folded = 'k';
    } else {
      usable_ = false;
      return;
    }
    if (size_ == buf_.size()) {
      usable_ = false;
      return;
    }
    buf_[size_++] = folded;
  }
  void Invalid() { usable_ = false; }

 private:
  std::array<char, kMaxKeyLength> buf_{};
  std::size_t size_ = 0;
  bool usable_ = true;
};

// The slot of `key` in `index` (of N keys), or N when it selects nothing.
template <std::size_t N, std::size_t Bytes>
std::size_t Lookup(const KeyIndex<N, Bytes>& index, const FoldedKey& key) {
  return key.Usable() ? index.Find(key.View()) : N;
}

// The field of `record` that `key` selects, or null.
template <class R>
std::string* SelectField(R& record, const FoldedKey& key) {
  constexpr auto& fields = RecordTraits<R>::kFields;
  const std::size_t slot = Lookup(kFieldIndex<R>, key);
  return slot < fields.size() ? &(record.*fields[slot].field) : nullptr;
}

}  // namespace dravik::table
