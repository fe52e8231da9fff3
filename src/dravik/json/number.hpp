// SPDX-License-Identifier: MIT
// Conversion of checked number literals to the member types.
#pragma once

#include <cstdint>

#include "dravik/json/token.hpp"

namespace dravik::json {

// An integral literal as a signed 64-bit integer; false when it does not fit.
bool ToInt64(const NumberToken& number, std::int64_t& out);

// A literal as the nearest double, one too small for a double as zero of its sign; false when its
// magnitude is beyond the largest double.
bool ToDouble(const NumberToken& number, double& out);

}  // namespace dravik::json
