// SPDX-License-Identifier: MIT
#include "formats.hpp"

#include <dravik/quote.hpp>

#include <algorithm>
#include <array>
#include <utility>

namespace dravik::args {

namespace {

// Characters that mean nothing special to a shell or to yt-dlp's reader wherever they stand in a
// word. '=' is left out here because zsh expands a word that starts with it; bytes of non-ASCII
// characters are literal to both.
constexpr std::array<bool, 256> kPlain = [] {
  std::array<bool, 256> plain{};
  for (int c = 0x80; c < 0x100; ++c) plain[c] = true;
  for (int c = 'a'; c <= 'z'; ++c) plain[c] = true;
  for (int c = 'A'; c <= 'Z'; ++c) plain[c] = true;
  for (int c = '0'; c <= '9'; ++c) plain[c] = true;
  for (const char c : std::string_view("_-./,:+@%")) plain[static_cast<unsigned char>(c)] = true;
  return plain;
}();

// Whether `word` needs no quotes, apart from its single quotes, which can be written \'.
bool IsPlainWord(std::string_view word) {
  for (std::size_t i = 0; i < word.size(); ++i) {
    const auto c = static_cast<unsigned char>(word[i]);
    if (!kPlain[c] && c != '\'' && !(c == '=' && i > 0)) return false;
  }
  return true;
}

// Appends `word` with each single quote written as `quote`, the rest in runs.
void AppendWithQuotesAs(std::string& out, std::string_view word, std::string_view quote) {
  for (;;) {
    const std::size_t at = word.find('\'');
    out.append(word.substr(0, at));
    if (at == std::string_view::npos) return;
    out += quote;
    word.remove_prefix(at + 1);
  }
}

void AppendQuotedWord(std::string& out, std::string_view word) {
  if (word.empty()) {
    out += "''";
    return;
  }
  if (IsPlainWord(word)) {
    AppendWithQuotesAs(out, word, "\\'");
    return;
  }
  // The whole word in single quotes, a quote as '\'' (close, escaped quote, open). A word that
  // starts or ends with a quote would open or close with an empty pair; those are left out.
  const std::size_t start = out.size();
  out += '\'';
  AppendWithQuotesAs(out, word, "'\\''");
  out += '\'';
  if (out.compare(start, 2, "''") == 0) out.erase(start, 2);
  if (out.size() >= start + 2 && out.compare(out.size() - 2, 2, "''") == 0) out.resize(out.size() - 2);
}

// The length of a piece of `rest` of about `size` bytes that ends where a character starts, or
// where no character of UTF-8 could still go on.
std::size_t PieceSize(std::string_view rest, std::size_t size) {
  if (size >= rest.size()) return rest.size();
  const auto continues = [&](std::size_t i) { return (static_cast<unsigned char>(rest[i]) & 0xC0) == 0x80; };
  for (std::size_t cut = size; cut > 0 && size - cut < 4; --cut) {
    if (!continues(cut)) return cut;
  }
  std::size_t end = size;
  while (end < rest.size() && end - size < 4 && continues(end)) ++end;
  return end;
}

}  // namespace

std::string QuoteWord(std::string_view word) {
  std::string out;
  AppendQuotedWord(out, word);
  return out;
}

std::string& BlockText::Tail() {
  constexpr std::size_t kBlockSize = std::size_t{1} << 20;
  if (blocks_.empty() || blocks_.back().size() >= kBlockSize) {
    // Room for the last piece that starts below the size, unless that piece is unusually long.
    blocks_.emplace_back().reserve(kBlockSize + kBlockSize / 16);
  }
  return blocks_.back();
}

std::string BlockText::Joined() const {
  std::string out;
  for (const std::string& block : blocks_) out += block;
  return out;
}

void BlockText::Clear() {
  if (blocks_.size() > 1) blocks_.resize(1);
  if (!blocks_.empty()) blocks_.front().clear();
}

ArgvWriter::ArgvWriter(Format format, BlockText& out, std::function<void()> hand, std::size_t long_word)
    : format_(format), out_(out), hand_(std::move(hand)), long_word_(long_word) {
  if (format_ == Format::kJson) out_.Tail() += '[';
}

void ArgvWriter::Add(std::span<const std::string_view> words) {
  // A flag longer than the block has room for gets room for itself at once, rather than the block
  // growing by doubling while it is written (twice a long argument's size at the moment it moves).
  std::size_t bytes = 0;
  bool any_long = false;
  for (const std::string_view word : words) {
    if (hand_ && word.size() >= long_word_) {
      any_long = true;
      bytes += 4;
    } else {
      bytes += word.size() + 4;
    }
  }
  std::string& out = out_.Tail();
  if (bytes > out.capacity() - out.size()) out.reserve(out.size() + bytes + bytes / 8);
  if (any_long) [[unlikely]] {
    AddWithLong(words);
    return;
  }
  switch (format_) {
    case Format::kConfig:
      for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) out += ' ';
        AppendQuotedWord(out, words[i]);
      }
      out += '\n';
      break;
    case Format::kNul:
      for (const std::string_view word : words) {
        out += word;
        out += '\0';
      }
      break;
    case Format::kJson:
      for (const std::string_view word : words) {
        if (!first_word_) out += ',';
        first_word_ = false;
        AppendJSONString(out, word);
      }
      break;
  }
}

