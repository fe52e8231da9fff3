// SPDX-License-Identifier: MIT
// The walk of a large skipped array as a piece of its own, compiled once.
#include "dravik/json/walk.hpp"

namespace dravik::json {

namespace {

// A piece is told nothing.
struct Muted {
  static constexpr bool kMutedThrough = true;
  Action Object(const char*) { return Action::kSkip; }
  void ObjectEnd(const char*) {}
  Action Array(const char*) { return Action::kSkip; }
  void ArrayEnd(const char*) {}
  Action Key(const StringToken&) { return Action::kSkip; }
  void String(const StringToken&) {}
  void Number(const NumberToken&) {}
  void Literal(json::Literal, const char*) {}
};

}  // namespace

bool WalkSkippedArray(const char* first, std::size_t depth, const char* end, SyntaxError& error,
                      const char*& closed) {
  Muted muted;
  return walk_detail::Run<true>(first, end, muted, error, depth, &closed);
}

}  // namespace dravik::json
