// SPDX-License-Identifier: MIT
// The argument vector of a configuration that the library's diagnostics passed: written out in
// pieces in one of the printed forms, or held whole for exec.
#pragma once

#include <dravik/visit.hpp>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "formats.hpp"

namespace dravik::args {

// Writes the argument vector of `config` in `format`, handing `write` pieces of a few hundred
// kibibytes, so that the output is never held whole. Stops at the first piece `write` refuses and
// returns its error number; 0 when all was written.
int WriteArguments(const DeferredConfig& config, Format format, const std::function<int(std::string_view)>& write);

// Appends the argument vector of `config` to `argv`.
void AppendArguments(const DeferredConfig& config, std::vector<std::string>& argv);

}  // namespace dravik::args
