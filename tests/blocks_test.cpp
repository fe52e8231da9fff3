// SPDX-License-Identifier: MIT
// The block scanner against reading byte by byte: at each level (skipped, by name, where the
// processor lacks it), the walk must report the same events at the same places, decode the same
// contents and refuse the same texts with the same message at the same byte. The texts put
// quotes, backslash runs, control characters and bytes of 0x80 and above at every offset of a
// block and across the ends of blocks, batches and the text itself; large skipped arrays are
// walked as pieces of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "dravik/config.hpp"
#include "dravik/errors.hpp"
#include "dravik/flag.hpp"
#include "dravik/json/blocks.hpp"
#include "dravik/json/walk.hpp"
#include "dravik/visit.hpp"

namespace dravik::json {

const char* Name(ScanLevel level) {
  switch (level) {
    case ScanLevel::kBytes:
      return "bytes";
    case ScanLevel::kAvx2:
      return "avx2";
    case ScanLevel::kAvx512:
      return "avx512_vbmi2";
  }
  return "?";
}

// For GoogleTest's messages: the level by its name.
void PrintTo(ScanLevel level, std::ostream* out) { *out << Name(level); }

namespace {

namespace fs = std::filesystem;

// What a visitor answers and asks for.
enum class Mode {
  kDecode,     // enters everything and takes the decoded content of every key and string
  kCheck,      // enters everything and only checks strings
  kMuted,      // skips the top-level container, so the whole walk is muted
  kAlternate,  // skips the value of every second key, going in and out of muted values
};
constexpr Mode kModes[] = {Mode::kDecode, Mode::kCheck, Mode::kMuted, Mode::kAlternate};

// Writes every event with its place.
struct Trace {
  Trace(const char* text, Mode how) : base(text), mode(how) {}

  const char* base;
  Mode mode;
  std::string log;
  int keys = 0;

  std::string Place(const char* at) const { return std::to_string(at - base); }
  std::string Span(const char* begin, const char* end) const { return Place(begin) + "-" + Place(end); }
  void Note(std::string_view word, const std::string& detail) {
    log += word;
    log += detail;
    log += ' ';
  }

  Action Container(char c, const char* at) {
    Note(std::string_view(&c, 1), Place(at));
    return mode == Mode::kMuted ? Action::kSkip : Action::kEnter;
  }
  Action Object(const char* at) { return Container('{', at); }
  Action Array(const char* at) { return Container('[', at); }
  void ObjectEnd(const char* at) { Note("}", Place(at)); }
  void ArrayEnd(const char* at) { Note("]", Place(at)); }
  Action Key(const StringToken& key) {
    Note("key ", Span(key.begin, key.end));
    return mode == Mode::kAlternate && ++keys % 2 == 0 ? Action::kSkip : Action::kEnter;
  }
  void String(const StringToken& string) {
    Note("string ", Span(string.begin, string.end));
  }
  void Number(const NumberToken& number) {
    Note(number.integral ? "int " : "num ", Span(number.begin, number.end));
  }
  void Literal(json::Literal which, const char* at) {
    Note(which == Literal::kTrue ? "true " : which == Literal::kFalse ? "false " : "null ", Place(at));
  }
};

// Also takes the contents, through a sink that stops at bytes of 0x80 and above.
struct DecodingTrace : Trace {
  using Trace::Trace;

  std::string key;
  std::string value;
  AppendSink key_sink{key};

  AppendSink& KeySink() {
    key.clear();
    return key_sink;
  }
  Action Key(const StringToken& token) {
    Note("key content ", key);
    return Trace::Key(token);
  }
  std::string* StringTarget() {
    value.clear();
    return &value;
  }
  void String(const StringToken& string) {
    Trace::String(string);
    Note("content ", value);
  }
};

// Everything a walk of `text` at `level` in `mode` tells. The text is copied into a block of its
// exact size, so that the address sanitizer sees any read past its end.
std::string Walked(std::string_view text, ScanLevel level, Mode mode) {
  UseScanLevel(level);
  const std::unique_ptr<char[]> copy(new char[text.size() + 1]);
  if (!text.empty()) std::memcpy(copy.get(), text.data(), text.size());
  const std::string_view exact(copy.get(), text.size());
  SyntaxError error;
  std::string log;
  bool ok = false;
  if (mode == Mode::kDecode) {
    DecodingTrace trace(copy.get(), mode);
    ok = Walk(exact, trace, error);
    log = std::move(trace.log);
  } else {
    Trace trace(copy.get(), mode);
    ok = Walk(exact, trace, error);
    log = std::move(trace.log);
  }
  if (!ok) log += "error at " + std::to_string(error.at - copy.get()) + ": " + error.reason;
  return log;
}

// The pieces one after the other.
std::string Cat(std::initializer_list<std::string_view> pieces) {
  std::string text;
  for (std::string_view piece : pieces) text += piece;
  return text;
}

std::string Shown(std::string_view text) {
  std::string shown;
  for (char c : text.substr(0, 200)) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u >= 0x7F) {
      static constexpr char kHex[] = "0123456789abcdef";
      shown += "\\x";
      shown += kHex[u >> 4];
      shown += kHex[u & 15];
    } else {
      shown += c;
    }
  }
  if (text.size() > 200) shown += "... (" + std::to_string(text.size()) + " bytes)";
  return shown;
}

