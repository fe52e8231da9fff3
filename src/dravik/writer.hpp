// The pieces of the JSON form of a configuration.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dravik {

// A JSON string. Each byte that is not part of valid UTF-8 becomes U+FFFD, so the output is always
// valid JSON whatever the text holds.
void AppendJSONString(std::string& out, std::string_view text);

// The shortest decimal form that reads back as the same number.
void AppendJSONNumber(std::string& out, std::int64_t value);
void AppendJSONNumber(std::string& out, double value);

}  // namespace dravik
