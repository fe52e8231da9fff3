// SPDX-License-Identifier: MIT
#include "library.hpp"

#include <dravik/dravik.hpp>

#include <span>
#include <variant>

namespace dravik::args {

namespace {

// Each flag with its arguments as Raw gives them, numbers written into texts of their own.
template <class F>
class Words final : public FlagVisitor {
 public:
  explicit Words(F& f) : f_(f) {}

  void Visit(const FlagView& flag) override {
    // Sized before any view of them is taken.
    if (numbers_.size() < flag.Args.size()) numbers_.resize(flag.Args.size());
    words_.clear();
    words_.push_back(flag.Flag);
    for (std::size_t i = 0; i < flag.Args.size(); ++i) {
      const ArgView& arg = flag.Args[i];
      if (const auto* text = std::get_if<std::string_view>(&arg)) {
        words_.push_back(*text);
      } else if (!std::holds_alternative<Null>(arg)) {
        numbers_[i].clear();
        AppendArgText(numbers_[i], arg);
        words_.push_back(numbers_[i]);
      }
    }
    f_(std::span<const std::string_view>(words_));
  }

 private:
  F& f_;
  std::vector<std::string_view> words_;
  std::vector<std::string> numbers_;
};

template <class F>
void EachFlagWords(const DeferredConfig& config, F&& f) {
  Words<F> words(f);
  config.VisitFlags(words);
}

}  // namespace

int WriteArguments(const DeferredConfig& config, Format format, const std::function<int(std::string_view)>& write) {
  // A piece is written once it passes this size, so one block of the text suffices.
  constexpr std::size_t kPiece = std::size_t{256} << 10;
  BlockText out;
  int error = 0;
  auto flush = [&] {
    for (const std::string& block : out.blocks()) {
      if (error == 0 && !block.empty()) error = write(block);
    }
    out.Clear();
  };
  // A long argument goes out in pieces as it is printed.
  ArgvWriter writer(format, out, flush);
  EachFlagWords(config, [&](std::span<const std::string_view> words) {
    if (error != 0) return;
    writer.Add(words);
    if (out.blocks().back().size() >= kPiece) flush();
  });
  writer.Finish();
  flush();
  return error;
}

void AppendArguments(const DeferredConfig& config, std::vector<std::string>& argv) {
  EachFlagWords(config,
                [&](std::span<const std::string_view> words) { argv.insert(argv.end(), words.begin(), words.end()); });
}

}  // namespace dravik::args