// Restores the level reading uses after each test.
class ScanLevels : public testing::Test {
 protected:
  void SetUp() override { saved_ = ActiveScanLevel(); }
  void TearDown() override { UseScanLevel(saved_); }

 private:
  ScanLevel saved_ = ScanLevel::kBytes;
};

// The tests of one level with masks, skipped where it does not run.
class BlockScan : public testing::TestWithParam<ScanLevel> {
 protected:
  void SetUp() override {
    saved_ = ActiveScanLevel();
    if (!Supported(level())) GTEST_SKIP() << "the processor has no " << Name(level()) << " (or it is not built in)";
  }
  void TearDown() override { UseScanLevel(saved_); }

  static ScanLevel level() { return GetParam(); }

  // In every mode the level tells what bytes alone tell. Stops at the first text that differs,
  // which is all one needs to look at.
  static void ExpectSameAsBytes(const std::vector<std::string>& texts) {
    for (const std::string& text : texts) {
      for (Mode mode : kModes) {
        const std::string want = Walked(text, ScanLevel::kBytes, mode);
        const std::string got = Walked(text, level(), mode);
        if (got != want) {
          ADD_FAILURE() << "mode " << static_cast<int>(mode) << " on \"" << Shown(text) << "\"\n  got:  " << got
                        << "\n  want: " << want;
          return;
        }
      }
    }
  }

 private:
  ScanLevel saved_ = ScanLevel::kBytes;
};

INSTANTIATE_TEST_SUITE_P(Levels, BlockScan, testing::Values(ScanLevel::kAvx2, ScanLevel::kAvx512),
                         [](const testing::TestParamInfo<ScanLevel>& param) { return Name(param.param); });

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The bytes that make a difference to the masks, and some that do not.
constexpr std::string_view kAlphabet[] = {
    "\"", "\\", "\\\\", "\\\"", "{", "}", "[", "]", ":", ",", " ", "\n", "\t", "\r", "a", "0", "1", "-",
    ".",  "e",  "E",    "+",    "true", "null", "false", "tr", "\\u00e9", "\\ud83d\\ude00", "\x01", "\x1f",
    "\x7f", "\xc3\xa9", "\xff", "\xe2\x82", "\xf0\x9f\x98\x80", "\"k\":", "12.5e-3", "\"\""};

TEST(ScanLevel, ReadingTakesTheWidestLevelThatRuns) {
  ASSERT_TRUE(Supported(ScanLevel::kBytes));
  EXPECT_EQ(Classifier(ScanLevel::kBytes), nullptr);
  EXPECT_EQ(Indexer(ScanLevel::kBytes), nullptr);
  EXPECT_EQ(TextListerOf(ScanLevel::kBytes), nullptr);
  const ScanLevel widest = Supported(ScanLevel::kAvx512) ? ScanLevel::kAvx512
                           : Supported(ScanLevel::kAvx2) ? ScanLevel::kAvx2
                                                         : ScanLevel::kBytes;
  EXPECT_EQ(ActiveScanLevel(), widest) << Name(ActiveScanLevel());
}

TEST_P(BlockScan, HasItsFunctions) {
  EXPECT_NE(Classifier(level()), nullptr);
  EXPECT_NE(Indexer(level()), nullptr);
  EXPECT_NE(TextListerOf(level()), nullptr);
}

TEST_P(BlockScan, JsonTestSuite) {
  std::vector<std::string> texts;
  for (const auto& entry : fs::directory_iterator(fs::path(DRAVIK_TEST_DATA) / "JSONTestSuite" / "test_parsing")) {
    if (entry.path().extension() != ".json") continue;
    const std::string text = Contents(entry.path());
    texts.push_back(text);
    // The same again from near the end of a block, as a member's value in a block of its own, and
    // made long enough for the walk of long texts.
    texts.push_back(std::string(61, ' ') + text);
    texts.push_back(Cat({"{\"", std::string(60, 'k'), "\":", text, "}"}));
    texts.push_back(text + std::string(kSmallText, ' '));
  }
  ASSERT_GT(texts.size(), 900U);
  ExpectSameAsBytes(texts);
}

// `body` as a string value and as a key, with its opening quote at every offset from `from` on
// through a few blocks, so that each of its bytes meets every place in a block.
std::vector<std::string> AtEveryOffset(std::string_view body, std::size_t from = 0) {
  std::vector<std::string> texts;
  for (std::size_t pad = from; pad < from + 140; ++pad) {
    const std::string padding(pad, ' ');
    texts.push_back(Cat({padding, "[\"", body, "\", 1]"}));
    texts.push_back(Cat({"{", padding, "\"", body, "\": [true]}"}));
  }
  return texts;
}

