#include "run.hpp"

#include <string>
#include <utility>
#include <variant>

#include "command_line.hpp"
#include "formats.hpp"
#include "library.hpp"

#ifndef DRAVIK_ARGS_VERSION
#error "DRAVIK_ARGS_VERSION must name the project version"
#endif

namespace dravik::args {

namespace {

constexpr std::string_view kProgram = "dravik-args";

constexpr std::string_view kHelp =
    "Usage: dravik-args [OPTION]... [FILE]\n"
    "Print the yt-dlp arguments that a dravik JSON configuration stands for.\n"
    "With no FILE, or when FILE is -, read standard input.\n"
    "\n"
    "  -f, --format=FORMAT  print in FORMAT: config (the default), nul or json\n"
    "      --strict         treat unknown keys as errors\n"
    "      --no-validate    print the arguments even when members conflict\n"
    "  -h, --help           display this help and exit\n"
    "      --version        output version information and exit\n"
    "\n"
    "Formats:\n"
    "  config  one flag per line, quoted for POSIX shells: a yt-dlp configuration file\n"
    "  nul     every argument followed by a NUL byte\n"
    "  json    one JSON array of strings\n"
    "\n"
    "Run yt-dlp with a configuration:\n"
    "  dravik-args cfg.json > cfg.conf && yt-dlp --ignore-config --config-locations cfg.conf URL\n"
    "\n"
    "Exit status: 0 on success; 1 when the configuration cannot be read, is not valid\n"
    "or cannot be printed; 2 for a mistake on the command line.\n";

// "NAME:LINE:COLUMN: error: MESSAGE", or "NAME: error: MESSAGE" without a position.
void AddDiagnostic(std::string& err, std::string_view name, const std::optional<Position>& where,
                   std::string_view message) {
  err += name;
  if (where) {
    err += ':';
    err += std::to_string(where->line);
    err += ':';
    err += std::to_string(where->column);
  }
  err += ": error: ";
  err += message;
  err += '\n';
}

// A NUL byte ends an argument of execve and a line of yt-dlp's reader alike, so such an argument
// can reach yt-dlp in no form.
void CheckNulBytes(const FlagWords& flags, std::string_view name, std::string& err) {
  for (const auto& words : flags) {
    for (std::size_t i = 1; i < words.size(); ++i) {
      if (words[i].find('\0') == std::string::npos) continue;
      AddDiagnostic(err, name, std::nullopt,
                    "argument " + std::to_string(i) + " of " + words[0] +
                        " holds a NUL byte, which no command line can carry");
    }
  }
}

Outcome Fail(int status, std::string err) { return Outcome{status, {}, std::move(err)}; }

Outcome ConvertInput(const Options& options, const Reader& read) {
  const std::string_view name = options.file == "-" ? std::string_view("<stdin>") : options.file;
  std::string text;
  if (const auto failure = read(options.file, text)) {
    return Fail(1, std::string(kProgram) + ": " + std::string(name) + ": " + *failure + "\n");
  }

  auto converted = Convert(std::move(text), options.validate);
  if (const auto* failure = std::get_if<ReadFailure>(&converted)) {
    std::string err;
    AddDiagnostic(err, name, failure->where, failure->reason);
    return Fail(1, std::move(err));
  }
  const Conversion& conversion = std::get<Conversion>(converted);

  std::string err;
  for (const std::string& problem : conversion.problems) AddDiagnostic(err, name, std::nullopt, problem);
  CheckNulBytes(conversion.flags, name, err);
  if (!err.empty()) return Fail(1, std::move(err));

  Outcome outcome;
  AppendFormatted(outcome.out, options.format, conversion.flags);
  return outcome;
}

}  // namespace

std::string_view HelpText() { return kHelp; }

Outcome Run(std::span<const std::string_view> args, const Reader& read) {
  const CommandLine command_line = ParseCommandLine(args);
  if (std::holds_alternative<ShowHelp>(command_line)) return Outcome{0, std::string(kHelp), {}};
  if (std::holds_alternative<ShowVersion>(command_line)) {
    return Outcome{0, std::string(kProgram) + " " DRAVIK_ARGS_VERSION "\n", {}};
  }
  if (const auto* usage = std::get_if<UsageError>(&command_line)) {
    return Fail(2, std::string(kProgram) + ": " + usage->message + "\nTry 'dravik-args --help' for more information.\n");
  }
  return ConvertInput(std::get<Options>(command_line), read);
}

}  // namespace dravik::args
