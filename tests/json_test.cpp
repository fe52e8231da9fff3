// SPDX-License-Identifier: MIT
// The JSON layer below the configuration: the UTF-8 decoder, the grammar walk's events and the
// muting of skipped values, and number conversion against the C library's correctly rounding
// strtod.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "dravik/json/number.hpp"
#include "dravik/json/utf8.hpp"
#include "dravik/json/walk.hpp"

namespace dravik::json {
namespace {

// ---- UTF-8 --------------------------------------------------------------------------------------

// Every scalar value decodes to itself at the length of its encoding, and the encoder writes that
// encoding; surrogates never decode.
TEST(Utf8, EveryCodePoint) {
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    // The encoding by the rules, written out here rather than taken from the encoder under test.
    std::string enc;
    if (cp < 0x80) {
      enc += static_cast<char>(cp);
    } else if (cp < 0x800) {
      enc += static_cast<char>(0xC0 | (cp >> 6));
      enc += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      enc += static_cast<char>(0xE0 | (cp >> 12));
      enc += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      enc += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      enc += static_cast<char>(0xF0 | (cp >> 18));
      enc += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      enc += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      enc += static_cast<char>(0x80 | (cp & 0x3F));
    }
    char32_t decoded = 0;
    const std::size_t length = DecodeUtf8(enc.data(), enc.data() + enc.size(), decoded);
    if (cp >= 0xD800 && cp <= 0xDFFF) {
      ASSERT_EQ(length, 0u) << std::hex << "U+" << +cp;
      continue;
    }
    ASSERT_EQ(length, enc.size()) << std::hex << "U+" << +cp;
    ASSERT_EQ(decoded, cp);
    std::string written;
    AppendUtf8(written, cp);
    ASSERT_EQ(written, enc) << std::hex << "U+" << +cp;
  }
}

TEST(Utf8, InvalidSequences) {
  const std::string_view invalid[] = {
      "\x80",              // a continuation byte alone
      "\xC0\xAF",          // overlong
      "\xC1\xBF",          // overlong
      "\xE0\x80\xAF",      // overlong
      "\xF0\x80\x80\xAF",  // overlong
      "\xF4\x90\x80\x80",  // past U+10FFFF
      "\xF5\x80\x80\x80",  // no such lead byte
      "\xFF",
      "\xC3",              // truncated
      "\xE2\x82",          // truncated
      "\xE2\x28\xA1",      // a second byte that is no continuation
      "\xF0\x9F\x98",      // truncated four-byte sequence
  };
  for (std::string_view text : invalid) {
    char32_t cp = 0;
    EXPECT_EQ(DecodeUtf8(text.data(), text.data() + text.size(), cp), 0u) << testing::PrintToString(text);
  }
}

// ---- The walk -----------------------------------------------------------------------------------

// Writes every event as a word, and skips whatever its answers say.
struct Recorder {
  std::string log;
  std::vector<std::string_view> skip_keys;  // keys whose values are muted
  bool skip_arrays = false;                 // arrays are walked muted

