// The printed forms byte for byte. That every form reads back exactly is shown by the round-trip
// tests; here, that config quotes only where it must and how.
#include "formats.hpp"

#include <gtest/gtest.h>

#include <string>

namespace dravik::args {
namespace {

using namespace std::string_literals;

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
  const FlagWords flags = {{"--no-update"}, {"--print-to-file", "", "a b"}, {"--output", "it's \"x\"\n"}};
  struct Case {
    Format format;
    std::string printed;
  };
  for (const Case& c : std::initializer_list<Case>{
           {Format::kConfig, "--no-update\n--print-to-file '' 'a b'\n--output 'it'\\''s \"x\"\n'\n"},
           {Format::kNul, "--no-update\0--print-to-file\0\0a b\0--output\0it's \"x\"\n\0"s},
           {Format::kJson, "[\"--no-update\",\"--print-to-file\",\"\",\"a b\",\"--output\",\"it's \\\"x\\\"\\n\"]\n"},
       }) {
    std::string out = "kept:";
    AppendFormatted(out, c.format, flags);
    EXPECT_EQ(out, "kept:" + c.printed);
  }
}

TEST(ArgsFormats, NoFlags) {
  for (const auto& [format, printed] : {std::pair{Format::kConfig, ""}, {Format::kNul, ""}, {Format::kJson, "[]\n"}}) {
    std::string out;
    AppendFormatted(out, format, {});
    EXPECT_EQ(out, printed);
  }
}

TEST(ArgsFormats, JsonEscapesControlCharactersOnly) {
  std::string out;
  AppendFormatted(out, Format::kJson, {{"\"\\/\b\f\n\r\t\x01\x1f\x7f é\u2028"}});
  EXPECT_EQ(out, "[\"\\\"\\\\/\\b\\f\\n\\r\\t\\u0001\\u001f\x7f é\u2028\"]\n");
}

}  // namespace
}  // namespace dravik::args
