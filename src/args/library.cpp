#include "library.hpp"

#include <dravik/dravik.hpp>

#include <span>
#include <utility>

namespace dravik::args {

namespace {

// "--a", "--a and --b", "--a, --b and --c"
std::string FlagList(std::span<const ErrJSONParsingFlag> records) {
  std::string out;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (i > 0) out += i + 1 == records.size() ? " and " : ", ";
    out += records[i].Flag;
  }
  return out;
}

// One problem per path: the records of flags that set one yt-dlp option come together and name
// the option's path; a value outside its list has a path of its own.
void AddProblems(const ErrMultipleJSONParsingFlags& group, std::vector<std::string>& problems) {
  const std::span<const ErrJSONParsingFlag> records = group.Errors;
  for (std::size_t first = 0; first < records.size();) {
    std::size_t end = first + 1;
    while (end < records.size() && records[end].JSONPath == records[first].JSONPath) ++end;
    const auto same = records.subspan(first, end - first);
    if (same.size() == 1) {
      problems.push_back(same[0].Err ? same[0].Err->Message() : same[0].Message());
    } else {
      problems.push_back(same[0].JSONPath + ": " + FlagList(same) + " set the same yt-dlp option " + same[0].ID +
                         "; only " + same[0].Flag + " reaches yt-dlp");
    }
    first = end;
  }
}

}  // namespace

std::variant<Conversion, ReadFailure> Convert(std::string text, bool validate) {
  auto config = ReadConfig(text);
  // The configuration owns copies of all it keeps; a large document need not be held twice.
  std::string().swap(text);
  if (!config) {
    const ErrJSONRead& read = config.error();
    if (read.Line == 0) return ReadFailure{read.Reason, std::nullopt};
    return ReadFailure{read.Reason, Position{read.Offset, read.Line, read.Column}};
  }

  Conversion out;
  if (validate) {
    if (const auto valid = config->Validate(); !valid) {
      for (const ErrMultipleJSONParsingFlags& group : valid.error().Errors) AddProblems(group, out.problems);
    }
  }
  const Flags flags = config->ToFlags();
  out.flags.reserve(flags.size());
  for (const Flag& flag : flags) out.flags.push_back(flag.Raw());
  return out;
}

}  // namespace dravik::args
