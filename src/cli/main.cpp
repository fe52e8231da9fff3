// The dravik executable: the front end on the process's real standard streams.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "cli/app.hpp"
#include "cli/command.hpp"
#include "dravik/errors.hpp"

namespace {

using dravik::ErrorPtr;

constexpr std::size_t kChunk = std::size_t{1} << 16;

std::string Describe(std::string_view what, std::string_view stream, int error_number) {
  std::string out(what);
  out += ' ';
  out += stream;
  out += ": ";
  out += std::strerror(error_number);
  return out;
}

// Reads a descriptor to its end in one buffer, sized from the file when it is a regular one.
class FdInput final : public dravik::cli::Input {
 public:
  FdInput(int fd, std::string_view name) : fd_(fd), name_(name) {}

  ErrorPtr ReadAll(std::string& text) override {
    std::size_t capacity = kChunk;
    struct stat info {};
    if (fstat(fd_, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
      // One byte more than the size, so the end is seen without growing the buffer.
      capacity = static_cast<std::size_t>(info.st_size) + 1;
    }
    text.resize(capacity);
    std::size_t used = 0;
    for (;;) {
      if (used == text.size()) text.resize(text.size() * 2);
      const ssize_t n = read(fd_, text.data() + used, text.size() - used);
      if (n < 0) {
        if (errno == EINTR) continue;
        const int saved = errno;
        text.clear();
        return dravik::MakeError(Describe("read", name_, saved));
      }
      if (n == 0) break;
      used += static_cast<std::size_t>(n);
    }
    text.resize(used);
    return nullptr;
  }

 private:
  int fd_;
  std::string_view name_;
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
  return dravik::cli::RunDravik(args, in, out, err);
}
