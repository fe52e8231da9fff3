// SPDX-License-Identifier: MIT
// The whole of dravik-args as one call on its arguments: what to print where, and the exit status.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "formats.hpp"

namespace dravik::args {

// Reads the input named `path` ("-" for standard input) whole into `text`. Returns nothing on
// success, or the system's description of the failure ("No such file or directory").
using Reader = std::function<std::optional<std::string>(const std::string& path, std::string& text)>;

// What a run prints and how it ends. `out` is only set when the run succeeds.
struct Outcome {
  int status = 0;   // 0 success, 1 an error, 2 a usage error
  BlockText out;    // for standard output
  std::string err;  // for standard error
};

// Runs dravik-args on the arguments after the program name.
Outcome Run(std::span<const std::string_view> args, const Reader& read);

// The text of --help.
std::string_view HelpText();

}  // namespace dravik::args
