// SPDX-License-Identifier: MIT
// Number text of double arguments (FormatNumber), without a temporary string.
#pragma once

#include <string>

namespace dravik {

// Appends FormatNumber(value) to `out`.
void AppendNumber(std::string& out, double value);

}  // namespace dravik
