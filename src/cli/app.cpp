#include "cli/app.hpp"

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "dravik/flag.hpp"
#include "dravik/visit.hpp"

namespace dravik::cli {

namespace {

// Flag lines are gathered in a buffer of about this size and handed on, whole lines at a time,
// whenever it fills, so the output is never held whole.
constexpr std::size_t kOutputBuffer = std::size_t{256} << 10;

// Writes flag lines through one buffer. The first failed write is kept and ends the writing.
class LineWriter final : public FlagVisitor {
 public:
  // The buffer grows as lines come, so a short run never touches the whole of it.
  explicit LineWriter(Output& out) : out_(out) {}

  void Visit(const FlagView& flag) override {
    if (error_) return;
    AppendText(buffer_, flag);
    buffer_ += '\n';
    if (buffer_.size() >= kOutputBuffer) Hand();
  }

  ErrorPtr Finish() {
    if (!error_ && !buffer_.empty()) Hand();
    return error_;
  }

 private:
  void Hand() {
    error_ = out_.Write(buffer_);
    buffer_.clear();
  }

  Output& out_;
  std::string buffer_;
  ErrorPtr error_;
};

ErrorPtr JsonToFlags(Input& in, Output& out) {
  std::string storage;
  std::string_view text;
  if (auto err = in.ReadView(storage, text)) return err;
  // Lists stay in the input until they are written, so a list of millions of elements is never
  // held twice. Reading checks everything first: a failure prints no flag at all.
  Expected<DeferredConfig, ErrJSONRead> config = ReadDeferred(text);
  // Text lost while it was read is a read failure, whatever the reader made of it.
  if (auto err = in.CheckView()) return err;
  if (!config) {
    auto err = std::make_shared<ErrJSONRead>(std::move(config).error());
    return std::make_shared<ErrWrapped>("failed to unmarshal JSON: " + err->Message(), err);
  }
  LineWriter lines(out);
  config->VisitFlags(lines);
  // Lists are read again while they are written; lines already written stay, the status tells.
  if (auto err = in.CheckView()) return err;
  return lines.Finish();
}

ErrorPtr FlagsToJson(const Invocation&) {
  return MakeError("flags-to-json is not supported by the underlying dravik library");
}

ErrorPtr RunJsonToFlags(const Invocation& run) { return JsonToFlags(run.in, run.out); }

constexpr Command kFlagsToJson{
    .usage = "flags-to-json [flags...]",
    .short_help = "Converts yt-dlp flags to a JSON config.",
    .long_help = "Converts yt-dlp flags to a JSON config. Note that this does not validate the flags.",
    .arg_rule = ArgRule::kAtLeast,
    .min_args = 1,
    .action = FlagsToJson,
};

constexpr Command kJsonToFlags{
    .usage = "json-to-flags",
    .short_help = "Converts a JSON config to yt-dlp flags.",
    .long_help =
        "Converts a JSON config to yt-dlp flags. Note that this does not validate the flags. Reads from stdin.",
    .arg_rule = ArgRule::kNone,
    .action = RunJsonToFlags,
};

constexpr const Command* kDravikChildren[] = {&kFlagsToJson, &kJsonToFlags};

}  // namespace

constexpr Command kDravikCommand{
    .usage = "dravik",
    .short_help = "A simple CLI wrapper for dravik.",
    .children = kDravikChildren,
};

int RunDravik(std::span<const std::string_view> args, Input& in, Output& out, Output& err) {
  ErrorPtr error = Execute(kDravikCommand, args, in, out, err);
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
