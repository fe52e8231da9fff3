// SPDX-License-Identifier: MIT
// The JSON form of a configuration and the deep copy made through it.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "dravik/config.hpp"
#include "dravik/number_text.hpp"
#include "dravik/table/table.hpp"

namespace dravik {
namespace {

using Lines = std::vector<std::string>;

// Renders the flags in list order through String(), so that two flag lists can be compared as
// plain text, including differences that operator== on the configurations does not see.
Lines TextLines(const Flags& flags) {
  Lines lines;
  for (const Flag& flag : flags) lines.push_back(flag.String());
  return lines;
}

// Folds the outcome into one string, so that a single comparison covers both whether two
// configurations are valid and which message they fail with. error() is read only when the result
// is false.
std::string ValidationText(const FlagConfig& config) {
  const auto valid = config.Validate();
  return valid ? "<valid>" : valid.error().Message();
}

constexpr double kInf = std::numeric_limits<double>::infinity();
// U+FFFD as its three UTF-8 bytes. The tests add one copy for each input byte they expect to be
// replaced.
const std::string kReplacement = "\xEF\xBF\xBD";

// ---- The JSON form -------------------------------------------------------------------------------

TEST(WriteJSON, LeavesOutWhatIsNotSet) {
  EXPECT_EQ(WriteJSON(FlagConfig{}), "{}");

  FlagConfig config;
  // A set optional is written even when it holds false or an empty text. Lists have no such state:
  // an empty one, like Color below, counts as not set.
  config.General.NoUpdate = false;
  config.General.UseExtractors = "";
  config.General.Color = {};
  config.General.ConfigLocations = {"a", ""};
  config.Network.SocketTimeout = 0.1;
  // The magnitude of this value does not fit in an int64, so code that negated it before printing
  // its digits would overflow.
  config.VideoSelection.PlaylistStart = std::numeric_limits<std::int64_t>::min();
  config.Download.RetrySleep = {};  // nothing else set: the group is left out
  // Empty members of an element are left out, but the element itself stays: {"T", ""} becomes
  // {"template":"T"} and {"", ""} becomes {}, so the list keeps its length of two.
  config.VerbositySimulation.PrintToFile = {{"T", ""}, {"", ""}};
  config.PostProcessing.ReplaceInMetadata = {{"", "r", ""}};
  config.PostProcessing.Fixup = "warn";
  EXPECT_EQ(WriteJSON(config),
            R"({"general":{"no_update":false,"use_extractors":"","config_locations":["a",""]},)"
            R"("network":{"socket_timeout":0.1},)"
            R"("video_selection":{"playlist_start":-9223372036854775808},)"
            R"("verbosity_simulation":{"print_to_file":[{"template":"T"},{}]},)"
            R"("post_processing":{"replace_in_metadata":[{"regex":"r"}],"fixup":"warn"}})");
}

TEST(WriteJSON, TextsAreEscapedAndAlwaysValidUtf8) {
  struct Case {
    std::string text, json;
  };
  // The json column holds the quotes as well. "\xFF" "b" is split because b is a hex digit and
  // would otherwise be read as part of the escape; the text with the NUL gives its length because
  // construction from a bare pointer would stop there.
  const std::vector<Case> cases = {
      {"", R"("")"},
      {"\"\\/", R"("\"\\/")"},
      {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {std::string("\0\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
      {"\x7f", "\"\x7f\""},
      {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF", "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF\""},
      // Each byte outside well-formed UTF-8 gives one U+FFFD.
      {"a\xFF" "b", "\"a" + kReplacement + "b\""},
      {"\xE2\x82", "\"" + kReplacement + kReplacement + "\""},                               // cut short
      {"\xC0\xAF", "\"" + kReplacement + kReplacement + "\""},                               // overlong
      {"\xED\xA0\x80", "\"" + kReplacement + kReplacement + kReplacement + "\""},            // surrogate
      {"\xF4\x90\x80\x80", "\"" + kReplacement + kReplacement + kReplacement + kReplacement + "\""},  // above U+10FFFF
      {"\x80" "x", "\"" + kReplacement + "x\""},
  };
  for (const Case& c : cases) {
    FlagConfig config;
    config.General.DefaultSearch = c.text;
    EXPECT_EQ(WriteJSON(config), R"({"general":{"default_search":)" + c.json + "}}") << c.json;
  }
}

TEST(WriteJSON, NumbersInShortestRoundTripForm) {
  struct Case {
    double value;
    const char* json;
  };
  // Zero keeps its sign, an exponent has at least two digits (-2.5e-8 gives -2.5e-08), and the
  // values for which JSON has no number become null.
  const std::vector<Case> cases = {
      {0.0, "0"}, {-0.0, "-0"}, {1.0, "1"}, {0.5, "0.5"}, {5e-324, "5e-324"}, {DBL_MAX, "1.7976931348623157e+308"},
      {-2.5e-8, "-2.5e-08"}, {1e21, "1e+21"}, {kInf, "null"}, {-kInf, "null"}, {std::nan(""), "null"},
  };
  for (const Case& c : cases) {
    FlagConfig config;
    config.Network.SocketTimeout = c.value;
    EXPECT_EQ(WriteJSON(config), std::string(R"({"network":{"socket_timeout":)") + c.json + "}}") << c.json;
    // For the other values the expected null is the JSON writer's choice and no number text, so
    // they are not put to the number function.
    if (std::isfinite(c.value)) {
      // The form of standard libraries without std::to_chars for double.
      char buf[number_text::kShortestSize];
      // The returned length bounds the text, so the check does not depend on a terminating NUL in
      // buf.
      EXPECT_EQ(std::string(buf, number_text::ShortestPlainOrScientific(buf, c.value)), c.json);
    }
  }
}

// ---- Clone ---------------------------------------------------------------------------------------

// Random configurations: a random subset of the members of every group, with awkward values.
class Generator {
 public:
  explicit Generator(std::uint64_t seed) : rng_(seed) {}

  // Makes one independent draw per member that the table lists, so 0 leaves all of them unset and
  // 100 fills them all. Fill is picked by the member's type; a member of a type without a matching
  // overload does not compile.
  FlagConfig Config(int percent_set) {
    FlagConfig config;
    table::ForEachGroup(config, [&](auto& group) {
      table::ForEachMember(
          [&](const auto&, auto, auto& value) {
            if (Chance(percent_set)) Fill(value);
          },
          group);
    });
    return config;
  }

 private:
  // The remainder lies in 0 to 99, so 0 percent never succeeds and 100 always does. With a fixed
  // seed the same draws come back on each run.
  bool Chance(int percent) { return static_cast<int>(rng_() % 100) < percent; }
  // Gives 0 to n - 1; n must not be 0, since the remainder would be undefined.
  std::size_t Below(std::size_t n) { return static_cast<std::size_t>(rng_() % n); }

  std::string Text() {
    static const std::vector<std::string> pieces = {
        "a", "never", "Always", " ", "\"", "\\", "\\u0041", "/", "\n", "\t", "\x01", "\x1f", "\x7f",
        std::string(1, '\0'), "\xC3\xA9", "\xE2\x82\xAC", "\xE2\x80\xA8", "\xEF\xBB\xBF", "\xEF\xBF\xBD",
        "\xF0\x9F\x98\x80", "\xF4\x8F\xBF\xBF", "{\"k\": [1]}", "%(title)s", "multi_video",
    };
    std::string text;
    const std::size_t n = Below(6);  // the empty text too
    for (std::size_t i = 0; i < n; ++i) text += pieces[Below(pieces.size())];
    return text;
  }

  std::int64_t Int() {
    static const std::vector<std::int64_t> picks = {0, -1, 1, std::numeric_limits<std::int64_t>::min(),
                                                    std::numeric_limits<std::int64_t>::max()};
    // Half of the draws are the edge values; the rest use all 64 bits, so the cast yields negative
    // numbers too.
    return Chance(50) ? picks[Below(picks.size())] : static_cast<std::int64_t>(rng_());
  }

  double Double() {
    static const std::vector<double> picks = {0.0, -0.0, 5e-324, -5e-324, DBL_MIN, DBL_MAX, -DBL_MAX,
                                              0.1, 1e21, 1e-7, 123456.789, 1e6, -2.5};
    if (Chance(50)) return picks[Below(picks.size())];
    // Any finite bit pattern.
    for (;;) {
      // Draws again while the bits spell an infinity or a NaN. A NaN is unequal to itself, so
      // letting one through would fail the comparison of clone and original.
      const std::uint64_t bits = rng_();
      double value = 0;
      std::memcpy(&value, &bits, sizeof value);
      if (std::isfinite(value)) return value;
    }
  }

  // The overloads for optionals always set a value; whether a member stays unset is decided in
  // Config alone.
  void Fill(std::optional<bool>& v) { v = Chance(50); }
  void Fill(std::optional<std::string>& v) { v = Text(); }
  void Fill(std::optional<std::int64_t>& v) { v = Int(); }
  void Fill(std::optional<double>& v) { v = Double(); }
  void Fill(FlagPrintToFile& r) {
    r.Template = Text();
    r.File = Text();
  }
  void Fill(FlagReplaceInMetadata& r) {
    r.Fields = Text();
    r.Regex = Text();
    r.Replace = Text();
  }
  // Serves the elements of string lists, which the vector overload below fills one by one.
  void Fill(std::string& v) { v = Text(); }
  template <class T>
  void Fill(std::vector<T>& list) {
    // Gives 0 to 3 elements, so a list chosen for filling can still end up empty and thus absent
    // from the JSON.
    list.resize(Below(4));
    for (T& element : list) Fill(element);
  }

  std::mt19937_64 rng_;
};

TEST(Clone, RandomConfigurationsComeBackEqual) {
  Generator generator(20240611);
  for (int i = 0; i < 300; ++i) {
    // Cycles through the five densities, 60 configurations each, from nothing set (0) to
    // everything filled (100).
    const FlagConfig original = generator.Config(std::vector<int>{0, 5, 30, 70, 100}[i % 5]);
    const std::string json = WriteJSON(original);
    SCOPED_TRACE(json);
    // Clone would hide a JSON form that does not read back, so read it here as well.
    const Expected<FlagConfig, ErrJSONRead> reread = ReadConfig(json);
    ASSERT_TRUE(reread) << reread.error().Message();
    const FlagConfig clone = original.Clone();
    ASSERT_EQ(clone, original);
    // The flags' text tells -0 from 0, which operator== does not.
    EXPECT_EQ(TextLines(clone.ToFlags()), TextLines(original.ToFlags()));
    EXPECT_EQ(ValidationText(clone), ValidationText(original));
    EXPECT_EQ(WriteJSON(clone), WriteJSON(original));
  }
}

TEST(Clone, InvalidUtf8ComesBackAsReplacementCharacters) {
  FlagConfig config;
  // The stray \xFF gives one replacement and the cut-short \xE2\x82 gives two, so the clone
  // differs from its original here.
  config.General.DefaultSearch = "a\xFF" "b\xE2\x82";
  config.General.PresetAlias = {"\xC0", "ok"};
  config.PostProcessing.ReplaceInMetadata = {{"\xED\xA0\x80", "", "x"}};

  const FlagConfig clone = config.Clone();
  EXPECT_EQ(clone.General.DefaultSearch, "a" + kReplacement + "b" + kReplacement + kReplacement);
  EXPECT_EQ(clone.General.PresetAlias, (std::vector<std::string>{kReplacement, "ok"}));
  // Stops the test on a wrong size, before element 0 is accessed.
  ASSERT_EQ(clone.PostProcessing.ReplaceInMetadata.size(), 1u);
  EXPECT_EQ(clone.PostProcessing.ReplaceInMetadata[0],
            (FlagReplaceInMetadata{kReplacement + kReplacement + kReplacement, "", "x"}));
}

TEST(Clone, EmptyListsComeBackAbsent) {
  FlagConfig config;
  config.General.Color = {};
  config.VerbositySimulation.PrintToFile = {};
  // A list holding one empty text is not an empty list: it is written as [""] and has to survive.
  config.Extractor.ExtractorArgs = {""};
  const FlagConfig clone = config.Clone();
  EXPECT_EQ(clone, config);
  EXPECT_TRUE(clone.General.Color.empty());
  EXPECT_EQ(clone.Extractor.ExtractorArgs, (std::vector<std::string>{""}));
  EXPECT_EQ(WriteJSON(clone), R"({"extractor":{"extractor_args":[""]}})");
}

// WriteJSON turns such numbers into null, so the JSON text alone cannot bring them back. The
// finite 2.5 and the unset SleepRequests check that neighbouring members keep their own state.
TEST(Clone, NonFiniteNumbersAreKept) {
  FlagConfig config;
  config.Network.SocketTimeout = kInf;
  config.VerbositySimulation.ProgressDelta = -kInf;
  config.Workarounds.SleepInterval = std::nan("");
  config.Workarounds.MaxSleepInterval = 2.5;

  const FlagConfig clone = config.Clone();
  EXPECT_EQ(clone.Network.SocketTimeout, kInf);
  EXPECT_EQ(clone.VerbositySimulation.ProgressDelta, -kInf);
  ASSERT_TRUE(clone.Workarounds.SleepInterval.has_value());
  // NaN never equals itself, so this member needs isnan, and comparing the whole configurations
  // with operator== would not do.
  EXPECT_TRUE(std::isnan(*clone.Workarounds.SleepInterval));
  EXPECT_EQ(clone.Workarounds.MaxSleepInterval, 2.5);
  EXPECT_FALSE(clone.Workarounds.SleepRequests.has_value());
  EXPECT_EQ(TextLines(clone.ToFlags()), TextLines(config.ToFlags()));
}

TEST(Clone, SharesNothingWithTheOriginal) {
  FlagConfig config;
  config.General.DefaultSearch = "ytsearch";
  config.General.ConfigLocations = {"a"};
  config.VerbositySimulation.PrintToFile = {{"T", "F"}};
  config.Network.SocketTimeout = 1;
  // Taken with the copy constructor and not with Clone, so the reference does not depend on the
  // function under test.
  const FlagConfig before = config;

  FlagConfig clone = config.Clone();
  ASSERT_EQ(clone, config);
  // Changes the text in place, so a buffer shared with config would show up in the final
  // comparison. The following lines do the same for a list, a list element and a number.
  clone.General.DefaultSearch->append("!");
  clone.General.ConfigLocations.push_back("b");
  clone.VerbositySimulation.PrintToFile[0].File = "G";
  clone.Network.SocketTimeout.reset();
  EXPECT_EQ(config, before);
}

}  // namespace
}  // namespace dravik
