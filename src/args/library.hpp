// SPDX-License-Identifier: MIT
// Everything dravik-args asks of the dravik library, in one place: reading a configuration with
// what the reader reports, telling what did nothing or conflicts, and writing the argument vector.
#pragma once

#include <dravik/config.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.hpp"
#include "formats.hpp"

namespace dravik::args {

// One problem of the document, for standard error.
struct Diagnostic {
  enum class Level { kWarning, kError };
  Level level = Level::kError;
  std::optional<SourcePosition> where;  // the key concerned, or where reading failed
  std::string message;
};

// What a run makes of a document.
struct Conversion {
  std::vector<Diagnostic> diagnostics;  // in document order
  BlockText out;                        // the argument vector; empty when any diagnostic is an error
};

// Reads `text` by the library's reading rules and writes its argument vector in
// `options.format`. Reports every key that does nothing, because it selects nothing or a later key
// replaces its value (as an error with `options.strict`), and with `options.validate` every member
// whose flag would not reach yt-dlp or whose value is not one yt-dlp takes, at the member's key.
Conversion Convert(std::string_view text, const Options& options);

}  // namespace dravik::args
