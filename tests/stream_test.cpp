// SPDX-License-Identifier: MIT
// Standard streams that fail: closed or unreadable input, output that is closed, full, or a pipe
// whose reader goes away, and error output that cannot be written. Output that is lost is never
// reported as success, and nothing hangs. (A full device for help and flag lines, a closed output
// for help, and a directory as input are among the end-to-end cases of cli_test.)
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app.hpp"
#include "fd_streams.hpp"
#include "dravik/json/split.hpp"
#include "support/process.hpp"
#include "support/streams.hpp"

namespace {

using dravik::test_support::DravikArgv;
using dravik::test_support::Result;
using dravik::test_support::RunProcess;
using dravik::test_support::Sigpipe;
using dravik::test_support::Sink;
using dravik::test_support::Source;

// A document with enough flags to fill several output chunks (about a megabyte of lines).
std::string ManyFlags() {
  std::string doc = R"({"extractor":{"extractor_args":[)";
  for (int i = 0; i < 20000; ++i) doc += (i > 0 ? ",\"" : "\"") + std::to_string(i) + "-padding-padding\"";
  return doc + "]}}";
}

constexpr std::string_view kNoUpdateDoc = R"({"general":{"no_update":true}})";

TEST(Streams, UnreadableInputIsOneErrorLine) {
  // Catches a read failure taken for the end of the input (which would report empty JSON).
  const Result r = RunProcess({.argv = DravikArgv({"json-to-flags"}), .in = Source::kClosed});
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Error: read standard input: Bad file descriptor\n");
}

TEST(Streams, ClosedInputDoesNotMatterWhenNothingReadsIt) {
  // Catches reading standard input before the command that needs it is known.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"json-to-flags", "-h"},
                                               std::vector<std::string>{"help"}}) {
    const Result r = RunProcess({.argv = DravikArgv(args), .in = Source::kClosed});
    EXPECT_EQ(r.status, 0) << args[0];
    EXPECT_TRUE(r.out.starts_with("Converts") || r.out.starts_with("A simple")) << r.out;
    EXPECT_EQ(r.err, "");
  }
}

TEST(Streams, LostFlagLinesAreAFailure) {
  // Catches the conversion road dropping the result of its writes, for one line and for output
  // larger than one buffer, on a closed descriptor and on a full device.
  const std::string many = ManyFlags();
  for (Sink sink : {Sink::kClosed, Sink::kFull}) {
    for (std::string_view doc : {kNoUpdateDoc, std::string_view(many)}) {
      SCOPED_TRACE(testing::Message() << (sink == Sink::kClosed ? "closed " : "full ") << doc.size());
      const Result r = RunProcess({.argv = DravikArgv({"json-to-flags"}), .input = doc, .out = sink});
      ASSERT_FALSE(r.timed_out);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, sink == Sink::kClosed ? "Error: write standard output: Bad file descriptor\n"
                                             : "Error: write standard output: No space left on device\n");
    }
  }
}

TEST(Streams, ReaderGoneEndsTheProcessQuietly) {
  // Catches a loop that keeps writing into a broken pipe, a success status after losing lines, and
  // noise on standard error. With SIGPIPE at its default the signal ends the process; with SIGPIPE
  // ignored the write fails and that is the one error line.
  const std::string many = ManyFlags();
  for (bool ignored : {false, true}) {
    for (std::size_t read_first : {std::size_t{0}, std::size_t{100000}}) {
      SCOPED_TRACE(testing::Message() << "ignored " << ignored << ", read first " << read_first);
      const Result r = RunProcess({.argv = DravikArgv({"json-to-flags"}),
                            .input = many,
                            .stdout_read_limit = read_first,
                            .sigpipe = ignored ? Sigpipe::kIgnored : Sigpipe::kDefault});
      ASSERT_FALSE(r.timed_out);
      if (ignored) {
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "Error: write standard output: Broken pipe\n");
      } else {
        EXPECT_EQ(r.signal, SIGPIPE) << "status " << r.status;
        EXPECT_EQ(r.err, "");
      }
      EXPECT_TRUE(r.out.size() < many.size()) << "the reader went away before the end";
    }
  }
}

TEST(Streams, UnwritableErrorOutputKeepsTheStatus) {
  // Catches the error path depending on its own write succeeding: the status still tells.
  for (Sink sink : {Sink::kClosed, Sink::kFull}) {
    const Result failed = RunProcess({.argv = DravikArgv({"json-to-flags"}), .input = "[", .err = sink});
    ASSERT_FALSE(failed.timed_out);
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.out, "");
    const Result ok = RunProcess({.argv = DravikArgv({"json-to-flags"}), .input = kNoUpdateDoc, .err = sink});
    EXPECT_EQ(ok.status, 0);
    EXPECT_EQ(ok.out, "&{update_self --no-update false []}\n");
  }
}

