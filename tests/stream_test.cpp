// SPDX-License-Identifier: MIT
// Standard streams that fail: closed or unreadable input, output that is closed, full, or a pipe
// whose reader goes away, and error output that cannot be written. Output that is lost is never
// reported as success, and nothing hangs. An input that changes while it is read, and an output
// that is slow to be read, give the lines of the bytes read or one error line. (A full device for help and flag lines, a closed output
// for help, and a directory as input are among the end-to-end cases of cli_test.)
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "app.hpp"
#include "fd_streams.hpp"
#include "support/process.hpp"
#include "support/streams.hpp"

namespace {

using dravik::test_support::DravikArgv;
using dravik::test_support::Result;
using dravik::test_support::RunProcess;
using dravik::test_support::Sigpipe;
using dravik::test_support::Sink;
using dravik::test_support::Source;
using dravik::test_support::TextInput;
using dravik::test_support::TextOutput;

// A document with enough flags to fill several output chunks (about a megabyte of lines).
std::string ManyFlags() {
  std::string doc = R"({"extractor":{"extractor_args":[)";
  for (int i = 0; i < 20000; ++i) doc += (i > 0 ? ",\"ie" : "\"ie") + std::to_string(i) + ":padding-padding\"";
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

// ---- Regular files: output gathered or written through, input read into memory of its own -------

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
using dravik::cli::InputBuffer;

// Sizes within the buffer's small pages, past them, and past several huge pages.
constexpr std::size_t kSmallFile = 4000;
constexpr std::size_t kLargeFile = 300000;
constexpr std::size_t kHugeFile = std::size_t{9} << 20;

TEST(FileInput, ReadsFromTheOffsetToTheEndAndConsumesIt) {
  // Catches reading from the beginning of the file instead of the descriptor's offset (a caller
  // that read part of it first), and a buffer sized from the whole file that then loses its end.
  for (std::size_t size : {kSmallFile, kLargeFile, kHugeFile}) {
    SCOPED_TRACE(size);
    const std::string prefix(5000, 'x');
    const std::string doc = ListDocument(size);
    const TempFile file(prefix + doc);
    const int fd = open(file.path().c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(lseek(fd, static_cast<off_t>(prefix.size()), SEEK_SET), static_cast<off_t>(prefix.size()));
    {
      FdInput in(fd, "standard input");
      InputBuffer text;
      ASSERT_EQ(in.ReadInto(text), nullptr);
      EXPECT_TRUE(text.view() == doc) << text.size() << " bytes of " << doc.size();
      EXPECT_EQ(lseek(fd, 0, SEEK_CUR), static_cast<off_t>(prefix.size() + doc.size()));
    }
    close(fd);
  }
}

TEST(InputBuffer, GrowingKeepsTheBytes) {
  // Catches growth that loses or moves what was held, from small pages into huge ones.
  InputBuffer buffer;
  ASSERT_TRUE(buffer.Reserve(100));
  std::size_t held = 0;
  for (std::size_t capacity = 100; capacity < 4 * kHugeFile; capacity *= 3) {
    ASSERT_TRUE(buffer.Reserve(capacity)) << capacity;
    ASSERT_GE(buffer.capacity(), capacity);
    for (; held < capacity; ++held) buffer.data()[held] = static_cast<char>(held % 251);
    buffer.SetSize(held);
  }
  for (std::size_t i = 0; i < held; ++i) {
    ASSERT_EQ(buffer.view()[i], static_cast<char>(i % 251)) << "at " << i;
  }
  InputBuffer moved(std::move(buffer));
  EXPECT_EQ(moved.size(), held);
  EXPECT_EQ(buffer.size(), 0u);
  EXPECT_TRUE(buffer.view().empty());
}

// Standard input held by the test: it hands over its text, and changes its own copy whenever the
// front end writes, as a buffer shared with someone else would change under the front end.
class ChangingInput final : public dravik::cli::Input {
 public:
  explicit ChangingInput(std::string text) : text_(std::move(text)) {}

  dravik::ErrorPtr ReadAll(std::string& text) override {
    text = text_;
    return nullptr;
  }
  // Turns every 'a' into 'b': the document stays valid and its flags change.
  void Change() { std::replace(text_.begin(), text_.end(), 'a', 'b'); }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

class ChangingOutput final : public dravik::cli::Output {
 public:
  explicit ChangingOutput(ChangingInput& in) : in_(in) {}
  dravik::ErrorPtr Write(std::string_view data) override {
    in_.Change();
    text.append(data);
    return nullptr;
  }
  std::string text;

 private:
  ChangingInput& in_;
};

std::string Converted(std::string_view doc) {
  TextInput in{std::string(doc)};
  TextOutput out;
  TextOutput err;
  const std::string_view args[] = {"json-to-flags"};
  EXPECT_EQ(dravik::cli::RunDravik(args, in, out, err), 0) << err.text;
  return out.text;
}

TEST(StreamsInProcess, OutputIsOfTheBytesHandedOver) {
  // Catches the front end reading the input's own buffer after it was handed over: the lists are
  // decoded while they are written, and the first lines are written long before the last list.
  std::string doc = ListDocument(kLargeFile);
  doc.insert(doc.size() - 1, R"(,"extractor":{"extractor_args":["a1","a2","a3"]})");
  const std::string want = Converted(doc);
  ASSERT_NE(want.find("[a3]"), std::string::npos);
  ChangingInput in(doc);
  ChangingOutput out(in);
  TextOutput err;
  const std::string_view args[] = {"json-to-flags"};
  EXPECT_EQ(dravik::cli::RunDravik(args, in, out, err), 0) << err.text;
  ASSERT_NE(in.text(), doc) << "the input changed during the run";
  EXPECT_NE(Converted(in.text()), want);
  EXPECT_TRUE(out.text == want) << "lines differ from those of the bytes handed over";
}

// A document in the shape of a large configuration whose records come first and whose bulk is a
// large array under a key that selects nothing, with one byte at each of three places that
// `Variant` can change: a record's template, a number in the bulk, the proxy at the end. Every
// mix of the two versions' bytes is valid JSON.
struct Variable {
  std::string doc;
  std::vector<std::size_t> places;
};
Variable VariableDocument(std::size_t bytes) {
  Variable v;
  v.doc = R"({"verbosity_simulation":{"print_to_file":[{"template":"%(title)s-)";
  v.places.push_back(v.doc.size());
  v.doc += R"(a","file":"t.txt"},{"template":"b","file":"u"}]},"unknown_bulk":[)";
  for (int i = 0; v.doc.size() < bytes; ++i) {
    if (i > 0) v.doc += ",\n";
    if (v.places.size() == 1 && v.doc.size() > bytes / 2) {
      v.doc += R"({"id":)";
      v.places.push_back(v.doc.size());
      v.doc += "1}";
      continue;
    }
    v.doc += R"({"id":)" + std::to_string(i) + R"(,"tags":["a","b\"c"],"x":-1.5e-07})";
  }
  v.doc += R"(],"network":{"proxy":"socks5://p)";
  v.places.push_back(v.doc.size());
  v.doc += "a\"}}\n";
  return v;
}
// The byte each place holds in the second version.
constexpr char kSecond[] = {'b', '2', 'b'};

