// SPDX-License-Identifier: MIT
// The three printed forms of an argument vector.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dravik::args {

// How the argument vector is printed.
enum class Format {
  kConfig,  // one flag per line, each word quoted for POSIX shells and yt-dlp's configuration reader
  kNul,     // every argument followed by a NUL byte
  kJson,    // one JSON array of strings
};

// `word` written so that a POSIX shell (bash, dash, zsh) and yt-dlp's configuration reader, which
// splits like a shell but also takes a '#' anywhere outside quotes as the start of a comment, both
// read it back as exactly `word`: bare when it holds only characters that neither treats
// specially, with \' for each single quote when nothing else needs quoting, and otherwise between
// single quotes, a quote written '\''. `word` must hold no NUL byte.
std::string QuoteWord(std::string_view word);

// A text in blocks of about a mebibyte that stay where they are once written, so that a text of
// any size is neither copied as it grows nor held twice while it does.
class BlockText {
 public:
  // The block to append the next piece to; it may grow past the block size by that piece.
  std::string& Tail();
  // The text, block after block.
  std::span<const std::string> blocks() const { return blocks_; }
  // The whole text in one string, for tests and short texts.
  std::string Joined() const;
  // Empties the text, keeping the first block's room for what comes next.
  void Clear();

 private:
  std::vector<std::string> blocks_;
};

// Appends an argument vector to a text in one format, a flag at a time: config writes one flag
// with its quoted arguments per line, nul each word followed by a NUL byte, json one array of
// strings and a line feed. No word may hold a NUL byte, which none of these readers can take back.
class ArgvWriter {
 public:
  // A word this long is written in pieces of about this size when the text can be handed on.
  static constexpr std::size_t kLongWord = std::size_t{256} << 10;

  // With `hand`, a word of `long_word` bytes or more is written a piece at a time, and `hand`
  // called after each piece but the last, to take the text away: such a word is never held whole
  // in its printed form. `hand` must leave `out` empty or as it was.
  ArgvWriter(Format format, BlockText& out, std::function<void()> hand = {}, std::size_t long_word = kLongWord);
  // One flag's part of the vector: the flag text, then its arguments.
  void Add(std::span<const std::string_view> words);
  // Ends the vector; nothing may be added after it.
  void Finish();

 private:
  void AddWithLong(std::span<const std::string_view> words);
  void AddLong(std::string_view word);

  Format format_;
  BlockText& out_;
  std::function<void()> hand_;
  std::size_t long_word_;
  bool first_word_ = true;
};

}  // namespace dravik::args
