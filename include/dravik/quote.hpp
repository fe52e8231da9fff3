// SPDX-License-Identifier: MIT
// Quoted forms of texts: as error messages write them, and as JSON strings.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "dravik/export.hpp"

namespace dravik {

// The quoted form of a text: between double quotes; a double quote and a backslash escaped;
// printable characters (letters, marks, numbers, punctuation, symbols, the ASCII blank) unchanged;
// \a \b \f \n \r \t \v; other characters below U+0020 and U+007F as \xhh; other non-printable
// characters as \uhhhh or \Uhhhhhhhh; each byte that is not valid UTF-8 as \xhh.
DRAVIK_API std::string Quote(std::string_view text);
DRAVIK_API void AppendQuoted(std::string& out, std::string_view text);

// The first character of `text` between single quotes, escaped as in the quoted form, with a
// single quote escaped too. A byte that is not valid UTF-8 counts as one character.
DRAVIK_API std::string QuoteChar(std::string_view text);

// A list of texts as "[", the texts separated by single blanks, "]", each text between backquotes,
// or in its quoted form when it holds a backquote, a control character other than tab, U+007F,
// U+FEFF, or bytes that are not valid UTF-8.
DRAVIK_API std::string QuoteList(std::span<const std::string> texts);

// Appends `text` as a JSON string: a double quote, a backslash and characters below U+0020
// escaped (\b \f \n \r \t, the others as \u00hh), everything else as it is, except that each
// byte that is not part of valid UTF-8 becomes U+FFFD. The result is always valid JSON, and a JSON
// reader gives back `text` itself whenever `text` is valid UTF-8.
DRAVIK_API void AppendJSONString(std::string& out, std::string_view text);

}  // namespace dravik
