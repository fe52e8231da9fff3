// SPDX-License-Identifier: MIT
// Shell completion: the automatic `completion` command with a subcommand per shell that writes the
// shell's script, and the hidden request command those scripts call for candidates.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "command.hpp"

namespace dravik::cli {

// The request command's name and its alias that asks for candidates without descriptions.
inline constexpr std::string_view kRequestCommandName = "__complete";
inline constexpr std::string_view kRequestCommandNoDescName = "__completeNoDesc";

// Children of every root (see Children in command.hpp).
extern const Command kCompletionCommand;
extern const Command kRequestCommand;

// The shells that have a script, in the order of completion's subcommands.
std::span<const std::string_view> CompletionShells();

// What `completion <shell>` writes (with `descriptions` false: given --no-descriptions), and its
// long description. Both are empty for a shell without a script.
std::string CompletionScript(std::string_view shell, bool descriptions);
std::string_view CompletionLongHelp(std::string_view shell);

// The answer to a completion request for the typed `words` under `root` (the last word is the one
// under the cursor). `diagnostic` receives lines for standard error.
Completions Complete(const Command& root, std::span<const std::string_view> words, std::string& diagnostic);

// `help` completes the command path typed after it.
Completions CompleteHelpPath(const CommandPath& path, std::span<const std::string_view> args, std::string_view word);

// The directive bits in words.
std::string DirectiveText(unsigned directive);

}  // namespace dravik::cli
