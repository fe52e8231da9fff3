// A small command layer: a tree of commands as data and the functions that select, parse, render
// help for and run them, plus the automatic `help`, `completion` and completion-request commands.
//
// The layer never prints an error and never exits: every failure comes back to the caller as one
// error value. Help texts and completion answers go to the output sinks it is handed.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dravik/errors.hpp"

namespace dravik::cli {

// Where text goes. A sink may buffer; Write and Flush report a lost write as an error value.
class Output {
 public:
  virtual ~Output() = default;
  virtual ErrorPtr Write(std::string_view data) = 0;
  virtual ErrorPtr Flush() { return nullptr; }
};

// A boolean flag: true when given bare, or set with --name=value / -x=value.
struct BoolFlag {
  std::string name;        // long name, typed as --name
  char shorthand = '\0';   // one-letter form typed as -x, or '\0' for none
  std::string description;
};

// What a command accepts as positional arguments.
enum class ArgRule {
  kUnchecked,  // no rule; at the root of a tree a stray word is an unknown command
  kNone,       // no argument at all
  kAny,        // anything
  kAtLeast,    // at least Command::min_args
};

// Bits of the answer to a completion request, telling the shell how to apply the candidates.
enum Directive : unsigned {
  kDirectiveDefault = 0,
  kDirectiveError = 1,
  kDirectiveNoSpace = 2,
  kDirectiveNoFileComp = 4,
  kDirectiveFilterFileExt = 8,
  kDirectiveFilterDirs = 16,
  kDirectiveKeepOrder = 32,
};

// Candidates ("name" or "name\tdescription") and the directive bits.
struct Completions {
  std::vector<std::string> candidates;
  unsigned directive = kDirectiveDefault;
};

class Command;

// The result of parsing a command's flags among its words.
struct ParsedFlags {
  std::vector<bool> values;  // one per flag of the command, in the command's order
  std::vector<bool> given;   // whether the flag appeared on the command line
  std::vector<std::string_view> args;  // the words that are not flags, in order
  bool terminated = false;   // a "--" ended the flags
  ErrorPtr error;            // the first parse error, if any
};

// What an action gets to work with.
struct Invocation {
  Command& command;
  std::string_view called_as;  // the name or alias the command was selected by
  std::span<const std::string_view> args;
  const ParsedFlags& flags;
  Output& out;
  Output& err;

  // The value of the command's flag `name` (false for a flag the command does not have).
  bool Flag(std::string_view name) const;
};

using Action = std::function<ErrorPtr(const Invocation&)>;
// Completes the positional arguments of a command: the arguments typed so far and the word under
// the cursor.
using ArgCompleter =
    std::function<Completions(Command& command, std::span<const std::string_view> args, std::string_view word)>;

// One node of the tree. The descriptive fields are plain data set before the command joins a tree;
// the links are kept by the tree itself.
class Command {
 public:
  std::string usage;  // the first word is the command's name
  std::vector<std::string> aliases;
  std::string short_help;
  std::string long_help;  // shown by help in place of short_help when set
  bool hidden = false;
  bool suggested = true;          // offered as a suggestion for a mistyped name
  bool flags_not_parsed = false;  // every word is an argument
  ArgRule arg_rule = ArgRule::kUnchecked;
  std::size_t min_args = 0;
  std::vector<BoolFlag> flags;  // the flags registered so far
  Action action;                // none: running the command prints its help
  ArgCompleter complete_args;

  Command() = default;
  Command(std::string usage_text, std::string short_text)
      : usage(std::move(usage_text)), short_help(std::move(short_text)) {}
  Command(const Command&) = delete;
  Command& operator=(const Command&) = delete;

  std::string_view Name() const;
  // The names from the root down to this command, separated by blanks.
  std::string Path() const;
  Command* Parent() const { return parent_; }
  Command& Root();

  // Children in registration order.
  const std::vector<std::unique_ptr<Command>>& Children() const { return children_; }
  Command& Add(std::unique_ptr<Command> child);
  // Detaches `child` from this command and hands it back (null when it is not a child).
  std::unique_ptr<Command> Remove(const Command& child);
  // The child whose name or one of whose aliases is exactly `name`.
  Command* FindChild(std::string_view name) const;

  const BoolFlag* FindFlag(std::string_view name) const;
  const BoolFlag* FindShorthand(char letter) const;
  // Registers -h/--help ("help for <name>") unless the command already has it.
  void RegisterHelpFlag();

  // Shown in listings: not hidden, and runnable or with listed children of its own.
  bool Listed() const;
  // The listed children sorted by name.
  std::vector<Command*> ListedChildren() const;

 private:
  Command* parent_ = nullptr;
  std::vector<std::unique_ptr<Command>> children_;
};

// Which command a command line names, and the words left for it.
struct Selection {
  Command* command = nullptr;
  std::string_view called_as;
  std::vector<std::string_view> words;
  ErrorPtr error;  // an unknown command word at the root
};

// Walks down from `root`, one name word at a time. Flags are told apart from names only by what
// each command has registered so far.
Selection Select(Command& root, std::span<const std::string_view> words);

// Parses the words against the command's registered flags.
ParsedFlags ParseFlags(const Command& command, std::span<const std::string_view> words);

// The help text and the usage text of a command.
std::string RenderHelp(const Command& command);
std::string RenderUsage(const Command& command);

// Children of `parent` that look like a mistyping of `word`, in registration order.
std::vector<std::string> Suggestions(const Command& parent, std::string_view word);

// Registers the help flag, parses, and runs the command or prints its help.
ErrorPtr RunCommand(Command& command, std::string_view called_as, std::span<const std::string_view> words,
                    Output& out, Output& err);

// The request command's name and its alias that asks for candidates without descriptions.
inline constexpr std::string_view kRequestCommandName = "__complete";
inline constexpr std::string_view kRequestCommandNoDescName = "__completeNoDesc";

// Appends `help` and `completion` (with a subcommand per shell) to the root, unless present.
void AddAutomaticCommands(Command& root);

// The answer to a completion request for the typed `words` (the last one is under the cursor).
// `diagnostic` receives lines for standard error.
Completions Complete(Command& root, std::span<const std::string_view> words, std::string& diagnostic);

// The directive bits in words.
std::string DirectiveText(unsigned directive);

// Runs a command line against the tree: adds the automatic commands, selects and runs.
ErrorPtr Execute(Command& root, std::span<const std::string_view> args, Output& out, Output& err);

}  // namespace dravik::cli
