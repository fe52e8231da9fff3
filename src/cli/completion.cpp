// SPDX-License-Identifier: MIT
#include "completion.hpp"

#include <algorithm>
#include <array>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace dravik::cli {

namespace {

// ---- The scripts -------------------------------------------------------------------------------

// Each script is kept in pieces, split where the name of the request command goes.
#define DRAVIK_SHELL(id, name, help, ...) constexpr std::string_view kScript_##id[] = {__VA_ARGS__};
#include "completion_scripts.def"
#undef DRAVIK_SHELL

// Generates the shell completion scripts and answers the requests those scripts send back while a
// user types. One list of shells, included under several macro definitions, yields the script
// pieces, the lookup table and a subcommand per shell. A script is its pieces joined by the name
// of the request command, and that name also selects whether descriptions are shown. A request
// runs AnswerRequest, which passes the typed words to Complete; that reuses Select and
// ParseCommandWords, so completion reads a command line by the same rules as running it. The
// answer goes to the output and diagnostics to the error sink.
struct Shell {
  std::string_view name;
  std::string_view help;
  std::span<const std::string_view> pieces;
};

constexpr Shell kShells[] = {
#define DRAVIK_SHELL(id, name, help, ...) {name, help, kScript_##id},
#include "completion_scripts.def"
#undef DRAVIK_SHELL
};

// Built at compile time into static storage, which is why CompletionShells can return a span over
// it.
constexpr auto kShellNames = [] {
  std::array<std::string_view, std::size(kShells)> names{};
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = kShells[i].name;
  return names;
}();

const Shell* FindShell(std::string_view name) {
  for (const Shell& shell : kShells) {
    if (shell.name == name) return &shell;
  }
  return nullptr;
}

std::string_view RequestName(bool descriptions) {
  return descriptions ? kRequestCommandName : kRequestCommandNoDescName;
}

// ---- Candidates ----------------------------------------------------------------------------------

std::string_view Trim(std::string_view text) {
  constexpr std::string_view kSpace = " \t\n\v\f\r";
  const std::size_t first = text.find_first_not_of(kSpace);
  // Text made only of blanks is settled here; the length computed below needs a valid first
  // position.
  if (first == std::string_view::npos) return {};
  // For "  ab " the first kept position is 2 and the last is 3, so the length is 3 - 2 + 1 = 2.
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

// "[a b c]"
std::string ListText(std::span<const std::string_view> words) {
  std::string out = "[";
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) out += ' ';
    out += words[i];
  }
  out += ']';
  return out;
}

// The first line of a candidate, without its description when none are wanted, trimmed.
std::string_view CandidateLine(std::string_view candidate, bool descriptions) {
  // Without a tab the position is npos and the whole candidate stays. "help\tHelp about any
  // command" becomes "help" when no descriptions are wanted.
  if (!descriptions) candidate = candidate.substr(0, candidate.find('\t'));
  // A line break inside a candidate would read as a further candidate in the line-based answer, so
  // the text is cut there.
  candidate = candidate.substr(0, candidate.find('\n'));
  return Trim(candidate);
}

Completions ChildCandidates(const CommandPath& path, std::string_view word) {
  Completions answer;
  for (const Command* child : ListedChildren(path)) {
    // Set as soon as one listed child exists, even if none matches `word`: a subcommand is
    // expected here, so file names are no help. Without listed children the default directive
    // stays.
    answer.directive = kDirectiveNoFileComp;
    if (child->Name().starts_with(word)) {
      answer.candidates.push_back(std::string(child->Name()) + '\t' + std::string(child->short_help));
    }
  }
  return answer;
}

// Both forms are matched against the typed word, so "-" offers the long and the short one, "--h"
// only --help and "-h" only -h. Candidates come sorted by long name.
Completions FlagCandidates(const Command& command, std::span<const BoolFlag> flags, std::string_view word) {
  std::vector<const BoolFlag*> sorted;
  for (const BoolFlag& flag : flags) sorted.push_back(&flag);
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const BoolFlag* a, const BoolFlag* b) { return a->name < b->name; });
  Completions answer;
  answer.directive = kDirectiveNoFileComp;
  for (const BoolFlag* flag : sorted) {
    const std::string description = Describe(*flag, command);
    const std::string long_form = "--" + std::string(flag->name);
    if (long_form.starts_with(word)) answer.candidates.push_back(long_form + '\t' + description);
    if (flag->shorthand != '\0') {
      const std::string short_form = std::string("-") + flag->shorthand;
      if (short_form.starts_with(word)) answer.candidates.push_back(short_form + '\t' + description);
    }
  }
  return answer;
}

