// SPDX-License-Identifier: MIT
// The whole of dravik-args as one call on its arguments: what to print where, what to hand over to
// yt-dlp, and the exit status.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats.hpp"

namespace dravik::args {

// Reads the input named `path` ("-" for standard input) whole into `text`. Returns nothing on
// success, or the system's description of the failure ("No such file or directory").
using Reader = std::function<std::optional<std::string>(const std::string& path, std::string& text)>;

// Where a run's output goes, and how --run hands over to another program.
class Streams {
 public:
  virtual ~Streams() = default;
  // Writes to standard output; returns 0, or the error number of a failed write.
  virtual int Out(std::string_view text) = 0;
  // Writes to standard error.
  virtual void Err(std::string_view text) = 0;
  // The bytes an argument vector may take for exec: what the system allows less the environment,
  // counting each string with its NUL and a pointer to it.
  virtual std::size_t ExecRoom() = 0;
  // Replaces the process with `program` given `argv` (whose first word is `program`), looked up on
  // PATH unless it holds a '/'. Returns only when that fails, with the error number.
  virtual int Exec(const std::string& program, const std::vector<std::string>& argv) = 0;
};

// Runs dravik-args on the arguments after the program name; returns the exit status: 0 success, 1
// an error, 2 a usage error, and for a --run whose program cannot be run 127 (not found) or 126.
int Run(std::span<const std::string_view> args, const Reader& read, Streams& streams);

// What a run prints and how it ends, gathered: for tests, which see exec as the vector it gets.
struct Outcome {
  int status = 0;
  BlockText out;                  // for standard output
  std::string err;                // for standard error
  std::vector<std::string> exec;  // what --run handed to exec, which here does nothing
};
Outcome Run(std::span<const std::string_view> args, const Reader& read, std::size_t exec_room = std::size_t{1} << 21);

// The text of --help.
std::string_view HelpText();

}  // namespace dravik::args
