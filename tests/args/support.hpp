// SPDX-License-Identifier: MIT
// Helpers of the dravik-args tests: files, scratch directories, programs on PATH, the binary, and
// the argument vector the library gives, against which every printed form is checked.
#pragma once

#include <dravik/dravik.hpp>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "formats.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"

namespace dravik::args::test {

namespace fs = std::filesystem;
using test_support::Options;
using test_support::Result;
using test_support::RunProcess;
using test_support::TempDir;

// Each flag's part of yt-dlp's argument vector: the flag text, then its arguments.
using FlagWords = std::vector<std::vector<std::string>>;

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << "cannot read " << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const fs::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  EXPECT_TRUE(out.good()) << "cannot write " << path;
}

// The program `name` on this process's PATH, or an empty path.
inline fs::path FindProgram(std::string_view name) {
  const char* path = getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const fs::path candidate = fs::path(dir.empty() ? "." : dir) / name;
    std::error_code ec;
    if (fs::is_regular_file(candidate, ec) && access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

// Runs a program found on PATH with `args`, standard input fed from `input`.
inline Result RunProgram(const fs::path& program, std::vector<std::string> args, std::string_view input = {},
                         const std::string& working_directory = {}) {
  args.insert(args.begin(), program.string());
  return RunProcess(Options{.argv = std::move(args), .working_directory = working_directory, .input = input});
}

// Runs the built dravik-args with `args`.
inline Result RunArgs(std::vector<std::string> args, std::string_view input = {}) {
  return RunProgram(DRAVIK_ARGS_BINARY, std::move(args), input);
}

// The interpreter that carries Debian's yt-dlp package, when it is installed.
inline fs::path SystemPython() {
  const fs::path python = DRAVIK_ARGS_PYTHON;
  std::error_code ec;
  return !python.empty() && fs::exists(python, ec) ? python : fs::path();
}

// The argument vector of `json` as the library gives it: each flag's Raw, in ToFlags order.
inline FlagWords LibraryWords(std::string_view json) {
  const auto config = ReadConfig(json);
  if (!config) {
    ADD_FAILURE() << "cannot read the fixture: " << config.error().Message();
    return {};
  }
  FlagWords words;
  for (const Flag& flag : config->ToFlags()) words.push_back(flag.Raw());
  return words;
}

inline std::vector<std::string> Flatten(const FlagWords& flags) {
  std::vector<std::string> out;
  for (const auto& words : flags) out.insert(out.end(), words.begin(), words.end());
  return out;
}

// Texts that each end in a NUL byte, split apart; what is left after the last NUL is a failure.
inline std::vector<std::string> SplitNul(std::string_view text) {
  std::vector<std::string> out;
  while (!text.empty()) {
    const std::size_t end = text.find('\0');
    if (end == std::string_view::npos) {
      ADD_FAILURE() << "text after the last NUL byte: " << text;
      break;
    }
    out.emplace_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  return out;
}

}  // namespace dravik::args::test
