// SPDX-License-Identifier: MIT
// The dravik-args executable: a run on the process's real files and standard streams.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "input.hpp"
#include "run.hpp"

extern char** environ;

namespace {

// Waits until `fd` takes more; false with errno set when that fails.
bool WaitWritable(int fd) {
  pollfd ready{fd, POLLOUT, 0};
  for (;;) {
    if (poll(&ready, 1, -1) >= 0) return true;
    if (errno != EINTR) return false;
  }
}

// Writes all of `data`; returns the error number of a failed write, or 0.
int WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    // A non-blocking descriptor (left so by whoever started us) whose reader is behind.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitWritable(fd)) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

class ProcessStreams final : public dravik::args::Streams {
 public:
  int Out(std::string_view text) override { return WriteAll(STDOUT_FILENO, text); }
  void Err(std::string_view text) override { (void)WriteAll(STDERR_FILENO, text); }
  std::size_t ExecRoom() override {
    const long limit = sysconf(_SC_ARG_MAX);
    std::size_t used = sizeof(char*);
    for (char** variable = environ; variable != nullptr && *variable != nullptr; ++variable) {
      used += std::string_view(*variable).size() + 1 + sizeof(char*);
    }
    const auto room = limit > 0 ? static_cast<std::size_t>(limit) : std::size_t{131072};
    return room > used ? room - used : 0;
  }
  int Exec(const std::string& program, const std::vector<std::string>& argv) override {
    std::vector<char*> pointers;
    pointers.reserve(argv.size() + 1);
    for (const std::string& word : argv) pointers.push_back(const_cast<char*>(word.c_str()));
    pointers.push_back(nullptr);
    execvp(program.c_str(), pointers.data());
    return errno;
  }
};

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  try {
    ProcessStreams streams;
    return dravik::args::Run(args, dravik::args::ReadInput, streams);
  } catch (const std::bad_alloc&) {
    constexpr std::string_view kMessage = "dravik-args: out of memory\n";
    (void)WriteAll(STDERR_FILENO, kMessage);
    return 1;
  }
}
