// SPDX-License-Identifier: MIT
// Hostile documents through the built executable: huge nesting, strings, lists, numbers and keys,
// and every byte value. Each run must end on its own (a hang is killed and fails the case) with
// status 0, or status 1 and one error line, and without memory out of proportion to its input.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "support/process.hpp"

namespace {

using dravik::test_support::Result;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Far above what any of these documents needs, even under the sanitizers; only a hang gets there.
constexpr int kTimeoutSeconds = 240;

// Runs dravik json-to-flags on `input`. Outside the sanitizers (whose shadow memory needs a huge
// address space) the child runs under an address-space limit of `limit` bytes, so memory out of
// proportion to the input ends it abnormally.
Result RunDravik(std::string_view input, std::size_t limit) {
  return dravik::test_support::RunProcess({.argv = dravik::test_support::DravikArgv({"json-to-flags"}),
                                    .input = input,
                                    .address_space_limit = kSanitized ? std::nullopt : std::optional(limit),
                                    .timeout = std::chrono::seconds(kTimeoutSeconds)});
}

// The address space a run may use: a fixed allowance for the program itself and `per_byte` bytes
// for each byte of input.
std::size_t Budget(std::size_t input_size, std::size_t per_byte) {
  return (std::size_t{64} << 20) + per_byte * input_size;
}

constexpr std::string_view kUnmarshal = "Error: failed to unmarshal JSON: ";

// The run ended by itself, and a failure is one error line with nothing on standard output.
void ExpectClean(const Result& r) {
  ASSERT_FALSE(r.timed_out) << "no end within " << kTimeoutSeconds << " s";
  ASSERT_TRUE(r.status == 0 || r.status == 1) << "status " << r.status;
  if (r.status == 1) {
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.err.starts_with(kUnmarshal) || r.err == "Error: out of memory\n") << r.err.substr(0, 200);
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err.substr(0, 200);
    EXPECT_LT(r.err.size(), 400u) << "the message does not echo the document";
  } else {
    EXPECT_EQ(r.err, "");
  }
}

std::string Repeat(std::string_view piece, std::size_t count) {
  std::string out;
  out.reserve(piece.size() * count);
  for (std::size_t i = 0; i < count; ++i) out += piece;
  return out;
}

constexpr std::size_t kMillion = 1000000;

TEST(Hostile, MillionLevelsOfNestingFailWithOneLine) {
  for (const auto& [open, inner, close] : {std::array<std::string_view, 3>{"[", "", "]"},
                                           std::array<std::string_view, 3>{R"({"a":)", "null", "}"},
                                           std::array<std::string_view, 3>{R"({"general":[)", "", "]}"}}) {
    SCOPED_TRACE(open);
    const std::string doc = Repeat(open, kMillion) + std::string(inner) + Repeat(close, kMillion);
    const Result r = RunDravik(doc, Budget(doc.size(), 3));
    ExpectClean(r);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("nesting"), std::string::npos) << r.err;
  }
}

TEST(Hostile, HundredMegabyteString) {
  const std::string text(std::size_t{100} << 20, 'a');
  {
    SCOPED_TRACE("under an unknown key");
    const std::string doc = R"({"general":{"unknown":")" + text + "\"}}";
    const Result r = RunDravik(doc, Budget(doc.size(), 3));
    ExpectClean(r);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
  }
  {
    SCOPED_TRACE("under a string member");
    const std::string doc = R"({"general":{"default_search":")" + text + "\"}}";
    const Result r = RunDravik(doc, Budget(doc.size(), 8));
    ExpectClean(r);
    EXPECT_EQ(r.status, 0);
    const std::string_view head = "&{default_search --default-search false [";
    ASSERT_EQ(r.out.size(), head.size() + text.size() + 3) << r.out.substr(0, 60);
    EXPECT_TRUE(r.out.starts_with(head));
    EXPECT_TRUE(r.out.ends_with("aaa]}\n"));
  }
  if (!kSanitized) {
    // Too little memory to store the text: an error line, not an abort. Reading is what fails, and
    // the message has no place in the document. (Writing holds no copy of the text, so it has
    // nothing of the kind to fail on.)
    const std::string doc = R"({"general":{"default_search":")" + text + "\"}}";
    const Result r = RunDravik(doc, Budget(doc.size(), 1));
    ExpectClean(r);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error: failed to unmarshal JSON: out of memory\n");
  }
}

