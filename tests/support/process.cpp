// SPDX-License-Identifier: MIT
#include "support/process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

// Runs one child program per call and returns its captured output and how it ended. RunProcess has
// Prepare open the descriptors into an Ends, forks, and lets Exec turn the child into the
// requested program while Pump serves the parent's ends in a single poll loop. Ends owns the
// descriptors on both sides and -1 marks an empty slot, so closing twice is harmless. The order
// matters: the parent drops the child's ends before pumping, and waitpid comes only after Pump has
// returned.
extern char** environ;

namespace dravik::test_support {
namespace {

void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// The descriptors of one run, indexed by the child's descriptor number; -1 where there is none.
// `child` become the child's 0, 1 and 2 (a missing one is closed there); `parent` are the test's
// ends: the input to write and the outputs to read.
struct Ends {
  int child[3] = {-1, -1, -1};
  int parent[3] = {-1, -1, -1};
  Ends() = default;
  Ends(const Ends&) = delete;
  Ends& operator=(const Ends&) = delete;
  ~Ends() {
    for (int& fd : child) CloseFd(fd);
    for (int& fd : parent) CloseFd(fd);
  }
};

// On failure both slots keep their -1, so the Ends destructor has nothing extra to close.
bool MakePipe(int& read_end, int& write_end) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  read_end = fds[0];
  write_end = fds[1];
  return true;
}

bool Open(const std::string& path, int flags, int& fd) {
  fd = open(path.c_str(), flags | O_CLOEXEC);
  return fd >= 0;
}

bool Prepare(const Options& options, Ends& ends) {
  switch (options.in) {
    case Source::kText:
      if (!MakePipe(ends.child[0], ends.parent[0])) return false;
      // The flag belongs to the read end alone; the test's write end is switched separately in
      // Pump.
      if (options.nonblocking_input && fcntl(ends.child[0], F_SETFL, O_NONBLOCK) != 0) return false;
      break;
    case Source::kFile:
      if (!Open(options.input_path, O_RDONLY, ends.child[0])) return false;
      break;
    case Source::kClosed:
      break;
  }
  // Entry 0 is only a filler that makes the index equal the descriptor number.
  const Sink sinks[3] = {Sink::kClosed, options.out, options.err};
  for (int fd = 1; fd <= 2; ++fd) {
    switch (sinks[fd]) {
      case Sink::kCapture:
        if (!MakePipe(ends.parent[fd], ends.child[fd])) return false;
        if (fd == 1 && options.nonblocking_output && fcntl(ends.child[fd], F_SETFL, O_NONBLOCK) != 0) return false;
        break;
      case Sink::kFull:
        if (!Open("/dev/full", O_WRONLY, ends.child[fd])) return false;
        break;
      case Sink::kClosed:
        break;
    }
  }
  return true;
}

// The pointers lead into the strings of `words`, which must outlive them unchanged. The closing
// null is the end mark execve needs.
std::vector<char*> Pointers(std::vector<std::string>& words) {
  std::vector<char*> pointers;
  for (std::string& word : words) pointers.push_back(word.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Between fork and exec: only calls that are safe there, and a distinct status for each failure.
[[noreturn]] void Exec(const Options& options, const Ends& ends, const char* program, char* const* argv,
                       char* const* envp) {
  setpgid(0, 0);
  for (int fd = 0; fd < 3; ++fd) {
    if (ends.child[fd] < 0) {
      // Closed explicitly, or the child would inherit the test's own descriptor of that number.
      close(fd);
    } else if (dup2(ends.child[fd], fd) < 0) {
      _exit(125);
    }
  }
  // An ignored signal stays ignored across execve, so without this the SIG_IGN set in RunProcess
  // would reach the program.
  struct sigaction action {};
  action.sa_handler = options.sigpipe == Sigpipe::kIgnored ? SIG_IGN : SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(SIGPIPE, &action, nullptr);
  if (options.address_space_limit) {
    const rlimit limit{*options.address_space_limit, *options.address_space_limit};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(125);
  }
  // Comes before execve, so a relative program path is resolved from the new directory.
  if (!options.working_directory.empty() && chdir(options.working_directory.c_str()) != 0) _exit(126);
  execve(program, argv, envp);
  _exit(127);
}

// Writes the input and reads both outputs until the test holds no end any more, or the time is up.
void Pump(const Options& options, int (&fds)[3], pid_t pid, Result& result) {
  std::string_view input = options.input;
  if (fds[0] >= 0) {
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    // With nothing to write, closing at once gives the child end of file without waiting for
    // `input_delay`.
    if (input.empty()) CloseFd(fds[0]);
  }
  const std::optional<std::size_t> limit = options.stdout_read_limit;
  if (limit == std::size_t{0}) CloseFd(fds[1]);
  std::string* sinks[3] = {nullptr, &result.out, &result.err};
  const auto start = std::chrono::steady_clock::now();
  const auto deadline = start + options.timeout;
  const auto write_from = start + options.input_delay;
  const auto read_from = start + options.output_delay;
  char buffer[1 << 16];
  while (fds[0] >= 0 || fds[1] >= 0 || fds[2] >= 0) {
    const auto now = std::chrono::steady_clock::now();
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
    if (left <= 0) {
      result.timed_out = true;
      // The negative pid addresses the whole group; the child alone is the fallback when that
      // fails. The child is not yet reaped, so its pid cannot have been reused.
      if (kill(-pid, SIGKILL) != 0) kill(pid, SIGKILL);
      return;
    }
    // Until the input may be written, or the output read, that end is left out and the wait ends
    // in time for it.
    const bool may_write = now >= write_from;
    const bool may_read = now >= read_from;
    auto wait = std::min<decltype(left)>(left, 1000);
    for (const auto from : {write_from, read_from}) {
      // Rounded up, because a remainder under a millisecond would become a wait of 0 and spin.
      // With 60000 ms left and input due in 200 ms, the wait goes from 1000 to 200.
      if (now < from) wait = std::min<decltype(left)>(wait, std::chrono::ceil<std::chrono::milliseconds>(from - now).count());
    }
    // poll skips negative descriptors and reports no events for them, so closed and delayed ends
    // need no special case.
    pollfd polls[3] = {{may_write ? fds[0] : -1, POLLOUT, 0}, {may_read ? fds[1] : -1, POLLIN, 0}, {fds[2], POLLIN, 0}};
    if (poll(polls, 3, static_cast<int>(wait)) < 0 && errno != EINTR) {
      ADD_FAILURE() << "poll: " << std::strerror(errno);
      if (kill(-pid, SIGKILL) != 0) kill(pid, SIGKILL);
      return;
    }
    if (may_write && fds[0] >= 0 && polls[0].revents != 0) {
      const ssize_t n = write(fds[0], input.data(), input.size());
      if (n > 0) input.remove_prefix(static_cast<std::size_t>(n));
      // Also done when the child stopped reading (EPIPE).
      if ((n < 0 && errno != EAGAIN && errno != EINTR) || input.empty()) CloseFd(fds[0]);
    }
    for (int fd = 1; fd <= 2; ++fd) {
      if (fds[fd] < 0 || polls[fd].revents == 0) continue;
      const ssize_t n = read(fds[fd], buffer, sizeof buffer);
      if (n > 0) {
        sinks[fd]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        CloseFd(fds[fd]);
      }
      // The limit is checked after a whole read, so `out` can hold more than `limit` bytes.
      if (fd == 1 && limit && result.out.size() >= *limit) CloseFd(fds[1]);
    }
  }
}

}  // namespace

Result RunProcess(const Options& options) {
  Result result;
  if (options.argv.empty()) {
    ADD_FAILURE() << "no argument vector";
    return result;
  }
  signal(SIGPIPE, SIG_IGN);
  Ends ends;
  if (!Prepare(options, ends)) {
    ADD_FAILURE() << "setting up the standard streams: " << std::strerror(errno);
    return result;
  }
  std::vector<std::string> words = options.argv;
  const std::vector<char*> argv = Pointers(words);
  std::vector<std::string> variables = options.environment.value_or(std::vector<std::string>{});
  const std::vector<char*> env = Pointers(variables);
  // An environment that is set but empty passes just the null pointer, so the child gets no
  // variables.
  char* const* envp = options.environment ? env.data() : environ;
  const std::string& program = options.program.empty() ? options.argv.front() : options.program;

  const pid_t pid = fork();
  if (pid == 0) Exec(options, ends, program.c_str(), argv.data(), envp);
  // Saved now, since the closes below may overwrite errno.
  const int fork_error = errno;
  // While the parent held a copy of a write end, reading that pipe would never reach end of file
  // and Pump would run into the time-out.
  for (int& fd : ends.child) CloseFd(fd);
  if (pid < 0) {
    ADD_FAILURE() << "fork: " << std::strerror(fork_error);
    return result;
  }
  setpgid(pid, pid);  // also done by the child; whichever comes first
  Pump(options, ends.parent, pid, result);
  for (int& fd : ends.parent) CloseFd(fd);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A run killed at the time-out keeps status -1 and reports SIGKILL as its signal.
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

}  // namespace dravik::test_support