TEST_P(BlockScan, QuotesAndBackslashesAtEveryOffset) {
  for (std::string_view body : {"", "a", "\\\"", "\\\\", "a\\\"b", "\\n", "\\u00e9x", "\\ud83d\\ude00"}) {
    SCOPED_TRACE(Shown(body));
    ExpectSameAsBytes(AtEveryOffset(body));
  }
}

TEST_P(BlockScan, BackslashRunsOfEveryLength) {
  // An odd run escapes the quote after it, so that string goes on to the next quote; an even run
  // does not. Runs of up to 70 reach over a whole block.
  for (std::size_t run : {1, 2, 3, 4, 5, 6, 63, 64, 65, 70}) {
    const std::string backslashes(run, '\\');
    SCOPED_TRACE(run);
    ExpectSameAsBytes(AtEveryOffset(backslashes));
    ExpectSameAsBytes(AtEveryOffset(Cat({"x", backslashes, "\", \"y"})));
    ExpectSameAsBytes(AtEveryOffset(Cat({"x", backslashes, "n"})));
  }
}

TEST_P(BlockScan, ControlAndNonAsciiBytesNearBlockEdges) {
  for (std::string_view body : {"\x01", "a\x1f", "\t", "\x7f", "\xc3\xa9", "\xff", "\xe2\x82", "x\xc3", "\xed\xa0\x80",
                                "\xf0\x9f\x98\x80", "\xc3\xa9\\n", "\\n\xc3\xa9", "\xc3\xa9\x01"}) {
    SCOPED_TRACE(Shown(body));
    ExpectSameAsBytes(AtEveryOffset(body));
  }
}

TEST_P(BlockScan, AcrossBatchEnds) {
  // A batch lists kBatchBlocks blocks at a time; these put the strings around its end.
  const std::size_t batch = kBatchBlocks * 64;
  for (std::string_view body : {"", "\\\"", "\\\\\\", "\xc3\xa9", "\x01"}) {
    SCOPED_TRACE(Shown(body));
    ExpectSameAsBytes(AtEveryOffset(body, batch - 70));
  }
  // Numbers and literals whose ends fall on every offset, and a long string over a whole batch.
  std::vector<std::string> texts;
  for (std::size_t pad = batch - 70; pad < batch + 10; ++pad) {
    texts.push_back(Cat({std::string(pad, ' '), "[-12.5e+3,true,null,false,0,1x]"}));
    texts.push_back(Cat({std::string(pad, ' '), "[-12.5e+3,true,null,false,0,1]"}));
  }
  texts.push_back(Cat({"[\"", std::string(3 * batch, 'a'), "\\\"", std::string(batch, 'b'), "\", 2]"}));
  texts.push_back(Cat({"{\"a\": \"", std::string(2 * batch, '\\'), "\", \"b\": [", std::string(batch, ' '), "]}"}));
  ExpectSameAsBytes(texts);
}

TEST_P(BlockScan, TokensAndErrorsAtEveryOffset) {
  std::vector<std::string> texts;
  for (std::string_view value : {"true", "tru", "nul", "-", "-0", "01", "1.", "1.5e", "2E+7", "1e5x", "\"open",
                                 "[1 2]", "{\"a\" 1}", "{\"a\":}", "[1,]", "\"\\x\"", "\"\\u12g4\"", "{}}", "[]x"}) {
    for (std::size_t pad = 0; pad < 140; ++pad) {
      texts.push_back(Cat({std::string(pad, ' '), value}));
      texts.push_back(Cat({"[", std::string(pad, ' '), value, "]"}));
      texts.push_back(Cat({"{\"k\":", std::string(pad, '\n'), value, "}"}));
    }
  }
  ExpectSameAsBytes(texts);
}

TEST_P(BlockScan, NumbersOfEveryShapeAndLength) {
  // Numbers are checked from the 32 bytes at their start when enough text follows: every shape,
  // right and wrong, with runs of digits long enough to end on either side of that window.
  std::vector<std::string> numbers;
  for (std::string_view shape : {"D", "-D", "0", "-0", "0D", "-0D", "D.D", "D.", "-D.De-D", "DeD", "DE+D", "De-",
                                 "D.e5", "D.D.D", "DeDeD", "-", "--D", "-.D", "D+D", "0.0", "0e0", "D.DxD", "De+-D"}) {
    for (std::size_t digits : {1, 2, 9, 15, 16, 17, 29, 30, 31, 32, 33, 40}) {
      std::string number;
      for (char c : shape) number += c == 'D' ? std::string(digits, '7') : std::string(1, c);
      numbers.push_back(std::move(number));
    }
  }
  std::vector<std::string> texts;
  const std::string tail(45, ' ');
  for (const std::string& number : numbers) {
    for (std::string_view after : {",", " ", "]", "}", "\"", "x", ":", "\n"}) {
      texts.push_back(Cat({"[", number, after, tail, "0]"}));
      texts.push_back(Cat({"{\"k\": ", number, after, tail, "}"}));
    }
    texts.push_back(Cat({"[", number, "]"}));
    texts.push_back(number);
  }
  ExpectSameAsBytes(texts);
}

