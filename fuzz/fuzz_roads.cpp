// SPDX-License-Identifier: MIT
// Fuzz target: the two roads from a document to flag lines must agree on every input. The
// executable's road (`dravik json-to-flags` in-process: lists deferred, flags visited, text forms
// written into its buffer) gives exactly what a library caller gets from ReadConfig, ToFlags and
// Flag::String, error message included. So do the visits of both configurations to a visitor that
// makes each line on its own, runs of a list's flags included. Reading with a report changes
// nothing but the report.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "app.hpp"
#include "check.hpp"
#include "command.hpp"
#include "dravik/catalogue.hpp"
#include "dravik/config.hpp"
#include "dravik/errors.hpp"
#include "dravik/flag.hpp"
#include "dravik/visit.hpp"

namespace {

class TextInput final : public dravik::cli::Input {
 public:
  explicit TextInput(std::string_view text) : text_(text) {}
  dravik::ErrorPtr ReadAll(std::string& text) override {
    text.assign(text_);
    return nullptr;
  }

 private:
  std::string_view text_;
};

class Capture final : public dravik::cli::Output {
 public:
  dravik::ErrorPtr Write(std::string_view data) override {
    text.append(data);
    return nullptr;
  }
  std::string text;
};

// What the executable would print: the flag lines, or the error line.
struct Printed {
  std::string out;
  std::string err;
};

Printed LibraryRoad(std::string_view json) {
  const auto config = dravik::ReadConfig(json);
  if (!config) return {"", "Error: failed to unmarshal JSON: " + config.error().Message() + "\n"};
  Printed printed;
  for (const dravik::Flag& flag : config->ToFlags()) printed.out += flag.String() + "\n";
  return printed;
}

Printed ExecutableRoad(std::string_view json) {
  TextInput in(json);
  Capture out;
  Capture err;
  const std::string_view args[] = {"json-to-flags"};
  const int status = dravik::cli::RunDravik(args, in, out, err);
  DRAVIK_REQUIRE(status == (err.text.empty() ? 0 : 1));
  return {out.text, err.text};
}

// Each flag's line made on its own: the runs of a list go through the default VisitTexts, which
// must hand on the same flags that the executable lays out from a run.
class EachLine final : public dravik::FlagVisitor {
 public:
  void Visit(const dravik::FlagView& flag) override {
    dravik::AppendText(text, flag);
    text += '\n';
  }
  void VisitTexts(const dravik::FlagView& flag, std::span<const std::string_view> texts) override {
    DRAVIK_REQUIRE(flag.Args.empty() && flag.AllowsMultiple && !texts.empty());
    FlagVisitor::VisitTexts(flag, texts);
  }
  std::string text;
};

void CheckVisits(std::string_view json, const std::string& want) {
  const auto config = dravik::ReadConfig(json);
  const auto deferred = dravik::ReadDeferred(json);
  DRAVIK_REQUIRE(config.has_value() && deferred.has_value());
  EachLine read;
  dravik::VisitFlags(*config, read);
  DRAVIK_REQUIRE(read.text == want);
  EachLine left;
  deferred->VisitFlags(left);
  DRAVIK_REQUIRE(left.text == want);
}

void CheckReport(std::string_view json) {
  const auto plain = dravik::ReadConfig(json);
  dravik::ReadReport report;
  const auto reported = dravik::ReadConfig(json, &report);
  DRAVIK_REQUIRE(plain.has_value() == reported.has_value());
  if (!plain) {
    DRAVIK_REQUIRE(plain.error().Message() == reported.error().Message());
    DRAVIK_REQUIRE(report.UnknownKeys.empty() && report.MemberPositions.empty() && report.ReplacedKeys.empty());
    return;
  }
  DRAVIK_REQUIRE(*plain == *reported);
  // Every key the report names stands where it says, a replaced one before the key replacing it.
  for (const dravik::UnknownKey& unknown : report.UnknownKeys) {
    DRAVIK_REQUIRE(unknown.Position.Offset < json.size() && json[unknown.Position.Offset] == '"');
  }
  for (const dravik::ReplacedKey& replaced : report.ReplacedKeys) {
    DRAVIK_REQUIRE(replaced.Position.Offset < replaced.By.Offset && replaced.By.Offset < json.size());
    DRAVIK_REQUIRE(json[replaced.Position.Offset] == '"' && json[replaced.By.Offset] == '"');
  }
  // Exactly the members that hold a value have a place: the JSON form writes exactly those, so
  // reading it back reports the same members.
  dravik::ReadReport rewritten;
  DRAVIK_REQUIRE(dravik::ReadConfig(dravik::WriteJSON(*plain), &rewritten).has_value());
  for (const dravik::MemberInfo& member : dravik::Members()) {
    const dravik::SourcePosition* at = report.PositionOf(member);
    DRAVIK_REQUIRE((at != nullptr) == (rewritten.PositionOf(member) != nullptr));
    if (at != nullptr) DRAVIK_REQUIRE(at->Offset < json.size() && json[at->Offset] == '"');
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view json(reinterpret_cast<const char*>(data), size);
  const Printed library = LibraryRoad(json);
  const Printed executable = ExecutableRoad(json);
  DRAVIK_REQUIRE(executable.out == library.out);
  DRAVIK_REQUIRE(executable.err == library.err);
  if (library.err.empty()) CheckVisits(json, library.out);
  CheckReport(json);
  return 0;
}
