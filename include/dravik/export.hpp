// SPDX-License-Identifier: MIT
// DRAVIK_API marks what libdravik exports. The shared library is built with hidden visibility, so
// only what carries this mark is part of its interface; in the static library it changes nothing.
#pragma once

#if defined(__GNUC__) || defined(__clang__)
#define DRAVIK_API __attribute__((visibility("default")))
#else
#define DRAVIK_API
#endif
