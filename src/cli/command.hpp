// SPDX-License-Identifier: MIT
// A small command layer: a tree of commands as constant data and the functions that select, parse,
// render help for and run them. The automatic `help`, `completion` and completion-request commands
// are children of every root by the rules of selection; nothing edits a tree while it runs.
//
// The layer never prints an error and never exits: every failure comes back to the caller as one
// error value. Help texts and completion answers go to the output sinks it is handed.
#pragma once

#include <dravik/errors.hpp>

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "input_buffer.hpp"

namespace dravik::cli {

// Where text goes. A sink may buffer; Write and Flush report a lost write as an error value.
class Output {
 public:
  virtual ~Output() = default;
  virtual ErrorPtr Write(std::string_view data) = 0;
  virtual ErrorPtr Flush() { return nullptr; }
};

// Where a command reads its standard input from.
class Input {
 public:
  virtual ~Input() = default;
  // Reads everything up to the end of the input into `text`, or fails with the system's description.
  virtual ErrorPtr ReadAll(std::string& text) = 0;
  // The same into memory of the caller's own: once this returns, nothing the input does changes
  // the bytes. By default a copy of what ReadAll gives.
  virtual ErrorPtr ReadInto(InputBuffer& text);
};

// A boolean flag: true when given bare, or set with --name=value / -x=value.
struct BoolFlag {
  std::string_view name;        // long name, typed as --name
  char shorthand = '\0';        // one-letter form typed as -x, or '\0' for none
  std::string_view description;
  bool names_command = false;   // the command's name follows the description ("help for run")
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

struct Command;
class CommandPath;
struct Invocation;

using Action = ErrorPtr (*)(const Invocation&);
// Completes the positional arguments of the command at the end of `path`: the arguments typed so
// far and the word under the cursor.
using ArgCompleter = Completions (*)(const CommandPath& path, std::span<const std::string_view> args,
                                     std::string_view word);

// One node of a tree, meant to be constant data.
struct Command {
  std::string_view usage;  // the first word is the command's name
  std::string_view short_help;
  std::string_view long_help = {};  // shown by help in place of short_help when set
  // A long description that names the program, made from the root's name; used instead of long_help.
  std::string (*program_help)(std::string_view program) = nullptr;
  std::span<const BoolFlag> flags = {};  // the command's own; the help flag comes when it runs
  std::span<const Command* const> children = {};  // in registration order
  std::span<const std::string_view> aliases = {};
  ArgRule arg_rule = ArgRule::kUnchecked;
  std::size_t min_args = 0;
  Action action = nullptr;  // none: running the command prints its help
  ArgCompleter complete_args = nullptr;
  bool hidden = false;
  bool suggested = true;          // offered as a suggestion for a mistyped name
  bool flags_not_parsed = false;  // every word is an argument

  constexpr std::string_view Name() const { return usage.substr(0, usage.find(' ')); }
};

// The commands from a root down to one of them.
class CommandPath {
 public:
  explicit CommandPath(const Command& root) : commands_{&root} {}

  const Command& Root() const { return *commands_.front(); }
  const Command& Last() const { return *commands_.back(); }
  bool AtRoot() const { return commands_.size() == 1; }
  void Push(const Command& child) { commands_.push_back(&child); }
  // The names from the root down, separated by blanks; `up` leaves out that many at the end.
  std::string Text(std::size_t up = 0) const;

 private:
  std::vector<const Command*> commands_;
};

// Which commands selection may land on. A command line may name the completion request command;
// a help topic may not, so that users never meet it.
enum class Scope { kCommandLine, kHelpTopic };

// The children of the command at the end of `path` that `scope` lets selection find, in
// registration order: a root's own, then the automatic ones. Listings take the help-topic scope.
std::vector<const Command*> Children(const CommandPath& path, Scope scope = Scope::kHelpTopic);

// Shown in listings: not hidden, and runnable or with listed children of its own.
bool Listed(const Command& command);

// The listed children of the command at the end of `path`, sorted by name.
std::vector<const Command*> ListedChildren(const CommandPath& path);

// The flags a command has while it runs: its own, then -h/--help unless it has a "help" of its own.
std::vector<BoolFlag> RunningFlags(const Command& command);

// A flag's description as help shows it.
std::string Describe(const BoolFlag& flag, const Command& command);

// Which command a command line names, and the words left for it.
struct Selection {
  CommandPath path;
  std::string_view called_as;  // the name or alias the last command was selected by
  std::vector<std::string_view> words;
  ErrorPtr error;  // an unknown command word at the root
};

// Walks down from `root`, one name word at a time. Flags are told apart from names by the flags
// each command declares: its help flag only exists once it runs.
Selection Select(const Command& root, std::span<const std::string_view> words,
                 Scope scope = Scope::kCommandLine);

// The result of parsing flags among a command's words.
struct ParsedFlags {
  std::vector<BoolFlag> flags;  // what the words were parsed against
  std::vector<bool> values;     // one per flag
  std::vector<std::string_view> args;  // the words that are not flags, in order
  bool terminated = false;      // a "--" ended the flags
  ErrorPtr error;               // the first parse error, if any

  // The value of flag `name` (false for a flag that is not there).
  bool Value(std::string_view name) const;
};

ParsedFlags ParseFlags(std::span<const BoolFlag> flags, std::span<const std::string_view> words);

// The words left to a selected command, parsed as it runs: against its running flags, or all of
// them arguments when it does not parse flags.
ParsedFlags ParseCommandWords(const Command& command, std::span<const std::string_view> words);

// The help text of the command at the end of `path` as it runs, and its usage text as it stands
// before it runs (without the help flag).
std::string RenderHelp(const CommandPath& path);
std::string RenderUsage(const CommandPath& path);

// Children of the root that look like a mistyping of `word`, in registration order.
std::vector<std::string_view> Suggestions(const Command& root, std::string_view word);

// What an action gets to work with.
struct Invocation {
  const CommandPath& path;
  std::string_view called_as;
  const ParsedFlags& parsed;
  Input& in;
  Output& out;
  Output& err;

  const Command& command() const { return path.Last(); }
  std::span<const std::string_view> args() const { return parsed.args; }
  bool Flag(std::string_view name) const { return parsed.Value(name); }
};

// Parses the words and runs the command at the end of `path`, or prints its help.
ErrorPtr RunCommand(const CommandPath& path, std::string_view called_as, std::span<const std::string_view> words,
                    Input& in, Output& out, Output& err);

// Runs a command line against the tree: selects and runs.
ErrorPtr Execute(const Command& root, std::span<const std::string_view> args, Input& in, Output& out, Output& err);

}  // namespace dravik::cli
