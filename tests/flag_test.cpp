// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "dravik/flag.hpp"
#include "dravik/number_text.hpp"

namespace dravik {
namespace {

using std::string;
using Texts = std::vector<string>;

// Checks how flag records become text and argument lists, how numbers are written, and how lists
// of flags search, share records and report duplicates. Make builds the records, with an empty
// argument list by default. The text tests are tables that compare the output for a hand-built
// record or number with the exact text expected. The list tests start from a fixture that is
// filled anew for each test, so a change made to a shared record in one test cannot reach the
// next.
Flag Make(string id, string flag, bool multiple, std::vector<Arg> args = {}) {
  return Flag{std::move(id), std::move(flag), multiple, std::move(args)};
}

// Each case pins both renderings of one record. String shows the ID, the flag, the repeatable mark
// and the arguments joined by blanks, while Raw holds the flag followed by one element per
// argument, without the ID or the mark.
TEST(FlagText, TextFormAndRaw) {
  struct Case {
    Flag flag;
    string text;
    Texts raw;
  };
  const std::vector<Case> cases = {
      {Make("update_self", "--no-update", false), "&{update_self --no-update false []}",
       {"--no-update"}},
      {Make("config_locations", "--config-locations", true, {string("a.conf")}),
       "&{config_locations --config-locations true [a.conf]}",
       {"--config-locations", "a.conf"}},
      // The empty text prints like no argument but is still an element of Raw.
      {Make("default_search", "--default-search", false, {string()}),
       "&{default_search --default-search false []}",
       {"--default-search", ""}},
      {Make("print_to_file", "--print-to-file", true, {string("T"), string("F")}),
       "&{print_to_file --print-to-file true [T F]}",
       {"--print-to-file", "T", "F"}},
      // Nothing is quoted: blanks, line feeds, quotes and backslashes go out as they are.
      {Make("outtmpl", "-o", false, {string("a b\nc \"d\"\\")}), "&{outtmpl -o false [a b\nc \"d\"\\]}",
       {"-o", "a b\nc \"d\"\\"}},
      // A null is "<nil>" in the text form and left out of Raw, wherever it stands.
      {Make("x", "--x", false, {Null{}, string("a"), Null{}}), "&{x --x false [<nil> a <nil>]}",
       {"--x", "a"}},
      {Make("x", "--x", false, {true, false}), "&{x --x false [true false]}", {"--x", "true", "false"}},
      {Make("x", "--x", false,
            {std::int64_t{-1}, std::int64_t{0}, std::numeric_limits<std::int64_t>::min(),
             std::numeric_limits<std::int64_t>::max()}),
       "&{x --x false [-1 0 -9223372036854775808 9223372036854775807]}",
       {"--x", "-1", "0", "-9223372036854775808", "9223372036854775807"}},
      {Make("x", "--x", false, {0.5, 1e6, 100000.0, 3.0}), "&{x --x false [0.5 1e+06 100000 3]}",
       {"--x", "0.5", "1e+06", "100000", "3"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.flag.String(), c.text);
    // The text form labels a mismatch here, because the loop itself does not say which case
    // failed.
    EXPECT_EQ(c.flag.Raw(), c.raw) << c.text;
  }
}

// Appending puts no separator between records, so the second "&{" directly follows the first "}".
// A caller that wants lines has to add the line feeds itself.
TEST(FlagText, AppendTextKeepsWhatIsThere) {
  string out = "before\n";
  AppendText(out, Make("a", "--a", false, {std::int64_t{7}}));
  AppendText(out, Make("b", "--b", true));
  EXPECT_EQ(out, "before\n&{a --a false [7]}&{b --b true []}");

  string arg = "x=";
  // A default-constructed view adds no text, so the result runs from "x=" straight to 2.5 and then
  // to "/y".
  AppendArgText(arg, ArgView{});
  AppendArgText(arg, ArgView{2.5});
  AppendArgText(arg, ViewOf(Arg{string("/y")}));
  EXPECT_EQ(arg, "x=2.5/y");
}

// A view refers to what it shows; the text form of a view is that of the record it was taken from.
TEST(FlagText, ViewsWriteTheSameText) {
  const ArgView args[] = {std::string_view("a b"), Null{}, true, std::int64_t{-3}, 1e-5};
  string out = "> ";
  AppendText(out, FlagView{"id", "--flag", true, args});
  EXPECT_EQ(out, "> &{id --flag true [a b <nil> true -3 1e-05]}");

  // More arguments than fit the stack buffer of a record's view.
  std::vector<Arg> many;
  // The numbers 0 to 19 also show that no argument is lost, repeated or moved once the stack
  // buffer no longer suffices.
  for (int i = 0; i < 20; ++i) many.emplace_back(std::int64_t{i});
  EXPECT_EQ(Make("n", "--n", false, many).String(),
            "&{n --n false [0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19]}");
}

TEST(NumberText, Table) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {0.5, "0.5"},
      {1e6, "1e+06"},
      {1234567, "1.234567e+06"},
      {999999, "999999"},
      {999999.5, "999999.5"},
      {100000, "100000"},
      {123456, "123456"},
      {123456.7, "123456.7"},
      {3, "3"},
      {-1.5, "-1.5"},
      {-1e6, "-1e+06"},
      {1e-5, "1e-05"},
      {1.5e-7, "1.5e-07"},
      {0.0001, "0.0001"},
      {0.00012345, "0.00012345"},
      {1e100, "1e+100"},
      {-2.5e-300, "-2.5e-300"},
      {0.1 + 0.2, "0.30000000000000004"},
      {5e-324, "5e-324"},
      {DBL_MAX, "1.7976931348623157e+308"},
      {1e21, "1e+21"},
      {0, "0"},
      {-0.0, "-0"},
      {std::numeric_limits<double>::infinity(), "+Inf"},
      {-std::numeric_limits<double>::infinity(), "-Inf"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {-std::numeric_limits<double>::quiet_NaN(), "NaN"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatNumber(c.value), c.text) << "value " << c.text;
    string fallback;
    number_text::AppendNumberByFallback(fallback, c.value);
    EXPECT_EQ(fallback, c.text) << "fallback, value " << c.text;
    string out = "[";
    AppendArgText(out, ArgView{c.value});
    EXPECT_EQ(out, string("[") + c.text);
  }
}

TEST(NumberText, ReadsBackExactly) {
  // The shortest digits must still name the same double; parse them back for a spread of values.
  const double values[] = {0.1, 1.0 / 3, 2.0 / 3 * 1e5, 123456.789012345, 9.999999999999999e5,
                           1e-4 * 1.0000000000000002, DBL_MIN, std::nextafter(1.0, 2.0)};
  for (double v : values) {
    EXPECT_EQ(std::stod(FormatNumber(v)), v) << FormatNumber(v);
    string fallback;
    number_text::AppendNumberByFallback(fallback, v);
    EXPECT_EQ(fallback, FormatNumber(v));
  }
}

#if DRAVIK_DOUBLE_TO_CHARS
// The fallback for standard libraries without std::to_chars for double writes what it writes, in
// both of its forms: on doubles of any bits, and on those just around powers of two and ten, where
// the closest digits of a length are not always the ones that read back.
TEST(NumberText, FallbackWritesWhatToCharsWrites) {
  std::vector<double> values;
  std::mt19937_64 random(20270103);
  while (values.size() < 30000) {
    const double v = std::bit_cast<double>(random());
    if (std::isfinite(v)) values.push_back(v);
  }
  for (int e = -1074; e <= 1023; ++e) {
    const double power = std::ldexp(1.0, e);
    values.insert(values.end(), {power, std::nextafter(power, 0.0), std::nextafter(power, DBL_MAX)});
  }
  for (int e = -323; e <= 308; ++e) {
    const double power = std::strtod(("1e" + std::to_string(e)).c_str(), nullptr);
    values.insert(values.end(), {power, std::nextafter(power, 0.0), std::nextafter(power, DBL_MAX)});
  }
  values.insert(values.end(), {0.0, -0.0, 5e-324, DBL_MIN, DBL_MAX, 9007199254740993.0, 123456789012345680.0});
  int failures = 0;
  for (const double v : values) {
    char want[64];
    char got[64];
    const auto scientific = std::to_chars(want, want + sizeof want, v, std::chars_format::scientific);
    if (v != 0) {
      const string expected(want, scientific.ptr);
      const string actual(got, number_text::ShortestScientific(got, v));
      if (expected != actual && ++failures <= 10) ADD_FAILURE() << expected << " scientific, fallback " << actual;
    }
    const auto plain = std::to_chars(want, want + sizeof want, v);
    const string expected(want, plain.ptr);
    const string actual(got, number_text::ShortestPlainOrScientific(got, v));
    if (expected != actual && ++failures <= 10) ADD_FAILURE() << expected << " plain, fallback " << actual;
  }
  EXPECT_EQ(failures, 0);
}
#endif

// The tests below rely on the positions in this list. Records 0 and 2 share a non-repeatable ID, 1
// and 4 share a repeatable one, and 3 differs from the first ID in letter case alone. Inserting a
// record anywhere but at the end shifts the indexes they use.
class FlagsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    list.Add(Make("ignoreerrors", "--ignore-errors", false));
    list.Add(Make("config_locations", "--config-locations", true, {string("a")}));
    list.Add(Make("ignoreerrors", "--abort-on-error", false));
    list.Add(Make("IgnoreErrors", "--other", false));
    list.Add(Make("config_locations", "--config-locations", true, {string("b")}));
  }
  Flags list;
};