TEST_P(BlockScan, TruncatedAtEveryByte) {
  std::vector<std::string> documents = {
      Contents(fs::path(DRAVIK_TEST_DATA) / "all_members.json").substr(0, 3000),
      R"({"a": [1, -2.5e3, 0, true, false, null, {}, []], "b\"c": "x\\y\u00e9\ud83d\ude00", )"
      "\"\xc3\xa9\": [\"\xf0\x9f\x98\x80\", \"\\\\\\\"\"], \"d\": {\"e\": [[[\"\"]]]}}",
  };
  std::vector<std::string> texts;
  for (const std::string& document : documents) {
    for (std::size_t size = 0; size <= document.size(); ++size) texts.push_back(document.substr(0, size));
  }
  ExpectSameAsBytes(texts);
}

// `count` arrays, or objects with one, of up to `most` random pieces of the alphabet.
std::vector<std::string> RandomTexts(unsigned seed, int count, std::size_t most) {
  std::mt19937 random(seed);
  std::vector<std::string> texts;
  for (int i = 0; i < count; ++i) {
    std::string text = random() % 2 != 0 ? "[" : "{\"k\":[";
    const std::size_t pieces = random() % most;
    for (std::size_t j = 0; j < pieces; ++j) text += kAlphabet[random() % std::size(kAlphabet)];
    texts.push_back(std::move(text));
  }
  return texts;
}

TEST_P(BlockScan, RandomTexts) { ExpectSameAsBytes(RandomTexts(12, 3000, 120)); }

// What ReadConfig makes of a text: the configuration, or the error.
struct ReadOutcome {
  FlagConfig config;
  ErrorPtr error;
};

ReadOutcome ReadOf(std::string_view text) {
  ReadOutcome outcome;
  Expected<FlagConfig, ErrJSONRead> read = ReadConfig(text);
  if (read) {
    outcome.config = std::move(*read);
  } else {
    outcome.error = std::make_shared<ErrJSONRead>(std::move(read).error());
  }
  return outcome;
}

void ExpectSameRead(const ReadOutcome& got, const ReadOutcome& want) {
  ASSERT_EQ(got.error == nullptr, want.error == nullptr);
  if (want.error != nullptr) {
    EXPECT_EQ(got.error->Message(), want.error->Message());
  } else {
    EXPECT_TRUE(got.config == want.config);
  }
}

// A configuration whose bulk is `array`, under a key that selects nothing, between two groups.
std::string UnknownBulk(std::string_view array) {
  return Cat({"{\"general\": {\"no_update\": true}, \"unknown_bulk\": ", array,
              ", \"network\": {\"socket_timeout\": 30}}"});
}

// Through the library's front door as well: the same configuration or the same message.
TEST_P(BlockScan, ReadConfigAgrees) {
  const std::string members = Contents(fs::path(DRAVIK_TEST_DATA) / "all_members.json");
  std::vector<std::string> texts = {members, std::string(63, ' ') + members};
  for (std::size_t size = 0; size < members.size(); size += 7) texts.push_back(members.substr(0, size));
  for (const std::string& text : texts) {
    UseScanLevel(ScanLevel::kBytes);
    const ReadOutcome want = ReadOf(text);
    SCOPED_TRACE(std::to_string(text.size()) + " bytes");
    UseScanLevel(level());
    ExpectSameRead(ReadOf(text), want);
  }
}

// ---- The parts of a level -------------------------------------------------------------------------

// Random blocks, mostly of the bytes the classes tell apart.
std::string RandomBytes(std::mt19937& random, std::size_t size) {
  static constexpr char kInteresting[] = "\"\\ \t\n\r{}[]:,a0\x01\x1f\x1a\x0c\x7f\x80\xff\xbb\xdb\xdd";
  std::string bytes(size, '\0');
  for (char& c : bytes) {
    c = random() % 4 == 0 ? static_cast<char>(random()) : kInteresting[random() % (sizeof kInteresting - 1)];
  }
  return bytes;
}

// The classes of a block, byte by byte.
BlockBits ClassesByBytes(const char* p) {
  BlockBits bits{};
  for (unsigned i = 0; i < 64; ++i) {
    const auto c = static_cast<unsigned char>(p[i]);
    const std::uint64_t bit = std::uint64_t{1} << i;
    if (c == '"') bits.quote |= bit;
    if (c == '\\') bits.backslash |= bit;
    if (IsSpace(p[i])) bits.space |= bit;
    if (c != 0 && std::string_view("{}[]:,").find(p[i]) != std::string_view::npos) bits.structural |= bit;
    if (c < 0x20) bits.control |= bit;
    if (c >= 0x80) bits.high |= bit;
  }
  return bits;
}

