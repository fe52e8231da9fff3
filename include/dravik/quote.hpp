// Quoted forms of texts, as error messages write them.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace dravik {

// The quoted form of a text: between double quotes; a double quote and a backslash escaped;
// printable characters (letters, marks, numbers, punctuation, symbols, the ASCII blank) unchanged;
// \a \b \f \n \r \t \v; other characters below U+0020 and U+007F as \xhh; other non-printable
// characters as \uhhhh or \Uhhhhhhhh; each byte that is not valid UTF-8 as \xhh.
std::string Quote(std::string_view text);
void AppendQuoted(std::string& out, std::string_view text);

// The first character of `text` between single quotes, escaped as in the quoted form, with a
// single quote escaped too. A byte that is not valid UTF-8 counts as one character.
std::string QuoteChar(std::string_view text);

// The length in bytes of the first character of `text` (1 for a byte that is not valid UTF-8,
// 0 for an empty text).
std::size_t FirstCharLength(std::string_view text);

// A list of texts as "[", the texts separated by single blanks, "]", each text between backquotes,
// or in its quoted form when it holds a backquote, a control character other than tab, U+007F,
// U+FEFF, or bytes that are not valid UTF-8.
std::string QuoteList(std::span<const std::string> texts);

}  // namespace dravik
