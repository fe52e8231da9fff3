// SPDX-License-Identifier: MIT
// Fuzz target: the whole front end in-process. The input is argument words and standard input:
//
//   word \n word \n ... \0 standard input
//
// Without a NUL byte the whole input is standard input to json-to-flags. A word "!fail=N" is not
// passed on; it makes standard output refuse every write once N bytes have been accepted, as a
// full disk would.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app.hpp"
#include "check.hpp"
#include "command.hpp"
#include "dravik/errors.hpp"

namespace {

constexpr std::size_t kMaxWords = 8;
constexpr std::string_view kFailWord = "!fail=";

class TextInput final : public dravik::cli::Input {
 public:
  explicit TextInput(std::string_view text) : text_(text) {}
  dravik::ErrorPtr ReadAll(std::string& text) override {
    DRAVIK_REQUIRE(!read_);  // read once, to its end
    read_ = true;
    text.assign(text_);
    return nullptr;
  }
  bool read() const { return read_; }

 private:
  std::string_view text_;
  bool read_ = false;
};

class Capture final : public dravik::cli::Output {
 public:
  explicit Capture(std::optional<std::size_t> limit = std::nullopt) : limit_(limit) {}
  dravik::ErrorPtr Write(std::string_view data) override {
    if (limit_ && text_.size() + data.size() > *limit_) {
      refused_ = true;
      return dravik::MakeError("write standard output: no space left on device");
    }
    text_.append(data);
    return nullptr;
  }
  const std::string& text() const { return text_; }
  bool refused() const { return refused_; }

 private:
  std::optional<std::size_t> limit_;
  std::string text_;
  bool refused_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> args;
  std::optional<std::size_t> limit;
  std::string_view stdin_text = input;
  if (const std::size_t nul = input.find('\0'); nul != std::string_view::npos) {
    std::string_view words = input.substr(0, nul);
    stdin_text = input.substr(nul + 1);
    while (args.size() < kMaxWords) {
      const std::size_t end = words.find('\n');
      const std::string_view word = words.substr(0, end);
      if (word.starts_with(kFailWord)) {
        std::size_t n = 0;
        const std::string_view digits = word.substr(kFailWord.size());
        if (std::from_chars(digits.data(), digits.data() + digits.size(), n).ec == std::errc{}) limit = n;
      } else {
        args.push_back(word);
      }
      if (end == std::string_view::npos) break;
      words.remove_prefix(end + 1);
    }
  } else {
    args.push_back("json-to-flags");
  }

  TextInput in(stdin_text);
  Capture out(limit);
  Capture err;
  const int status = dravik::cli::RunDravik(args, in, out, err);

  DRAVIK_REQUIRE(status == 0 || status == 1);
  if (status == 1) {
    // One error line and nothing else on standard error; only the suggestions for a mistyped
    // subcommand continue the message on further lines.
    const std::string& text = err.text();
    DRAVIK_REQUIRE(text.starts_with("Error: ") && text.ends_with("\n"));
    const std::size_t first_end = text.find('\n');
    DRAVIK_REQUIRE(first_end == text.size() - 1 ||
                   std::string_view(text).substr(first_end).starts_with("\n\nDid you mean this?\n"));
    // A failed conversion prints no flag line.
    if (in.read()) DRAVIK_REQUIRE(out.text().empty());
  }
  // Output that was lost is never reported as success.
  if (out.refused()) DRAVIK_REQUIRE(status == 1);
  // A conversion that succeeded says nothing on standard error.
  if (in.read() && status == 0) DRAVIK_REQUIRE(err.text().empty());
  return 0;
}
