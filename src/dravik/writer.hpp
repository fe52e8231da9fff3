// SPDX-License-Identifier: MIT
// The pieces of the JSON form of a configuration.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dravik/quote.hpp"  // AppendJSONString

namespace dravik {

// The shortest decimal form that reads back as the same number.
void AppendJSONNumber(std::string& out, std::int64_t value);
void AppendJSONNumber(std::string& out, double value);

}  // namespace dravik
