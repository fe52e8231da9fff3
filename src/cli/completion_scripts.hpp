// Shell completion scripts that `dravik completion <shell>` writes.
#pragma once

#include <string>
#include <string_view>

namespace dravik::cli {

// The shells that get a completion script, in the order their subcommands are added.
inline constexpr std::string_view kCompletionShells[] = {"bash", "zsh", "fish", "powershell"};

// The completion script for `shell` (one of kCompletionShells) and the program named `program`.
// With `descriptions` false the script asks the request command __completeNoDesc instead of
// __complete.
std::string CompletionScript(std::string_view shell, std::string_view program, bool descriptions);

// The long description of the `completion <shell>` subcommand: how to load the script into the
// current shell and into every new shell.
std::string CompletionLongHelp(std::string_view shell, std::string_view program);

}  // namespace dravik::cli