// For commands that take no arguments: no candidates, and the directive keeps the shell from
// offering file names instead.
Completions NoFileCompletions(const CommandPath&, std::span<const std::string_view>, std::string_view) {
  return Completions{{}, kDirectiveNoFileComp};
}

// ---- The commands --------------------------------------------------------------------------------

ErrorPtr WriteScript(const Invocation& run) {
  // The shell subcommands share this action, so the name of the command that runs tells which
  // script to write.
  const Shell* shell = FindShell(run.command().Name());
  if (shell == nullptr) return nullptr;
  const std::string_view request = RequestName(!run.Flag("no-descriptions"));
  for (std::size_t i = 0; i < shell->pieces.size(); ++i) {
    if (i > 0) {
      // The name goes between pieces, not before the first or after the last, so n pieces take n -
      // 1 names. CompletionScript joins them the same way and must stay in step. A failed write
      // stops here with the earlier pieces already handed to the sink.
      if (auto err = run.out.Write(request)) return err;
    }
    if (auto err = run.out.Write(shell->pieces[i])) return err;
  }
  return nullptr;
}

constexpr BoolFlag kShellFlags[] = {{"no-descriptions", '\0', "disable completion descriptions"}};

constexpr Command kShellCommands[] = {
#define DRAVIK_SHELL(id, name, help, ...)                            \
  {.usage = name,                                                    \
   .short_help = "Generate the autocompletion script for " name,     \
   .long_help = help,                                                \
   .flags = kShellFlags,                                             \
   .arg_rule = ArgRule::kNone,                                       \
   .action = WriteScript,                                            \
   .complete_args = NoFileCompletions},
#include "completion_scripts.def"
#undef DRAVIK_SHELL
};

// Command::children is a span of pointers, so the array of commands needs this second array of
// their addresses, in the same order.
constexpr auto kShellChildren = [] {
  std::array<const Command*, std::size(kShellCommands)> children{};
  for (std::size_t i = 0; i < children.size(); ++i) children[i] = &kShellCommands[i];
  return children;
}();

std::string CompletionLongHelpFor(std::string_view program) {
  return "Generate the autocompletion script for " + std::string(program) +
         " for the specified shell.\nSee each sub-command's help for details on how to use the generated script.";
}

ErrorPtr AnswerRequest(const Invocation& run) {
  std::string diagnostic;
  const Completions answer = Complete(run.path.Root(), run.args(), diagnostic);
  // The request command and its alias share this action; the name it was called by is the only
  // thing that tells them apart.
  const bool descriptions = run.called_as != kRequestCommandNoDescName;
  std::string text;
  for (const std::string& candidate : answer.candidates) {
    text += CandidateLine(candidate, descriptions);
    text += '\n';
  }
  // The directive is the last line, marked by a colon. For the words "help" and "comp" the answer
  // is a line with "completion", a tab and its short help, followed by ":4".
  text += ':';
  text += std::to_string(answer.directive);
  text += '\n';
  if (auto err = run.out.Write(text)) return err;
  diagnostic += "Completion ended with directive: " + DirectiveText(answer.directive) + "\n";
  return run.err.Write(diagnostic);
}

constexpr std::string_view kRequestAliases[] = {kRequestCommandNoDescName};

}  // namespace

// It has no action, so running it without a shell prints its help with the shell subcommands.
constexpr Command kCompletionCommand{
    .usage = "completion",
    .short_help = "Generate the autocompletion script for the specified shell",
    .program_help = CompletionLongHelpFor,
    .children = kShellChildren,
    .arg_rule = ArgRule::kNone,
    .complete_args = NoFileCompletions,
};