// The match is on the whole ID and on letter case, so "ignoreerror", a mere prefix, finds nothing.
// An empty ID is no wildcard either.
TEST_F(FlagsTest, FindByIDKeepsOrderAndCase) {
  const Flags found = list.FindByID("ignoreerrors");
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].Flag, "--ignore-errors");
  EXPECT_EQ(found[1].Flag, "--abort-on-error");

  EXPECT_EQ(list.FindByID("IgnoreErrors").size(), 1u);
  EXPECT_TRUE(list.FindByID("IGNOREERRORS").empty());
  EXPECT_TRUE(list.FindByID("ignoreerror").empty());
  EXPECT_TRUE(list.FindByID("").empty());
  EXPECT_TRUE(Flags().FindByID("ignoreerrors").empty());
}

TEST_F(FlagsTest, DerivedListsShareRecords) {
  Flags found = list.FindByID("config_locations");
  ASSERT_EQ(found.size(), 2u);
  // Comparing refs asks whether both lists hold the same record, not whether two records have
  // equal contents.
  EXPECT_EQ(found.ref(0), list.ref(1));
  // Entry 1 of the derived list is record 4 of the fixture, so its text changes from [b] to [b c]
  // there too.
  found[1].Args.emplace_back(std::in_place_type<string>, "c");
  EXPECT_EQ(list[4].String(), "&{config_locations --config-locations true [b c]}");

  // Copying a list copies its hold on the records, not the records. A rename through the copy
  // therefore shows in the original and in a list derived from it afterwards.
  Flags copy = list;
  copy[0].Flag = "--changed";
  EXPECT_EQ(list[0].Flag, "--changed");
  EXPECT_EQ(list.Duplicates()[0].Flag, "--changed");

  // A read-only view of the list, and what is derived from it, still shows the same records.
  const ConstFlags view = list;
  EXPECT_EQ(view.ref(2), list.ref(2));
  EXPECT_EQ(view.FindByID("ignoreerrors").ref(1), list.ref(2));
}

