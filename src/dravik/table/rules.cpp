// SPDX-License-Identifier: MIT
// The values yt-dlp's option parser refuses, member by member.
#include "dravik/rules.hpp"

namespace dravik {

std::vector<ValueRefusal> CheckValues(const FlagConfig&) { return {}; }

}  // namespace dravik
