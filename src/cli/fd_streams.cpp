// SPDX-License-Identifier: MIT
#include "fd_streams.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

namespace dravik::cli {

namespace {

constexpr std::size_t kInputChunk = std::size_t{1} << 20;
// Below this size a file is cheaper to copy than to map: mapping costs a few system calls more.
constexpr std::size_t kMapFrom = std::size_t{64} << 10;
// A mapping this large is populated by a thread of its own, this much at a time.
constexpr std::size_t kPopulateFrom = std::size_t{8} << 20;
constexpr std::size_t kPopulatePiece = std::size_t{2} << 20;
// The span of a mapping that one page fault maps where its pages are in memory.
constexpr std::size_t kFaultAround = std::size_t{64} << 10;
// Output is gathered up to this size.
constexpr std::size_t kChunk = std::size_t{1} << 16;
// A piece this large that finds nothing gathered is written as it is: it is a write's worth on its
// own, and copying it first would only touch more memory.
constexpr std::size_t kDirectFrom = std::size_t{1} << 10;

std::string Describe(std::string_view what, std::string_view stream, std::string_view problem) {
  std::string out(what);
  out += ' ';
  out += stream;
  out += ": ";
  out += problem;
  return out;
}

std::string Describe(std::string_view what, std::string_view stream, int error_number) {
  return Describe(what, stream, std::strerror(error_number));
}

// ---- A mapped file that shrinks -----------------------------------------------------------------
// Touching a page of a mapping past the end of its file raises SIGBUS. The handler puts anonymous
// zero pages over the rest of the guarded range, notes it, and lets the touch run again; zeros are
// never valid JSON, so the reading fails, and CheckView reports why. Faults anywhere else get the
// disposition there was before. One range is guarded at a time, which is all a process with one
// standard input needs; a second mapping is read instead.

volatile std::uintptr_t g_guard_begin = 0;
volatile std::uintptr_t g_guard_end = 0;
// Set by the handler in whichever thread touched the lost pages, and read by others: an atomic
// that needs no lock, which a signal handler may use.
std::atomic<int> g_guard_tripped{0};
static_assert(std::atomic<int>::is_always_lock_free);
std::uintptr_t g_page_size = 0;
struct sigaction g_previous_bus {};

void OnBus(int signal_number, siginfo_t* info, void*) {
  const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
  const std::uintptr_t begin = g_guard_begin;
  const std::uintptr_t end = g_guard_end;
  if (info->si_code > 0 && at >= begin && at < end) {
    const int saved = errno;
    const std::uintptr_t page = at & ~(g_page_size - 1);
    void* zeros = mmap(reinterpret_cast<void*>(page), end - page, PROT_READ,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    errno = saved;
    if (zeros != MAP_FAILED) {
      g_guard_tripped.store(1, std::memory_order_relaxed);
      return;
    }
  }
  sigaction(signal_number, &g_previous_bus, nullptr);
  raise(signal_number);
}

bool Guard(char* begin, std::size_t size) {
  if (g_guard_begin != 0) return false;
  struct sigaction action {};
  action.sa_sigaction = OnBus;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  g_guard_tripped.store(0, std::memory_order_relaxed);
  g_guard_begin = reinterpret_cast<std::uintptr_t>(begin);
  g_guard_end = reinterpret_cast<std::uintptr_t>(begin + size);
  if (sigaction(SIGBUS, &action, &g_previous_bus) != 0) {
    g_guard_begin = 0;
    g_guard_end = 0;
    return false;
  }
  return true;
}

void Unguard() {
  sigaction(SIGBUS, &g_previous_bus, nullptr);
  g_guard_begin = 0;
  g_guard_end = 0;
}

}  // namespace

FdInput::~FdInput() {
  StopPopulating();
  if (map_ != nullptr) {
    Unguard();
    munmap(map_, map_size_);
  }
  std::free(data_);
}

ErrorPtr FdInput::ReadAll(std::string& text) {
  std::string_view view;
  ErrorPtr err = ReadView(text, view);
  text.assign(view);
  return err;
}

ErrorPtr FdInput::ReadView(std::string&, std::string_view& text) {
  struct stat info {};
  std::size_t capacity = kInputChunk;
  if (fstat(fd_, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    const auto size = static_cast<std::size_t>(info.st_size);
    if (size >= kMapFrom && Map(size, text)) return nullptr;
    // One byte more than the size, so the end is seen without growing the buffer.
    capacity = size + 1;
  }
  return ReadInto(capacity, text);
}

// Maps the file from its current offset to its end, as far as reading it would get, and moves the
// offset to the end as reading would. False when it cannot be mapped.
bool FdInput::Map(std::size_t size, std::string_view& text) {
  const off_t offset = lseek(fd_, 0, SEEK_CUR);
  if (offset < 0 || static_cast<std::size_t>(offset) >= size) return false;
  if (g_page_size == 0) g_page_size = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const std::size_t from = static_cast<std::size_t>(offset) & ~(g_page_size - 1);
  const std::size_t length = size - from;
  void* mapped = mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd_, static_cast<off_t>(from));
  if (mapped == MAP_FAILED) return false;
  if (!Guard(static_cast<char*>(mapped), length) || lseek(fd_, static_cast<off_t>(size), SEEK_SET) < 0) {
    if (g_guard_begin == reinterpret_cast<std::uintptr_t>(mapped)) Unguard();
    munmap(mapped, length);
    return false;
  }
  map_ = static_cast<char*>(mapped);
  map_size_ = length;
  if (length >= kPopulateFrom) {
    // The page faults of a fresh mapping are about a tenth of the time of reading a large document;
    // another thread takes them ahead of the reader, a piece at a time. A fault maps the pages of
    // the file around it that are in memory together (64 KiB of them, by the kernel's default), so
    // one read in each 64 KiB maps them all: in about half the time that MADV_POPULATE_READ takes,
    // which goes through the pages one by one. Past the end of a shrunk file, a read takes the
    // guard's zeros, and the thread stops.
    try {
      populate_ = std::thread([this, begin = map_, length] {
        for (std::size_t at = 0; at < length && !stop_.load(std::memory_order_relaxed); at += kPopulatePiece) {
          const std::size_t piece_end = length - at < kPopulatePiece ? length : at + kPopulatePiece;
          for (std::size_t touch = at; touch < piece_end; touch += kFaultAround) {
            static_cast<void>(*static_cast<const volatile char*>(begin + touch));
          }
          if (g_guard_tripped.load(std::memory_order_relaxed) != 0) return;
        }
      });
    } catch (const std::system_error&) {
      // No thread to be had: the reader takes the faults itself.
    }
  }
  file_end_ = size;
  text = std::string_view(map_ + (static_cast<std::size_t>(offset) - from), size - static_cast<std::size_t>(offset));
  return true;
}

// Ends the thread that populates the mapping, which may have met the end of a shrunk file itself.
void FdInput::StopPopulating() {
  if (!populate_.joinable()) return;
  stop_.store(true, std::memory_order_relaxed);
  populate_.join();
}

ErrorPtr FdInput::CheckView() {
  if (map_ == nullptr) return nullptr;
  // Past this, what the populating thread found is known here too.
  StopPopulating();
  struct stat info {};
  if (g_guard_tripped.load(std::memory_order_relaxed) == 0 && fstat(fd_, &info) == 0 &&
      static_cast<std::size_t>(info.st_size) >= file_end_) {
    return nullptr;
  }
  return MakeError(Describe("read", name_, "the file shrank while it was read"));
}

// Reads to the end into a buffer that is never filled with zeros first and grows with realloc,
// which for blocks of this size moves pages instead of copying bytes, so a pipe's text is never held
// twice.
ErrorPtr FdInput::ReadInto(std::size_t capacity, std::string_view& text) {
  if (!Grow(capacity)) return MakeError(Describe("read", name_, ENOMEM));
  std::size_t used = 0;
  for (;;) {
    if (used == capacity_ && !Grow(capacity_ * 2)) return MakeError(Describe("read", name_, ENOMEM));
    const ssize_t n = read(fd_, data_ + used, capacity_ - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      // A non-blocking descriptor (set up so by whoever started us) has nothing yet: wait for it.
      if ((errno == EAGAIN || errno == EWOULDBLOCK) && WaitReadable()) continue;
      return MakeError(Describe("read", name_, errno));
    }
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  text = std::string_view(data_, used);
  return nullptr;
}

// Waits until the descriptor has data or its end; false with errno set when that fails.
bool FdInput::WaitReadable() const {
  pollfd ready{fd_, POLLIN, 0};
  for (;;) {
    if (poll(&ready, 1, -1) >= 0) return true;
    if (errno != EINTR) return false;
  }
}

bool FdInput::Grow(std::size_t capacity) {
  void* grown = std::realloc(data_, capacity);
  if (grown == nullptr) return false;
  data_ = static_cast<char*>(grown);
  capacity_ = capacity;
  return true;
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
    if (n <= 0) {
      failure_ = MakeError(Describe("write", name_, n < 0 ? errno : EIO));
      return failure_;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return nullptr;
}

}  // namespace dravik::cli
