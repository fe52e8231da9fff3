// SPDX-License-Identifier: MIT
#include "input.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

namespace dravik::args {

namespace {

// Waits until the descriptor has data or its end; false with errno set when that fails.
bool WaitReadable(int fd) {
  pollfd ready{fd, POLLIN, 0};
  for (;;) {
    if (poll(&ready, 1, -1) >= 0) return true;
    if (errno != EINTR) return false;
  }
}

// Reads a descriptor to its end into `text`, which grows by `chunk` whenever it is full.
std::optional<std::string> ReadGrowing(int fd, std::string& text, std::size_t chunk) {
  std::size_t used = 0;
  text.clear();
  for (;;) {
    if (used == text.size()) text.resize(used + chunk);
    const ssize_t n = read(fd, text.data() + used, text.size() - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      // A non-blocking descriptor (left so by whoever started us) has nothing yet: wait for it.
      if ((errno == EAGAIN || errno == EWOULDBLOCK) && WaitReadable(fd)) continue;
      return std::strerror(errno);
    }
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  text.resize(used);
  return std::nullopt;
}

// Reads a descriptor to its end, each byte once. A regular file goes in one read of its size
// (more if it grew meanwhile). Anything else is read in blocks and put together at the end, each
// block let go once copied, so that a pipe's text is held about once, never twice.
std::optional<std::string> ReadAll(int fd, std::string& text) {
  struct stat info {};
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    // One byte more than the size, so that the end is seen without growing the buffer.
    return ReadGrowing(fd, text, static_cast<std::size_t>(info.st_size) + 1);
  }
  constexpr std::size_t kFirstBlock = std::size_t{1} << 16;
  constexpr std::size_t kBlock = std::size_t{1} << 20;
  std::vector<std::string> blocks;
  std::size_t total = 0;
  for (bool at_end = false; !at_end;) {
    std::string block(blocks.empty() ? kFirstBlock : kBlock, '\0');
    std::size_t used = 0;
    while (used < block.size()) {
      const ssize_t n = read(fd, block.data() + used, block.size() - used);
      if (n < 0) {
        if (errno == EINTR) continue;
        // A non-blocking descriptor (left so by whoever started us) has nothing yet: wait for it.
        if ((errno == EAGAIN || errno == EWOULDBLOCK) && WaitReadable(fd)) continue;
        return std::strerror(errno);
      }
      if (n == 0) {
        at_end = true;
        break;
      }
      used += static_cast<std::size_t>(n);
    }
    block.resize(used);
    total += used;
    blocks.push_back(std::move(block));
  }
  if (blocks.size() == 1) {
    text = std::move(blocks.front());
    return std::nullopt;
  }
  text.clear();
  text.reserve(total);
  for (std::string& block : blocks) {
    text.append(block);
    std::string().swap(block);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ReadInput(const std::string& path, std::string& text) {
  if (path == "-") return ReadAll(STDIN_FILENO, text);
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  std::optional<std::string> failure = ReadAll(fd, text);
  close(fd);
  return failure;
}

}  // namespace dravik::args
