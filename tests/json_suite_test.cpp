// SPDX-License-Identifier: MIT
// The JSONTestSuite parsing cases, one test per file: valid texts are accepted, invalid ones refused,
// and for the texts where either outcome conforms we hold our own decision.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "dravik/config.hpp"

namespace dravik {
namespace {

namespace fs = std::filesystem;

const fs::path& SuiteDir() {
  static const fs::path dir = fs::path(DRAVIK_TEST_DATA) / "JSONTestSuite" / "test_parsing";
  return dir;
}

// The case files whose names start with `prefix`, sorted.
std::vector<std::string> Cases(const std::string& prefix) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(SuiteDir(), ec)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && name.rfind(prefix, 0) == 0 && entry.path().extension() == ".json") {
      names.push_back(name);
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string Contents(const std::string& name) {
  std::ifstream in(SuiteDir() / name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool Accepts(const std::string& json) { return ReadConfig(json).has_value(); }

// As the value of a key that selects nothing, only the syntax of a case is at stake.
std::string Wrapped(const std::string& text) { return "{\"x\": " + text + "}"; }

std::string CaseName(const testing::TestParamInfo<std::string>& info) {
  std::string name;
  for (char c : info.param.substr(0, info.param.size() - 5)) {  // without ".json"
    if (c == '+') {
      name += "plus";  // keeps "1.0e+" and "1.0e-" apart
    } else {
      const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
      name += keep ? c : '_';
    }
  }
  return name;
}

// Our outcome for each case that the grammar leaves open, wrapped as above: true for accepted.
const std::map<std::string, bool, std::less<>>& Decisions() {
  static const std::map<std::string, bool, std::less<>> decisions = {
      // Number literals of any size are valid syntax; only a member of kind int or float would
      // look at their value.
      {"i_number_double_huge_neg_exp.json", true},
      {"i_number_huge_exp.json", true},
      {"i_number_neg_int_huge_exp.json", true},
      {"i_number_pos_double_huge_exp.json", true},
      {"i_number_real_neg_overflow.json", true},
      {"i_number_real_pos_overflow.json", true},
      {"i_number_real_underflow.json", true},
      {"i_number_too_big_neg_int.json", true},
      {"i_number_too_big_pos_int.json", true},
      {"i_number_very_big_negative_int.json", true},
      // Lone surrogate escapes read as U+FFFD, in keys and in values.
      {"i_object_key_lone_2nd_surrogate.json", true},
      {"i_string_1st_surrogate_but_2nd_missing.json", true},
      {"i_string_1st_valid_surrogate_2nd_invalid.json", true},
      {"i_string_incomplete_surrogate_and_escape_valid.json", true},
      {"i_string_incomplete_surrogate_pair.json", true},
      {"i_string_incomplete_surrogates_escape_valid.json", true},
      {"i_string_invalid_lonely_surrogate.json", true},
      {"i_string_invalid_surrogate.json", true},
      {"i_string_inverted_surrogates_U+1D11E.json", true},
      {"i_string_lone_second_surrogate.json", true},
      // Bytes inside a string that are not valid UTF-8 read as U+FFFD, one per byte.
      {"i_string_UTF-8_invalid_sequence.json", true},
      {"i_string_UTF8_surrogate_U+D800.json", true},
      {"i_string_invalid_utf-8.json", true},
      {"i_string_iso_latin_1.json", true},
      {"i_string_lone_utf8_continuation_byte.json", true},
      {"i_string_not_in_unicode_range.json", true},
      {"i_string_overlong_sequence_2_bytes.json", true},
      {"i_string_overlong_sequence_6_bytes.json", true},
      {"i_string_overlong_sequence_6_bytes_null.json", true},
      {"i_string_truncated-utf-8.json", true},
      // The text is UTF-8 without a byte-order mark; UTF-16 and a BOM are refused.
      {"i_string_UTF-16LE_with_BOM.json", false},
      {"i_string_utf16BE_no_BOM.json", false},
      {"i_string_utf16LE_no_BOM.json", false},
      {"i_structure_UTF-8_BOM_empty_object.json", false},
      // Well within the nesting limit.
      {"i_structure_500_nested_arrays.json", true},
  };
  return decisions;
}

class ValidCase : public testing::TestWithParam<std::string> {};
class InvalidCase : public testing::TestWithParam<std::string> {};
class OpenCase : public testing::TestWithParam<std::string> {};

TEST_P(ValidCase, AcceptedAsAValue) { EXPECT_TRUE(Accepts(Wrapped(Contents(GetParam())))); }

// On its own a valid text is a configuration exactly when its top-level value is an object or
// null; no case uses a group key.
TEST_P(ValidCase, AcceptedAloneWhenAnObjectOrNull) {
  const std::string text = Contents(GetParam());
  const auto first = text.find_first_not_of(" \t\r\n");
  ASSERT_NE(first, std::string::npos);
  const bool object_or_null = text[first] == '{' || text[first] == 'n';
  EXPECT_EQ(Accepts(text), object_or_null);
}

TEST_P(InvalidCase, RefusedAsAValue) { EXPECT_FALSE(Accepts(Wrapped(Contents(GetParam())))); }

TEST_P(OpenCase, FollowsOurDecision) {
  const auto it = Decisions().find(GetParam());
  ASSERT_NE(it, Decisions().end()) << "no decision recorded for " << GetParam();
  EXPECT_EQ(Accepts(Wrapped(Contents(GetParam()))), it->second);
}

INSTANTIATE_TEST_SUITE_P(JSONTestSuite, ValidCase, testing::ValuesIn(Cases("y_")), CaseName);
INSTANTIATE_TEST_SUITE_P(JSONTestSuite, InvalidCase, testing::ValuesIn(Cases("n_")), CaseName);
INSTANTIATE_TEST_SUITE_P(JSONTestSuite, OpenCase, testing::ValuesIn(Cases("i_")), CaseName);

TEST(JSONTestSuite, EveryDecisionHasItsFile) {
  for (const auto& [name, accepted] : Decisions()) {
    EXPECT_TRUE(fs::is_regular_file(SuiteDir() / name)) << name;
  }
}

}  // namespace
}  // namespace dravik
