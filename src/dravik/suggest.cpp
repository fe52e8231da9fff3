// SPDX-License-Identifier: MIT
#include "dravik/suggest.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace dravik::suggest {

namespace {

// Works on ASCII only, whatever the locale; bytes of multi-byte characters pass through unchanged.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Both "force_ipv_4" and "Force_IPv4" become "forceipv4"; a key made only of underscores becomes
// empty.
std::string Folded(std::string_view key) {
  std::string out;
  for (const char c : key) {
    if (c != '_') out += Lower(c);
  }
  return out;
}

}  // namespace

std::size_t EditDistance(std::string_view a, std::string_view b) {
  // Optimal string alignment over three rows: a swap of neighbours costs one, as a typist sees it.
  std::vector<std::size_t> before(b.size() + 1), previous(b.size() + 1), current(b.size() + 1);
  // Row zero: an empty prefix of `a` needs j insertions to become the first j characters of `b`.
  for (std::size_t j = 0; j <= b.size(); ++j) previous[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    current[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const bool same = Lower(a[i - 1]) == Lower(b[j - 1]);
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (same ? 0 : 1)});
      // The bounds keep j - 2 in range and `before` from being read until it holds a finished row.
      // "ab" to "ba" costs before[0] + 1 = 1 here, against 2 by substitutions.
      if (i > 1 && j > 1 && Lower(a[i - 1]) == Lower(b[j - 2]) && Lower(a[i - 2]) == Lower(b[j - 1])) {
        current[j] = std::min(current[j], before[j - 2] + 1);
      }
    }
    // Order matters: the finished row ends up in `previous`, the one above it in `before`, and the
    // oldest becomes scratch space.
    std::swap(before, previous);
    std::swap(previous, current);
  }
  return previous[b.size()];
}

Suggestion Suggest(std::string_view key, std::span<const std::string_view> siblings, std::span<const KeySet> groups) {
  const std::string folded = Folded(key);
  // Runs before the distance search, so "a_b_c_d" finds "abcd" although three edits separate them.
  for (const std::string_view sibling : siblings) {
    if (Folded(sibling) == folded) return {Suggestion::Kind::kKey, sibling, {}};
  }
  for (const KeySet& group : groups) {
    for (const std::string_view member : group.keys) {
      if (Folded(member) == folded) return {Suggestion::Kind::kGroup, member, group.name};
    }
  }
  constexpr std::size_t kMaxDistance = 2;
  Suggestion best;
  // Starting one above the limit lets the strict comparison below both enforce the limit and keep
  // the first of equally close siblings.
  std::size_t best_distance = kMaxDistance + 1;
  for (const std::string_view sibling : siblings) {
    // Each edit changes the length by one at most; this also keeps a huge key from being compared.
    const std::size_t longer = std::max(key.size(), sibling.size());
    if (longer - std::min(key.size(), sibling.size()) > kMaxDistance) continue;
    const std::size_t distance = EditDistance(key, sibling);
    if (distance < best_distance) {
      best = {Suggestion::Kind::kKey, sibling, {}};
      best_distance = distance;
    }
  }
  return best;
}

}  // namespace dravik::suggest