// The document with the second version's byte at the places in `mask`.
std::string Variant(const Variable& v, unsigned mask) {
  std::string doc = v.doc;
  for (std::size_t i = 0; i < v.places.size(); ++i) {
    if ((mask & (1u << i)) != 0) doc[v.places[i]] = kSecond[i];
  }
  return doc;
}

TEST(FileInput, AFileRewrittenDuringARunGivesTheLinesOfBytesItHeld) {
  // Catches a second reading of the file (a mapping read again while the lists are written): with
  // another process rewriting it, in place or cut and written again, a run either fails with one
  // error line or prints the lines of one mix of the versions' bytes, never anything else, and no
  // signal ends it.
  const Variable v = VariableDocument(std::size_t{12} << 20);
  ASSERT_EQ(v.places.size(), 3u);
  std::set<std::string> allowed;
  for (unsigned mask = 0; mask < 8; ++mask) allowed.insert(Converted(Variant(v, mask)));
  ASSERT_EQ(allowed.size(), 4u) << "the bulk's byte changes no line, the others do";
  const std::string first = Variant(v, 0);
  const std::string second = Variant(v, 7);
  for (const bool cut : {false, true}) {
    SCOPED_TRACE(cut ? "cut and written again" : "rewritten in place");
    const TempFile file(first);
    const int fd = open(file.path().c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    std::atomic<bool> stop{false};
    std::thread rewriter([&] {
      for (unsigned round = 0; !stop.load(); ++round) {
        const std::string& doc = round % 2 == 0 ? second : first;
        if (cut) {
          EXPECT_EQ(ftruncate(fd, 0), 0);
          EXPECT_EQ(pwrite(fd, doc.data(), doc.size(), 0), static_cast<ssize_t>(doc.size()));
        } else {
          for (std::size_t place : v.places) {
            EXPECT_EQ(pwrite(fd, doc.data() + place, 1, static_cast<off_t>(place)), 1);
          }
        }
      }
    });
    int succeeded = 0;
    for (int run = 0; run < 30; ++run) {
      const Result r = RunProcess({.argv = DravikArgv({"json-to-flags"}), .in = Source::kFile, .input_path = file.path()});
      ASSERT_FALSE(r.timed_out);
      ASSERT_EQ(r.signal, 0) << "run " << run;
      ASSERT_TRUE(r.status == 0 || r.status == 1) << "run " << run << ": status " << r.status;
      if (r.status == 0) {
        ++succeeded;
        EXPECT_TRUE(allowed.count(r.out) == 1) << "run " << run << ": " << r.out.size() << " bytes of lines";
        EXPECT_EQ(r.err, "");
      } else {
        EXPECT_EQ(r.out, "") << "run " << run;
        EXPECT_TRUE(r.err.starts_with("Error: failed to unmarshal JSON: ")) << r.err;
      }
    }
    stop = true;
    rewriter.join();
    close(fd);
    if (!cut) {
      EXPECT_EQ(succeeded, 30) << "a rewrite in place keeps the document valid";
    }
  }
}

TEST(Streams, NonBlockingOutputReadLateIsComplete) {
  // Catches a write that fails with EAGAIN on a non-blocking standard output whose reader is
  // behind (set up so by a parent), instead of waiting for it, in both programs.
  const std::string many = ManyFlags();
  const std::string want = Converted(many);
  const Result r = RunProcess({.argv = DravikArgv({"json-to-flags"}),
                               .input = many,
                               .nonblocking_output = true,
                               .output_delay = std::chrono::milliseconds(300)});
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(r.out == want) << r.out.size() << " bytes of " << want.size();

  const Result args = RunProcess({.argv = {DRAVIK_ARGS_BINARY},
                                  .input = many,
                                  .nonblocking_output = true,
                                  .output_delay = std::chrono::milliseconds(300)});
  ASSERT_FALSE(args.timed_out);
  EXPECT_EQ(args.status, 0) << args.err;
  EXPECT_EQ(args.err, "");
  EXPECT_GT(args.out.size(), std::size_t{1} << 16) << "more than a pipe holds";
  EXPECT_EQ(std::count(args.out.begin(), args.out.end(), '\n'), 20000);
}

}  // namespace
