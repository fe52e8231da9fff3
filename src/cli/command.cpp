#include "cli/command.hpp"

#include <algorithm>
#include <numeric>
#include <string>
#include <utility>

#include "cli/completion_scripts.hpp"
#include "dravik/quote.hpp"

namespace dravik::cli {

namespace {

constexpr std::size_t kMinNameColumn = 11;
constexpr std::size_t kMaxSuggestionDistance = 2;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::string_view TrimRight(std::string_view text) {
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

std::string_view Trim(std::string_view text) {
  text = TrimRight(text);
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  return text;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Byte-wise edit distance; insertion, deletion and replacement each cost one.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  std::iota(row.begin(), row.end(), std::size_t{0});
  for (std::size_t i = 0; i < a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i + 1;
    for (std::size_t j = 0; j < b.size(); ++j) {
      const std::size_t above = row[j + 1];
      row[j + 1] = std::min({above + 1, row[j] + 1, diagonal + (a[i] == b[j] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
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

std::size_t FlagIndex(const Command& command, const BoolFlag* flag) {
  return static_cast<std::size_t>(flag - command.flags.data());
}

ErrorPtr SetFlag(const Command& command, const BoolFlag& flag, std::string_view value, bool has_value,
                 ParsedFlags& parsed) {
  bool on = true;
  if (has_value && !ParseBoolValue(value, on)) {
    return MakeError("invalid argument " + Quote(value) + " for " + Quote(FlagForms(flag)) +
                     " flag: not a boolean; use 1, t, T, TRUE, true, True, 0, f, F, FALSE, false or False");
  }
  const std::size_t i = FlagIndex(command, &flag);
  parsed.values[i] = on;
  parsed.given[i] = true;
  return nullptr;
}

// "--name" or "--name=value".
ErrorPtr ParseLongFlag(const Command& command, std::string_view word, ParsedFlags& parsed) {
  std::string_view rest = word.substr(2);
  if (rest.front() == '-' || rest.front() == '=') return MakeError("bad flag syntax: " + std::string(word));
  const std::size_t eq = rest.find('=');
  const std::string_view name = rest.substr(0, eq);
  const BoolFlag* flag = command.FindFlag(name);
  if (flag == nullptr) return MakeError("unknown flag: --" + std::string(name));
  const bool has_value = eq != std::string_view::npos;
  return SetFlag(command, *flag, has_value ? rest.substr(eq + 1) : std::string_view{}, has_value, parsed);
}

// A group of one-letter flags such as "-h", "-hx" or "-h=false".
ErrorPtr ParseShorthandGroup(const Command& command, std::string_view word, ParsedFlags& parsed) {
  std::string_view letters = word.substr(1);
  while (!letters.empty()) {
    const BoolFlag* flag = command.FindShorthand(letters.front());
    if (flag == nullptr) {
      return MakeError("unknown shorthand flag: " + QuoteChar(letters) + " in -" + std::string(letters));
    }
    // "-h=" has nothing after the '=', so the '=' is read as the next letter of the group.
    if (letters.size() > 2 && letters[1] == '=') {
      return SetFlag(command, *flag, letters.substr(2), true, parsed);
    }
    if (auto err = SetFlag(command, *flag, {}, false, parsed)) return err;
    letters.remove_prefix(1);
  }
  return nullptr;
}

// Positions of the words that may name a subcommand of `command`. A flag that is not a registered
// boolean is assumed to take the next word as its value, as long as a word remains after that one.
std::vector<std::size_t> NameWordPositions(const Command& command, std::span<const std::string_view> words) {
  std::vector<std::size_t> positions;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string_view word = words[i];
    if (word == "--") break;
    if (word.starts_with('-')) {
      const bool has_eq = word.find('=') != std::string_view::npos;
      const bool long_with_value = word.starts_with("--") && command.FindFlag(word.substr(2)) == nullptr;
      const bool short_with_value =
          !word.starts_with("--") && word.size() == 2 && command.FindShorthand(word[1]) == nullptr;
      if (!has_eq && (long_with_value || short_with_value)) {
        if (words.size() - i - 1 < 2) break;
        ++i;
      }
      continue;
    }
    if (!word.empty()) positions.push_back(i);
  }
  return positions;
}

std::string SuggestionText(const Command& parent, std::string_view word) {
  const std::vector<std::string> names = Suggestions(parent, word);
  if (names.empty()) return {};
  std::string out = "\n\nDid you mean this?\n";
  for (const std::string& name : names) {
    out += '\t';
    out += name;
    out += '\n';
  }
  return out;
}

ErrorPtr CheckArgs(const Command& command, std::span<const std::string_view> args) {
  switch (command.arg_rule) {
    case ArgRule::kNone:
      if (!args.empty()) {
        return MakeError("unknown command " + Quote(args.front()) + " for " + Quote(command.Path()));
      }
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
  return nullptr;
}

std::string UsageLine(const Command& command) {
  std::string line;
  if (const Command* parent = command.Parent()) {
    line = parent->Path();
    line += ' ';
  }
  line += command.usage;
  if (!command.flags.empty() && line.find("[flags]") == std::string::npos) line += " [flags]";
  return line;
}

// One line per flag sorted by name, descriptions aligned three blanks after the longest form.
std::string FlagTable(const std::vector<BoolFlag>& flags) {
  std::vector<const BoolFlag*> sorted;
  sorted.reserve(flags.size());
  for (const BoolFlag& flag : flags) sorted.push_back(&flag);
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const BoolFlag* a, const BoolFlag* b) { return a->name < b->name; });
  std::vector<std::string> forms;
  std::size_t width = 0;
  for (const BoolFlag* flag : sorted) {
    std::string form = flag->shorthand != '\0' ? "  " + FlagForms(*flag) : "      " + FlagForms(*flag);
    width = std::max(width, form.size());
    forms.push_back(std::move(form));
  }
  std::string out;
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    out += forms[i];
    out.append(width - forms[i].size() + 3, ' ');
    out += sorted[i]->description;
    out += '\n';
  }
  return out;
}

// The first line of a candidate, without its description when none are wanted, trimmed.
std::string_view CandidateLine(std::string_view candidate, bool descriptions) {
  if (!descriptions) candidate = candidate.substr(0, candidate.find('\t'));
  candidate = candidate.substr(0, candidate.find('\n'));
  return Trim(candidate);
}

Completions ChildCandidates(const Command& command, std::string_view word) {
  Completions answer;
  for (const Command* child : command.ListedChildren()) {
    answer.directive = kDirectiveNoFileComp;
    if (child->Name().starts_with(word)) {
      answer.candidates.push_back(std::string(child->Name()) + '\t' + child->short_help);
    }
  }
  return answer;
}

Completions FlagCandidates(const Command& command, std::string_view word) {
  std::vector<const BoolFlag*> sorted;
  for (const BoolFlag& flag : command.flags) sorted.push_back(&flag);
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const BoolFlag* a, const BoolFlag* b) { return a->name < b->name; });
  Completions answer;
  answer.directive = kDirectiveNoFileComp;
  for (const BoolFlag* flag : sorted) {
    const std::string long_form = "--" + flag->name;
    if (long_form.starts_with(word)) answer.candidates.push_back(long_form + '\t' + flag->description);
    if (flag->shorthand != '\0') {
      const std::string short_form = std::string("-") + flag->shorthand;
      if (short_form.starts_with(word)) answer.candidates.push_back(short_form + '\t' + flag->description);
    }
  }
  return answer;
}

Completions NoFileCompletions(Command&, std::span<const std::string_view>, std::string_view) {
  return Completions{{}, kDirectiveNoFileComp};
}

// `help` completes the command path typed after it.
Completions CompleteHelpPath(Command& help, std::span<const std::string_view> args, std::string_view word) {
  const Selection found = Select(help.Root(), args);
  if (found.error) return Completions{{}, kDirectiveNoFileComp};
  Completions answer = ChildCandidates(*found.command, word);
  answer.directive = kDirectiveNoFileComp;
  return answer;
}

ErrorPtr HelpAction(const Invocation& run) {
  Command& root = run.command.Root();
  const Selection found = Select(root, run.args);
  if (found.error) {
    std::vector<std::string> topic(run.args.begin(), run.args.end());
    std::string text = "Unknown help topic " + QuoteList(topic) + "\n";
    text += RenderUsage(root);
    return run.err.Write(text);
  }
  found.command->RegisterHelpFlag();
  return run.out.Write(RenderHelp(*found.command));
}

std::unique_ptr<Command> MakeHelpCommand(std::string_view program) {
  auto help = std::make_unique<Command>("help [command]", "Help about any command");
  help->long_help = "Help provides help for any command in the application.\nSimply type " + std::string(program) +
                    " help [path to command] for full details.";
  help->suggested = false;
  help->arg_rule = ArgRule::kAny;
  help->action = HelpAction;
  help->complete_args = CompleteHelpPath;
  return help;
}

std::unique_ptr<Command> MakeCompletionCommand(std::string_view program) {
  auto completion =
      std::make_unique<Command>("completion", "Generate the autocompletion script for the specified shell");
  completion->long_help = "Generate the autocompletion script for " + std::string(program) +
                          " for the specified shell.\n"
                          "See each sub-command's help for details on how to use the generated script.";
  completion->arg_rule = ArgRule::kNone;
  completion->complete_args = NoFileCompletions;
  for (std::string_view shell : kCompletionShells) {
    auto sub = std::make_unique<Command>(std::string(shell),
                                         "Generate the autocompletion script for " + std::string(shell));
    sub->long_help = CompletionLongHelp(shell, program);
    sub->arg_rule = ArgRule::kNone;
    sub->flags.push_back({"no-descriptions", '\0', "disable completion descriptions"});
    sub->complete_args = NoFileCompletions;
    sub->action = [shell, name = std::string(program)](const Invocation& run) {
      return run.out.Write(CompletionScript(shell, name, !run.Flag("no-descriptions")));
    };
    completion->Add(std::move(sub));
  }
  return completion;
}

ErrorPtr RequestAction(const Invocation& run) {
  std::string diagnostic;
  const Completions answer = Complete(run.command.Root(), run.args, diagnostic);
  const bool descriptions = run.called_as != kRequestCommandNoDescName;
  std::string text;
  for (const std::string& candidate : answer.candidates) {
    text += CandidateLine(candidate, descriptions);
    text += '\n';
  }
  text += ':';
  text += std::to_string(answer.directive);
  text += '\n';
  if (auto err = run.out.Write(text)) return err;
  diagnostic += "Completion ended with directive: " + DirectiveText(answer.directive) + "\n";
  return run.err.Write(diagnostic);
}

std::unique_ptr<Command> MakeRequestCommand() {
  auto request = std::make_unique<Command>(std::string(kRequestCommandName) + " [command-line]",
                                           "Request shell completion choices for the specified command-line");
  request->aliases.emplace_back(kRequestCommandNoDescName);
  request->hidden = true;
  request->suggested = false;
  request->flags_not_parsed = true;
  request->arg_rule = ArgRule::kAtLeast;
  request->min_args = 1;
  request->action = RequestAction;
  return request;
}

}  // namespace

bool Invocation::Flag(std::string_view name) const {
  const BoolFlag* flag = command.FindFlag(name);
  if (flag == nullptr) return false;
  const std::size_t i = FlagIndex(command, flag);
  return i < flags.values.size() && flags.values[i];
}

std::string_view Command::Name() const {
  const std::string_view text = usage;
  return text.substr(0, text.find(' '));
}

std::string Command::Path() const {
  if (parent_ == nullptr) return std::string(Name());
  return parent_->Path() + ' ' + std::string(Name());
}

Command& Command::Root() {
  Command* node = this;
  while (node->parent_ != nullptr) node = node->parent_;
  return *node;
}

Command& Command::Add(std::unique_ptr<Command> child) {
  child->parent_ = this;
  children_.push_back(std::move(child));
  return *children_.back();
}

std::unique_ptr<Command> Command::Remove(const Command& child) {
  const auto it = std::find_if(children_.begin(), children_.end(),
                               [&](const std::unique_ptr<Command>& c) { return c.get() == &child; });
  if (it == children_.end()) return nullptr;
  std::unique_ptr<Command> out = std::move(*it);
  children_.erase(it);
  out->parent_ = nullptr;
  return out;
}

Command* Command::FindChild(std::string_view name) const {
  for (const auto& child : children_) {
    if (child->Name() == name) return child.get();
    if (std::find(child->aliases.begin(), child->aliases.end(), name) != child->aliases.end()) return child.get();
  }
  return nullptr;
}

const BoolFlag* Command::FindFlag(std::string_view name) const {
  for (const BoolFlag& flag : flags) {
    if (flag.name == name) return &flag;
  }
  return nullptr;
}

const BoolFlag* Command::FindShorthand(char letter) const {
  if (letter == '\0') return nullptr;
  for (const BoolFlag& flag : flags) {
    if (flag.shorthand == letter) return &flag;
  }
  return nullptr;
}

void Command::RegisterHelpFlag() {
  if (FindFlag("help") != nullptr) return;
  flags.push_back({"help", FindShorthand('h') == nullptr ? 'h' : '\0', "help for " + std::string(Name())});
}

bool Command::Listed() const {
  if (hidden) return false;
  if (action) return true;
  return std::any_of(children_.begin(), children_.end(), [](const auto& child) { return child->Listed(); });
}

std::vector<Command*> Command::ListedChildren() const {
  std::vector<Command*> out;
  for (const auto& child : children_) {
    if (child->Listed()) out.push_back(child.get());
  }
  std::stable_sort(out.begin(), out.end(), [](const Command* a, const Command* b) { return a->Name() < b->Name(); });
  return out;
}

Selection Select(Command& root, std::span<const std::string_view> words) {
  Selection selection{&root, {}, {words.begin(), words.end()}, nullptr};
  for (;;) {
    Command& current = *selection.command;
    const std::vector<std::size_t> positions = NameWordPositions(current, selection.words);
    if (positions.empty()) break;
    const std::string_view name = selection.words[positions.front()];
    Command* next = current.FindChild(name);
    if (next == nullptr) {
      if (current.Parent() == nullptr && current.arg_rule == ArgRule::kUnchecked && !current.Children().empty()) {
        selection.error = MakeError("unknown command " + Quote(name) + " for " + Quote(current.Path()) +
                                    SuggestionText(current, name));
      }
      break;
    }
    selection.words.erase(selection.words.begin() + static_cast<std::ptrdiff_t>(positions.front()));
    selection.command = next;
    selection.called_as = name;
  }
  return selection;
}

ParsedFlags ParseFlags(const Command& command, std::span<const std::string_view> words) {
  ParsedFlags parsed;
  parsed.values.assign(command.flags.size(), false);
  parsed.given.assign(command.flags.size(), false);
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string_view word = words[i];
    if (word == "--") {
      parsed.terminated = true;
      parsed.args.insert(parsed.args.end(), words.begin() + static_cast<std::ptrdiff_t>(i) + 1, words.end());
      break;
    }
    if (word.size() < 2 || word.front() != '-') {
      parsed.args.push_back(word);
      continue;
    }
    parsed.error = word[1] == '-' ? ParseLongFlag(command, word, parsed) : ParseShorthandGroup(command, word, parsed);
    if (parsed.error) break;
  }
  return parsed;
}

std::string RenderUsage(const Command& command) {
  const std::vector<Command*> listed = command.ListedChildren();
  std::string out = "Usage:";
  if (command.action) {
    out += "\n  ";
    out += UsageLine(command);
  }
  if (!listed.empty()) {
    out += "\n  " + command.Path() + " [command]";
    std::size_t width = kMinNameColumn;
    for (const auto& child : command.Children()) width = std::max(width, child->Name().size());
    out += "\n\nAvailable Commands:";
    for (const Command* child : listed) {
      out += "\n  ";
      out += child->Name();
      out.append(width - child->Name().size() + 1, ' ');
      out += child->short_help;
    }
  }
  if (!command.flags.empty()) {
    out += "\n\nFlags:\n";
    out += TrimRight(FlagTable(command.flags));
  }
  if (!listed.empty()) {
    out += "\n\nUse \"" + command.Path() + " [command] --help\" for more information about a command.";
  }
  out += '\n';
  return out;
}

std::string RenderHelp(const Command& command) {
  std::string out;
  const std::string& description = command.long_help.empty() ? command.short_help : command.long_help;
  if (!description.empty()) {
    out += TrimRight(description);
    out += "\n\n";
  }
  if (command.action || !command.Children().empty()) out += RenderUsage(command);
  return out;
}

std::vector<std::string> Suggestions(const Command& parent, std::string_view word) {
  const std::string typed = Lower(word);
  std::vector<std::string> out;
  for (const auto& child : parent.Children()) {
    if (!child->suggested || !child->Listed()) continue;
    const std::string name = Lower(child->Name());
    if (EditDistance(typed, name) <= kMaxSuggestionDistance || name.starts_with(typed)) {
      out.emplace_back(child->Name());
    }
  }
  return out;
}

ErrorPtr RunCommand(Command& command, std::string_view called_as, std::span<const std::string_view> words,
                    Output& out, Output& err) {
  ParsedFlags parsed;
  if (command.flags_not_parsed) {
    parsed.args.assign(words.begin(), words.end());
  } else {
    command.RegisterHelpFlag();
    parsed = ParseFlags(command, words);
    if (parsed.error) return parsed.error;
  }
  const Invocation run{command, called_as, parsed.args, parsed, out, err};
  if (run.Flag("help") || !command.action) return out.Write(RenderHelp(command));
  if (auto error = CheckArgs(command, parsed.args)) return error;
  return command.action(run);
}

void AddAutomaticCommands(Command& root) {
  const std::string program(root.Name());
  if (root.FindChild("help") == nullptr) root.Add(MakeHelpCommand(program));
  if (root.FindChild("completion") == nullptr) root.Add(MakeCompletionCommand(program));
}

Completions Complete(Command& root, std::span<const std::string_view> words, std::string& diagnostic) {
  if (words.empty()) return {};
  const std::string_view word = words.back();
  const std::span<const std::string_view> typed = words.first(words.size() - 1);
  const Selection found = Select(root, typed);
  if (found.error) {
    diagnostic += "[Debug] [Error] Unable to find a command for arguments: " + ListText(typed) + "\n";
    return {};
  }
  Command& command = *found.command;
  ParsedFlags parsed;
  if (command.flags_not_parsed) {
    parsed.args = found.words;
  } else {
    command.RegisterHelpFlag();
    parsed = ParseFlags(command, found.words);
    if (parsed.error) {
      diagnostic += "[Debug] [Error] Unable to parse the flags in arguments " + ListText(found.words) + ": " +
                    parsed.error->Message() + "\n";
      return {};
    }
    if (!parsed.terminated && word.starts_with('-') && word.find('=') == std::string_view::npos) {
      return FlagCandidates(command, word);
    }
  }
  // A subcommand can only follow when nothing has been typed for this command yet.
  Completions answer;
  const bool any_flag = std::find(parsed.given.begin(), parsed.given.end(), true) != parsed.given.end();
  if (parsed.args.empty() && !any_flag) answer = ChildCandidates(command, word);
  if (command.complete_args) {
    Completions more = command.complete_args(command, parsed.args, word);
    answer.candidates.insert(answer.candidates.end(), std::make_move_iterator(more.candidates.begin()),
                             std::make_move_iterator(more.candidates.end()));
    answer.directive = more.directive;
  }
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
    if ((directive & bit) == 0) continue;
    if (!out.empty()) out += ", ";
    out += name;
  }
  return out.empty() ? "default" : out;
}

ErrorPtr Execute(Command& root, std::span<const std::string_view> args, Output& out, Output& err) {
  AddAutomaticCommands(root);
  // The request command exists only while a command line is being answered, so that it is never
  // listed and cannot be a help topic.
  Command& request = root.Add(MakeRequestCommand());
  const Selection selection = Select(root, args);
  std::unique_ptr<Command> detached;
  if (selection.command != &request) detached = root.Remove(request);
  ErrorPtr error = selection.error;
  if (!error) error = RunCommand(*selection.command, selection.called_as, selection.words, out, err);
  if (!detached) detached = root.Remove(request);
  return error;
}

}  // namespace dravik::cli