  Action Object(const char*) {
    log += "{ ";
    return Action::kEnter;
  }
  void ObjectEnd(const char*) { log += "} "; }
  Action Array(const char*) {
    log += "[ ";
    if (skip_arrays) {
      log += "(skipped) ";
      return Action::kSkip;
    }
    return Action::kEnter;
  }
  void ArrayEnd(const char*) { log += "] "; }
  Action Key(const StringToken& key) {
    log += "key:" + std::string(key.Body()) + " ";
    for (std::string_view skip : skip_keys) {
      if (key.Body() == skip) return Action::kSkip;
    }
    return Action::kEnter;
  }
  void String(const StringToken& string) { log += "string:" + std::string(string.Body()) + " "; }
  void Number(const NumberToken& number) {
    log += (number.integral ? "int:" : "num:") + std::string(number.begin, number.end) + " ";
  }
  void Literal(json::Literal which, const char*) {
    log += which == Literal::kTrue ? "true " : which == Literal::kFalse ? "false " : "null ";
  }
};

std::string Events(std::string_view text, Recorder recorder = {}) {
  SyntaxError error;
  if (!Walk(text, recorder, error)) {
    recorder.log += "error at " + std::to_string(error.at - text.data()) + ": " + error.reason;
  }
  return recorder.log;
}

TEST(Walk, ReportsEveryValueInDocumentOrder) {
  EXPECT_EQ(Events(R"( {"a": [1, -2.5e3, "x\n"], "b": {}, "c": [true, false, null]} )"),
            "{ key:a [ int:1 num:-2.5e3 string:x\\n ] key:b { } key:c [ true false null ] } ");
  EXPECT_EQ(Events("\"top\""), "string:top ");
  EXPECT_EQ(Events("[]"), "[ ] ");
}

TEST(Walk, SkippedValuesAreMutedButStillChecked) {
  Recorder skip_b;
  skip_b.skip_keys = {"b"};
  // Nothing of b's value is told, and the walk goes on right after it.
  EXPECT_EQ(Events(R"({"a": 1, "b": {"c": [1, {"d": "e"}], "f": null}, "g": 2})", skip_b),
            "{ key:a int:1 key:b key:g int:2 } ");
  EXPECT_EQ(Events(R"({"b": "scalar", "c": 3})", skip_b), "{ key:b key:c int:3 } ");
  // A syntax error inside a skipped value ends the walk all the same, with the same message.
  EXPECT_EQ(Events(R"({"b": [1 2], "c": 3})", skip_b),
            "{ key:b error at 9: expected ',' or ']' after an array element, found '2'");
  EXPECT_EQ(Events(R"({"b": {"x": 01}})", skip_b), "{ key:b error at 12: leading zero in number");

  Recorder skip_arrays;
  skip_arrays.skip_arrays = true;
  EXPECT_EQ(Events(R"([{"a": 1}, [2]])", skip_arrays), "[ (skipped) ");
  EXPECT_EQ(Events(R"({"a": [{"x": 1}], "b": true})", skip_arrays), "{ key:a [ (skipped) key:b true } ");
}

TEST(Walk, NestingLimitCountsEveryOpenContainer) {
  const auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_EQ(Events(nested(kMaxDepth)).find("error"), std::string::npos);
  EXPECT_TRUE(Events(nested(kMaxDepth + 1)).ends_with("error at 10000: nesting deeper than 10000 levels"));
  // Muted containers count as well.
  Recorder skip_all;
  skip_all.skip_arrays = true;
  EXPECT_NE(Events(nested(kMaxDepth + 1), skip_all).find("nesting deeper than 10000 levels"), std::string::npos);
}

TEST(Walk, ShortAndLongTextsNestAlike) {
  // Objects in arrays in objects, 800 deep, each container closed into the other kind: a text
  // shorter than kSmallText, and the same text made longer by white space, are walked apart and
  // must tell the same.
  std::string text;
  for (int i = 0; i < 400; ++i) text += "{\"k\":[";
  text += "0";
  for (int i = 0; i < 400; ++i) text += ",1]}";
  ASSERT_LT(text.size(), kSmallText);
  const std::string events = Events(text);
  EXPECT_EQ(events.find("error"), std::string::npos);
  EXPECT_EQ(Events(text + std::string(kSmallText, ' ')), events);
  // A short text can open no more containers than it has bytes.
  EXPECT_TRUE(Events(std::string(kSmallText - 1, '[')).ends_with("unexpected end of input"));
  EXPECT_NE(Events(std::string(kSmallText - 2, '[') + "{").find("error"), std::string::npos);
}

TEST(Walk, FirstSyntaxErrorEndsTheWalk) {
  EXPECT_EQ(Events(""), "error at 0: unexpected end of input");
  EXPECT_EQ(Events("{} x"), "{ } error at 3: unexpected text after the top-level value");
  EXPECT_EQ(Events("{\"a\" 1}"), "{ key:a error at 5: expected ':' after an object key, found '1'");
  EXPECT_EQ(Events("[tru]"), "[ error at 4: invalid character ']' in literal");
}

// ---- Numbers ------------------------------------------------------------------------------------

NumberToken Token(const std::string& text) {
  NumberToken token{text.data(), text.data() + text.size(), text.find_first_of(".eE") == std::string::npos};
  return token;
}

// Random literals of every shape, the subnormal range and both ends of the double range included,
// read as the nearest double exactly as strtod reads them.
TEST(Numbers, DoublesAgreeWithStrtod) {
  std::mt19937_64 rng(20241220);
  auto digits = [&](std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += static_cast<char>('0' + rng() % 10);
    return out;
  };
  for (int i = 0; i < 200000; ++i) {
    std::string text = rng() % 2 ? "-" : "";
    const std::string whole = digits(1 + rng() % 20);
    text += whole.size() > 1 && whole[0] == '0' ? whole.substr(1) : whole;
    if (rng() % 2) {
      text += '.';
      text += digits(1 + rng() % 25);
    }
    if (rng() % 3) {
      text += 'e';
      text += std::to_string(static_cast<int>(rng() % 700) - 350);
    }
    const double expected = std::strtod(text.c_str(), nullptr);
    double got = 0;
    if (std::isinf(expected)) {
      EXPECT_FALSE(ToDouble(Token(text), got)) << text;
      continue;
    }
    ASSERT_TRUE(ToDouble(Token(text), got)) << text;
    ASSERT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << text << ": " << got << " != " << expected;
  }
}

TEST(Numbers, Int64Range) {
  std::int64_t value = 0;
  EXPECT_TRUE(ToInt64(Token("9223372036854775807"), value));
  EXPECT_EQ(value, INT64_MAX);
  EXPECT_TRUE(ToInt64(Token("-9223372036854775808"), value));
  EXPECT_EQ(value, INT64_MIN);
  EXPECT_FALSE(ToInt64(Token("9223372036854775808"), value));
  EXPECT_FALSE(ToInt64(Token("-9223372036854775809"), value));
  EXPECT_FALSE(ToInt64(Token("100000000000000000000"), value));
}

}  // namespace
}  // namespace dravik::json
