// SPDX-License-Identifier: MIT
// The dravik command tree and the whole front end as one call, for main, tests and fuzzing.
#pragma once

#include <dravik/errors.hpp>

#include <span>
#include <string>
#include <string_view>

#include "command.hpp"

namespace dravik::cli {

// The dravik root with flags-to-json and json-to-flags; json-to-flags reads from the input it runs with.
extern const Command kDravikCommand;

// Runs dravik on the arguments after the program name. Every failure becomes one "Error: <message>"
// line on `err` and status 1; otherwise the status is 0. Both sinks are flushed before returning.
int RunDravik(std::span<const std::string_view> args, Input& in, Output& out, Output& err);

}  // namespace dravik::cli
