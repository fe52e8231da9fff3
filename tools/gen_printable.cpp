// SPDX-License-Identifier: MIT
// Writes the table of printable code points that quoting uses, from UnicodeData.txt of the Unicode
// Character Database. Printable are the general categories L, M, N, P and S, and U+0020.
// Usage: gen_printable UNICODEDATA [OUTPUT]; without OUTPUT the table goes to standard output.
// The Unicode version comes from the first line of DerivedAge.txt beside UNICODEDATA
// ("# DerivedAge-15.0.0.txt"), since UnicodeData.txt itself does not name it.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr char32_t kCodePointEnd = 0x110000;
constexpr char32_t kPlane1 = 0x10000;

struct Range {
  char32_t first;
  char32_t last;
};

[[noreturn]] void Fail(const std::string& message) { throw std::runtime_error(message); }

std::string ReadVersion(const std::filesystem::path& unicode_data) {
  const std::filesystem::path age = unicode_data.parent_path() / "DerivedAge.txt";
  std::ifstream in(age);
  std::string line;
  if (!in || !std::getline(in, line)) {
    Fail("cannot read " + age.string() + ", which names the Unicode version");
  }
  constexpr std::string_view kPrefix = "# DerivedAge-";
  constexpr std::string_view kSuffix = ".txt";
  std::string_view text = line;
  if (!text.starts_with(kPrefix) || !text.ends_with(kSuffix) ||
      text.size() <= kPrefix.size() + kSuffix.size()) {
    Fail(age.string() + ": first line does not name a version: " + line);
  }
  text.remove_prefix(kPrefix.size());
  text.remove_suffix(kSuffix.size());
  return std::string(text);
}

char32_t ParseCodePoint(std::string_view hex, const std::string& where) {
  if (hex.size() < 4 || hex.size() > 6) {
    Fail(where + ": bad code point '" + std::string(hex) + "'");
  }
  char32_t cp = 0;
  for (char c : hex) {
    int digit = 0;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      Fail(where + ": bad code point '" + std::string(hex) + "'");
    }
    cp = cp * 16 + static_cast<char32_t>(digit);
  }
  if (cp >= kCodePointEnd) {
    Fail(where + ": code point past U+10FFFF");
  }
  return cp;
}

// One flag per code point. Code points the file leaves out are unassigned (Cn), so not printable.
// A pair of lines whose names end in ", First>" and ", Last>" stands for every code point between.
std::vector<bool> ReadPrintable(const std::filesystem::path& path) {
  std::ifstream in(path);
  if (!in) {
    Fail("cannot read " + path.string());
  }
  std::vector<bool> printable(kCodePointEnd, false);
  char32_t next = 0;  // the lowest code point the next line may have
  bool in_range = false;
  char32_t range_first = 0;
  std::string range_category;
  std::string line;
  for (std::size_t number = 1; std::getline(in, line); ++number) {
    const std::string where = path.string() + ":" + std::to_string(number);
    if (line.empty()) {
      continue;
    }
    std::vector<std::string_view> fields;
    std::string_view rest = line;
    for (int i = 0; i < 3; ++i) {
      const std::size_t semicolon = rest.find(';');
      if (semicolon == std::string_view::npos) {
        Fail(where + ": fewer than four fields");
      }
      fields.push_back(rest.substr(0, semicolon));
      rest.remove_prefix(semicolon + 1);
    }
    const char32_t cp = ParseCodePoint(fields[0], where);
    const std::string_view name = fields[1];
    const std::string_view category = fields[2];
    if (category.size() != 2) {
      Fail(where + ": bad general category '" + std::string(category) + "'");
    }
    if (cp < next) {
      Fail(where + ": code points out of order");
    }
    next = cp + 1;

    char32_t first = cp;
    if (name.ends_with(", First>")) {
      if (in_range) {
        Fail(where + ": range opened inside a range");
      }
      in_range = true;
      range_first = cp;
      range_category = category;
      continue;
    }
    if (name.ends_with(", Last>")) {
      if (!in_range || range_category != category) {
        Fail(where + ": range end without a matching start");
      }
      first = range_first;
      in_range = false;
    } else if (in_range) {
      Fail(where + ": range start without an end");
    }
    if (std::string_view("LMNPS").find(category[0]) != std::string_view::npos) {
      for (char32_t c = first; c <= cp; ++c) {
        printable[c] = true;
      }
    }
  }
  if (in_range) {
    Fail(path.string() + ": range start without an end");
  }
  if (next == 0) {
    Fail(path.string() + ": no code points");
  }
  printable[0x20] = true;
  return printable;
}

