// SPDX-License-Identifier: MIT
#include "run.hpp"

#include <string>
#include <utility>
#include <variant>

#include "command_line.hpp"
#include "library.hpp"

#ifndef DRAVIK_ARGS_VERSION
#error "DRAVIK_ARGS_VERSION must name the project version"
#endif

namespace dravik::args {

namespace {

// Turns the command-line arguments into a single Outcome. Parsing settles on help, version, a
// usage error or a conversion; a conversion fetches its text through the Reader it is given,
// passes it to Convert and renders the diagnostics as lines. No stream is written here: both
// output texts are gathered and handed back with the exit status, so the caller does the printing.
// Warnings alone leave the status at 0.
constexpr std::string_view kProgram = "dravik-args";

constexpr std::string_view kHelp =
    "Usage: dravik-args [OPTION]... [FILE]\n"
    "Print the yt-dlp arguments that a dravik JSON configuration stands for.\n"
    "With no FILE, or when FILE is -, read standard input.\n"
    "\n"
    "  -f, --format=FORMAT  print in FORMAT: config (the default), nul or json\n"
    "      --strict         treat keys that do nothing as errors, not warnings\n"
    "      --no-validate    print the arguments even when members conflict\n"
    "  -h, --help           display this help and exit\n"
    "      --version        output version information and exit\n"
    "\n"
    "Formats:\n"
    "  config  one flag per line, quoted for POSIX shells: a yt-dlp configuration file\n"
    "  nul     every argument followed by a NUL byte\n"
    "  json    one JSON array of strings\n"
    "\n"
    "Problems are reported on standard error as FILE:LINE:COLUMN of the key:\n"
    "  warning  a key that does nothing: it selects nothing (the key probably meant\n"
    "           is named), or a later key replaces its value\n"
    "  error    a member whose flag would not reach yt-dlp, a value outside its\n"
    "           list, or with --strict a key that does nothing\n"
    "\n"
    "Run yt-dlp with a configuration:\n"
    "  dravik-args cfg.json > cfg.conf && yt-dlp --ignore-config --config-locations cfg.conf URL\n"
    "\n"
    "Exit status: 0 on success; 1 when the configuration cannot be read, has an\n"
    "error or cannot be printed; 2 for a mistake on the command line.\n";

// "NAME:LINE:COLUMN: LEVEL: MESSAGE", or "NAME: LEVEL: MESSAGE" without a position.
void AppendDiagnostic(std::string& err, std::string_view name, const Diagnostic& diagnostic) {
  err += name;
  if (diagnostic.where) {
    err += ':';
    err += std::to_string(diagnostic.where->Line);
    err += ':';
    err += std::to_string(diagnostic.where->Column);
  }
  err += diagnostic.level == Diagnostic::Level::kError ? ": error: " : ": warning: ";
  err += diagnostic.message;
  err += '\n';
}

Outcome Fail(int status, std::string err) { return Outcome{status, {}, std::move(err)}; }

Outcome Print(std::string_view text) {
  Outcome outcome;
  outcome.out.Tail() += text;
  return outcome;
}

Outcome ConvertInput(const Options& options, const Reader& read) {
  // Both branches have to be views. With a bare literal, the conditional would build a temporary
  // std::string and `name` would dangle after this statement.
  const std::string_view name = options.file == "-" ? std::string_view("<stdin>") : options.file;
  std::string text;
  // An engaged optional means failure, so the branch runs when the read went wrong, and `text` is
  // not used then.
  if (const auto failure = read(options.file, text)) {
    return Fail(1, std::string(kProgram) + ": " + std::string(name) + ": " + *failure + "\n");
  }

  Conversion conversion = Convert(text, options);
  Outcome outcome;
  for (const Diagnostic& diagnostic : conversion.diagnostics) {
    AppendDiagnostic(outcome.err, name, diagnostic);
    if (diagnostic.level == Diagnostic::Level::kError) outcome.status = 1;
  }
  // Output is passed on beside warnings but withheld after a single error, so a consumer never
  // gets arguments from a rejected configuration.
  if (outcome.status == 0) outcome.out = std::move(conversion.out);
  return outcome;
}

}  // namespace

std::string_view HelpText() { return kHelp; }

Outcome Run(std::span<const std::string_view> args, const Reader& read) {
  const CommandLine command_line = ParseCommandLine(args);
  if (std::holds_alternative<ShowHelp>(command_line)) return Print(kHelp);
  // The space and the macro are joined as adjacent literals, so the macro must expand to a string
  // literal. Print copies the text before the temporary string ends.
  if (std::holds_alternative<ShowVersion>(command_line)) return Print(std::string(kProgram) + " " DRAVIK_ARGS_VERSION "\n");
  if (const auto* usage = std::get_if<UsageError>(&command_line)) {
    return Fail(2, std::string(kProgram) + ": " + usage->message + "\nTry 'dravik-args --help' for more information.\n");
  }
  // The other alternatives have returned by now, leaving Options. One added to CommandLine without
  // its own check above would make std::get throw here.
  return ConvertInput(std::get<Options>(command_line), read);
}

}  // namespace dravik::args
