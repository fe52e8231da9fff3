// SPDX-License-Identifier: MIT
// The dravik-args executable: a run on the process's real files and standard streams.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "input.hpp"
#include "run.hpp"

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

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  try {
    dravik::args::Outcome outcome = dravik::args::Run(args, dravik::args::ReadInput);
    int error = 0;
    for (const std::string& block : outcome.out.blocks()) {
      if ((error = WriteAll(STDOUT_FILENO, block)) != 0) break;
    }
    if (error != 0) {
      outcome.err += "dravik-args: write error: ";
      outcome.err += std::strerror(error);
      outcome.err += '\n';
      outcome.status = 1;
    }
    (void)WriteAll(STDERR_FILENO, outcome.err);
    return outcome.status;
  } catch (const std::bad_alloc&) {
    constexpr std::string_view kMessage = "dravik-args: out of memory\n";
    (void)WriteAll(STDERR_FILENO, kMessage);
    return 1;
  }
}
