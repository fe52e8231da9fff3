// Standard streams that fail: closed or unreadable input, output that is closed, full, or a pipe
// whose reader goes away, and error output that cannot be written. Output that is lost is never
// reported as success, and nothing hangs. (A full device for help and flag lines, a closed output
// for help, and a directory as input are among the end-to-end cases of cli_test.)
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/app.hpp"
#include "cli/command.hpp"
#include "dravik/errors.hpp"

extern char** environ;

namespace {

constexpr int kTimeoutSeconds = 60;

enum class Sink { kPipe, kClosed, kFull, kReaderGone };

struct Setup {
  std::vector<std::string> args{};
  std::string input{};
  bool stdin_closed = false;
  Sink out = Sink::kPipe;
  Sink err = Sink::kPipe;
  bool sigpipe_ignored = false;  // inherited from the parent, as a shell may leave it
  std::size_t read_before_gone = 0;  // bytes of standard output read before the reader goes away
};

struct Result {
  std::string out;
  std::string err;
  int status = -1;  // exit status, or -1
  int signal = 0;   // the signal that ended the process, or 0
  bool timed_out = false;
};

std::int64_t NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return std::int64_t{ts.tv_sec} * 1000 + ts.tv_nsec / 1000000;
}

void AddSink(posix_spawn_file_actions_t& actions, Sink sink, int pipe_end, int fd) {
  switch (sink) {
    case Sink::kPipe:
    case Sink::kReaderGone:
      posix_spawn_file_actions_adddup2(&actions, pipe_end, fd);
      break;
    case Sink::kClosed:
      posix_spawn_file_actions_addclose(&actions, fd);
      break;
    case Sink::kFull:
      posix_spawn_file_actions_addopen(&actions, fd, "/dev/full", O_WRONLY, 0);
      break;
  }
}

Result RunDravik(const Setup& setup) {
  Result result;
  int in_pipe[2];
  int out_pipe[2];
  int err_pipe[2];
  if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe2: " << errno;
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (setup.stdin_closed) {
    posix_spawn_file_actions_addclose(&actions, STDIN_FILENO);
  } else {
    posix_spawn_file_actions_adddup2(&actions, in_pipe[0], STDIN_FILENO);
  }
  AddSink(actions, setup.out, out_pipe[1], STDOUT_FILENO);
  AddSink(actions, setup.err, err_pipe[1], STDERR_FILENO);
  // The test process ignores SIGPIPE for its own writes; the child gets the default back unless
  // the case wants it inherited.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  if (!setup.sigpipe_ignored) sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);

  std::vector<std::string> words = {DRAVIK_BINARY};
  words.insert(words.end(), setup.args.begin(), setup.args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  int fds[3] = {in_pipe[1], out_pipe[0], err_pipe[0]};
  if (spawned != 0) {
    for (int fd : fds) close(fd);
    ADD_FAILURE() << "posix_spawn: " << spawned;
    return result;
  }

  std::string_view input = setup.input;
  fcntl(fds[0], F_SETFL, O_NONBLOCK);
  auto close_fd = [](int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
  };
  if (input.empty()) close_fd(fds[0]);
  if (setup.out == Sink::kReaderGone && setup.read_before_gone == 0) close_fd(fds[1]);
  const std::int64_t deadline = NowMs() + std::int64_t{kTimeoutSeconds} * 1000;
  char buffer[1 << 16];
  while (fds[1] >= 0 || fds[2] >= 0) {
    const std::int64_t left = deadline - NowMs();
    if (left <= 0) {
      result.timed_out = true;
      kill(pid, SIGKILL);
      break;
    }
    pollfd polls[3] = {{fds[0], POLLOUT, 0}, {fds[1], POLLIN, 0}, {fds[2], POLLIN, 0}};
    if (poll(polls, 3, static_cast<int>(left < 1000 ? left : 1000)) < 0 && errno != EINTR) break;
    if (fds[0] >= 0 && polls[0].revents != 0) {
      const ssize_t n = write(fds[0], input.data(), input.size());
      if (n > 0) input.remove_prefix(static_cast<std::size_t>(n));
      if ((n < 0 && errno != EAGAIN) || input.empty()) close_fd(fds[0]);
    }
    for (int i = 1; i <= 2; ++i) {
      if (fds[i] < 0 || polls[i].revents == 0) continue;
      const ssize_t n = read(fds[i], buffer, sizeof buffer);
      if (n > 0) {
        (i == 1 ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close_fd(fds[i]);
      }
      if (i == 1 && setup.out == Sink::kReaderGone && result.out.size() >= setup.read_before_gone) close_fd(fds[1]);
    }
  }
  for (int& fd : fds) close_fd(fd);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

// A document with enough flags to fill several output chunks (about a megabyte of lines).
std::string ManyFlags() {
  std::string doc = R"({"extractor":{"extractor_args":[)";
  for (int i = 0; i < 20000; ++i) doc += (i > 0 ? ",\"" : "\"") + std::to_string(i) + "-padding-padding\"";
  return doc + "]}}";
}

constexpr std::string_view kNoUpdateDoc = R"({"general":{"no_update":true}})";

class Streams : public testing::Test {
 protected:
  static void SetUpTestSuite() { signal(SIGPIPE, SIG_IGN); }
};

TEST_F(Streams, UnreadableInputIsOneErrorLine) {
  // Catches a read failure taken for the end of the input (which would report empty JSON).
  const Result r = RunDravik({.args = {"json-to-flags"}, .stdin_closed = true});
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Error: read standard input: Bad file descriptor\n");
}

TEST_F(Streams, ClosedInputDoesNotMatterWhenNothingReadsIt) {
  // Catches reading standard input before the command that needs it is known.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"json-to-flags", "-h"},
                                               std::vector<std::string>{"help"}}) {
    const Result r = RunDravik({.args = args, .stdin_closed = true});
    EXPECT_EQ(r.status, 0) << args[0];
    EXPECT_TRUE(r.out.starts_with("Converts") || r.out.starts_with("A simple")) << r.out;
    EXPECT_EQ(r.err, "");
  }
}

TEST_F(Streams, LostFlagLinesAreAFailure) {
  // Catches the conversion road dropping the result of its writes, for one line and for output
  // larger than one buffer, on a closed descriptor and on a full device.
  const std::string many = ManyFlags();
  for (Sink sink : {Sink::kClosed, Sink::kFull}) {
    for (std::string_view doc : {kNoUpdateDoc, std::string_view(many)}) {
      SCOPED_TRACE(testing::Message() << (sink == Sink::kClosed ? "closed " : "full ") << doc.size());
      const Result r = RunDravik({.args = {"json-to-flags"}, .input = std::string(doc), .out = sink});
      ASSERT_FALSE(r.timed_out);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, sink == Sink::kClosed ? "Error: write standard output: Bad file descriptor\n"
                                             : "Error: write standard output: No space left on device\n");
    }
  }
}

