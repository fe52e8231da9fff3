// SPDX-License-Identifier: MIT
// The printed forms byte for byte. That every form reads back exactly is shown by the round-trip
// tests; here, that config quotes only where it must and how.
#include "formats.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace dravik::args {
namespace {

using namespace std::string_literals;

// `flags` written by one writer.
std::string Formatted(Format format, const std::vector<std::vector<std::string_view>>& flags) {
  BlockText out;
  ArgvWriter writer(format, out);
  for (const auto& words : flags) writer.Add(words);
  writer.Finish();
  return out.Joined();
}

TEST(ArgsQuoteWord, QuotesOnlyWhereNeeded) {
  struct Case {
    std::string word;
    std::string quoted;
  };
  for (const Case& c : std::initializer_list<Case>{
           // Bare.
           {"bestaudio/best", "bestaudio/best"},
           {"-_./,:+@%", "-_./,:+@%"},
           {"--no-update", "--no-update"},
           {"title=x", "title=x"},
           {"é日本😀", "é日本😀"},
           {"\u00a0", "\u00a0"},  // no blank to a shell or to yt-dlp
           // Single quotes around the whole word.
           {"", "''"},
           {"a b", "'a b'"},
           {"=x", "'=x'"},  // zsh expands a word that starts with '='
           {"#", "'#'"},
           {"a#b", "'a#b'"},  // a comment for yt-dlp, though not for a shell
           {"~", "'~'"},
           {"a=~/x", "'a=~/x'"},
           {"$HOME", "'$HOME'"},
           {"`x`", "'`x`'"},
           {"\\", "'\\'"},
           {"\"", "'\"'"},
           {"{a,b}", "'{a,b}'"},
           {"*?[]", "'*?[]'"},
           {"!^;&|<>()", "'!^;&|<>()'"},
           {"tab\there", "'tab\there'"},
           {"cr\rlf\n", "'cr\rlf\n'"},
           {"\x7f", "'\x7f'"},
           // Quotes: \' where nothing else needs quoting, else '\'' inside the quotes.
           {"'", "\\'"},
           {"it's", "it\\'s"},
           {"''", "\\'\\'"},
           {"it's a b", "'it'\\''s a b'"},
           {"'a b'", "\\''a b'\\'"},
           {"' '", "\\'' '\\'"},
       }) {
    EXPECT_EQ(QuoteWord(c.word), c.quoted) << c.word;
  }
}

TEST(ArgsFormats, WriteEveryWordOfEveryFlag) {
  const std::vector<std::vector<std::string_view>> flags = {{"--no-update"}, {"--print-to-file", "", "a b"}, {"--output", "it's \"x\"\n"}};
  struct Case {
    Format format;
    std::string printed;
  };
  for (const Case& c : std::initializer_list<Case>{
           {Format::kConfig, "--no-update\n--print-to-file '' 'a b'\n--output 'it'\\''s \"x\"\n'\n"},
           {Format::kNul, "--no-update\0--print-to-file\0\0a b\0--output\0it's \"x\"\n\0"s},
           {Format::kJson, "[\"--no-update\",\"--print-to-file\",\"\",\"a b\",\"--output\",\"it's \\\"x\\\"\\n\"]\n"},
       }) {
    EXPECT_EQ(Formatted(c.format, flags), c.printed);
  }
}

// Long words printed in pieces of a few bytes, each handed on at once, give the text the whole
// words give: quotes that open or close a word, escapes and characters cut across pieces.
TEST(ArgsFormats, LongWordsInPiecesPrintAsWhole) {
  const std::vector<std::string_view> words = {
      "", "'", "''", "'a b'", "it's a b", "it's", "plain-word", "a b", "\"\\\b\x01\x7f é日本😀\u2028",
      "\xff\x80\x80\x80\x80\x80\xe2\x82", "'é 😀'", "😀😀", "x'"};
  for (const Format format : {Format::kConfig, Format::kNul, Format::kJson}) {
    for (const std::size_t piece : {1, 2, 3, 5}) {
      BlockText out;
      std::string handed;
      ArgvWriter writer(format, out, [&] {
        handed += out.Joined();
        out.Clear();
      }, piece);
      for (const std::string_view word : words) writer.Add(std::vector<std::string_view>{"--output", word});
      writer.Finish();
      handed += out.Joined();
      std::vector<std::vector<std::string_view>> flags;
      for (const std::string_view word : words) flags.push_back({"--output", word});
      EXPECT_EQ(handed, Formatted(format, flags)) << static_cast<int>(format) << " in pieces of " << piece;
    }
  }
}

TEST(ArgsFormats, NoFlags) {
  for (const auto& [format, printed] : {std::pair{Format::kConfig, ""}, {Format::kNul, ""}, {Format::kJson, "[]\n"}}) {
    EXPECT_EQ(Formatted(format, {}), printed);
  }
}

TEST(ArgsFormats, JsonEscapesControlCharactersOnly) {
  EXPECT_EQ(Formatted(Format::kJson, {{"\"\\/\b\f\n\r\t\x01\x1f\x7f é\u2028"}}), "[\"\\\"\\\\/\\b\\f\\n\\r\\t\\u0001\\u001f\x7f é\u2028\"]\n");
}

}  // namespace
}  // namespace dravik::args
