// The dravik executable: the front end on the process's real standard streams.
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "cli/app.hpp"
#include "cli/command.hpp"
#include "dravik/errors.hpp"

namespace {

using dravik::ErrorPtr;

constexpr std::size_t kInputChunk = std::size_t{1} << 20;
// Output is gathered up to this size; larger writes go straight through.
constexpr std::size_t kChunk = std::size_t{1} << 16;

std::string Describe(std::string_view what, std::string_view stream, int error_number) {
  std::string out(what);
  out += ' ';
  out += stream;
  out += ": ";
  out += std::strerror(error_number);
  return out;
}

// Reads a descriptor to its end in one buffer of its own, sized from the file when it is a regular
// one. The buffer is never filled with zeros first, and it grows with realloc, which for blocks of
// this size moves pages instead of copying bytes, so a pipe's text is never held twice.
class FdInput final : public dravik::cli::Input {
 public:
  FdInput(int fd, std::string_view name) : fd_(fd), name_(name) {}
  ~FdInput() override { std::free(data_); }
  FdInput(const FdInput&) = delete;
  FdInput& operator=(const FdInput&) = delete;

  ErrorPtr ReadAll(std::string& text) override {
    std::string_view view;
    ErrorPtr err = ReadView(text, view);
    text.assign(view);
    return err;
  }

  ErrorPtr ReadView(std::string&, std::string_view& text) override {
    std::size_t capacity = kInputChunk;
    struct stat info {};
    if (fstat(fd_, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
      // One byte more than the size, so the end is seen without growing the buffer.
      capacity = static_cast<std::size_t>(info.st_size) + 1;
    }
    if (!Grow(capacity)) return dravik::MakeError(Describe("read", name_, ENOMEM));
    std::size_t used = 0;
    for (;;) {
      if (used == capacity_ && !Grow(capacity_ * 2)) return dravik::MakeError(Describe("read", name_, ENOMEM));
      const ssize_t n = read(fd_, data_ + used, capacity_ - used);
      if (n < 0) {
        if (errno == EINTR) continue;
        // A non-blocking descriptor (set up so by whoever started us) has nothing yet: wait for it.
        if ((errno == EAGAIN || errno == EWOULDBLOCK) && WaitReadable()) continue;
        return dravik::MakeError(Describe("read", name_, errno));
      }
      if (n == 0) break;
      used += static_cast<std::size_t>(n);
    }
    text = std::string_view(data_, used);
    return nullptr;
  }

 private:
  // Waits until the descriptor has data or its end; false with errno set when that fails.
  bool WaitReadable() const {
    pollfd ready{fd_, POLLIN, 0};
    for (;;) {
      if (poll(&ready, 1, -1) >= 0) return true;
      if (errno != EINTR) return false;
    }
  }

  bool Grow(std::size_t capacity) {
    void* grown = std::realloc(data_, capacity);
    if (grown == nullptr) return false;
    data_ = static_cast<char*>(grown);
    capacity_ = capacity;
    return true;
  }

  int fd_;
  std::string_view name_;
  char* data_ = nullptr;
  std::size_t capacity_ = 0;
};

// Buffers output and writes it in large chunks. The first failed write is kept, so that nothing is
// written after a loss and every later call reports it.
class FdOutput final : public dravik::cli::Output {
 public:
  FdOutput(int fd, std::string_view name) : fd_(fd), name_(name) {}

  ErrorPtr Write(std::string_view data) override {
    if (failure_) return failure_;
    if (buffer_.size() + data.size() > kChunk) {
      if (auto err = Flush()) return err;
      if (data.size() >= kChunk) return WriteAll(data);
    }
    if (buffer_.capacity() < kChunk) buffer_.reserve(kChunk);
    buffer_.append(data);
    return nullptr;
  }

  ErrorPtr Flush() override {
    if (failure_) return failure_;
    ErrorPtr err = WriteAll(buffer_);
    buffer_.clear();
    return err;
  }

 private:
  ErrorPtr WriteAll(std::string_view data) {
    while (!data.empty()) {
      const ssize_t n = write(fd_, data.data(), data.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        failure_ = dravik::MakeError(Describe("write", name_, n < 0 ? errno : EIO));
        return failure_;
      }
      data.remove_prefix(static_cast<std::size_t>(n));
    }
    return nullptr;
  }

  int fd_;
  std::string_view name_;
  std::string buffer_;
  ErrorPtr failure_;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> args;
  args.reserve(argc > 1 ? static_cast<std::size_t>(argc - 1) : 0);
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  FdInput in(STDIN_FILENO, "standard input");
  FdOutput out(STDOUT_FILENO, "standard output");
  FdOutput err(STDERR_FILENO, "standard error");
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
