// SPDX-License-Identifier: MIT
// The front end's sinks and source on file descriptors: what the dravik executable runs with.
#pragma once

#include <dravik/errors.hpp>

#include <cstddef>
#include <string>
#include <string_view>

#include "command.hpp"
#include "input_buffer.hpp"

namespace dravik::cli {

// Reads a descriptor from its offset to its end into memory of the reader's own, each byte once.
// A regular file is sized from the file and read in a loop, the buffer growing if the file does;
// a pipe or a terminal grows the buffer as it comes. Whatever another process does to a file
// meanwhile, the text is what the reads returned. A non-blocking descriptor is waited for.
class FdInput final : public Input {
 public:
  FdInput(int fd, std::string_view name) : fd_(fd), name_(name) {}

  ErrorPtr ReadAll(std::string& text) override;
  ErrorPtr ReadInto(InputBuffer& text) override;

 private:
  int fd_;
  std::string_view name_;
};

// Buffers output and writes it in large chunks; a piece that is large on its own and finds nothing
// buffered is written as it is. A non-blocking descriptor is waited for. The first failed write is
// kept, so that nothing is written after a loss and every later call reports it.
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
