// SPDX-License-Identifier: MIT
#include "fd_streams.hpp"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

namespace dravik::cli {

namespace {

// What a pipe is read into first: a typical configuration fits, and so does what one read of a
// full pipe returns.
constexpr std::size_t kInputChunk = std::size_t{64} << 10;
// Address space taken at once for an input that outgrows the first buffer: committed only as it
// fills, so one region serves any length without moving. Where that much cannot be had (a limit
// on the address space, strict overcommit), the buffer doubles instead.
constexpr std::size_t kUnsizedReserve = std::size_t{64} << 30;
// Output is gathered up to this size.
constexpr std::size_t kChunk = std::size_t{1} << 16;
// A piece this large that finds nothing gathered is written as it is: it is a write's worth on its
// own, and copying it first would only touch more memory.
constexpr std::size_t kDirectFrom = std::size_t{1} << 10;

std::string Describe(std::string_view what, std::string_view stream, int error_number) {
  std::string out(what);
  out += ' ';
  out += stream;
  out += ": ";
  out += std::strerror(error_number);
  return out;
}

// Waits until `fd` is ready for `events`; false with errno set when that fails.
bool Wait(int fd, short events) {
  pollfd ready{fd, events, 0};
  for (;;) {
    if (poll(&ready, 1, -1) >= 0) return true;
    if (errno != EINTR) return false;
  }
}

}  // namespace

ErrorPtr FdInput::ReadAll(std::string& text) {
  InputBuffer read;
  ErrorPtr err = ReadInto(read);
  text.assign(read.view());
  return err;
}

ErrorPtr FdInput::ReadInto(InputBuffer& text) {
  text.SetSize(0);
  struct stat info {};
  std::size_t capacity = kInputChunk;
  if (fstat(fd_, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    // From the offset a caller may have read up to; one byte more than the rest, so that the end
    // is seen without growing.
    const off_t offset = lseek(fd_, 0, SEEK_CUR);
    const off_t rest = offset >= 0 && offset < info.st_size ? info.st_size - offset : info.st_size;
    capacity = static_cast<std::size_t>(rest) + 1;
  }
  if (!text.Reserve(capacity)) return MakeError(Describe("read", name_, ENOMEM));
  std::size_t used = 0;
  for (;;) {
    // A pipe past its first buffer, or a file that grew while it was read.
    if (used == text.capacity() &&
        !(text.capacity() < kUnsizedReserve && text.ReserveAddressSpace(kUnsizedReserve)) &&
        !text.Reserve(text.capacity() * 2)) {
      return MakeError(Describe("read", name_, ENOMEM));
    }
    // One read returns at most about 2 GiB, whatever it is asked for.
    const ssize_t n = read(fd_, text.data() + used, text.capacity() - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      // A non-blocking descriptor (set up so by whoever started us) has nothing yet: wait for it.
      if ((errno == EAGAIN || errno == EWOULDBLOCK) && Wait(fd_, POLLIN)) continue;
      return MakeError(Describe("read", name_, errno));
    }
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
    text.SetSize(used);
  }
  return nullptr;
}

ErrorPtr FdOutput::Write(std::string_view data) {
  if (failure_) return failure_;
  if (buffer_.size() + data.size() > kChunk) {
    if (auto err = Flush()) return err;
  }
  if (buffer_.empty() && data.size() >= kDirectFrom) return WriteAll(data);
  // Grown as pieces come, so that a short output never takes a whole chunk.
  buffer_.append(data);
  return nullptr;
}

ErrorPtr FdOutput::Flush() {
  if (failure_) return failure_;
  ErrorPtr err = WriteAll(buffer_);
  buffer_.clear();
  return err;
}

ErrorPtr FdOutput::WriteAll(std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = write(fd_, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    // A non-blocking descriptor whose reader is behind: wait until it takes more.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && Wait(fd_, POLLOUT)) continue;
    if (n <= 0) {
      failure_ = MakeError(Describe("write", name_, n < 0 ? errno : EIO));
      return failure_;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return nullptr;
}

}  // namespace dravik::cli
