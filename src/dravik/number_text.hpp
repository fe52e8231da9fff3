// SPDX-License-Identifier: MIT
// Number text of double arguments (FormatNumber), without a temporary string.
#pragma once

#include <cstddef>
#include <string>

// libc++ before 14 has no std::to_chars for double (emscripten's among them); the shortest digits
// are then found by the fallback of number_text.
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
#define DRAVIK_DOUBLE_TO_CHARS 0
#else
#define DRAVIK_DOUBLE_TO_CHARS 1
#endif

namespace dravik {

// Appends FormatNumber(value) to `out`.
void AppendNumber(std::string& out, double value);

namespace number_text {

// Room for every text below: "-1.7976931348623157e+308" is 24 characters.
inline constexpr std::size_t kShortestSize = 32;

// What std::to_chars(first, last, value, std::chars_format::scientific) writes for a finite
// `value`, into `first` with room for kShortestSize characters; returns the end.
char* ShortestScientific(char* first, double value);

// What std::to_chars(first, last, value) writes for a finite `value`: the shortest of the plain
// and the scientific form, the plain one on a tie.
char* ShortestPlainOrScientific(char* first, double value);

// AppendNumber through the fallback whatever the standard library has, so that tests check it
// natively too.
void AppendNumberByFallback(std::string& out, double value);

}  // namespace number_text

}  // namespace dravik
