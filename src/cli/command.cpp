// SPDX-License-Identifier: MIT
#include "command.hpp"

#include <dravik/quote.hpp>

#include <algorithm>
#include <array>
#include <iterator>
#include <new>
#include <numeric>
#include <optional>
#include <string>
#include <utility>

#include "completion.hpp"

namespace dravik::cli {

namespace {

// Turns the words of a command line into a call of one command's action, and renders help and
// usage text for a node of the command tree. Execute lets Select walk down the tree, taking one
// name word out of the list per step, and hands the remaining words to RunCommand, which parses
// flags, answers a help request, checks the arguments and calls the action. The tree is read
// through const pointers; the help, completion and request commands are joined to a root's
// children at lookup. Failures travel back as ErrorPtr values, where null means success.
constexpr std::size_t kMinNameColumn = 11;
constexpr std::size_t kMaxSuggestionDistance = 2;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The result is a view into the caller's text, so it must be used before that text goes away; a
// temporary lives until the end of the full expression it is passed in.
std::string_view TrimRight(std::string_view text) {
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

// Folds ASCII letters only, byte by byte, so the result has the same length and does not depend on
// the locale.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Byte-wise edit distance; insertion, deletion and replacement each cost one.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  // One row is enough: before round i it holds the distances from the first i bytes of `a` to each
  // prefix of `b`. From "ab" to "b" the row goes from 0 1 to 1 1 to 2 1, and the last cell gives
  // distance 1.
  std::vector<std::size_t> row(b.size() + 1);
  std::iota(row.begin(), row.end(), std::size_t{0});
  for (std::size_t i = 0; i < a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i + 1;
    for (std::size_t j = 0; j < b.size(); ++j) {
      // The old cell is saved before it is overwritten, because the next column needs it as its
      // diagonal.
      const std::size_t above = row[j + 1];
      row[j + 1] = std::min({above + 1, row[j] + 1, diagonal + (a[i] == b[j] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// ---- The automatic commands every root has ------------------------------------------------------

std::string HelpLongHelp(std::string_view program) {
  return "Help provides help for any command in the application.\nSimply type " + std::string(program) +
         " help [path to command] for full details.";
}

// Select's error serves only as a signal here; its message is replaced by the help topic text and
// the usage of the root. The unknown topic itself is not returned as an error, just a failed
// write. Below the root Select reports no unknown word, so "help completion nosuch" shows the help
// for completion.
ErrorPtr HelpAction(const Invocation& run) {
  const Selection found = Select(run.path.Root(), run.args(), Scope::kHelpTopic);
  if (found.error) {
    const std::vector<std::string> topic(run.args().begin(), run.args().end());
    std::string text = "Unknown help topic " + QuoteList(topic) + "\n";
    text += RenderUsage(CommandPath(run.path.Root()));
    return run.err.Write(text);
  }
  return run.out.Write(RenderHelp(found.path));
}

constexpr Command kHelpCommand{
    .usage = "help [command]",
    .short_help = "Help about any command",
    .program_help = HelpLongHelp,
    .arg_rule = ArgRule::kAny,
    .action = HelpAction,
    .complete_args = CompleteHelpPath,
    .suggested = false,
};

// Only the addresses are taken, so the commands defined with the completion code need no more than
// a declaration at this point.
constexpr const Command* kAutomatic[] = {&kHelpCommand, &kCompletionCommand};
constexpr const Command* kAutomaticWithRequest[] = {&kHelpCommand, &kCompletionCommand, &kRequestCommand};

// The description ends in a blank because Describe appends the command's name directly after it.
constexpr BoolFlag kHelpFlag{"help", 'h', "help for ", true};

// The children of the command at the end of `path`, in two runs: its own and the automatic ones.
std::array<std::span<const Command* const>, 2> ChildGroups(const CommandPath& path, Scope scope) {
  // The automatic commands hang off the root alone; a deeper command has just its declared
  // children.
  if (!path.AtRoot()) return {path.Last().children, {}};
  if (scope == Scope::kCommandLine) return {path.Last().children, kAutomaticWithRequest};
  return {path.Last().children, kAutomatic};
}

// The child whose name or one of whose aliases is exactly `name`.
const Command* FindChild(const CommandPath& path, Scope scope, std::string_view name) {
  // The root's own group comes first and the first match wins, so a tree that declares its own
  // "help" gets that one instead of the automatic command.
  for (const auto group : ChildGroups(path, scope)) {
    for (const Command* child : group) {
      if (child->Name() == name) return child;
      if (std::find(child->aliases.begin(), child->aliases.end(), name) != child->aliases.end()) return child;
    }
  }
  return nullptr;
}

// ---- Flags -----------------------------------------------------------------------------------------

const BoolFlag* FindFlag(std::span<const BoolFlag> flags, std::string_view name) {
  for (const BoolFlag& flag : flags) {
    if (flag.name == name) return &flag;
  }
  return nullptr;
}

const BoolFlag* FindShorthand(std::span<const BoolFlag> flags, char letter) {
  // '\0' marks a flag without a one-letter form, so searching for it would match the first such
  // flag.
  if (letter == '\0') return nullptr;
  for (const BoolFlag& flag : flags) {
    if (flag.shorthand == letter) return &flag;
  }
  return nullptr;
}

// The flag's forms as help shows them: "-h, --help" or "--name".
std::string FlagForms(const BoolFlag& flag) {
  std::string out;
  if (flag.shorthand != '\0') {
    out += '-';
    out += flag.shorthand;
    out += ", ";
  }
  out += "--";
  out += flag.name;
  return out;
}

// Accepts exactly the listed spellings, so "tRUE" and an empty text are refused. On refusal
// `value` keeps what it held.
bool ParseBoolValue(std::string_view text, bool& value) {
  static constexpr std::string_view kTrue[] = {"1", "t", "T", "TRUE", "true", "True"};
  static constexpr std::string_view kFalse[] = {"0", "f", "F", "FALSE", "false", "False"};
  if (std::find(std::begin(kTrue), std::end(kTrue), text) != std::end(kTrue)) {
    value = true;
    return true;
  }
  if (std::find(std::begin(kFalse), std::end(kFalse), text) != std::end(kFalse)) {
    value = false;
    return true;
  }
  return false;
}

// `flag` must be an element of `parsed.flags`, not a copy, because its position there is computed
// from its address and used as the index into `values`. A flag given twice keeps the later value.
ErrorPtr SetFlag(const BoolFlag& flag, std::string_view value, bool has_value, ParsedFlags& parsed) {
  bool on = true;
  if (has_value && !ParseBoolValue(value, on)) {
    return MakeError("invalid argument " + Quote(value) + " for " + Quote(FlagForms(flag)) +
                     " flag: not a boolean; use 1, t, T, TRUE, true, True, 0, f, F, FALSE, false or False");
  }
  parsed.values[static_cast<std::size_t>(&flag - parsed.flags.data())] = on;
  return nullptr;
}

// "--name" or "--name=value".
ErrorPtr ParseLongFlag(std::string_view word, ParsedFlags& parsed) {
  // ParseFlags handles a bare "--" before it calls this, so at least one character follows the
  // dashes and front() has something to read.
  std::string_view rest = word.substr(2);
  if (rest.front() == '-' || rest.front() == '=') return MakeError("bad flag syntax: " + std::string(word));
  const std::size_t eq = rest.find('=');
  // Without a '=' `eq` is npos and the name is the whole rest. "--help=" does carry a value, an
  // empty one, which SetFlag turns into an error rather than reading it as a bare flag.
  const std::string_view name = rest.substr(0, eq);
  const BoolFlag* flag = FindFlag(parsed.flags, name);
  if (flag == nullptr) return MakeError("unknown flag: --" + std::string(name));
  const bool has_value = eq != std::string_view::npos;
  return SetFlag(*flag, has_value ? rest.substr(eq + 1) : std::string_view{}, has_value, parsed);
}

// A group of one-letter flags such as "-h", "-hx" or "-h=false".
ErrorPtr ParseShorthandGroup(std::string_view word, ParsedFlags& parsed) {
  std::string_view letters = word.substr(1);
  while (!letters.empty()) {
    const BoolFlag* flag = FindShorthand(parsed.flags, letters.front());
    if (flag == nullptr) {
      // The message shows what is left of the group, not the whole word: for "-hz" with only h
      // declared, h is set first and the error names -z.
      return MakeError("unknown shorthand flag: " + QuoteChar(letters) + " in -" + std::string(letters));
    }
    // "-h=" has nothing after the '=', so the '=' is read as the next letter of the group.
    if (letters.size() > 2 && letters[1] == '=') return SetFlag(*flag, letters.substr(2), true, parsed);
    // A letter without a value is set to true and the loop goes on, so "-hx" sets both flags; a
    // value, as in "-h=false", takes the rest of the word and ends the group.
    if (auto err = SetFlag(*flag, {}, false, parsed)) return err;
    letters.remove_prefix(1);
  }
  return nullptr;
}

// ---- Selection ------------------------------------------------------------------------------------

// The position of the first word that may name a subcommand of `command`. A flag that is not one
// the command declares is taken to carry the next word as its value, as long as a word remains
// after that one.
std::optional<std::size_t> FirstNameWord(const Command& command, std::span<const std::string_view> words) {
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string_view word = words[i];
    // Everything after "--" is an argument, so no name is looked for beyond it.
    if (word == "--") break;
    // An empty word is a word, so a script's empty variable is not taken for no word at all.
    if (!word.starts_with('-')) return i;
    const bool has_eq = word.find('=') != std::string_view::npos;
    const bool long_with_value = word.starts_with("--") && FindFlag(command.flags, word.substr(2)) == nullptr;
    const bool short_with_value =
        !word.starts_with("--") && word.size() == 2 && FindShorthand(command.flags, word[1]) == nullptr;
    if (!has_eq && (long_with_value || short_with_value)) {
      // With "-x a b" and no x declared, two words follow, so "a" is skipped as the value and "b"
      // is returned. With "-x a" a single word follows and the search ends without a name.
      if (words.size() - i - 1 < 2) break;
      ++i;
    }
  }
  return std::nullopt;
}

std::string SuggestionText(const Command& root, std::string_view word) {
  const std::vector<std::string_view> names = Suggestions(root, word);
  if (names.empty()) return {};
  std::string out = "\n\nDid you mean this?\n";
  for (const std::string_view name : names) {
    out += '\t';
    out += name;
    out += '\n';
  }
  return out;
}

// kUnchecked passes here because Select is where a stray word at the root of such a tree becomes
// an error.
ErrorPtr CheckArgs(const CommandPath& path, std::span<const std::string_view> args) {
  const Command& command = path.Last();
  switch (command.arg_rule) {
    case ArgRule::kNone:
      if (!args.empty()) return MakeError("unknown command " + Quote(args.front()) + " for " + Quote(path.Text()));
      return nullptr;
    case ArgRule::kAtLeast:
      if (args.size() < command.min_args) {
        return MakeError("requires at least " + std::to_string(command.min_args) + " arg(s), only received " +
                         std::to_string(args.size()));
      }
      return nullptr;
    case ArgRule::kUnchecked:
    case ArgRule::kAny:
      return nullptr;
  }
  // Each enumerator returns inside the switch; this line is reached only by a value outside them.
  return nullptr;
}

// ---- Help -----------------------------------------------------------------------------------------

std::string UsageLine(const CommandPath& path, std::span<const BoolFlag> flags) {
  std::string line;
  if (!path.AtRoot()) {
    // The usage string starts with the command's own name, so the path is printed without its last
    // element. At the root that prefix would be empty and leave a leading blank, hence the test.
    line = path.Text(1);
    line += ' ';
  }
  line += path.Last().usage;
  // A usage string that already places "[flags]" itself does not get it a second time.
  if (!flags.empty() && line.find("[flags]") == std::string::npos) line += " [flags]";
  return line;
}

// One line per flag sorted by name, descriptions aligned three blanks after the longest form.
std::string FlagTable(const Command& command, std::span<const BoolFlag> flags) {
  std::vector<const BoolFlag*> sorted;
  // Pointers are sorted instead of the flags, which leaves the caller's order alone.
  for (const BoolFlag& flag : flags) sorted.push_back(&flag);
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const BoolFlag* a, const BoolFlag* b) { return a->name < b->name; });
  std::vector<std::string> forms;
  std::size_t width = 0;
  for (const BoolFlag* flag : sorted) {
    // Six blanks stand in for two blanks plus "-h, ", so the long names line up whether or not a
    // flag has a letter.
    std::string form = (flag->shorthand != '\0' ? "  " : "      ") + FlagForms(*flag);
    width = std::max(width, form.size());
    forms.push_back(std::move(form));
  }
  std::string out;
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    out += forms[i];
    // "  -h, --help" has 12 characters and "      --no-descriptions" has 23, so with both in the
    // table the first gets 23 - 12 + 3 = 14 blanks and the second gets 3.
    out.append(width - forms[i].size() + 3, ' ');
    out += Describe(*sorted[i], command);
    out += '\n';
  }
  return out;
}

// The flags come from the caller because the two renderers differ: RenderUsage passes the declared
// ones, RenderHelp the running ones with the help flag. Each section brings its own leading line
// breaks, so a section that is left out leaves no gap.
std::string Usage(const CommandPath& path, std::span<const BoolFlag> flags) {
  const Command& command = path.Last();
  const std::vector<const Command*> listed = ListedChildren(path);
  std::string out = "Usage:";
  if (command.action) {
    out += "\n  ";
    out += UsageLine(path, flags);
  }
  if (!listed.empty()) {
    out += "\n  " + path.Text() + " [command]";
    // The column is as wide as the longest name of any child, listed or not.
    std::size_t width = kMinNameColumn;
    for (const Command* child : Children(path)) width = std::max(width, child->Name().size());
    out += "\n\nAvailable Commands:";
    for (const Command* child : listed) {
      out += "\n  ";
      out += child->Name();
      // The width is at least any child's name length, so the subtraction cannot wrap. With a
      // width of 13 from "json-to-flags", "help" is followed by 13 - 4 + 1 = 10 blanks.
      out.append(width - child->Name().size() + 1, ' ');
      out += child->short_help;
    }
  }
  if (!flags.empty()) {
    out += "\n\nFlags:\n";
    // The table ends in a line break of its own; trimming it lets the final '\n' below end the
    // text exactly once.
    out += TrimRight(FlagTable(command, flags));
  }
  if (!listed.empty()) out += "\n\nUse \"" + path.Text() + " [command] --help\" for more information about a command.";
  out += '\n';
  return out;
}

}  // namespace

ErrorPtr Input::ReadInto(InputBuffer& text) {
  std::string read;
  if (auto err = ReadAll(read)) return err;
  if (!text.Assign(read)) throw std::bad_alloc();
  return nullptr;
}

std::string CommandPath::Text(std::size_t up) const {
  std::string out;
  // Adding `up` on the left instead of subtracting it from the size keeps an `up` larger than the
  // path from wrapping around; the result is then empty.
  for (std::size_t i = 0; i + up < commands_.size(); ++i) {
    if (i > 0) out += ' ';
    out += commands_[i]->Name();
  }
  return out;
}

std::vector<const Command*> Children(const CommandPath& path, Scope scope) {
  std::vector<const Command*> out;
  for (const auto group : ChildGroups(path, scope)) out.insert(out.end(), group.begin(), group.end());
  return out;
}

// A hidden command is left out before its children are looked at, so hiding a group takes its
// listing away as a whole. The recursion ends because a tree has no cycles; a command must not be
// its own descendant.
bool Listed(const Command& command) {
  if (command.hidden) return false;
  if (command.action) return true;
  return std::any_of(command.children.begin(), command.children.end(),
                     [](const Command* child) { return Listed(*child); });
}

std::vector<const Command*> ListedChildren(const CommandPath& path) {
  std::vector<const Command*> out = Children(path);
  std::erase_if(out, [](const Command* child) { return !Listed(*child); });
  std::stable_sort(out.begin(), out.end(),
                   [](const Command* a, const Command* b) { return a->Name() < b->Name(); });
  return out;
}

// A command that declares its own "help" gets no second one. If it uses the letter h for another
// flag, the added help flag keeps only its long form, so a letter still finds one flag.
std::vector<BoolFlag> RunningFlags(const Command& command) {
  std::vector<BoolFlag> flags(command.flags.begin(), command.flags.end());
  if (FindFlag(flags, kHelpFlag.name) == nullptr) {
    BoolFlag help = kHelpFlag;
    if (FindShorthand(flags, help.shorthand) != nullptr) help.shorthand = '\0';
    flags.push_back(help);
  }
  return flags;
}

std::string Describe(const BoolFlag& flag, const Command& command) {
  std::string out(flag.description);
  if (flag.names_command) out += command.Name();
  return out;
}

Selection Select(const Command& root, std::span<const std::string_view> words, Scope scope) {
  // The words are copied so that names can be taken out while the caller's list stays as it is;
  // the views still point to the caller's text.
  Selection selection{CommandPath(root), {}, {words.begin(), words.end()}, nullptr};
  for (;;) {
    const Command& current = selection.path.Last();
    // Each round scans from the front again, because flags before the name are now judged by the
    // newly selected command's declarations. Each successful round removes one word, so the loop
    // ends.
    const std::optional<std::size_t> at = FirstNameWord(current, selection.words);
    if (!at) break;
    const std::string_view name = selection.words[*at];
    const Command* next = FindChild(selection.path, scope, name);
    if (next == nullptr) {
      // Below the root, or under another argument rule, an unmatched word is no error here; it
      // stays in `words` and CheckArgs decides about it later.
      if (selection.path.AtRoot() && current.arg_rule == ArgRule::kUnchecked) {
        selection.error = MakeError("unknown command " + Quote(name) + " for " + Quote(current.Name()) +
                                    SuggestionText(current, name));
      }
      break;
    }
    // Only the name goes. From "--help=false json-to-flags x" the words left are "--help=false"
    // and "x", so a flag typed before the name still reaches the command.
    selection.words.erase(selection.words.begin() + static_cast<std::ptrdiff_t>(*at));
    selection.path.Push(*next);
    selection.called_as = name;
  }
  return selection;
}

bool ParsedFlags::Value(std::string_view name) const {
  const BoolFlag* flag = FindFlag(flags, name);
  return flag != nullptr && values[static_cast<std::size_t>(flag - flags.data())];
}

ParsedFlags ParseFlags(std::span<const BoolFlag> flags, std::span<const std::string_view> words) {
  ParsedFlags parsed;
  // The flags are copied in and `values` is given the same length before any word is parsed, since
  // SetFlag and Value use one index for both.
  parsed.flags.assign(flags.begin(), flags.end());
  parsed.values.assign(flags.size(), false);
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string_view word = words[i];
    if (word == "--") {
      parsed.terminated = true;
      parsed.args.insert(parsed.args.end(), words.begin() + static_cast<std::ptrdiff_t>(i) + 1, words.end());
      break;
    }
    // An empty word and a lone "-" count as arguments. The length test also guarantees that
    // word[1] below exists.
    if (word.size() < 2 || word.front() != '-') {
      parsed.args.push_back(word);
      continue;
    }
    parsed.error = word[1] == '-' ? ParseLongFlag(word, parsed) : ParseShorthandGroup(word, parsed);
    // Parsing stops at the first error, so `args` and `values` then cover just the words before
    // it.
    if (parsed.error) break;
  }
  return parsed;
}

ParsedFlags ParseCommandWords(const Command& command, std::span<const std::string_view> words) {
  // For a command that does not parse flags the result has no flags at all, so Value("help") is
  // false and "--help" reaches its action as an ordinary argument.
  if (!command.flags_not_parsed) return ParseFlags(RunningFlags(command), words);
  ParsedFlags parsed;
  parsed.args.assign(words.begin(), words.end());
  return parsed;
}

std::string RenderUsage(const CommandPath& path) { return Usage(path, path.Last().flags); }

std::string RenderHelp(const CommandPath& path) {
  const Command& command = path.Last();
  std::string out;
  const std::string description = command.program_help != nullptr ? command.program_help(path.Root().Name())
                                  : command.long_help.empty()     ? std::string(command.short_help)
                                                                  : std::string(command.long_help);
  if (!description.empty()) {
    out += TrimRight(description);
    out += "\n\n";
  }
  // A command with neither an action nor children shows its description alone. A root has the
  // automatic children, so its usage is shown in any case.
  if (command.action || !Children(path).empty()) out += Usage(path, RunningFlags(command));
  return out;
}

std::vector<std::string_view> Suggestions(const Command& root, std::string_view word) {
  const std::string typed = Lower(word);
  std::vector<std::string_view> out;
  for (const Command* child : Children(CommandPath(root))) {
    if (!child->suggested || !Listed(*child)) continue;
    const std::string name = Lower(child->Name());
    // The prefix test catches short beginnings that the distance refuses: "json" is 9 insertions
    // away from "json-to-flags" but starts it. An empty word is a prefix of each name, so it
    // passes for every child that gets this far.
    if (EditDistance(typed, name) <= kMaxSuggestionDistance || name.starts_with(typed)) out.push_back(child->Name());
  }
  return out;
}

ErrorPtr RunCommand(const CommandPath& path, std::string_view called_as, std::span<const std::string_view> words,
                    Input& in, Output& out, Output& err) {
  const Command& command = path.Last();
  const ParsedFlags parsed = ParseCommandWords(command, words);
  if (parsed.error) return parsed.error;
  // Help is answered before the arguments are checked, so --help works even with a wrong number of
  // them. A parse error comes earlier still and wins over --help.
  if (parsed.Value(kHelpFlag.name) || !command.action) return out.Write(RenderHelp(path));
  if (auto error = CheckArgs(path, parsed.args)) return error;
  // The Invocation refers to the path and to the local `parsed`, so an action must not keep it, or
  // its argument span, after returning.
  return command.action(Invocation{path, called_as, parsed, in, out, err});
}

ErrorPtr Execute(const Command& root, std::span<const std::string_view> args, Input& in, Output& out, Output& err) {
  const Selection selection = Select(root, args);
  // A word unknown at the root ends the run here, before any flag is parsed or output written.
  if (selection.error) return selection.error;
  return RunCommand(selection.path, selection.called_as, selection.words, in, out, err);
}

}  // namespace dravik::cli
