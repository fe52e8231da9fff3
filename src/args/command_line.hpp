// SPDX-License-Identifier: MIT
// The command line of dravik-args: GNU-style options, parsed without reading or printing anything.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "formats.hpp"

namespace dravik::args {

// A run that converts a configuration.
struct Options {
  Format format = Format::kConfig;
  bool strict = false;    // unknown keys are errors, not warnings
  bool validate = true;   // conflicting members stop the run
  std::string file = "-";  // "-" is standard input
};

struct ShowHelp {};
struct ShowVersion {};
// A command line that cannot be run, with what is wrong with it ("extra operand 'b'").
struct UsageError {
  std::string message;
};

using CommandLine = std::variant<Options, ShowHelp, ShowVersion, UsageError>;

// Parses the arguments after the program name. Options and the file may come in any order; "--"
// ends the options; -h/--help and --version win when they come before any mistake.
CommandLine ParseCommandLine(std::span<const std::string_view> args);

}  // namespace dravik::args
