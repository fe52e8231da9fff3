// SPDX-License-Identifier: MIT
#include "command_line.hpp"

#include <array>
#include <optional>

namespace dravik::args {

namespace {

enum class Id { kFormat, kStrict, kLenient, kNoValidate, kRun, kProgram, kHelp, kVersion };

// `takes_value` settles both argument mistakes in ParseCommandLine: a value given with '=' to an
// option that has none, and a missing one for an option that needs it.
struct LongOption {
  std::string_view name;
  Id id;
  bool takes_value;
};

// Names stand without the leading "--" and are matched whole, so an abbreviation such as "--form"
// is unrecognized.
constexpr std::array<LongOption, 8> kLongOptions = {{
    {"format", Id::kFormat, true},
    {"strict", Id::kStrict, false},
    {"lenient", Id::kLenient, false},
    {"no-validate", Id::kNoValidate, false},
    {"run", Id::kRun, false},
    {"program", Id::kProgram, true},
    {"help", Id::kHelp, false},
    {"version", Id::kVersion, false},
}};

// For messages only: a quote inside `text` is not escaped.
std::string Quoted(std::string_view text) {
  std::string out = "'";
  out += text;
  out += '\'';
  return out;
}

// The match is exact and case-sensitive; Apply turns nullopt into a usage error.
std::optional<Format> FormatNamed(std::string_view name) {
  if (name == "config") return Format::kConfig;
  if (name == "nul") return Format::kNul;
  if (name == "json") return Format::kJson;
  return std::nullopt;
}

// Applies one option. Returns what ends the parse (help, version, a mistake), or nothing to go on.
std::optional<CommandLine> Apply(Id id, std::string_view value, Options& options) {
  switch (id) {
    case Id::kFormat:
      if (const auto format = FormatNamed(value)) {
        options.format = *format;
        return std::nullopt;
      }
      return UsageError{"invalid format " + Quoted(value) + "; the formats are config, nul and json"};
    case Id::kStrict:  // the default now, kept for the command lines that name it
      return std::nullopt;
    case Id::kLenient:
      options.lenient = true;
      return std::nullopt;
    case Id::kRun:
      options.run = true;
      return std::nullopt;
    case Id::kProgram:
      options.program = std::string(value);
      return std::nullopt;
    case Id::kNoValidate:
      options.validate = false;
      return std::nullopt;
    case Id::kHelp:
      return ShowHelp{};
    case Id::kVersion:
      return ShowVersion{};
  }
  return std::nullopt;
}

}  // namespace

// Whatever the result keeps is copied into strings, so it may outlive `args`. A repeated option
// overwrites the earlier one ("-f nul -f json" gives json), while a second FILE is a mistake.
CommandLine ParseCommandLine(std::span<const std::string_view> args) {
  Options options;
  bool have_file = false;
  bool options_done = false;
  bool have_program = false;
  // Kept apart from `options.format`, whose default looks the same as an explicit
  // "--format=config"; that too is refused with --run.
  bool have_format = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];

    // An empty argument also counts as FILE, since it does not start with '-'.
    if (options_done || arg == "-" || !arg.starts_with('-')) {
      if (have_file) return UsageError{"extra operand " + Quoted(arg)};
      options.file = std::string(arg);
      have_file = true;
      if (options.run) {
        // For "--run a.json -- -x", FILE is at i = 1 and the words are "--" and "-x"; the break
        // keeps them from being parsed here.
        options.words.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
        break;
      }
      continue;
    }

    if (arg == "--") {
      // A second "--" is then taken as FILE.
      options_done = true;
      continue;
    }

    if (arg.starts_with("--")) {
      std::string_view name = arg.substr(2);
      std::optional<std::string_view> value;
      // Only the first '=' splits: "--program=a=b" gives the value "a=b". "--format=" gives an
      // empty value, which still counts as given, so the next argument is not consumed.
      if (const auto eq = name.find('='); eq != std::string_view::npos) {
        value = name.substr(eq + 1);
        name = name.substr(0, eq);
      }
      const LongOption* option = nullptr;
      for (const LongOption& candidate : kLongOptions) {
        if (candidate.name == name) option = &candidate;
      }
      if (option == nullptr) return UsageError{"unrecognized option " + Quoted(arg)};
      if (!option->takes_value && value) {
        return UsageError{"option " + Quoted("--" + std::string(name)) + " doesn't allow an argument"};
      }
      if (option->takes_value && !value) {
        if (i + 1 == args.size()) return UsageError{"option " + Quoted(arg) + " requires an argument"};
        // The next argument is taken whatever it looks like: "--format --run" fails with '--run'
        // as an invalid format.
        value = args[++i];
      }
      // Words are collected at the moment FILE is met, so a later --run would find them already
      // parsed as options or operands.
      if (option->id == Id::kRun && have_file) return UsageError{"option '--run' must come before FILE"};
      have_program |= option->id == Id::kProgram;
      have_format |= option->id == Id::kFormat;
      if (auto end = Apply(option->id, value.value_or(""), options)) return *std::move(end);
      continue;
    }

    // A cluster of one-letter options: -h, -f FORMAT, -fFORMAT, -hfjson.
    for (std::size_t j = 1; j < arg.size(); ++j) {
      const char letter = arg[j];
      if (letter == 'h') return ShowHelp{};
      if (letter != 'f') return UsageError{"invalid option -- " + Quoted(arg.substr(j, 1))};
      // The rest of the cluster is the value, so "-fh" asks for a format named "h", not for help.
      std::string_view value = arg.substr(j + 1);
      if (value.empty()) {
        if (i + 1 == args.size()) return UsageError{"option requires an argument -- 'f'"};
        value = args[++i];
      }
      have_format = true;
      if (auto end = Apply(Id::kFormat, value, options)) return *std::move(end);
      // The letters after 'f' were its value; going on would read the 'j' of "-fjson" as an
      // option.
      break;
    }
  }
  // These checks wait for the end because --program or --format may precede --run. A --help met in
  // the loop has already returned, so "--program x --help" shows the help.
  if (options.run && !have_file) return UsageError{"option '--run' requires FILE"};
  if (have_program && !options.run) return UsageError{"option '--program' needs '--run'"};
  if (have_format && options.run) return UsageError{"option '--format' does nothing with '--run'"};
  return options;
}

}  // namespace dravik::args
