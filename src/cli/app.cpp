#include "cli/app.hpp"

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "dravik/config.hpp"
#include "dravik/emit.hpp"
#include "dravik/table.hpp"

namespace dravik::cli {

namespace {

// Flag lines are gathered in a buffer of about this size and handed on, whole lines at a time,
// whenever it fills, so the output is never held whole.
constexpr std::size_t kOutputBuffer = std::size_t{256} << 10;

// Writes flag lines through one buffer. The first failed write is kept and ends the writing.
class LineWriter {
 public:
  // The buffer grows as lines come, so a short run never touches the whole of it.
  explicit LineWriter(Output& out) : out_(out) {}

  void Add(const table::MemberInfo& info, bool repeatable, std::span<const emit::ArgView> args) {
    if (error_) return;
    emit::AppendText(buffer_, info, repeatable, args);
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
  // String lists stay in the input until they are written, so a list of millions of texts is never
  // held as strings. Reading checks everything first: a failure prints no flag at all.
  auto config = std::make_unique<FlagConfig>();
  auto lists = std::make_unique<emit::LazyLists>();
  if (auto err = emit::ReadConfigLazy(text, *config, *lists)) {
    return std::make_shared<ErrWrapped>("failed to unmarshal JSON: " + err->Message(), err);
  }
  LineWriter lines(out);
  emit::EachFlag(*config, lists.get(), [&](const table::MemberInfo& info, bool repeatable,
                                           std::span<const emit::ArgView> args) { lines.Add(info, repeatable, args); });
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
