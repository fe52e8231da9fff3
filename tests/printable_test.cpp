// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#if DRAVIK_HAVE_UTF8PROC
#include <utf8proc.h>
#endif

#include "dravik/printable.hpp"
#include "support/process.hpp"

namespace dravik {
namespace {

// Edges of ranges, the First/Last blocks of UnicodeData.txt, and each kind of non-printable.
TEST(Printable, Boundaries) {
  struct Case {
    char32_t cp;
    bool printable;
  };
  // Many cases come in pairs on either side of a change in the answer: 0x7E is printable and 0x7F
  // is not, 0x2A6DF is and 0x2A6E0 is not. The last two lie beyond 0x10FFFF, and IsPrintable has
  // to answer false there too.
  const std::vector<Case> cases = {
      {0x1F, false},     {0x20, true},      {0x7E, true},      {0x7F, false},
      {0x9F, false},     {0xA0, false},     {0xA1, true},      {0xAD, false},   // Cc, Zs, Cf
      {0x0300, true},    {0x0378, false},   {0x2028, false},   {0x3000, false},  // Mn, Cn, Zl, Zs
      {0x3400, true},    {0x4DBF, true},    {0x4DC0, true},                      // CJK Ext A, So
      {0xAC00, true},    {0xD7A3, true},    {0xD7A4, false},                     // Hangul
      {0xD800, false},   {0xDFFF, false},   {0xE000, false},   {0xF8FF, false},  // Cs, Co
      {0xF900, true},    {0xFEFF, false},   {0xFFFD, true},    {0xFFFE, false},  {0xFFFF, false},
      {0x10000, true},   {0x1F600, true},
      {0x20000, true},   {0x2A6DF, true},   {0x2A6E0, false},                    // CJK Ext B
      {0x323AF, true},   {0x323B0, false},                                       // CJK Ext H
      {0xE0001, false},  {0xE0100, true},   {0xE01EF, true},   {0xE01F0, false}, // Cf, Mn
      {0xF0000, false},  {0x10FFFD, false}, {0x10FFFF, false},                   // Co, Cn
      {0x110000, false}, {0xFFFFFFFF, false},
  };
  for (const Case& c : cases) {
    // The cast makes the stream print a number; char32_t has no usable inserter for narrow streams
    // in C++20.
    EXPECT_EQ(IsPrintable(c.cp), c.printable)
        << std::hex << "U+" << static_cast<std::uint32_t>(c.cp);
  }
}

// utf8proc reads the same database, so the two must agree everywhere when they follow the same
// Unicode version.
TEST(Printable, AgreesWithUtf8procOnEveryCodePoint) {
#if DRAVIK_HAVE_UTF8PROC
  const std::string_view theirs = utf8proc_unicode_version();
  // Code points get assigned from one Unicode version to the next, so a comparison across versions
  // would report differences that are no error in the table.
  if (theirs != PrintableUnicodeVersion()) {
    GTEST_SKIP() << "utf8proc follows Unicode " << theirs << ", the table "
                 << PrintableUnicodeVersion();
  }
  int mismatches = 0;
  // The bound is inclusive, and the loop takes in surrogates and unassigned code points, which
  // must come out as not printable on both sides.
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    const utf8proc_category_t category = utf8proc_category(static_cast<utf8proc_int32_t>(cp));
    // The categories from LU to SO are consecutive in utf8proc's enum and cover letters, marks,
    // numbers, punctuation and symbols; separators, controls and private use come after them.
    // U+0020 is a separator, so it is added by hand, while U+00A0 stays out.
    const bool expected = (category >= UTF8PROC_CATEGORY_LU && category <= UTF8PROC_CATEGORY_SO) ||
                          cp == 0x20;
    // The counter moves only on a mismatch, since && stops at a false left side. Ten code points
    // are reported and the rest just counted, for the check after the loop.
    if (IsPrintable(cp) != expected && ++mismatches <= 10) {
      ADD_FAILURE() << std::hex << "U+" << static_cast<std::uint32_t>(cp) << ": utf8proc says "
                    << (expected ? "printable" : "not printable");
    }
  }
  EXPECT_EQ(mismatches, 0);
#else
  GTEST_SKIP() << "utf8proc (Debian package libutf8proc-dev) was not found at configure time";
#endif
}

// Binary mode keeps the bytes as they are, line ends included, for the exact comparison below. A
// file that cannot be opened reads as empty text.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// getline drops the newline, and a final newline starts no further line: "a\n" and "a" both give
// one line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

// The committed table is what the generator writes from the installed database.
TEST(PrintableTable, IsWhatTheGeneratorWritesFromTheInstalledDatabase) {
  if (!std::filesystem::exists(DRAVIK_UNICODE_DATA)) {
    GTEST_SKIP() << DRAVIK_UNICODE_DATA << " is absent (Debian package unicode-data)";
  }
  const test_support::Result run =
      test_support::RunProcess({.argv = {DRAVIK_GEN_PRINTABLE, DRAVIK_UNICODE_DATA}});
  ASSERT_EQ(run.status, 0) << run.err;

  constexpr std::string_view kVersionLine = "kUnicodeVersion = \"";
  const std::size_t at = run.out.find(kVersionLine);
  ASSERT_NE(at, std::string::npos) << "the generator wrote no version";
  const std::size_t start = at + kVersionLine.size();
  // The version is the text between the quotes: kUnicodeVersion = "x" gives x.
  const std::string installed = run.out.substr(start, run.out.find('"', start) - start);
  if (installed != PrintableUnicodeVersion()) {
    GTEST_SKIP() << "the installed database is Unicode " << installed << ", the table follows "
                 << PrintableUnicodeVersion() << "; moving to another version is a deliberate step";
  }
  const std::string committed = ReadFile(DRAVIK_PRINTABLE_TABLE);
  if (run.out == committed) {
    return;
  }
  // The first differing line says enough; the whole table would bury it.
  const std::vector<std::string> want = Lines(run.out);
  const std::vector<std::string> have = Lines(committed);
  // The four-iterator form stops at the end of the shorter list, so either iterator may be past
  // its last line and must be compared with end before it is read.
  const auto [w, h] = std::mismatch(want.begin(), want.end(), have.begin(), have.end());
  if (w == want.end() && h == have.end()) {
    ADD_FAILURE() << "the committed table differs in its line ends";
  } else {
    ADD_FAILURE() << "line " << (w - want.begin()) + 1 << " is generated as '"
                  << (w == want.end() ? "(end)" : *w) << "' but committed as '"
                  << (h == have.end() ? "(end)" : *h) << "'";
  }
  ADD_FAILURE() << "rebuild the table with the dravik_update_printable target";
}

}  // namespace
}  // namespace dravik
