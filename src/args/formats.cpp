// SPDX-License-Identifier: MIT
#include "formats.hpp"

#include <dravik/quote.hpp>

#include <array>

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

ArgvWriter::ArgvWriter(Format format, BlockText& out) : format_(format), out_(out) {
  if (format_ == Format::kJson) out_.Tail() += '[';
}

void ArgvWriter::Add(std::span<const std::string_view> words) {
  std::string& out = out_.Tail();
  // A flag longer than the block has room for gets room for itself at once, rather than the block
  // growing by doubling while it is written (twice a long argument's size at the moment it moves).
  std::size_t bytes = 0;
  for (const std::string_view word : words) bytes += word.size() + 4;
  if (bytes > out.capacity() - out.size()) out.reserve(out.size() + bytes + bytes / 8);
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

void ArgvWriter::Finish() {
  if (format_ == Format::kJson) out_.Tail() += "]\n";
}

}  // namespace dravik::args