// Add for a flag with a long word, which goes out in pieces.
void ArgvWriter::AddWithLong(std::span<const std::string_view> words) {
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string_view word = words[i];
    // Taken again for every word: handing a long word on may let the block go.
    std::string& out = out_.Tail();
    switch (format_) {
      case Format::kConfig:
        if (i > 0) out += ' ';
        break;
      case Format::kNul:
        break;
      case Format::kJson:
        if (!first_word_) out += ',';
        first_word_ = false;
        break;
    }
    if (word.size() >= long_word_) {
      AddLong(word);
      continue;
    }
    switch (format_) {
      case Format::kConfig: AppendQuotedWord(out, word); break;
      case Format::kNul:
        out += word;
        out += '\0';
        break;
      case Format::kJson: AppendJSONString(out, word); break;
    }
  }
  if (format_ == Format::kConfig) out_.Tail() += '\n';
}

// The printed form of `word` as Add writes it, piece by piece. Each piece is quoted or escaped on
// its own: none of the forms carries anything from one byte to the next, except that a JSON
// string reads a character's bytes together, so no piece ends inside one.
void ArgvWriter::AddLong(std::string_view word) {
  const bool plain = format_ == Format::kConfig && IsPlainWord(word);
  bool first = true;
  for (std::string_view rest = word; !rest.empty();) {
    const std::size_t size = PieceSize(rest, long_word_);
    const std::string_view piece = rest.substr(0, size);
    rest.remove_prefix(size);
    std::string& out = out_.Tail();
    const std::size_t at = out.size();
    switch (format_) {
      case Format::kConfig:
        if (plain) {
          AppendWithQuotesAs(out, piece, "\\'");
          break;
        }
        if (first) out += '\'';
        AppendWithQuotesAs(out, piece, "'\\''");
        // As AppendQuotedWord: no empty pair of quotes before a quote that starts the word.
        if (first && word.front() == '\'') out.erase(at, 2);
        break;
      case Format::kNul:
        out += piece;
        break;
      case Format::kJson:
        AppendJSONString(out, piece);
        out.pop_back();                  // the closing quote, which only the last piece has
        if (!first) out.erase(at, 1);  // the opening one, which only the first has
        break;
    }
    first = false;
    if (!rest.empty()) hand_();
  }
  std::string& out = out_.Tail();
  switch (format_) {
    case Format::kConfig:
      if (plain) break;
      out += '\'';
      // Nor after a quote that ends it.
      if (word.back() == '\'') out.resize(out.size() - 2);
      break;
    case Format::kNul: out += '\0'; break;
    case Format::kJson: out += '"'; break;
  }
}

void ArgvWriter::Finish() {
  if (format_ == Format::kJson) out_.Tail() += "]\n";
}

}  // namespace dravik::args
