// SPDX-License-Identifier: MIT
// The front end's sinks and source on file descriptors: what the dravik executable runs with.
#pragma once

#include <dravik/errors.hpp>

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>
#include <thread>

#include "command.hpp"

namespace dravik::cli {

// Reads a descriptor to its end. A regular file of some size is mapped rather than copied; a smaller
// one, a pipe, a terminal or anything that cannot be mapped is read into a buffer of its own, sized
// from the file when it has a size. Either way the text stays valid while the input lives, and the
// descriptor's offset ends at the end of the file, as after reading. The pages of a large mapping
// are mapped in by another thread ahead of the reader; the input's end waits for it.
//
// A mapped file that another process shrinks would end the process with SIGBUS on the first touch
// of a lost page. The input instead puts zeros in place of what was lost, so that nothing crashes,
// and CheckView tells that the text is no longer what was read.
class FdInput final : public Input {
 public:
  FdInput(int fd, std::string_view name) : fd_(fd), name_(name) {}
  ~FdInput() override;
  FdInput(const FdInput&) = delete;
  FdInput& operator=(const FdInput&) = delete;

  ErrorPtr ReadAll(std::string& text) override;
  ErrorPtr ReadView(std::string& storage, std::string_view& text) override;
  ErrorPtr CheckView() override;

 private:
  ErrorPtr ReadInto(std::size_t capacity, std::string_view& text);
  bool Map(std::size_t size, std::string_view& text);
  void StopPopulating();
  bool Grow(std::size_t capacity);
  bool WaitReadable() const;

  int fd_;
  std::string_view name_;
  char* data_ = nullptr;  // the read buffer
  std::size_t capacity_ = 0;
  char* map_ = nullptr;  // the mapping, from a page boundary
  std::size_t map_size_ = 0;
  std::size_t file_end_ = 0;  // the file's size when it was mapped
  std::thread populate_;      // maps the pages of a large mapping ahead of the reader
  std::atomic<bool> stop_{false};
};

// Buffers output and writes it in large chunks; a piece that is large on its own and finds nothing
// buffered is written as it is. The first failed write is kept, so that nothing is written after a
// loss and every later call reports it.
class FdOutput final : public Output {
 public:
  FdOutput(int fd, std::string_view name) : fd_(fd), name_(name) {}

  ErrorPtr Write(std::string_view data) override;
  ErrorPtr Flush() override;

 private:
  ErrorPtr WriteAll(std::string_view data);

  int fd_;
  std::string_view name_;
  std::string buffer_;
  ErrorPtr failure_;
};

}  // namespace dravik::cli
