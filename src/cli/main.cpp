// SPDX-License-Identifier: MIT
// The dravik executable: the front end on the process's real standard streams.
#include <unistd.h>

#include <cstddef>
#include <new>
#include <string_view>
#include <vector>

#include "app.hpp"
#include "fd_streams.hpp"

int main(int argc, char** argv) {
  std::vector<std::string_view> args;
  args.reserve(argc > 1 ? static_cast<std::size_t>(argc - 1) : 0);
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  dravik::cli::FdInput in(STDIN_FILENO, "standard input");
  dravik::cli::FdOutput out(STDOUT_FILENO, "standard output");
  dravik::cli::FdOutput err(STDERR_FILENO, "standard error");
  try {
    return dravik::cli::RunDravik(args, in, out, err);
  } catch (const std::bad_alloc&) {
    // Memory ran out (a document too large for the machine, or a limit): one error line, written
    // directly since the buffered sinks may be what could not grow.
    constexpr std::string_view kMessage = "Error: out of memory\n";
    (void)!write(STDERR_FILENO, kMessage.data(), kMessage.size());
    return 1;
  }
}