// Through a const list, and through what is derived from one, records can only be read.
TEST_F(FlagsTest, ConstListsHandOutConstRecords) {
  const Flags& constant = list;
  // These checks run at compile time, so a const list that handed out a mutable Flag would break
  // the build instead of failing a test.
  static_assert(std::is_same_v<decltype(constant[0]), const Flag&>);
  static_assert(std::is_same_v<decltype(*constant.begin()), const Flag&>);
  static_assert(std::is_same_v<decltype(constant.FindByID("x")), ConstFlags>);
  static_assert(std::is_same_v<decltype(constant.Duplicates()), ConstFlags>);
  static_assert(std::is_same_v<decltype(list[0]), Flag&>);
  static_assert(std::is_same_v<decltype(list.FindByID("x")), Flags>);
  // A ConstFlags gives const access even when the list object itself is not const. std::declval
  // supplies such an object for the type check without constructing one.
  static_assert(std::is_same_v<decltype(std::declval<ConstFlags&>()[0]), const Flag&>);
  std::vector<string> flags;
  for (const Flag& flag : constant) flags.push_back(flag.Flag);
  EXPECT_EQ(flags, (Texts{"--ignore-errors", "--config-locations", "--abort-on-error", "--other", "--config-locations"}));
}

TEST_F(FlagsTest, RawOfAListIsEveryFlagsRawInOrder) {
  EXPECT_EQ(list.Raw(), (Texts{"--ignore-errors", "--config-locations", "a", "--abort-on-error", "--other",
                               "--config-locations", "b"}));
  Flags mixed;
  // The null vanishes, whereas the empty text stays as an element of its own: the record gives
  // "--x", "", "2".
  mixed.Add(Make("x", "--x", false, {Null{}, string(), std::int64_t{2}}));
  mixed.Add(Make("y", "-y", true));
  EXPECT_EQ(mixed.Raw(), (Texts{"--x", "", "2", "-y"}));
  EXPECT_TRUE(Flags().Raw().empty());
}

