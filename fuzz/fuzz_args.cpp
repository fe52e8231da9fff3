// SPDX-License-Identifier: MIT
// Fuzz target: dravik-args on any document. What it prints in the nul format is exactly the
// argument vector a library caller gets from ReadConfig and ToFlags; it fails exactly when it
// reports an error; every diagnostic is one line at a place in the document (a note below the
// line it explains); without --lenient it fails exactly when the library's Diagnose finds an
// error; and diagnosing with the lists left in the text finds what diagnosing the whole does.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check.hpp"
#include "dravik/config.hpp"
#include "dravik/diagnostics.hpp"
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
    DRAVIK_REQUIRE(error || line.starts_with(": warning: ") || line.starts_with(": note: "));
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

bool SameDiagnostics(const std::vector<dravik::Diagnostic>& a, const std::vector<dravik::Diagnostic>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].Level != b[i].Level || a[i].Message != b[i].Message || a[i].Where != b[i].Where) return false;
  }
  return true;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view json(reinterpret_cast<const char*>(data), size);
  const auto config = dravik::ReadConfig(json);

  // Only an argument that exec cannot take stops an unvalidated, lenient run.
  const dravik::args::Outcome plain = RunOn(json, {"-fnul", "--no-validate", "--lenient"});
  const std::size_t errors = CheckDiagnostics(plain.err);
  DRAVIK_REQUIRE(plain.status == (errors > 0 ? 1 : 0));
  if (!config) {
    DRAVIK_REQUIRE(errors == 1 && plain.out.blocks().empty());
    return 0;
  }
  const std::vector<std::string> words = config->ToFlags().Raw();
  const bool bad = std::any_of(words.begin(), words.end(), [](const std::string& w) {
    return w.find('\0') != std::string::npos || w.size() + 1 >= dravik::kMaxArgumentBytes;
  });
  DRAVIK_REQUIRE(plain.status == (bad ? 1 : 0));
  if (!bad) DRAVIK_REQUIRE(plain.out.Joined() == NulJoined(words));

  // Without --lenient, and validated, a run fails exactly when the library finds an error, and
  // otherwise prints the same.
  for (const bool validate : {false, true}) {
    dravik::DiagnoseOptions options;
    options.Validate = validate;
    options.ForExec = true;
    const dravik::Diagnosis whole = dravik::Diagnose(json, options);
    DRAVIK_REQUIRE(SameDiagnostics(whole.Diagnostics, dravik::DiagnoseDeferred(json, options).Diagnostics));
    const dravik::args::Outcome run = validate ? RunOn(json, {"-fnul"}) : RunOn(json, {"-fnul", "--no-validate"});
    CheckDiagnostics(run.err);
    DRAVIK_REQUIRE(run.status == (whole.Ok() ? 0 : 1));
    if (run.status == 0) DRAVIK_REQUIRE(run.out.Joined() == plain.out.Joined());
  }
  return 0;
}
