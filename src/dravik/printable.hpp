// SPDX-License-Identifier: MIT
// Which characters a quoted text shows as they are.
#pragma once

#include <string_view>

namespace dravik {

// True for the general categories L, M, N, P and S and for U+0020; false for everything else,
// including surrogates and values past U+10FFFF.
bool IsPrintable(char32_t cp);

// The Unicode version whose categories IsPrintable follows.
std::string_view PrintableUnicodeVersion();

}  // namespace dravik
