// SPDX-License-Identifier: MIT
// Standard streams in memory, for running the front end in-process.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "command.hpp"
#include "dravik/errors.hpp"

namespace dravik::test_support {

// Standard input that holds `text`, or whose reading fails with `error`. Counts the reads.
class TextInput final : public cli::Input {
 public:
  explicit TextInput(std::string text = {}, ErrorPtr error = nullptr)
      : text_(std::move(text)), error_(std::move(error)) {}

  ErrorPtr ReadAll(std::string& text) override {
    ++reads;
    if (error_) return error_;
    text = text_;
    return nullptr;
  }

  int reads = 0;

 private:
  std::string text_;
  ErrorPtr error_;
};

// Collects what is written. With a limit it takes that many bytes and then refuses, as a device
// that fills up part-way through.
class TextOutput final : public cli::Output {
 public:
  explicit TextOutput(std::optional<std::size_t> limit = std::nullopt) : limit_(limit) {}

  ErrorPtr Write(std::string_view data) override {
    if (limit_ && text.size() + data.size() > *limit_) {
      text.append(data.substr(0, *limit_ - text.size()));
      return MakeError("write standard output: No space left on device");
    }
    text.append(data);
    return nullptr;
  }

  std::string text;

 private:
  std::optional<std::size_t> limit_;
};

}  // namespace dravik::test_support
