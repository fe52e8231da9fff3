// SPDX-License-Identifier: MIT
// Reading the input of a run from the file system.
#pragma once

#include <optional>
#include <string>

namespace dravik::args {

// Reads the file at `path`, or standard input for "-", whole into `text`. Returns nothing on
// success, or the system's description of the failure.
std::optional<std::string> ReadInput(const std::string& path, std::string& text);

}  // namespace dravik::args
