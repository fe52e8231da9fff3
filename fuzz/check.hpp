// SPDX-License-Identifier: MIT
// Invariant checks shared by the fuzz targets: a broken invariant aborts with a message, which
// libFuzzer reports as a crash and the replay runner as a failing test.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace dravik::fuzz {

[[noreturn]] inline void Broken(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, what);
  std::abort();
}

}  // namespace dravik::fuzz

#define DRAVIK_REQUIRE(condition) \
  ((condition) ? static_cast<void>(0) : ::dravik::fuzz::Broken(#condition, __FILE__, __LINE__))
