// SPDX-License-Identifier: MIT
// The values yt-dlp's own option parser refuses (a count that is not a number, a date it cannot
// read, a minimum above its maximum...), found before yt-dlp is ever run.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "dravik/catalogue.hpp"
#include "dravik/config.hpp"
#include "dravik/export.hpp"

namespace dravik {

// One value that yt-dlp's option parser would refuse.
struct ValueRefusal {
  const MemberInfo* Member = nullptr;     // whose value is refused (for a rule across members: the one reported)
  std::optional<std::size_t> Element;     // the refused element of a list, from 0
  std::string Message;                    // what is wrong and what yt-dlp's rule allows, in the user's terms
  std::vector<const MemberInfo*> Others;  // the other members of a rule across members
};

// Every value of `config` that yt-dlp's option parser would refuse, in member order.
DRAVIK_API std::vector<ValueRefusal> CheckValues(const FlagConfig& config);

}  // namespace dravik