using dravik::test_support::TextInput;
using dravik::test_support::TextOutput;

TEST(StreamsInProcess, OutputCutAnywhereIsAFailure) {
  // Catches any write whose error is dropped, in the help texts, the completion script and the
  // flag lines: cut the output at every point and the run must fail with one error line.
  const std::vector<std::vector<std::string_view>> commands = {
      {"--help"}, {"json-to-flags", "-h"}, {"help", "flags-to-json"}, {"completion", "zsh"}, {"json-to-flags"}};
  const std::string doc = R"({"general":{"no_update":true,"config_locations":["a","b","c"]},"network":{"proxy":"p"}})";
  for (const auto& args : commands) {
    SCOPED_TRACE(args[0]);
    TextInput in(doc);
    TextOutput whole;
    TextOutput whole_err;
    ASSERT_EQ(dravik::cli::RunDravik(args, in, whole, whole_err), 0) << whole_err.text;
    const std::size_t size = whole.text.size();
    ASSERT_GT(size, 0u);
    const std::size_t step = size > 4000 ? size / 97 : 1;
    for (std::size_t limit = 0; limit < size; limit += step) {
      TextOutput out(limit);
      TextOutput err;
      EXPECT_EQ(dravik::cli::RunDravik(args, in, out, err), 1) << "cut at " << limit;
      EXPECT_EQ(err.text, "Error: write standard output: No space left on device\n") << "cut at " << limit;
    }
  }
}

// ---- Regular files: output gathered or written through, input mapped or read --------------------

