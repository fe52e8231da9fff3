// Hostile documents through the built executable: huge nesting, strings, lists, numbers and keys,
// and every byte value. Each run must end on its own (a hang is killed and fails the case) with
// status 0, or status 1 and one error line, and without memory out of proportion to its input.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Far above what any of these documents needs, even under the sanitizers; only a hang gets there.
constexpr int kTimeoutSeconds = 240;

struct Result {
  std::string out;
  std::string err;
  int status = -1;      // exit status, or -1 when the process did not exit normally
  bool timed_out = false;
};

std::int64_t NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return std::int64_t{ts.tv_sec} * 1000 + ts.tv_nsec / 1000000;
}

// Runs dravik json-to-flags on `input`, feeding it and draining both outputs at the same time.
// Outside the sanitizers (whose shadow memory needs a huge address space) the child runs under an
// address-space limit of `limit` bytes, so memory out of proportion to the input ends it abnormally.
Result RunDravik(std::string_view input, std::size_t limit) {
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
  posix_spawn_file_actions_adddup2(&actions, in_pipe[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], STDERR_FILENO);
  std::vector<std::string> words = {DRAVIK_BINARY, "json-to-flags"};
  if (!kSanitized) {
    const std::string script = R"(ulimit -v "$1" && exec "$0" json-to-flags)";
    words = {"/bin/sh", "-c", script, DRAVIK_BINARY, std::to_string(limit >> 10)};
  }
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (spawned != 0) {
    close(in_pipe[1]);
    close(out_pipe[0]);
    close(err_pipe[0]);
    ADD_FAILURE() << "posix_spawn: " << spawned;
    return result;
  }

  int fds[3] = {in_pipe[1], out_pipe[0], err_pipe[0]};
  fcntl(fds[0], F_SETFL, O_NONBLOCK);
  if (input.empty()) {
    close(fds[0]);
    fds[0] = -1;
  }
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
    if (poll(polls, 3, static_cast<int>(std::min<std::int64_t>(left, 1000))) < 0 && errno != EINTR) break;
    if (fds[0] >= 0 && (polls[0].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
      const ssize_t n = write(fds[0], input.data(), input.size());
      if (n > 0) input.remove_prefix(static_cast<std::size_t>(n));
      // Also done when the child stopped reading early (EPIPE).
      if ((n < 0 && errno != EAGAIN) || input.empty()) {
        close(fds[0]);
        fds[0] = -1;
      }
    }
    for (int i = 1; i <= 2; ++i) {
      if (fds[i] < 0 || (polls[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      const ssize_t n = read(fds[i], buffer, sizeof buffer);
      if (n > 0) {
        (i == 1 ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds[i]);
        fds[i] = -1;
      }
    }
  }
  for (int& fd : fds) {
    if (fd >= 0) close(fd);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  return result;
}

// The address space a run may use: a fixed allowance for the program itself and `per_byte` bytes
// for each byte of input.
std::size_t Budget(std::size_t input_size, std::size_t per_byte) {
  return (std::size_t{64} << 20) + per_byte * input_size;
}

constexpr std::string_view kUnmarshal = "Error: failed to unmarshal JSON: ";

// The run ended by itself, and a failure is one error line with nothing on standard output.
void ExpectClean(const Result& r) {
  ASSERT_FALSE(r.timed_out) << "no end within " << kTimeoutSeconds << " s";
  ASSERT_TRUE(r.status == 0 || r.status == 1) << "status " << r.status;
  if (r.status == 1) {
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.err.starts_with(kUnmarshal) || r.err == "Error: out of memory\n") << r.err.substr(0, 200);
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err.substr(0, 200);
    EXPECT_LT(r.err.size(), 400u) << "the message does not echo the document";
  } else {
    EXPECT_EQ(r.err, "");
  }
}

std::string Repeat(std::string_view piece, std::size_t count) {
  std::string out;
  out.reserve(piece.size() * count);
  for (std::size_t i = 0; i < count; ++i) out += piece;
  return out;
}

constexpr std::size_t kMillion = 1000000;

TEST(Hostile, MillionLevelsOfNestingFailWithOneLine) {
  for (const auto& [open, inner, close] : {std::array<std::string_view, 3>{"[", "", "]"},
                                           std::array<std::string_view, 3>{R"({"a":)", "null", "}"},
                                           std::array<std::string_view, 3>{R"({"general":[)", "", "]}"}}) {
    SCOPED_TRACE(open);
    const std::string doc = Repeat(open, kMillion) + std::string(inner) + Repeat(close, kMillion);
    const Result r = RunDravik(doc, Budget(doc.size(), 3));
    ExpectClean(r);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("nesting"), std::string::npos) << r.err;
  }
}

TEST(Hostile, HundredMegabyteString) {
  const std::string text(std::size_t{100} << 20, 'a');
  {
    SCOPED_TRACE("under an unknown key");
    const std::string doc = R"({"general":{"unknown":")" + text + "\"}}";
    const Result r = RunDravik(doc, Budget(doc.size(), 3));
    ExpectClean(r);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
  }
  {
    SCOPED_TRACE("under a string member");
    const std::string doc = R"({"general":{"default_search":")" + text + "\"}}";
    const Result r = RunDravik(doc, Budget(doc.size(), 8));
    ExpectClean(r);
    EXPECT_EQ(r.status, 0);
    const std::string_view head = "&{default_search --default-search false [";
    ASSERT_EQ(r.out.size(), head.size() + text.size() + 3) << r.out.substr(0, 60);
    EXPECT_TRUE(r.out.starts_with(head));
    EXPECT_TRUE(r.out.ends_with("aaa]}\n"));
  }
  if (!kSanitized) {
    // Too little memory for the copies the conversion needs: an error line, not an abort.
    SCOPED_TRACE("out of memory");
    const std::string doc = R"({"general":{"default_search":")" + text + "\"}}";
    const Result r = RunDravik(doc, Budget(doc.size(), 2));
    ExpectClean(r);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error: out of memory\n");
  }
}