// Records 1 and 4 also share an ID, but they are repeatable and so are not reported.
TEST_F(FlagsTest, DuplicatesOnlyAmongNonRepeatable) {
  const Flags dups = list.Duplicates();
  ASSERT_EQ(dups.size(), 2u);
  EXPECT_EQ(dups.ref(0), list.ref(0));
  EXPECT_EQ(dups.ref(1), list.ref(2));
}

TEST(Duplicates, Cases) {
  // A repeatable and a non-repeatable flag sharing an ID are no duplicate.
  Flags mixed;
  mixed.Add(Make("a", "--a", true));
  mixed.Add(Make("a", "--a", false));
  mixed.Add(Make("b", "--b", false));
  EXPECT_TRUE(mixed.Duplicates().empty());
  EXPECT_TRUE(Flags().Duplicates().empty());

  // Three with one ID come back together in list order, whatever lies between them; a pair with
  // another ID is its own group.
  Flags three;
  three.Add(Make("x", "--x1", false));
  three.Add(Make("y", "--y1", false));
  three.Add(Make("x", "--x2", false));
  three.Add(Make("z", "--z", false));
  three.Add(Make("y", "--y2", false));
  three.Add(Make("x", "--x3", false));
  const Flags dups = three.Duplicates();
  ASSERT_EQ(dups.size(), 5u);
  std::vector<string> order;
  for (const Flag& f : dups) {
    order.push_back(f.Flag);
  }
  // The order of the two groups is left open: the x group may start at 0 or 2, the y group at 0 or
  // 3. The asserted limits keep the slices below inside the five entries, and a flag that was not
  // found gives position 5, which fails them.
  const auto x = std::find(order.begin(), order.end(), "--x1") - order.begin();
  const auto y = std::find(order.begin(), order.end(), "--y1") - order.begin();
  ASSERT_LE(x, 2);
  ASSERT_LE(y, 3);
  EXPECT_EQ(Texts(order.begin() + x, order.begin() + x + 3), (Texts{"--x1", "--x2", "--x3"}));
  EXPECT_EQ(Texts(order.begin() + y, order.begin() + y + 2), (Texts{"--y1", "--y2"}));
}

}  // namespace
}  // namespace dravik
