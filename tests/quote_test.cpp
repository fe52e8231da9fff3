// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dravik/quote.hpp"

namespace dravik {
namespace {

using std::string;

TEST(Quote, Table) {
  struct Case {
    string text;
    // The whole expected result, enclosing quotes included.
    string quoted;
  };
  // Texts holding a NUL are built with an explicit length, since conversion from a plain literal
  // would stop at the NUL.
  const std::vector<Case> cases = {
      {"", R"("")"},
      {"plain ASCII ~!@#$%^&*()_+{}|:<>?`-=[];',./", R"("plain ASCII ~!@#$%^&*()_+{}|:<>?`-=[];',./")"},
      {R"(say "hi" \ bye)", R"("say \"hi\" \\ bye")"},
      {"\a\b\f\n\r\t\v", R"("\a\b\f\n\r\t\v")"},
      {string("\0\x01\x1f\x7f", 4), R"("\x00\x01\x1f\x7f")"},
      // C1 control, no-break space, zero-width space, byte order mark.
      {"\u0080", R"("\u0080")"},
      {"\u00a0", R"("\u00a0")"},
      {"a\u200bb", R"("a\u200bb")"},
      {"\ufeff", R"("\ufeff")"},
      {"\u2028", R"("\u2028")"},
      {"\ue000", R"("\ue000")"},   // private use
      {"\u0378", R"("\u0378")"},   // unassigned
      {"\U0010ffff", R"("\U0010ffff")"},
      {"\U000e0001", R"("\U000e0001")"},  // format character above U+FFFF
      // Letters, marks, numbers, punctuation and symbols outside ASCII stay as they are.
      {"héllo wörld", "\"héllo wörld\""},
      {"e\u0301", "\"e\u0301\""},  // combining mark
      {"\u0661\u00bd", "\"\u0661\u00bd\""},
      {"\u00ab\u20ac\u00bb", "\"\u00ab\u20ac\u00bb\""},
      {"\U0001F600", "\"\U0001F600\""},
      {"日本", "\"日本\""},
      // Invalid bytes, each one escaped on its own; decoding resumes right after.
      {"\xff", R"("\xff")"},
      {"a\x80z", R"("a\x80z")"},
      {"\xe2\x82", R"("\xe2\x82")"},              // truncated at the end
      {"\xe2\x82z", R"("\xe2\x82z")"},            // truncated before ASCII
      {"\xe2\xe2\x82\xac", "\"\\xe2\u20ac\""},    // bad lead, then a good sequence
      {"\xc0\x80", R"("\xc0\x80")"},              // overlong NUL
      {"\xe0\x80\xaf", R"("\xe0\x80\xaf")"},      // overlong slash
      {"\xf0\x82\x82\xac", R"("\xf0\x82\x82\xac")"},  // overlong euro
      {"\xed\xa0\x80", R"("\xed\xa0\x80")"},      // encoded surrogate
      {"\xf4\x90\x80\x80", R"("\xf4\x90\x80\x80")"},  // past U+10FFFF
      {"\xf5\x80\x80\x80", R"("\xf5\x80\x80\x80")"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Quote(c.text), c.quoted);
  }
}

// The text already in the string must survive both calls, each of which adds its own pair of
// quotes.
TEST(Quote, AppendQuotedAppends) {
  string out = "at path ";
  AppendQuoted(out, "a.b");
  out += ": ";
  AppendQuoted(out, "\n");
  EXPECT_EQ(out, R"(at path "a.b": "\n")");
}

// Only the first character counts: "xyz" gives 'x', and the truncated pair e2 82 gives its first
// byte alone, '\xe2'. Empty text gives an empty pair of quotes. Both kinds of quote are escaped
// here.
TEST(QuoteChar, Table) {
  struct Case {
    string text;
    string quoted;
  };
  const std::vector<Case> cases = {
      {"x", "'x'"},
      {"xyz", "'x'"},
      {"'", R"('\'')"},
      {"\\", R"('\\')"},
      {"\"", R"('\"')"},
      {"\n", R"('\n')"},
      {string(1, '\0'), R"('\x00')"},
      {"é!", "'é'"},
      {"\u20ac", "'\u20ac'"},
      {"\U0001F600", "'\U0001F600'"},
      {"\u00a0", R"('\u00a0')"},
      {"\xff", R"('\xff')"},
      {"\xe2\x82", R"('\xe2')"},
      {"", "''"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QuoteChar(c.text), c.quoted);
  }
}

// The form is chosen for each element separately, so one list can mix both. A backquote, newline,
// DEL, byte order mark or invalid byte forces the double-quoted form; a tab or no-break space
// stays raw between backquotes.
TEST(QuoteList, BackquotesUnlessTheTextCannotStandInThem) {
  struct Case {
    std::vector<string> texts;
    string quoted;
  };
  const std::vector<Case> cases = {
      {{}, "[]"},
      {{"foo", "bar"}, "[`foo` `bar`]"},
      {{""}, "[``]"},
      {{"a b", "tab\there", R"(q"\)", "é\u00a0"}, "[`a b` `tab\there` `q\"\\` `é\u00a0`]"},
      {{"back`quote", "ok"}, R"(["back`quote" `ok`])"},
      {{"line\nfeed"}, R"(["line\nfeed"])"},
      {{"\x7f"}, R"(["\x7f"])"},
      {{"\ufeffbom"}, R"(["\ufeffbom"])"},
      {{"bad\xff"}, R"(["bad\xff"])"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QuoteList(c.texts), c.quoted);
  }
}

TEST(AppendJSONString, EscapesWhatJSONNeedsAndMendsBrokenUTF8) {
  struct Case {
    string text;
    string json;
  };
  // The literal holding \xff is split in two because a hex escape takes every hex digit that
  // follows, and b is one.
  const std::vector<Case> cases = {
      {"", R"("")"},
      {R"(say "hi" \ bye)", R"("say \"hi\" \\ bye")"},
      {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {string("\0\x01\x1f\x7f", 4), "\"\\u0000\\u0001\\u001f\x7f\""},
      {"caf\u00e9 \u2028 \U0001F600", "\"caf\u00e9 \u2028 \U0001F600\""},
      {"a\xff" "b\xc3", "\"a\uFFFDb\uFFFD\""},
  };
  for (const Case& c : cases) {
    // Starting with a bracket shows that the call appends rather than overwrites.
    string out = "[";
    AppendJSONString(out, c.text);
    EXPECT_EQ(out, "[" + c.json) << Quote(c.text);
  }
}

}  // namespace
}  // namespace dravik