TEST(Hostile, LongLists) {
  {
    SCOPED_TRACE("ten million numbers under an unknown key");
    const std::string doc = R"({"general":{"unknown":[)" + Repeat("0,", 10 * kMillion) + "0]}}";
    const Result r = RunDravik(doc, Budget(doc.size(), 3));
    ExpectClean(r);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
  }
  {
    SCOPED_TRACE("a million texts in a string list member");
    const std::string doc = R"({"extractor":{"extractor_args":[)" + Repeat(R"("a",)", kMillion) + R"("z"]}})";
    const Result r = RunDravik(doc, Budget(doc.size(), 200));
    // Every element becomes a flag record and an output line, which costs more than its four bytes.
    ExpectClean(r);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(static_cast<std::size_t>(std::count(r.out.begin(), r.out.end(), '\n')), kMillion + 1);
    EXPECT_TRUE(r.out.ends_with("&{extractor_args --extractor-args true [z]}\n"));
  }
  for (const auto& [list, line] :
       {std::array<std::string_view, 2>{R"({"post_processing":{"replace_in_metadata":[)",
                                        "&{parse_metadata --replace-in-metadata true [  ]}\n"},
        std::array<std::string_view, 2>{R"({"verbosity_simulation":{"print_to_file":[)",
                                        "&{print_to_file --print-to-file true [ ]}\n"}}) {
    // Records are read like texts: checked, left in the input and decoded while they are written,
    // so the run needs no memory beyond its input.
    SCOPED_TRACE(list);
    const std::string doc = std::string(list) + Repeat("{},", kMillion) + "{}]}}";
    const Result r = RunDravik(doc, Budget(doc.size(), 1));
    ExpectClean(r);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.size(), line.size() * (kMillion + 1));
    EXPECT_TRUE(r.out.ends_with(line));
  }
  {
    SCOPED_TRACE("a wrong element at the end of a long list");
    const std::string doc = R"({"extractor":{"extractor_args":[)" + Repeat(R"("a",)", kMillion) + "1]}}";
    const Result r = RunDravik(doc, Budget(doc.size(), 200));
    ExpectClean(r);
    EXPECT_EQ(r.status, 1);
  }
}

TEST(Hostile, MillionDigitNumbers) {
  std::string digits(kMillion, '0');
  digits.front() = '1';
  std::string fraction(kMillion + 3, '0');
  fraction[0] = '1';
  fraction[1] = '.';
  fraction.back() = '1';
  struct Case {
    std::string doc;
    int status;
    std::string_view out;
  };
  const Case cases[] = {
      {R"({"general":{"unknown":)" + digits + "}}", 0, ""},
      {R"({"general":{"unknown":-)" + fraction + "e-" + digits + "}}", 0, ""},
      {R"({"video_selection":{"playlist_start":)" + digits + "}}", 1, ""},
      {R"({"video_selection":{"playlist_start":-)" + digits + "}}", 1, ""},
      {R"({"network":{"socket_timeout":)" + digits + "}}", 1, ""},
      {R"({"network":{"socket_timeout":1e)" + digits + "}}", 1, ""},
      // Many digits that still round to an ordinary double.
      {R"({"network":{"socket_timeout":)" + fraction + "}}", 0, "&{socket_timeout --socket-timeout false [1]}\n"},
      {R"({"network":{"socket_timeout":0.)" + digits + "}}", 0, "&{socket_timeout --socket-timeout false [0.1]}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.doc.substr(0, 40));
    const Result r = RunDravik(c.doc, Budget(c.doc.size(), 3));
    ExpectClean(r);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.out, c.out);
  }
}

bool IsJsonSpace(int byte) { return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r'; }

TEST(Hostile, EveryByteValueInsideAString) {
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    const char c = static_cast<char>(byte);
    const Result r = RunDravik(std::string(R"({"general":{"default_search":"a)") + c + "z\"}}", Budget(0, 0));
    ASSERT_FALSE(r.timed_out);
    if (byte < 0x20 || c == '"' || c == '\\') {
      // Control characters must be escaped; a quote ends the text early; \z is no escape.
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, "");
      EXPECT_TRUE(r.err.starts_with(kUnmarshal)) << r.err;
    } else {
      EXPECT_EQ(r.status, 0) << r.err;
      // A lone byte above 0x7f is not UTF-8 and reads as U+FFFD.
      const std::string expected = byte < 0x80 ? std::string(1, c) : std::string("\xef\xbf\xbd");
      EXPECT_EQ(r.out, "&{default_search --default-search false [a" + expected + "z]}\n");
    }
  }
}

TEST(Hostile, EveryByteValueBetweenTokens) {
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    const char c = static_cast<char>(byte);
    for (const std::string& doc : {std::string(R"({"general":)") + c + R"({"no_update":true}})",
                                   std::string(R"({"general":{"no_update":true}})") + c}) {
      const Result r = RunDravik(doc, Budget(doc.size(), 3));
      ASSERT_FALSE(r.timed_out);
      if (IsJsonSpace(byte)) {
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "&{update_self --no-update false []}\n");
      } else {
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(r.err.starts_with(kUnmarshal)) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
      }
    }
  }
}

TEST(Hostile, MegabyteKeys) {
  const std::size_t size = std::size_t{1} << 20;
  const std::string plain(size, 'k');
  // The Kelvin sign folds to k: a key that defeats the exact match and needs case folding.
  const std::string kelvin = Repeat("\xe2\x84\xaa", size / 3);
  const std::string escaped = Repeat("\\u00e9", size / 6);
  // Almost the member key: the comparison has to look at every byte before giving up.
  const std::string almost = Repeat("no_update", size / 9);
  const std::string keys[] = {plain, kelvin, escaped, almost};
  for (const std::string& key : keys) {
    SCOPED_TRACE(key.substr(0, 12));
    const std::string doc = "{\"" + key + R"(":{"x":1},"general":{")" + key + R"(":true,"no_update":true}})";
    const Result r = RunDravik(doc, Budget(doc.size(), 3));
    ExpectClean(r);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "&{update_self --no-update false []}\n");
  }
  {
    SCOPED_TRACE("a megabyte key with an unterminated string");
    const std::string doc = "{\"" + plain;
    const Result r = RunDravik(doc, Budget(doc.size(), 3));
    ExpectClean(r);
    EXPECT_EQ(r.status, 1);
  }
}

}  // namespace
