// The three printed forms of an argument vector.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dravik::args {

// How the argument vector is printed.
enum class Format {
  kConfig,  // one flag per line, each word quoted for POSIX shells and yt-dlp's configuration reader
  kNul,     // every argument followed by a NUL byte
  kJson,    // one JSON array of strings
};

// Each flag's part of yt-dlp's argument vector: the flag text, then its arguments.
using FlagWords = std::vector<std::vector<std::string>>;

// `word` written so that a POSIX shell (bash, dash, zsh) and yt-dlp's configuration reader, which
// splits like a shell but also takes a '#' anywhere outside quotes as the start of a comment, both
// read it back as exactly `word`: bare when it holds only characters that neither treats
// specially, with \' for each single quote when nothing else needs quoting, and otherwise between
// single quotes, a quote written '\''. `word` must hold no NUL byte.
std::string QuoteWord(std::string_view word);

// Appends `flags` in `format`: config writes one flag with its quoted arguments per line, nul each
// word followed by a NUL byte, json one array of strings and a line feed. No word may hold a NUL
// byte, which none of these readers can take back.
void AppendFormatted(std::string& out, Format format, const FlagWords& flags);

}  // namespace dravik::args
