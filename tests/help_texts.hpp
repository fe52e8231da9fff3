// SPDX-License-Identifier: MIT
// Help texts of the dravik command tree, written out literally: the expected output of the tests
// that run the front end in-process and of those that run the binary.
#pragma once

#include <string_view>

namespace dravik::cli::testing_texts {

constexpr std::string_view kRootHelp = R"(A simple CLI wrapper for dravik.

Usage:
  dravik [command]

Available Commands:
  completion    Generate the autocompletion script for the specified shell
  flags-to-json Converts yt-dlp flags to a JSON config.
  help          Help about any command
  json-to-flags Converts a JSON config to yt-dlp flags.

Flags:
  -h, --help   help for dravik

Use "dravik [command] --help" for more information about a command.
)";

// The root's usage as `help` prints it for an unknown topic: the root never ran, so it has no flags.
constexpr std::string_view kRootUsage = R"(Usage:
  dravik [command]

Available Commands:
  completion    Generate the autocompletion script for the specified shell
  flags-to-json Converts yt-dlp flags to a JSON config.
  help          Help about any command
  json-to-flags Converts a JSON config to yt-dlp flags.

Use "dravik [command] --help" for more information about a command.
)";

constexpr std::string_view kJsonToFlagsHelp =
    R"(Converts a JSON config to yt-dlp flags. Note that this does not validate the flags. Reads from stdin.

Usage:
  dravik json-to-flags [flags]

Flags:
  -h, --help   help for json-to-flags
)";

constexpr std::string_view kFlagsToJsonHelp =
    R"(Converts yt-dlp flags to a JSON config. Note that this does not validate the flags.

Usage:
  dravik flags-to-json [flags...] [flags]

Flags:
  -h, --help   help for flags-to-json
)";

constexpr std::string_view kHelpHelp = R"(Help provides help for any command in the application.
Simply type dravik help [path to command] for full details.

Usage:
  dravik help [command] [flags]

Flags:
  -h, --help   help for help
)";

constexpr std::string_view kCompletionHelp = R"(Generate the autocompletion script for dravik for the specified shell.
See each sub-command's help for details on how to use the generated script.

Usage:
  dravik completion [command]

Available Commands:
  bash        Generate the autocompletion script for bash
  fish        Generate the autocompletion script for fish
  powershell  Generate the autocompletion script for powershell
  zsh         Generate the autocompletion script for zsh

Flags:
  -h, --help   help for completion

Use "dravik completion [command] --help" for more information about a command.
)";

}  // namespace dravik::cli::testing_texts
