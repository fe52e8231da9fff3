// SPDX-License-Identifier: MIT
#include "run.hpp"

#include <dravik/diagnostics.hpp>

#include <cerrno>
#include <cstring>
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

// Carries one run from its arguments to an exit status, reaching input through a Reader and output
// and exec through Streams. Run parses the arguments and answers help, version and usage errors
// itself; Options go on to Convert. Convert reads the text, diagnoses it, and then either prints
// the arguments piece by piece or builds one vector and hands it to exec. Diagnostics gather in a
// string that is written before the output or the exec. The second Run takes the same path over
// Gathered, which records into an Outcome.
constexpr std::string_view kProgram = "dravik-args";

// The exit statuses promised at the end are set in Convert, WriteError and Run, so a change there
// has to be made here too.
constexpr std::string_view kHelp =
    "Usage: dravik-args [OPTION]... [FILE]\n"
    "  or:  dravik-args --run [--program=PROGRAM] [OPTION]... FILE [WORD]...\n"
    "Print the yt-dlp arguments that a dravik JSON configuration stands for, or with\n"
    "--run check it and hand it over to yt-dlp.\n"
    "With no FILE, or when FILE is -, read standard input.\n"
    "\n"
    "  -f, --format=FORMAT  print in FORMAT: config (the default), nul or json\n"
    "      --lenient        report keys that do nothing, and bytes that are not\n"
    "                       UTF-8, as warnings, not errors\n"
    "      --strict         report them as errors, as without --lenient\n"
    "      --no-validate    print the arguments even when members conflict or\n"
    "                       yt-dlp would refuse a value\n"
    "      --run            once the configuration passes, replace this program\n"
    "                       with yt-dlp given its arguments and then every WORD\n"
    "                       after FILE, unchanged (options and -- included)\n"
    "      --program=PROGRAM  with --run, run PROGRAM instead of yt-dlp\n"
    "  -h, --help           display this help and exit\n"
    "      --version        output version information and exit\n"
    "\n"
    "Formats:\n"
    "  config  one flag per line, quoted for POSIX shells: a yt-dlp configuration file\n"
    "  nul     every argument followed by a NUL byte\n"
    "  json    one JSON array of strings\n"
    "\n"
    "Problems are reported on standard error as FILE:LINE:COLUMN of the key or the\n"
    "value, some followed by a note with a hint:\n"
    "  error    a key that does nothing: it selects nothing (the key probably meant\n"
    "           is named), or a later key replaces its value; bytes that are not\n"
    "           UTF-8; a member whose flag would not reach yt-dlp; a value that\n"
    "           yt-dlp's option parser would refuse; an argument with a NUL byte,\n"
    "           or one of 128 KiB or more with --run or the nul format\n"
    "  warning  a key that matches only without regard to case; an argument of\n"
    "           128 KiB or more; with --lenient, what does nothing or is not UTF-8\n"
    "After an error nothing is printed and nothing is run.\n"
    "\n"
    "Run yt-dlp with a configuration:\n"
    "  dravik-args --run cfg.json URL\n"
    "\n"
    "Exit status: 0 on success; 1 when the configuration cannot be read, has an\n"
    "error or cannot be printed; 2 for a mistake on the command line. With --run,\n"
    "yt-dlp's own status, or as env(1) 127 when the program is not found and 126\n"
    "when it cannot be run.\n";

// "NAME:LINE:COLUMN: LEVEL: MESSAGE", or "NAME: LEVEL: MESSAGE" without a position.
void AppendLine(std::string& err, std::string_view name, const std::optional<SourcePosition>& where,
                std::string_view level, std::string_view message) {
  err += name;
  if (where) {
    err += ':';
    err += std::to_string(where->Line);
    err += ':';
    err += std::to_string(where->Column);
  }
  err += ": ";
  err += level;
  err += ": ";
  err += message;
  err += '\n';
}

void AppendDiagnostic(std::string& err, std::string_view name, const Diagnostic& diagnostic) {
  AppendLine(err, name, diagnostic.Where, diagnostic.Level == Severity::Error ? "error" : "warning",
             diagnostic.Message);
  if (!diagnostic.Note.empty()) {
    // A note without a place of its own takes the diagnostic's, so both lines point to the same
    // spot.
    AppendLine(err, name, diagnostic.NoteWhere ? diagnostic.NoteWhere : diagnostic.Where, "note", diagnostic.Note);
  }
}

// Hands `status` back so that a caller can report and end the run in one return statement.
int Fail(Streams& streams, int status, std::string_view err) {
  streams.Err(err);
  return status;
}

int WriteError(Streams& streams, int error) {
  return Fail(streams, 1, std::string(kProgram) + ": write error: " + std::strerror(error) + "\n");
}

// A failed write turns the status into 1, so help or version text that did not get out does not
// count as success.
int Print(Streams& streams, std::string_view text) {
  const int error = streams.Out(text);
  return error == 0 ? 0 : WriteError(streams, error);
}

// The bytes `argv` takes for exec: each string with its NUL and a pointer to it, and the null
// pointer that ends the vector.
std::size_t ExecBytes(const std::vector<std::string>& argv) {
  // Counts as ProcessStreams::ExecRoom does, so that the two can be compared. With 8-byte
  // pointers, {"yt-dlp", "-x"} takes 8 + (6 + 1 + 8) + (2 + 1 + 8) = 34 bytes.
  std::size_t bytes = sizeof(char*);
  for (const std::string& word : argv) bytes += word.size() + 1 + sizeof(char*);
  return bytes;
}

