// SPDX-License-Identifier: MIT
#include "app.hpp"

#include <dravik/flag.hpp>
#include <dravik/visit.hpp>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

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
    // Nearly every flag's arguments are texts: such a line is laid out straight into the buffer,
    // and what it needs room for is what tells a long text.
    std::size_t bytes = 0;  // the texts, and a blank before each
    for (const ArgView& arg : flag.Args) {
      const auto* text = std::get_if<std::string_view>(&arg);
      if (text == nullptr) {
        bytes = kLong;
        break;
      }
      bytes += 1 + text->size();
    }
    if (bytes < kLong) [[likely]] {
      TextsLine(flag, bytes);
      return;
    }
    if (HasLong(flag.Args)) {
      VisitLong(flag);
      return;
    }
    line_.clear();
    AppendText(line_, flag);
    line_ += '\n';
    Put(line_);
    Lined();
  }

  // A line of texts of `bytes` bytes with their blanks: the text form up to the arguments, which
  // the flags of a member share, the texts separated by blanks, and the end.
  void TextsLine(const FlagView& flag, std::size_t bytes) {
    const std::string_view head = Head(flag);
    constexpr std::string_view kEnd = "]}\n";
    Reserve(head.size() + bytes + kEnd.size());
    char* out = buffer_.get() + used_;
    std::memcpy(out, head.data(), head.size());
    out += head.size();
    for (std::size_t i = 0; i < flag.Args.size(); ++i) {
      if (i > 0) *out++ = ' ';
      const std::string_view text = *std::get_if<std::string_view>(&flag.Args[i]);
      std::memcpy(out, text.data(), text.size());
      out += text.size();
    }
    std::memcpy(out, kEnd.data(), kEnd.size());
    used_ = static_cast<std::size_t>(out + kEnd.size() - buffer_.get());
    Lined();
  }

  // The text form of `flag` without arguments, "&{id flag true []}", without the "]}"; laid out
  // again only when the flag changes. The table's texts stay where they are, so their places tell.
  std::string_view Head(const FlagView& flag) {
    if (flag.ID.data() != head_id_.data() || flag.ID.size() != head_id_.size() ||
        flag.Flag.data() != head_flag_.data() || flag.Flag.size() != head_flag_.size() ||
        flag.AllowsMultiple != head_multiple_ || head_.empty()) {
      head_.clear();
      AppendText(head_, FlagView{flag.ID, flag.Flag, flag.AllowsMultiple, {}});
      head_.resize(head_.size() - 2);
      head_id_ = flag.ID;
      head_flag_ = flag.Flag;
      head_multiple_ = flag.AllowsMultiple;
    }
    return head_;
  }

  // A long text goes out as it stands, never copied into a line: the text form laid out piece by
  // piece, as AppendText would, around it.
  [[gnu::noinline]] void VisitLong(const FlagView& flag) {
    line_.assign(Head(flag));
    for (std::size_t i = 0; i < flag.Args.size(); ++i) {
      if (i > 0) line_ += ' ';
      const ArgView& arg = flag.Args[i];
      if (const auto* text = std::get_if<std::string_view>(&arg); text != nullptr && text->size() >= kLong) {
        PutLong(line_, *text);
        line_.clear();
      } else if (std::holds_alternative<Null>(arg)) {
        line_ += "<nil>";
      } else {
        AppendArgText(line_, arg);
      }
    }
    line_ += "]}\n";
    Put(line_);
    Lined();
  }

  // The lines of a run share everything up to the text: that is laid out once, and each line is
  // it, the text's bytes and the end.
  void VisitTexts(const FlagView& flag, std::span<const std::string_view> texts) override {
    if (error_) return;
    // The text form with the empty text as its argument, "&{id flag true []}", without the "]}".
    constexpr std::string_view kEnd = "]}\n";
    const ArgView empty{std::string_view("")};
    line_.clear();
    AppendText(line_, FlagView{flag.ID, flag.Flag, flag.AllowsMultiple, std::span(&empty, 1)});
    const std::string_view prefix(line_.data(), line_.size() - (kEnd.size() - 1));
    // Each line is the prefix, the text and the end. A prefix that fits goes as one block of a
    // fixed size and the end as four bytes, both copied without a call; only the text needs one.
    auto lines = [&](std::size_t prefix_room, auto copy_prefix) {
      for (const std::string_view text : texts) {
        const std::size_t room = prefix_room + text.size() + kEnd.size() + 1;
        // Only a line that the buffer must grow for can be one of a long text.
        if (capacity_ - used_ < room) [[unlikely]] {
          if (text.size() >= kLong) {
            PutLong(prefix, text);
            Put(kEnd);
            Lined();
            if (error_) return;
            continue;
          }
          Reserve(room);
        }
        char* out = buffer_.get() + used_;
        copy_prefix(out);
        out += prefix.size();
        std::memcpy(out, text.data(), text.size());
        out += text.size();
        std::memcpy(out, "]}\n", kEnd.size() + 1);
        used_ = static_cast<std::size_t>(out + kEnd.size() - buffer_.get());
        Lined();
        if (error_) return;
      }
    };
    if (prefix.size() <= kHead) {
      char head[kHead] = {};
      std::memcpy(head, prefix.data(), prefix.size());
      lines(kHead, [&](char* out) { std::memcpy(out, head, kHead); });
    } else {
      lines(prefix.size(), [&](char* out) { std::memcpy(out, prefix.data(), prefix.size()); });
    }
  }

  ErrorPtr Finish() {
    if (!error_ && used_ > 0) Hand();
    return error_;
  }

 private:
  // After a whole line: hands the buffer on once it is full.
  void Lined() {
    if (used_ >= kOutputBuffer) Hand();
  }
  void Hand() {
    error_ = out_.Write(std::string_view(buffer_.get(), used_));
    used_ = 0;
  }
  void Put(std::string_view data) {
    Reserve(data.size());
    Append(data);
  }
  // `head`, then `text` handed on by itself, after what is gathered.
  void PutLong(std::string_view head, std::string_view text) {
    if (error_) return;
    Put(head);
    Hand();
    if (!error_) error_ = out_.Write(text);
  }
  static bool HasLong(std::span<const ArgView> args) {
    for (const ArgView& arg : args) {
      const auto* text = std::get_if<std::string_view>(&arg);
      if (text != nullptr && text->size() >= kLong) return true;
    }
    return false;
  }
  // Room for `size` more bytes.
  void Reserve(std::size_t size) {
    if (capacity_ - used_ >= size) return;
    const std::size_t capacity = std::max({capacity_ * 2, used_ + size, std::size_t{4} << 10});
    std::unique_ptr<char[]> grown(new char[capacity]);  // left unfilled: every byte is written before it is read
    if (used_ > 0) std::memcpy(grown.get(), buffer_.get(), used_);
    buffer_ = std::move(grown);
    capacity_ = capacity;
  }
  // Only after Reserve.
  void Append(std::string_view data) {
    std::memcpy(buffer_.get() + used_, data.data(), data.size());
    used_ += data.size();
  }

  // The longest prefix of a run's lines that is copied as a block.
  static constexpr std::size_t kHead = 64;
  // A text this long is handed on as it stands rather than copied into the buffer, which would
  // otherwise grow to hold it.
  static constexpr std::size_t kLong = std::size_t{64} << 10;

  Output& out_;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = 0;
  std::size_t used_ = 0;
  std::string line_;  // one line's text form, or the part a run's lines share
  std::string head_;  // what Head gives, for the flag below
  std::string_view head_id_;
  std::string_view head_flag_;
  bool head_multiple_ = false;
  ErrorPtr error_;
};

ErrorPtr JsonToFlags(Input& in, Output& out) {
  // The text is ours from here on: what another process does to the input cannot change it, so
  // reading checks it once and the lists, left in it, are decoded from the same bytes while they
  // are written. A list of millions of elements is so never held twice.
  InputBuffer text;
  if (auto err = in.ReadInto(text)) return err;
  // Reading checks everything first: a failure prints no flag at all.
  Expected<DeferredConfig, ErrJSONRead> config = ReadDeferred(text.view());
  if (!config) {
    auto err = std::make_shared<ErrJSONRead>(std::move(config).error());
    return std::make_shared<ErrWrapped>("failed to unmarshal JSON: " + err->Message(), err);
  }
  LineWriter lines(out);
  config->VisitFlags(lines);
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
