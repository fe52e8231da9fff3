// SPDX-License-Identifier: MIT
// The command line of dravik-args: GNU-style options, parsed without reading or printing anything.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "formats.hpp"

namespace dravik::args {

// A run that converts a configuration, or that checks it and hands it to yt-dlp.
struct Options {
  Format format = Format::kConfig;
  bool lenient = false;   // keys that do nothing are warnings, not errors
  bool validate = true;   // conflicting members and values yt-dlp refuses stop the run
  std::string file = "-";  // "-" is standard input
  bool run = false;       // replace this process with yt-dlp given the arguments and `words`
  std::string program = "yt-dlp";  // what --run runs, looked up on PATH unless it holds a '/'
  std::vector<std::string> words;  // for --run: every argument after FILE, for yt-dlp
};

struct ShowHelp {};
struct ShowVersion {};
// A command line that cannot be run, with what is wrong with it ("extra operand 'b'").
struct UsageError {
  std::string message;
};

using CommandLine = std::variant<Options, ShowHelp, ShowVersion, UsageError>;

// Parses the arguments after the program name. Options and the file may come in any order; "--"
// ends the options; -h/--help and --version win when they come before any mistake. With --run,
// FILE ends them too: every argument after it is a word for yt-dlp, "--" and options included.
CommandLine ParseCommandLine(std::span<const std::string_view> args);

}  // namespace dravik::args
