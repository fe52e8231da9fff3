// SPDX-License-Identifier: MIT
// Fuzz target: dravik-args on any document. What it prints in the nul format is exactly the
// argument vector a library caller gets from ReadConfig and ToFlags; it fails exactly when it
// reports an error; every diagnostic is one line at a place in the document; and --strict fails
// exactly when there is a diagnostic at all.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check.hpp"
#include "dravik/config.hpp"
#include "dravik/flag.hpp"
#include "run.hpp"

namespace {

dravik::args::Outcome RunOn(std::string_view json, std::vector<std::string_view> args) {
  const dravik::args::Reader read = [&](const std::string& path, std::string& text) -> std::optional<std::string> {
    DRAVIK_REQUIRE(path == "-");
    text.assign(json);
    return std::nullopt;
  };
  return dravik::args::Run(args, read);
}

// Skips the digits at the start of `text`; false when there are none.
bool SkipNumber(std::string_view& text) {
  std::size_t n = 0;
  while (n < text.size() && text[n] >= '0' && text[n] <= '9') ++n;
  text.remove_prefix(n);
  return n > 0;
}

// "<stdin>:LINE:COLUMN: LEVEL: MESSAGE\n" lines, or "<stdin>: LEVEL: ..." for a failure without a
// place; returns how many are errors.
std::size_t CheckDiagnostics(std::string_view err) {
  std::size_t errors = 0;
  while (!err.empty()) {
    const std::size_t end = err.find('\n');
    DRAVIK_REQUIRE(end != std::string_view::npos);
    std::string_view line = err.substr(0, end);
    err.remove_prefix(end + 1);
    DRAVIK_REQUIRE(line.starts_with("<stdin>"));
    line.remove_prefix(7);
    if (line.starts_with(':')) {
      line.remove_prefix(1);
      DRAVIK_REQUIRE(SkipNumber(line) && line.starts_with(':'));
      line.remove_prefix(1);
      DRAVIK_REQUIRE(SkipNumber(line));
    }
    const bool error = line.starts_with(": error: ");
    DRAVIK_REQUIRE(error || line.starts_with(": warning: "));
    errors += error ? 1 : 0;
  }
  return errors;
}

std::string NulJoined(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& word : words) {
    out += word;
    out += '\0';
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view json(reinterpret_cast<const char*>(data), size);
  const auto config = dravik::ReadConfig(json);

  const dravik::args::Outcome plain = RunOn(json, {"-fnul", "--no-validate"});
  const std::size_t errors = CheckDiagnostics(plain.err);
  DRAVIK_REQUIRE(plain.status == (errors > 0 ? 1 : 0));
  if (!config) {
    DRAVIK_REQUIRE(errors == 1 && plain.out.blocks().empty());
    return 0;
  }
  // Only an argument with a NUL byte, which no command line can carry, stops an unvalidated run.
  const std::vector<std::string> words = config->ToFlags().Raw();
  const bool nul = std::any_of(words.begin(), words.end(), [](const std::string& w) { return w.find('\0') != std::string::npos; });
  DRAVIK_REQUIRE(plain.status == (nul ? 1 : 0));
  if (!nul) DRAVIK_REQUIRE(plain.out.Joined() == NulJoined(words));

  // --strict fails exactly when there was anything to report.
  const dravik::args::Outcome strict = RunOn(json, {"-fnul", "--no-validate", "--strict"});
  CheckDiagnostics(strict.err);
  DRAVIK_REQUIRE(strict.status == (plain.err.empty() ? 0 : 1));

  // Validation fails exactly when Validate does, and prints the same otherwise.
  const dravik::args::Outcome validated = RunOn(json, {"-fnul"});
  CheckDiagnostics(validated.err);
  DRAVIK_REQUIRE(validated.status == (nul || !config->Validate() ? 1 : 0));
  if (validated.status == 0) DRAVIK_REQUIRE(validated.out.Joined() == plain.out.Joined());
  return 0;
}
