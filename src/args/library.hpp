// Everything dravik-args asks of the dravik library, in one place: reading a configuration,
// converting it to yt-dlp's argument vector, and validating it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "formats.hpp"

namespace dravik::args {

// A place in the document.
struct Position {
  std::size_t offset = 0;  // bytes from the start
  std::size_t line = 1;    // from 1
  std::size_t column = 1;  // in bytes, from 1
};

// Why the document could not be read, in the reader's words, and where.
struct ReadFailure {
  std::string reason;
  std::optional<Position> where;
};

// A configuration read and converted.
struct Conversion {
  FlagWords flags;                    // what yt-dlp gets, flag by flag, in the library's order
  std::vector<std::string> problems;  // what validation found; empty when it was not asked for
};

// Reads `text` by the library's reading rules, converts it, and validates it when `validate` is set.
std::variant<Conversion, ReadFailure> Convert(std::string text, bool validate);

}  // namespace dravik::args