TEST(Hostile, LongLists) {
  {
    SCOPED_TRACE("ten million numbers under an unknown key");
    const std::string doc = R"({"general":{"unknown":[)" + Repeat("0,", 10 * kMillion) + "0]}}";
    const Result r = RunDravik(doc, Budget(doc.size(), 3));
    ExpectClean(r);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
  }
  {
    SCOPED_TRACE("a million texts in a string list member");
    const std::string doc = R"({"extractor":{"extractor_args":[)" + Repeat(R"("a",)", kMillion) + R"("z"]}})";
    const Result r = RunDravik(doc, Budget(doc.size(), 200));
    // Every element becomes a flag record and an output line, which costs more than its four bytes.
    ExpectClean(r);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(static_cast<std::size_t>(std::count(r.out.begin(), r.out.end(), '\n')), kMillion + 1);
    EXPECT_TRUE(r.out.ends_with("&{extractor_args --extractor-args true [z]}\n"));
  }
  {
    SCOPED_TRACE("a wrong element at the end of a long list");
    const std::string doc = R"({"extractor":{"extractor_args":[)" + Repeat(R"("a",)", kMillion) + "1]}}";
    const Result r = RunDravik(doc, Budget(doc.size(), 200));
    ExpectClean(r);
    EXPECT_EQ(r.status, 1);
  }
}

TEST(Hostile, MillionDigitNumbers) {
  std::string digits(kMillion, '0');
  digits.front() = '1';
  std::string fraction(kMillion + 3, '0');
  fraction[0] = '1';
  fraction[1] = '.';
  fraction.back() = '1';
  struct Case {
    std::string doc;
    int status;
    std::string_view out;
  };
  const Case cases[] = {
      {R"({"general":{"unknown":)" + digits + "}}", 0, ""},
      {R"({"general":{"unknown":-)" + fraction + "e-" + digits + "}}", 0, ""},
      {R"({"video_selection":{"playlist_start":)" + digits + "}}", 1, ""},
      {R"({"video_selection":{"playlist_start":-)" + digits + "}}", 1, ""},
      {R"({"network":{"socket_timeout":)" + digits + "}}", 1, ""},
      {R"({"network":{"socket_timeout":1e)" + digits + "}}", 1, ""},
      // Many digits that still round to an ordinary double.
      {R"({"network":{"socket_timeout":)" + fraction + "}}", 0, "&{socket_timeout --socket-timeout false [1]}\n"},
      {R"({"network":{"socket_timeout":0.)" + digits + "}}", 0, "&{socket_timeout --socket-timeout false [0.1]}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.doc.substr(0, 40));
    const Result r = RunDravik(c.doc, Budget(c.doc.size(), 3));
    ExpectClean(r);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.out, c.out);
  }
}

bool IsJsonSpace(int byte) { return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r'; }

TEST(Hostile, EveryByteValueInsideAString) {
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    const char c = static_cast<char>(byte);
    const Result r = RunDravik(std::string(R"({"general":{"default_search":"a)") + c + "z\"}}", Budget(0, 0));
    ASSERT_FALSE(r.timed_out);
    if (byte < 0x20 || c == '"' || c == '\\') {
      // Control characters must be escaped; a quote ends the text early; \z is no escape.
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, "");
      EXPECT_TRUE(r.err.starts_with(kUnmarshal)) << r.err;
    } else {
      EXPECT_EQ(r.status, 0) << r.err;
      // A lone byte above 0x7f is not UTF-8 and reads as U+FFFD.
      const std::string expected = byte < 0x80 ? std::string(1, c) : std::string("\xef\xbf\xbd");
      EXPECT_EQ(r.out, "&{default_search --default-search false [a" + expected + "z]}\n");
    }
  }
}

TEST(Hostile, EveryByteValueBetweenTokens) {
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    const char c = static_cast<char>(byte);
    for (const std::string& doc : {std::string(R"({"general":)") + c + R"({"no_update":true}})",
                                   std::string(R"({"general":{"no_update":true}})") + c}) {
      const Result r = RunDravik(doc, Budget(doc.size(), 3));
      ASSERT_FALSE(r.timed_out);
      if (IsJsonSpace(byte)) {
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "&{update_self --no-update false []}\n");
      } else {
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(r.err.starts_with(kUnmarshal)) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
      }
    }
  }
}

TEST(Hostile, MegabyteKeys) {
  const std::size_t size = std::size_t{1} << 20;
  const std::string plain(size, 'k');
  // The Kelvin sign folds to k: a key that defeats the exact match and needs case folding.
  const std::string kelvin = Repeat("\xe2\x84\xaa", size / 3);
  const std::string escaped = Repeat("\\u00e9", size / 6);
  // Almost the member key: the comparison has to look at every byte before giving up.
  const std::string almost = Repeat("no_update", size / 9);
  const std::string keys[] = {plain, kelvin, escaped, almost};
  for (const std::string& key : keys) {
    SCOPED_TRACE(key.substr(0, 12));
    const std::string doc = "{\"" + key + R"(":{"x":1},"general":{")" + key + R"(":true,"no_update":true}})";
    const Result r = RunDravik(doc, Budget(doc.size(), 3));
    ExpectClean(r);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "&{update_self --no-update false []}\n");
  }
  {
    SCOPED_TRACE("a megabyte key with an unterminated string");
    const std::string doc = "{\"" + plain;
    const Result r = RunDravik(doc, Budget(doc.size(), 3));
    ExpectClean(r);
    EXPECT_EQ(r.status, 1);
  }
}

}  // namespace