TEST_P(BlockScan, ClassifierAgreesWithBytes) {
  std::mt19937 random(7);
  constexpr std::size_t kBlocks = 16;
  std::vector<std::string> texts;
  for (int round = 0; round < 500; ++round) texts.push_back(RandomBytes(random, kBlocks * 64));
  // Every byte value at every place of a block.
  std::string all;
  for (unsigned shift = 0; shift < 64; ++shift) {
    for (unsigned i = 0; i < 256; ++i) all += static_cast<char>((i + shift) % 256);
  }
  texts.push_back(all);
  for (const std::string& bytes : texts) {
    const std::size_t blocks = bytes.size() / 64;
    std::vector<BlockBits> got(blocks);
    Classifier(level())(bytes.data(), blocks, got.data());
    for (std::size_t i = 0; i < blocks; ++i) {
      ASSERT_TRUE(got[i] == ClassesByBytes(bytes.data() + i * 64)) << "block " << i << ": "
                                                                   << Shown(bytes.substr(i * 64, 64));
    }
  }
}

// What the indexer must list for any bytes, worked out byte by byte from `carry` on: the quotes no
// backslash escapes, and outside strings each structural character and the first byte of each run
// of other bytes, but only where the last block is `valid`; each closing quote flagged when its
// string holds a backslash or a control character, and when it holds a byte of 0x80 or above.
// `carry` is left for the next batch.
std::vector<BlockEntry> IndexByBytes(std::string_view bytes, std::uint64_t valid, BlockCarry& carry) {
  std::vector<BlockEntry> entries;
  bool in_string = carry.in_string != 0;
  bool escaped = carry.escaped;
  bool escapes = carry.escapes;
  bool non_ascii = carry.non_ascii;
  bool after_other = carry.other != 0;
  const std::size_t last_block = bytes.size() - 64;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    const bool listed = i < last_block || ((valid >> (i - last_block)) & 1) != 0;
    const bool is_escaped = escaped;
    escaped = c == '\\' && !is_escaped;
    const bool structural = c != 0 && std::string_view("{}[]:,").find(c) != std::string_view::npos;
    const bool other = !IsSpace(c) && !structural && c != '"';
    const bool starts_other = other && !after_other;
    after_other = other;
    if (c == '"' && !is_escaped) {
      unsigned flags = 0;
      if (in_string) flags = (escapes ? kEntryEscapes : 0) | (non_ascii ? kEntryNonAscii : 0);
      if (listed) entries.push_back(static_cast<BlockEntry>(i | flags));
      in_string = !in_string;
      escapes = non_ascii = false;
    } else if (in_string) {
      escapes = escapes || c == '\\' || static_cast<unsigned char>(c) < 0x20;
      non_ascii = non_ascii || static_cast<unsigned char>(c) >= 0x80;
    } else if ((structural || starts_other) && listed) {
      entries.push_back(static_cast<BlockEntry>(i));
    }
  }
  carry = {escaped, in_string && escapes, in_string && non_ascii, in_string ? ~std::uint64_t{0} : 0,
           after_other ? std::uint64_t{1} : 0};
  return entries;
}

TEST_P(BlockScan, IndexerAgreesWithBytes) {
  std::mt19937 random(9);
  for (int round = 0; round < 600; ++round) {
    const std::size_t count = 1 + random() % kBatchBlocks;
    const std::string bytes = RandomBytes(random, count * 64);
    const std::uint64_t valid = random() % 2 != 0 ? ~std::uint64_t{0} : (std::uint64_t{1} << (random() % 64)) - 1;
    BlockCarry start;
    start.escaped = random() % 2 != 0;
    start.in_string = random() % 2 != 0 ? ~std::uint64_t{0} : 0;
    start.escapes = start.in_string != 0 && random() % 2 != 0;
    start.non_ascii = start.in_string != 0 && random() % 2 != 0;
    start.other = random() % 2;
    BlockCarry want_carry = start;
    const std::vector<BlockEntry> want = IndexByBytes(bytes, valid, want_carry);
    std::vector<BlockEntry> got(count * 64 + kEntrySlack);
    BlockCarry got_carry = start;
    got.resize(Indexer(level())(bytes.data(), count, valid, got_carry, got.data()));
    ASSERT_EQ(got, want) << "round " << round;
    EXPECT_EQ(got_carry.escaped, want_carry.escaped);
    EXPECT_EQ(got_carry.escapes, want_carry.escapes);
    EXPECT_EQ(got_carry.non_ascii, want_carry.non_ascii);
    EXPECT_EQ(got_carry.in_string, want_carry.in_string);
    EXPECT_EQ(got_carry.other, want_carry.other);
  }
}