TEST_F(Streams, ReaderGoneEndsTheProcessQuietly) {
  // Catches a loop that keeps writing into a broken pipe, a success status after losing lines, and
  // noise on standard error. With SIGPIPE at its default the signal ends the process; with SIGPIPE
  // ignored the write fails and that is the one error line.
  const std::string many = ManyFlags();
  for (bool ignored : {false, true}) {
    for (std::size_t read_first : {std::size_t{0}, std::size_t{100000}}) {
      SCOPED_TRACE(testing::Message() << "ignored " << ignored << ", read first " << read_first);
      const Result r = RunDravik({.args = {"json-to-flags"},
                            .input = many,
                            .out = Sink::kReaderGone,
                            .sigpipe_ignored = ignored,
                            .read_before_gone = read_first});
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

TEST_F(Streams, UnwritableErrorOutputKeepsTheStatus) {
  // Catches the error path depending on its own write succeeding: the status still tells.
  for (Sink sink : {Sink::kClosed, Sink::kFull}) {
    const Result failed = RunDravik({.args = {"json-to-flags"}, .input = "[", .err = sink});
    ASSERT_FALSE(failed.timed_out);
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.out, "");
    const Result ok = RunDravik({.args = {"json-to-flags"}, .input = std::string(kNoUpdateDoc), .err = sink});
    EXPECT_EQ(ok.status, 0);
    EXPECT_EQ(ok.out, "&{update_self --no-update false []}\n");
  }
}

// In-process: an output that takes the first `limit` bytes and then refuses, as a disk that fills
// up part-way through. Every cut short of the whole text must be a failure.
class Limited final : public dravik::cli::Output {
 public:
  explicit Limited(std::optional<std::size_t> limit) : limit_(limit) {}
  dravik::ErrorPtr Write(std::string_view data) override {
    if (limit_ && text_.size() + data.size() > *limit_) {
      text_.append(data.substr(0, *limit_ - text_.size()));
      return dravik::MakeError("write standard output: No space left on device");
    }
    text_.append(data);
    return nullptr;
  }
  const std::string& text() const { return text_; }

 private:
  std::optional<std::size_t> limit_;
  std::string text_;
};

class Text final : public dravik::cli::Input {
 public:
  explicit Text(std::string text) : text_(std::move(text)) {}
  dravik::ErrorPtr ReadAll(std::string& text) override {
    text = text_;
    return nullptr;
  }

 private:
  std::string text_;
};

TEST(StreamsInProcess, OutputCutAnywhereIsAFailure) {
  // Catches any write whose error is dropped, in the help texts, the completion script and the
  // flag lines: cut the output at every point and the run must fail with one error line.
  const std::vector<std::vector<std::string_view>> commands = {
      {"--help"}, {"json-to-flags", "-h"}, {"help", "flags-to-json"}, {"completion", "zsh"}, {"json-to-flags"}};
  const std::string doc = R"({"general":{"no_update":true,"config_locations":["a","b","c"]},"network":{"proxy":"p"}})";
  for (const auto& args : commands) {
    SCOPED_TRACE(args[0]);
    Text in(doc);
    Limited whole(std::nullopt);
    Limited whole_err(std::nullopt);
    ASSERT_EQ(dravik::cli::RunDravik(args, in, whole, whole_err), 0) << whole_err.text();
    const std::size_t size = whole.text().size();
    ASSERT_GT(size, 0u);
    const std::size_t step = size > 4000 ? size / 97 : 1;
    for (std::size_t limit = 0; limit < size; limit += step) {
      Limited out(limit);
      Limited err(std::nullopt);
      EXPECT_EQ(dravik::cli::RunDravik(args, in, out, err), 1) << "cut at " << limit;
      EXPECT_EQ(err.text(), "Error: write standard output: No space left on device\n") << "cut at " << limit;
    }
  }
}

}  // namespace