// Flags are not parsed because the words belong to the command line being completed and must reach
// Complete unchanged. At least one argument is needed, since the last one is the word under the
// cursor, even when it is empty.
constexpr Command kRequestCommand{
    .usage = "__complete [command-line]",
    .short_help = "Request shell completion choices for the specified command-line",
    .aliases = kRequestAliases,
    .arg_rule = ArgRule::kAtLeast,
    .min_args = 1,
    .action = AnswerRequest,
    .hidden = true,
    .suggested = false,
    .flags_not_parsed = true,
};
// The scripts call the command by the constant while selection goes by the usage string; the build
// stops if the two drift apart.
static_assert(kRequestCommand.Name() == kRequestCommandName);

std::span<const std::string_view> CompletionShells() { return kShellNames; }

// An unknown shell gives an empty string, not an error.
std::string CompletionScript(std::string_view shell, bool descriptions) {
  const Shell* found = FindShell(shell);
  std::string out;
  if (found == nullptr) return out;
  for (std::size_t i = 0; i < found->pieces.size(); ++i) {
    if (i > 0) out += RequestName(descriptions);
    out += found->pieces[i];
  }
  return out;
}

std::string_view CompletionLongHelp(std::string_view shell) {
  const Shell* found = FindShell(shell);
  return found == nullptr ? std::string_view{} : found->help;
}

Completions Complete(const Command& root, std::span<const std::string_view> words, std::string& diagnostic) {
  if (words.empty()) return {};
  const std::string_view word = words.back();
  // The word under the cursor is still unfinished, so it is kept out of selection and flag
  // parsing, where a half-typed flag would count as an error.
  const std::span<const std::string_view> typed = words.first(words.size() - 1);
  const Selection found = Select(root, typed);
  if (found.error) {
    diagnostic += "[Debug] [Error] Unable to find a command for arguments: " + ListText(typed) + "\n";
    return {};
  }
  const Command& command = found.path.Last();
  const ParsedFlags parsed = ParseCommandWords(command, found.words);
  if (parsed.error) {
    diagnostic += "[Debug] [Error] Unable to parse the flags in arguments " + ListText(found.words) + ": " +
                  parsed.error->Message() + "\n";
    return {};
  }
  // Flags are offered only where one can stand: the command parses flags, no "--" came before, and
  // the word has no '=' yet. Otherwise the word is completed like an argument.
  if (!command.flags_not_parsed && !parsed.terminated && word.starts_with('-') &&
      word.find('=') == std::string_view::npos) {
    return FlagCandidates(command, parsed.flags, word);
  }
  // A subcommand can follow as long as no argument has been typed for this command; flags may have
  // been (`dravik --help=false json-to-flags` runs json-to-flags).
  Completions answer;
  if (parsed.args.empty()) answer = ChildCandidates(found.path, word);
  if (command.complete_args != nullptr) {
    Completions more = command.complete_args(found.path, parsed.args, word);
    answer.candidates.insert(answer.candidates.end(), std::make_move_iterator(more.candidates.begin()),
                             std::make_move_iterator(more.candidates.end()));
    // The command's own completer has the last word on the directive, while its candidates are
    // added after the subcommands.
    answer.directive = more.directive;
  }
  return answer;
}

// The arguments of help are themselves a path from the root, so they are selected from there and
// not from the help command. The directive is set even without candidates, because a help topic is
// not a file.
Completions CompleteHelpPath(const CommandPath& path, std::span<const std::string_view> args, std::string_view word) {
  const Selection found = Select(path.Root(), args);
  if (found.error) return Completions{{}, kDirectiveNoFileComp};
  Completions answer = ChildCandidates(found.path, word);
  answer.directive = kDirectiveNoFileComp;
  return answer;
}

std::string DirectiveText(unsigned directive) {
  static constexpr std::pair<unsigned, std::string_view> kNames[] = {
      {kDirectiveError, "error"},
      {kDirectiveNoSpace, "no blank after the completion"},
      {kDirectiveNoFileComp, "no file completion"},
      {kDirectiveFilterFileExt, "filter by file extension"},
      {kDirectiveFilterDirs, "directories only"},
      {kDirectiveKeepOrder, "keep the order"},
  };
  std::string out;
  for (const auto& [bit, name] : kNames) {
    // Bits are tested one by one, so 6 gives "no blank after the completion, no file completion".
    // Bits without a name add nothing, and a value with no named bit reads "default".
    if ((directive & bit) == 0) continue;
    if (!out.empty()) out += ", ";
    out += name;
  }
  return out.empty() ? "default" : out;
}

}  // namespace dravik::cli