// A random valid value, white space and all, whose strings hold escapes, control characters (as
// escapes only) and bytes of 0x80 and above.
void AddValue(std::mt19937& random, std::string& out, int depth) {
  static constexpr std::string_view kSpaces[] = {"", "", " ", "\n  ", "\t", "\r\n"};
  static constexpr std::string_view kPieces[] = {"a", "bc", " ", "{", ":", "\\n", "\\\\", "\\\"",
                                                 "\\u00e9", "\xc3\xa9", "\x7f", "\xf0\x9f\x98\x80"};
  static constexpr std::string_view kScalars[] = {"0", "-12", "3.25", "1e5", "-0.5E-3", "true", "false", "null"};
  auto space = [&] { out += kSpaces[random() % std::size(kSpaces)]; };
  auto string = [&] {
    out += '"';
    for (std::size_t n = random() % 6; n > 0; --n) out += kPieces[random() % std::size(kPieces)];
    out += '"';
  };
  space();
  const auto kind = random() % (depth > 3 ? 2 : 4);
  if (kind == 0) {
    string();
  } else if (kind == 1) {
    out += kScalars[random() % std::size(kScalars)];
  } else {
    out += kind == 2 ? '[' : '{';
    for (std::size_t n = random() % 5, i = 0; i < n; ++i) {
      if (i > 0) out += ',';
      if (kind == 3) {
        space();
        string();
        space();
        out += ':';
      }
      AddValue(random, out, depth + 1);
    }
    space();
    out += kind == 2 ? ']' : '}';
  }
  space();
}

// What the indexer must list for a valid text, worked out byte by byte: every token start, and
// every closing quote flagged exactly when its string holds a backslash or a control character,
// and when it holds a byte of 0x80 and above.
std::vector<BlockEntry> EntriesByBytes(std::string_view text) {
  std::vector<BlockEntry> entries;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (IsSpace(c)) {
      ++i;
      continue;
    }
    entries.push_back(static_cast<BlockEntry>(i));
    if (c == '"') {
      unsigned flags = 0;
      std::size_t j = i + 1;
      for (; text[j] != '"'; ++j) {
        const auto u = static_cast<unsigned char>(text[j]);
        if (u == '\\' || u < 0x20) flags |= kEntryEscapes;
        if (u >= 0x80) flags |= kEntryNonAscii;
        if (u == '\\') ++j;
      }
      entries.push_back(static_cast<BlockEntry>(j | flags));
      i = j + 1;
    } else if (IsDelimiter(c)) {
      ++i;
    } else {
      while (i < text.size() && !IsDelimiter(text[i])) ++i;
    }
  }
  return entries;
}

TEST_P(BlockScan, EntriesOfValidTexts) {
  std::mt19937 random(5);
  const std::size_t batch = kBatchBlocks * 64;
  for (int round = 0; round < 400; ++round) {
    std::string text = "[";
    const std::size_t size = random() % (batch - 200);
    while (text.size() < size) {
      if (text.size() > 1) text += ',';
      AddValue(random, text, 1);
    }
    text += ']';
    ASSERT_LE(text.size(), batch);
    const std::vector<BlockEntry> want = EntriesByBytes(text);
    const std::size_t blocks = (text.size() + 63) / 64;
    std::string padded = text;
    padded.resize(blocks * 64, '\0');
    const std::uint64_t valid = text.size() % 64 == 0 ? ~std::uint64_t{0} : (std::uint64_t{1} << (text.size() % 64)) - 1;
    std::vector<BlockEntry> got(blocks * 64 + kEntrySlack);
    BlockCarry carry;
    got.resize(Indexer(level())(padded.data(), blocks, valid, carry, got.data()));
    ASSERT_EQ(got, want) << "on \"" << Shown(text) << "\"";
  }
}

// ---- Elements of checked text lists --------------------------------------------------------------

// One element as the lister should find it: its body's offsets in the array and whether it is
// plain; a null as an empty plain run where its 'n' stands.
struct Element {
  std::size_t begin, end;
  bool plain;
  bool operator==(const Element&) const = default;
};

template <std::size_t kBlocks>
std::vector<Element> Listed(const std::string& array) {
  std::vector<Element> got;
  TextLister<kBlocks> lister(array);
  for (auto texts = lister.Next(); !texts.empty(); texts = lister.Next()) {
    for (const ListedText& text : texts) {
      got.push_back({static_cast<std::size_t>(text.begin - array.data()),
                     static_cast<std::size_t>(text.end - array.data()), text.plain});
    }
  }
  return got;
}