// A file of the test's own, removed at the end.
class TempFile {
 public:
  explicit TempFile(std::string_view content) {
    std::string pattern = (std::filesystem::temp_directory_path() / "dravik-input-XXXXXX").string();
    const int fd = mkstemp(pattern.data());
    if (fd < 0) return;
    path_ = pattern;
    EXPECT_EQ(write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    close(fd);
  }
  ~TempFile() {
    if (!path_.empty()) std::remove(path_.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

TEST(FdOutput, PiecesArriveWholeAndInOrder) {
  // Catches a piece written straight through ahead of smaller ones still gathered before it, and a
  // gathered piece that a flush drops.
  const std::string small(100, 's');
  const std::string medium(3000, 'm');
  const std::string large(200000, 'l');
  const std::vector<std::vector<std::string_view>> orders = {
      {medium, small, small}, {small, medium, small}, {small, large, small, medium}, {large, large}, {small}};
  for (std::size_t i = 0; i < orders.size(); ++i) {
    SCOPED_TRACE(i);
    const TempFile file("");
    const int fd = open(file.path().c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    std::string want;
    {
      dravik::cli::FdOutput out(fd, "standard output");
      for (const std::string_view piece : orders[i]) {
        ASSERT_EQ(out.Write(piece), nullptr);
        want += piece;
      }
      ASSERT_EQ(out.Flush(), nullptr);
    }
    close(fd);
    std::string got(want.size() + 1, '\0');
    const int in = open(file.path().c_str(), O_RDONLY);
    ASSERT_GE(in, 0);
    std::size_t used = 0;
    for (ssize_t n; (n = read(in, got.data() + used, got.size() - used)) > 0;) used += static_cast<std::size_t>(n);
    close(in);
    got.resize(used);
    EXPECT_TRUE(got == want) << "wrote " << got.size() << " bytes of " << want.size();
  }
}

// A text list of about `bytes`, which makes as many flag lines, with a scalar member after it.
std::string ListDocument(std::size_t bytes) {
  std::string doc = R"({"general":{"config_locations":[)";
  for (int i = 0; doc.size() < bytes; ++i) doc += (i > 0 ? ",\"" : "\"") + std::to_string(i) + "-some-padding-text\"";
  return doc + R"(]},"network":{"proxy":"p"}})";
}

using dravik::cli::FdInput;

// Sizes on both sides of where a file starts being mapped instead of read, and one large enough
// that another thread maps its pages ahead of the reader.
constexpr std::size_t kSmallFile = 4000;
constexpr std::size_t kLargeFile = 300000;
constexpr std::size_t kPopulatedFile = std::size_t{9} << 20;

TEST(FileInput, ReadsFromTheOffsetToTheEndAndConsumesIt) {
  // Catches a mapping that starts at the beginning of the file instead of at the descriptor's
  // offset (a caller that read part of it first), and one that leaves the offset where it was.
  for (std::size_t size : {kSmallFile, kLargeFile, kPopulatedFile}) {
    SCOPED_TRACE(size);
    const std::string prefix(5000, 'x');
    const std::string doc = ListDocument(size);
    const TempFile file(prefix + doc);
    const int fd = open(file.path().c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(lseek(fd, static_cast<off_t>(prefix.size()), SEEK_SET), static_cast<off_t>(prefix.size()));
    {
      FdInput in(fd, "standard input");
      std::string storage;
      std::string_view text;
      ASSERT_EQ(in.ReadView(storage, text), nullptr);
      EXPECT_EQ(text, doc);
      EXPECT_EQ(in.CheckView(), nullptr);
      EXPECT_EQ(lseek(fd, 0, SEEK_CUR), static_cast<off_t>(prefix.size() + doc.size()));
    }
    close(fd);
  }
}

// Standard input that another process cuts short at a chosen moment: right after the text was
// handed out, or once reading checked it (so that writing the lists meets the loss).
class ShrinkingInput final : public dravik::cli::Input {
 public:
  ShrinkingInput(FdInput& in, std::string path, off_t size, bool after_check)
      : in_(in), path_(std::move(path)), size_(size), after_check_(after_check) {}

  dravik::ErrorPtr ReadAll(std::string& text) override { return in_.ReadAll(text); }
  dravik::ErrorPtr ReadView(std::string& storage, std::string_view& text) override {
    dravik::ErrorPtr err = in_.ReadView(storage, text);
    if (!after_check_) Shrink();
    return err;
  }
  dravik::ErrorPtr CheckView() override {
    dravik::ErrorPtr err = in_.CheckView();
    if (after_check_) Shrink();
    return err;
  }

 private:
  void Shrink() {
    if (shrunk_) return;
    shrunk_ = true;
    EXPECT_EQ(truncate(path_.c_str(), size_), 0);
  }

  FdInput& in_;
  std::string path_;
  off_t size_;
  bool after_check_;
  bool shrunk_ = false;
};

// `dravik json-to-flags` on `doc` in a file that is cut to `size` bytes while it is read or, with
// `after_check`, while it is written: its status, output and error output.
struct ShrunkRun {
  int status;
  std::string out;
  std::string err;
};
ShrunkRun RunShrinking(const std::string& doc, std::size_t size, bool after_check) {
  const TempFile file(doc);
  const int fd = open(file.path().c_str(), O_RDONLY);
  EXPECT_GE(fd, 0);
  ShrunkRun run{};
  {
    FdInput fd_in(fd, "standard input");
    ShrinkingInput in(fd_in, file.path(), static_cast<off_t>(size), after_check);
    TextOutput out;
    TextOutput err;
    const std::string_view args[] = {"json-to-flags"};
    run.status = dravik::cli::RunDravik(args, in, out, err);
    run.out = out.text;
    run.err = err.text;
  }
  close(fd);
  return run;
}

TEST(FileInput, AFileThatShrinksWhileReadIsAReadError) {
  // Catches the process dying of SIGBUS on the lost pages, the zeros that stand in for them read
  // as a syntax error, and a shrink inside the last page (which raises no signal) going unnoticed.
  // The file is cut to nothing, at a page boundary, inside a page, and one byte short.
  for (const std::size_t file_size : {kLargeFile, kPopulatedFile}) {
    const std::string doc = ListDocument(file_size);
    for (const bool after_check : {false, true}) {
      for (const std::size_t size : {std::size_t{0}, std::size_t{8192}, std::size_t{10000}, doc.size() - 1}) {
        SCOPED_TRACE(testing::Message() << file_size << " bytes, "
                                        << (after_check ? "while writing, " : "while reading, ") << "cut to " << size);
        const ShrunkRun run = RunShrinking(doc, size, after_check);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "Error: read standard input: the file shrank while it was read\n");
        if (!after_check) {
          EXPECT_EQ(run.out, "");
        }
      }
    }
  }
}

TEST(FileInput, AFileThatShrinksUnderTheHelperThreadsIsAReadError) {
  // A large unknown array is walked by helper threads too, which then meet the lost pages: the
  // same error, and no signal ends the process from another thread.
  std::string doc = R"({"general":{"no_update":true},"unknown_bulk":[)";
  for (int i = 0; doc.size() < kPopulatedFile; ++i) {
    if (i > 0) doc += ",\n";
    doc += R"({"id":)" + std::to_string(i) + R"(,"tags":["a","b\"c"],"x":-1.5e-07})";
  }
  doc += R"(],"network":{"proxy":"p"}})";
  dravik::json::UseSplitMinimum(1, 3);
  for (const std::size_t size : {std::size_t{0}, doc.size() / 3, doc.size() / 4 * 3, doc.size() - 1}) {
    SCOPED_TRACE(testing::Message() << "cut to " << size);
    const ShrunkRun run = RunShrinking(doc, size, false);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Error: read standard input: the file shrank while it was read\n");
    EXPECT_EQ(run.out, "");
  }
  dravik::json::UseSplitMinimum(0);
}

}  // namespace