int Convert(const Options& options, const Reader& read, Streams& streams) {
  // Changes the name in messages only; the reader still gets "-".
  const std::string_view name = options.file == "-" ? std::string_view("<stdin>") : options.file;
  std::string text;
  if (const auto failure = read(options.file, text)) {
    return Fail(streams, 1, std::string(kProgram) + ": " + std::string(name) + ": " + *failure + "\n");
  }

  DiagnoseOptions diagnose;
  diagnose.Lenient = options.lenient;
  diagnose.Validate = options.validate;
  // The nul format counts as meant for exec too, in line with the help, which makes an argument of
  // 128 KiB or more an error for both.
  diagnose.ForExec = options.run || options.format == Format::kNul;
  // A deferred configuration decodes its lists from the text while its flags are visited, so
  // `text` must stay alive and unchanged until the arguments are written or appended.
  const DeferredDiagnosis diagnosis = DiagnoseDeferred(text, diagnose);
  std::string err;
  for (const Diagnostic& diagnostic : diagnosis.Diagnostics) AppendDiagnostic(err, name, diagnostic);
  // Config is dereferenced only past this check. On failure, warnings and errors go out together.
  if (!diagnosis.Ok()) return Fail(streams, 1, err);

  if (!options.run) {
    if (!err.empty()) streams.Err(err);
    // Pieces go out as they are made, so a write that fails midway leaves the earlier ones
    // printed, and the status of 1 tells that the output is incomplete.
    if (const int error = WriteArguments(*diagnosis.Config, options.format,
                                         [&](std::string_view piece) { return streams.Out(piece); })) {
      return WriteError(streams, error);
    }
    return 0;
  }

  // The program's name comes first, as exec expects, then the configuration's arguments, then the
  // words from the command line: "yt-dlp", "-x", "URL".
  std::vector<std::string> argv{options.program};
  AppendArguments(*diagnosis.Config, argv);
  argv.insert(argv.end(), options.words.begin(), options.words.end());
  const std::size_t bytes = ExecBytes(argv);
  // Checked ahead of exec so that the message can give both sizes. A vector that exactly fills the
  // room passes.
  if (const std::size_t room = streams.ExecRoom(); bytes > room) {
    // Appended to `err`, so any warnings come out ahead of this error.
    AppendLine(err, name, std::nullopt, "error",
               "the argument vector for " + options.program + " takes " + std::to_string(bytes) +
                   " bytes, more than the " + std::to_string(room) + " that the system leaves beside the environment");
    return Fail(streams, 1, err);
  }
  // Has to come before Exec: once that succeeds this process's image is gone, and unwritten
  // warnings with it.
  if (!err.empty()) streams.Err(err);
  const int error = streams.Exec(options.program, argv);
  if (error == 0) return 0;  // only a stand-in for exec gets here so
  // ENOENT gives 127 and other errors, such as EACCES, give 126. The warnings are already out, so
  // the message is built afresh.
  return Fail(streams, error == ENOENT ? 127 : 126,
              std::string(kProgram) + ": cannot run '" + options.program + "': " + std::strerror(error) + "\n");
}

// Gathers what a run prints and what it would run.
class Gathered final : public Streams {
 public:
  // Keeps a reference, so the Outcome must outlive this object.
  Gathered(Outcome& outcome, std::size_t room) : outcome_(outcome), room_(room) {}
  int Out(std::string_view text) override {
    outcome_.out.Tail() += text;
    return 0;
  }
  void Err(std::string_view text) override { outcome_.err += text; }
  std::size_t ExecRoom() override { return room_; }
  // Returning 0 leads Convert to its success branch. The program's name is not stored by itself,
  // since it is the first word of `argv`.
  int Exec(const std::string&, const std::vector<std::string>& argv) override {
    outcome_.exec = argv;
    return 0;
  }

 private:
  Outcome& outcome_;
  std::size_t room_;
};

}  // namespace

std::string_view HelpText() { return kHelp; }

int Run(std::span<const std::string_view> args, const Reader& read, Streams& streams) {
  const CommandLine command_line = ParseCommandLine(args);
  if (std::holds_alternative<ShowHelp>(command_line)) return Print(streams, kHelp);
  if (std::holds_alternative<ShowVersion>(command_line)) {
    // The version macro is joined to its neighbours as adjacent literals, so it must expand to a
    // string literal.
    return Print(streams, std::string(kProgram) + " " DRAVIK_ARGS_VERSION "\n");
  }
  if (const auto* usage = std::get_if<UsageError>(&command_line)) {
    return Fail(streams, 2,
                std::string(kProgram) + ": " + usage->message + "\nTry 'dravik-args --help' for more information.\n");
  }
  // The other results have returned by now. A new alternative needs a branch above, because
  // std::get throws for anything but Options.
  return Convert(std::get<Options>(command_line), read, streams);
}

// A small `exec_room` brings out the refusal of a vector that is too long: the 34 bytes of
// {"yt-dlp", "-x"} fail with a room of 33 and give status 1, with `exec` left empty.
Outcome Run(std::span<const std::string_view> args, const Reader& read, std::size_t exec_room) {
  Outcome outcome;
  Gathered streams(outcome, exec_room);
  outcome.status = Run(args, read, streams);
  // A gathered exec stands for the program's success.
  return outcome;
}

}  // namespace dravik::args