// Arrays of strings and nulls with bodies that are plain, escaped or not ASCII, short and long
// enough to cross blocks and batches, escapes at random offsets of blocks, at `level`, by the
// lister of short arrays (which takes many batches for a long one) as by the usual one.
void ExpectTextLists(ScanLevel level) {
  static constexpr std::string_view kPlain[] = {"a", "abc", "/home/user/x.conf", " ", "n", "null", "[", "],", "'"};
  static constexpr std::string_view kDirty[] = {"\\\\", "\\\"", "\\n", "\\u00e9",
                                                "\\\\\\\"", "\xc3\xa9", "\xf0\x9f\x98\x80"};
  static constexpr std::string_view kGaps[] = {",", ", ", ",\n", " ,\t\r\n "};
  std::mt19937 random(11);
  UseScanLevel(level);
  for (int round = 0; round < 600; ++round) {
    std::string array = random() % 3 == 0 ? "[ " : "[";
    std::vector<Element> want;
    const std::size_t count = random() % 40;
    // Now and then a long element, so that the text spans batches.
    const std::size_t long_one = random() % 4 == 0 ? random() % 40 : count;
    for (std::size_t i = 0; i < count; ++i) {
      if (i > 0) array += kGaps[random() % std::size(kGaps)];
      if (random() % 6 == 0) {
        want.push_back({array.size(), array.size(), true});
        array += "null";
        continue;
      }
      array += '"';
      const std::size_t begin = array.size();
      bool plain = true;
      const std::size_t pieces = i == long_one ? 400 + random() % 800 : random() % 8;
      for (std::size_t j = 0; j < pieces; ++j) {
        if (random() % 5 == 0) {
          array += kDirty[random() % std::size(kDirty)];
          plain = false;
        } else {
          array += kPlain[random() % std::size(kPlain)];
        }
      }
      want.push_back({begin, array.size(), plain});
      array += '"';
    }
    array += random() % 2 == 0 ? "]" : " ]";
    ASSERT_EQ(Listed<kListerBlocks>(array), want) << "on \"" << Shown(array) << "\"";
    ASSERT_EQ(Listed<kShortListerBlocks>(array), want) << "the short lister, on \"" << Shown(array) << "\"";
  }
}

TEST_F(ScanLevels, TextListsByBytes) { ExpectTextLists(ScanLevel::kBytes); }

TEST_P(BlockScan, TextLists) { ExpectTextLists(level()); }

// ---- Large skipped arrays walked as pieces --------------------------------------------------------

// With `text` made long enough that its skipped arrays are walked as pieces (blanks after it), a
// walk at `level` tells and finds exactly what a walk by bytes alone does, with the arrays muted
// in part of the text or throughout.
void ExpectSameInPieces(ScanLevel level, const std::vector<std::string>& texts) {
  const std::string blanks(kPieceMinimum, ' ');
  for (const std::string& text : texts) {
    const std::string padded = text + blanks;
    for (Mode mode : {Mode::kMuted, Mode::kAlternate}) {
      const std::string want = Walked(padded, ScanLevel::kBytes, mode);
      const std::string got = Walked(padded, level, mode);
      if (got != want) {
        ADD_FAILURE() << "mode " << static_cast<int>(mode) << " on \"" << Shown(text) << "\"\n  got:  " << got
                      << "\n  want: " << want;
        return;
      }
    }
  }
}

// Elements of every kind, and strings with commas, quotes and backslashes.
constexpr std::string_view kElements[] = {
    "0", "-12.5e+3", "true", "false", "null", "\"\"", "\"a, b\"", "\", \"", "\"\\\", [\"", "\"\\\\\"",
    "\"\xc3\xa9,\"", "[]", "{}", "[1, [2, [3]]]", "{\"k\": \"v\", \"n\": [1, {\"x\": null}]}",
    "{\"id\": 7, \"name\": \"item-7-xxxxxxxx\", \"tags\": [\"alpha\", \"g\\n\\\"q\\\"\"], \"e\": -1.5e-07}",
    "[\"\\u00e9\", \"\\ud83d\\ude00\", 1e5]"};
constexpr std::string_view kSeparators[] = {",", ",\n", ", ", " ,\t"};

// A random array of `count` elements.
std::string RandomArray(std::mt19937& random, std::size_t count) {
  std::string array = "[";
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) array += kSeparators[random() % std::size(kSeparators)];
    array += kElements[random() % std::size(kElements)];
  }
  return array + "]";
}

// `array` as the last of four members of an object, skipped in both modes.
std::string AsMember(std::string_view array) {
  return Cat({"{\"a\": [1], \"b\": 2, \"c\": {}, \"skip\": ", array, "}"});
}

TEST_P(BlockScan, PiecesOfWellFormedArrays) {
  std::mt19937 random(21);
  std::vector<std::string> texts;
  for (int round = 0; round < 25; ++round) {
    const std::string array = RandomArray(random, 20 + random() % 60);
    texts.push_back(array);
    texts.push_back(AsMember(array));
    // Nested in another array, and followed by more text; more skipped arrays than are walked as
    // pieces.
    texts.push_back(Cat({"[", array, ", ", array, "]"}));
    texts.push_back(Cat({"{\"skip\": ", array, ", \"b\": [2, 3]}"}));
    texts.push_back(Cat({"{\"s\": ", array, ", \"t\": ", array, ", \"u\": ", array, ", \"v\": ", array,
                         ", \"w\": ", array, ", \"x\": ", array, "}"}));
  }
  ExpectSameInPieces(level(), texts);
}