// Maximal runs of printable code points; none crosses into plane 1, so that the table can hold the
// Basic Multilingual Plane in 16 bits.
std::vector<Range> Ranges(const std::vector<bool>& printable) {
  std::vector<Range> ranges;
  for (char32_t cp = 0; cp < kCodePointEnd; ++cp) {
    if (!printable[cp]) {
      continue;
    }
    if (!ranges.empty() && ranges.back().last + 1 == cp && cp != kPlane1) {
      ranges.back().last = cp;
    } else {
      ranges.push_back({cp, cp});
    }
  }
  return ranges;
}

void AppendTable(std::string& out, std::string_view declaration, const std::vector<Range>& ranges,
                 int digits, std::size_t per_line) {
  out += declaration;
  out += " = {";
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    out += i % per_line == 0 ? "\n    " : " ";
    char buf[40];
    std::snprintf(buf, sizeof buf, "{0x%0*x, 0x%0*x},", digits,
                  static_cast<unsigned>(ranges[i].first), digits,
                  static_cast<unsigned>(ranges[i].last));
    out += buf;
  }
  out += "\n};\n";
}

std::string Render(const std::string& version, const std::vector<Range>& ranges) {
  std::vector<Range> bmp;
  std::vector<Range> above;
  for (const Range& r : ranges) {
    (r.first < kPlane1 ? bmp : above).push_back(r);
  }
  if (bmp.empty() || above.empty()) {
    Fail("no printable code points below or above U+10000; is this the whole database?");
  }
  std::string out;
  out += "// Generated by tools/gen_printable.cpp from UnicodeData.txt of Unicode " + version +
         "; do not edit.\n";
  out +=
      "// Regenerate with `cmake --build <build directory> --target dravik_update_printable`,\n"
      "// which reads the file named by the CMake variable DRAVIK_UNICODE_DATA (by default that\n"
      "// of Debian's unicode-data package).\n"
      "//\n"
      "// The printable code points (general categories L, M, N, P and S, and U+0020) as sorted,\n"
      "// disjoint, inclusive ranges: ";
  out += std::to_string(bmp.size()) + " in the Basic Multilingual Plane, " +
         std::to_string(above.size()) + " above it.\n\n";
  out += "constexpr std::string_view kUnicodeVersion = \"" + version + "\";\n\n";
  AppendTable(out, "constexpr Range16 kPrintable16[]", bmp, 4, 5);
  out += '\n';
  AppendTable(out, "constexpr Range32 kPrintable32[]", above, 5, 4);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::cerr << "usage: gen_printable UNICODEDATA [OUTPUT]\n";
    return 2;
  }
  std::string table;
  try {
    const std::filesystem::path input = argv[1];
    table = Render(ReadVersion(input), Ranges(ReadPrintable(input)));
  } catch (const std::exception& e) {
    std::cerr << "gen_printable: " << e.what() << "\n";
    return 1;
  }
  if (argc == 2) {
    std::cout << table;
    std::cout.flush();
    if (!std::cout) {
      std::cerr << "gen_printable: cannot write the standard output\n";
      return 1;
    }
    return 0;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << table;
  out.close();
  if (!out) {
    std::cerr << "gen_printable: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
