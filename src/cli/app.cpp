#include "cli/app.hpp"

#include <memory>
#include <string>
#include <utility>

#include "dravik/config.hpp"
#include "dravik/flag.hpp"

namespace dravik::cli {

namespace {

// Rough size of one flag line, to size the output buffer once.
constexpr std::size_t kLineEstimate = 48;

ErrorPtr JsonToFlags(Input& in, Output& out) {
  std::string text;
  if (auto err = in.ReadAll(text)) return err;
  auto config = std::make_unique<FlagConfig>();
  if (auto err = ReadConfig(text, *config)) {
    return std::make_shared<ErrWrapped>("failed to unmarshal JSON: " + err->Message(), err);
  }
  const Flags flags = config->ToFlags();
  if (flags.empty()) return nullptr;
  // Every line goes into one buffer, so a failure above leaves the output untouched.
  std::string lines;
  lines.reserve(flags.size() * kLineEstimate);
  for (const Flag& flag : flags) {
    AppendText(lines, flag);
    lines += '\n';
  }
  return out.Write(lines);
}

}  // namespace

std::unique_ptr<Command> MakeDravikCommand(Input& in) {
  auto root = std::make_unique<Command>("dravik", "A simple CLI wrapper for dravik.");

  auto flags_to_json = std::make_unique<Command>("flags-to-json [flags...]", "Converts yt-dlp flags to a JSON config.");
  flags_to_json->long_help = "Converts yt-dlp flags to a JSON config. Note that this does not validate the flags.";
  flags_to_json->arg_rule = ArgRule::kAtLeast;
  flags_to_json->min_args = 1;
  flags_to_json->action = [](const Invocation&) {
    return MakeError("flags-to-json is not supported by the underlying dravik library");
  };
  root->Add(std::move(flags_to_json));

  auto json_to_flags = std::make_unique<Command>("json-to-flags", "Converts a JSON config to yt-dlp flags.");
  json_to_flags->long_help =
      "Converts a JSON config to yt-dlp flags. Note that this does not validate the flags. Reads from stdin.";
  json_to_flags->arg_rule = ArgRule::kNone;
  json_to_flags->action = [&in](const Invocation& run) { return JsonToFlags(in, run.out); };
  root->Add(std::move(json_to_flags));

  return root;
}

int RunDravik(std::span<const std::string_view> args, Input& in, Output& out, Output& err) {
  const std::unique_ptr<Command> root = MakeDravikCommand(in);
  ErrorPtr error = Execute(*root, args, out, err);
  // Output that never reached its destination is a failure too, also after help.
  ErrorPtr flushed = out.Flush();
  if (!error) error = std::move(flushed);
  if (error) {
    const std::string line = "Error: " + error->Message() + "\n";
    (void)err.Write(line);
    (void)err.Flush();
    return 1;
  }
  return err.Flush() ? 1 : 0;
}

}  // namespace dravik::cli