TEST_P(BlockScan, PiecesWithErrorsAnywhere) {
  // One byte changed, taken out or the text cut, at places all through the array.
  std::mt19937 random(22);
  constexpr std::string_view kBad[] = {"x", "\"", ",", "]", "}", "[", "{", "\\", "\x01", "\n", ":", "1"};
  std::vector<std::string> texts;
  const std::string text = AsMember(RandomArray(random, 40));
  for (std::size_t at = AsMember("").size() - 1; at < text.size(); at += 1 + random() % 13) {
    texts.push_back(Cat({text.substr(0, at), kBad[random() % std::size(kBad)], text.substr(at + 1)}));
    texts.push_back(Cat({text.substr(0, at), text.substr(at + 1)}));
    texts.push_back(text.substr(0, at));
  }
  ExpectSameInPieces(level(), texts);
}

TEST_P(BlockScan, NestingLimitInAPiece) {
  auto nested = [](std::size_t levels) {
    return Cat({"[0, ", std::string(levels, '['), std::string(levels, ']'), ", 0]"});
  };
  // The outermost array and 9,999 more are as deep as a text may go; one more is too deep, with the
  // piece begun at the top or one level down.
  ExpectSameInPieces(level(), {nested(kMaxDepth - 1), nested(kMaxDepth), AsMember(nested(kMaxDepth - 2)),
                      AsMember(nested(kMaxDepth - 1))});
}

// Through the library's front door, from a megabyte of text on: the same configuration or the
// same message.
TEST_P(BlockScan, ReadConfigAgreesOnPieces) {
  std::mt19937 random(26);
  const std::string large = UnknownBulk(RandomArray(random, 80000));
  ASSERT_GT(large.size(), kPieceMinimum);
  const std::size_t half = large.size() / 2;
  for (const std::string& text : {large, Cat({large.substr(0, half), "}", large.substr(half + 1)}),
                                  large.substr(0, large.size() - 40)}) {
    UseScanLevel(ScanLevel::kBytes);
    const ReadOutcome want = ReadOf(text);
    UseScanLevel(level());
    ExpectSameRead(ReadOf(text), want);
  }
}

// Everything ReadDeferred gives for `text`: the flags' lines and the report, or the message.
std::string Deferred(std::string_view text) {
  ReadReport report;
  const auto config = ReadDeferred(text, &report);
  if (!config) return "error: " + config.error().Message();
  std::string out;
  config->VisitFlags([&](const FlagView& flag) {
    AppendText(out, flag);
    out += '\n';
  });
  for (std::size_t i = 0; i < report.MemberPositions.size(); ++i) {
    if (!report.MemberPositions[i]) continue;
    out += "member " + std::to_string(i) + " at " + std::to_string(report.MemberPositions[i]->Offset) + "\n";
  }
  for (const UnknownKey& unknown : report.UnknownKeys) out += "unknown " + unknown.Path + " " + unknown.Key + "\n";
  return out + "replaced " + std::to_string(report.ReplacedKeys.size());
}

TEST_P(BlockScan, DeferredTextListsAgree) {
  // A deferred text list, written by the lister of each level: the same lines, report and
  // messages, with elements of other kinds among the texts (the first is named, by its number),
  // nulls, syntax errors after them, and a later key of the same list replacing it.
  std::mt19937 random(25);
  constexpr std::string_view kTexts[] = {"\"a\"",  "\"b, c\"",       "\"\\\"]\"",  "\"\\u00e9\\\\\"",
                                         "null", "\"\xc3\xa9\"", "\"[1, 2]\""};
  constexpr std::string_view kOthers[] = {"1", "-2.5e3", "true", "false", "{\"k\": [1]}", "[\"x\", [2]]"};
  auto list = [&] {
    std::string array = "[";
    const std::size_t count = 30 + random() % 60;
    for (std::size_t i = 0; i < count; ++i) {
      if (i > 0) array += kSeparators[random() % std::size(kSeparators)];
      array += random() % 15 == 0 ? kOthers[random() % std::size(kOthers)] : kTexts[random() % std::size(kTexts)];
    }
    return array + "]";
  };
  std::vector<std::string> texts;
  for (int round = 0; round < 60; ++round) {
    const std::string doc =
        round % 4 == 0 ? Cat({"{\"general\": {\"config_locations\": ", list(), "}, \"network\": {\"proxy\": \"p\"}}"})
                       : Cat({"{\"network\": {\"proxy\": \"p\"}, \"general\": {\"config_locations\": ", list(), "}}"});
    texts.push_back(doc);
    const std::size_t at = 40 + random() % (doc.size() - 40);
    texts.push_back(Cat({doc.substr(0, at), "x", doc.substr(at + 1)}));
    texts.push_back(doc.substr(0, at));
  }
  for (int round = 0; round < 10; ++round) {
    texts.push_back(Cat({"{\"general\": {\"config_locations\": ", list(), ", \"config_locations\": ", list(), "}}"}));
  }
  for (const std::string& text : texts) {
    UseScanLevel(ScanLevel::kBytes);
    const std::string want = Deferred(text);
    UseScanLevel(level());
    EXPECT_EQ(Deferred(text), want) << Shown(text);
  }
}

}  // namespace
}  // namespace dravik::json
