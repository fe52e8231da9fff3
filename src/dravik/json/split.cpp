// SPDX-License-Identifier: MIT
// The helpers of a large array: their guesses of a comma between two elements, and their walks.
#include "dravik/json/split.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string_view>
#include <system_error>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

#include "dravik/json/walk.hpp"

namespace dravik::json {

namespace {

// Below this much text a second thread would save less than it costs to start.
constexpr std::size_t kDefaultMinimum = std::size_t{4} << 20;
// How far the helper looks for its comma.
constexpr std::size_t kLookAhead = std::size_t{64} << 10;
constexpr std::uintptr_t kNone = 1;
// A late helper takes at least this much text, walked in about a millisecond: for less the walk
// that arrived first waits.
constexpr std::size_t kLateMinimum = std::size_t{1} << 20;
// Late helpers in turn at most; each takes half of what was left.
constexpr unsigned kMostLevels = 8;

// A skipped array is walked as a piece alone from this much text on: the batch of the scanner
// listed twice over is then a small part of what the piece saves.
constexpr std::size_t kAloneMinimum = std::size_t{1} << 20;

// Helpers at most: beyond a few, the walk's time is mostly what no thread shares (starting and
// ending the process, mapping the text).
constexpr std::size_t kMostHelpers = 3;

std::atomic<std::size_t> g_minimum{0};
std::atomic<std::size_t> g_taken{0};
std::atomic<std::size_t> g_late_taken{0};
std::atomic<std::size_t> g_alone{0};
std::atomic<std::size_t> g_helpers{1};

// The processors the process may run on, less one.
std::size_t SpareProcessors() {
  static const std::size_t spare = [] {
    std::size_t count = std::thread::hardware_concurrency();
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) count = static_cast<std::size_t>(CPU_COUNT(&set));
#endif
    return count > 1 ? count - 1 : 0;
  }();
  return spare;
}

// The bytes that may stand outside strings in JSON text besides quotes and the characters of
// structure: white space and those of numbers and literals.
constexpr auto kOutsideBytes = [] {
  std::array<bool, 256> outside{};
  for (unsigned char c : std::string_view(" \t\n\r:0123456789+-.eEtrufalsn")) outside[c] = true;
  return outside;
}();

// Guessing that `from` lies inside a string or not, the first comma from there to `limit` at the
// lowest level of nesting met on the way; null when the guess makes bytes outside strings that no
// JSON text has there, or when there is no comma.
const char* LowestComma(const char* from, const char* limit, bool in_string) {
  long level = 0;
  long lowest = std::numeric_limits<long>::max();
  const char* comma = nullptr;
  for (const char* p = from; p < limit; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (in_string) {
      if (c == '"') {
        in_string = false;
      } else if (c == '\\') {
        ++p;
      } else if (c < 0x20) {
        return nullptr;
      }
      continue;
    }
    switch (c) {
      case '"':
        in_string = true;
        break;
      case '{':
      case '[':
        ++level;
        break;
      case '}':
      case ']':
        --level;
        break;
      case ',':
        if (level < lowest) {
          lowest = level;
          comma = p;
        }
        break;
      default:
        if (!kOutsideBytes[c]) return nullptr;
    }
  }
  return comma;
}

// The comma a helper walks from, guessed from `from` on. In JSON text only one of the two guesses,
// inside a string or not, usually survives a few bytes; where both or neither do, there is no comma
// to go by.
const char* GuessComma(const char* from, const char* end) {
  const char* const limit = static_cast<std::size_t>(end - from) > kLookAhead ? from + kLookAhead : end;
  const char* outside = LowestComma(from, limit, false);
  const char* inside = LowestComma(from, limit, true);
  return (outside == nullptr) != (inside == nullptr) ? (outside != nullptr ? outside : inside) : nullptr;
}

// The first byte from `at` on that no backslash just before it can escape.
const char* Unescaped(const char* at, const char* begin, const char* end) {
  while (at < end && at > begin && at[-1] == '\\') ++at;
  return at;
}

// A piece muted throughout.
struct Muted {
  static constexpr bool kMutedThrough = true;
  Action Object(const char*) { return Action::kSkip; }
  void ObjectEnd(const char*) {}
  Action Array(const char*) { return Action::kSkip; }
  void ArrayEnd(const char*) {}
  Action Key(const StringToken&) { return Action::kSkip; }
  void String(const StringToken&) {}
  void Number(const NumberToken&) {}
  void Literal(json::Literal, const char*) {}
};

// Tells the elements of a piece of a text list apart; what is inside them is muted.
struct Tally {
  TextTally& tally;

  void Other(const char* at) {
    if (tally.other == nullptr) {
      tally.other = at;
      tally.other_element = tally.elements;
    }
    ++tally.elements;
  }
  void Text() {
    ++tally.elements;
    ++tally.texts;
  }
  Action Object(const char* at) {
    Other(at);
    return Action::kSkip;
  }
  void ObjectEnd(const char*) {}
  Action Array(const char* at) {
    Other(at);
    return Action::kSkip;
  }
  void ArrayEnd(const char*) {}
  Action Key(const StringToken&) { return Action::kSkip; }
  void String(const StringToken&) { Text(); }
  void Number(const NumberToken& number) { Other(number.begin); }
  void Literal(json::Literal which, const char* at) {
    if (which == json::Literal::kNull) {
      Text();
    } else {
      Other(at);
    }
  }
  void SharedTexts(const TextTally& rest) { tally.Add(rest); }
};

}  // namespace

bool WalkPiece(const Resume& resume, const char* end, SyntaxError& error, const char*& closed, PieceLink* link,
               std::unique_ptr<Split> next, TextTally* tally) {
  if (link == nullptr && next == nullptr) g_alone.fetch_add(1, std::memory_order_relaxed);
  if (tally != nullptr) {
    Tally visitor{*tally};
    return walk_detail::Run<true>(resume.at, end, visitor, error, Threads::kOne, &resume, &closed, link, std::move(next));
  }
  Muted muted;
  return walk_detail::Run<true>(resume.at, end, muted, error, Threads::kOne, &resume, &closed, link, std::move(next));
}

std::unique_ptr<Split> Split::Start(const char* inside, const char* end, std::size_t depth, bool texts) {
  const auto left = static_cast<std::size_t>(end - inside);
  const std::size_t minimum = g_minimum.load(std::memory_order_relaxed);
  std::size_t helpers = g_helpers.load(std::memory_order_relaxed);
  if (minimum == 0) {
    helpers = left < kDefaultMinimum ? 0 : std::min(SpareProcessors(), kMostHelpers);
  } else if (left < minimum) {
    helpers = 0;
  }
  // The last helper first, as each one's walk deals with the next. The walk that starts them keeps
  // a little less than an even share, as it has the rest of the document to read as well and, on
  // few processors, shares one with the thread that maps the input in (a tenth less was quickest on
  // two); the helpers share the rest evenly. Each looks from a byte no backslash can escape.
  const std::size_t first = left / (helpers + 1) / 10 * 9;
  std::unique_ptr<Split> split;
  for (std::size_t i = helpers; i > 0; --i) {
    const char* from = Unescaped(inside + first + (left - first) / helpers * (i - 1), inside, end);
    if (from >= end || (split != nullptr && from >= split->from_)) continue;
    std::unique_ptr<Split> helper(new Split(from, end, depth, texts, std::move(split)));
    try {
      helper->thread_ = std::thread([at = helper.get()] { at->Help(); });
    } catch (const std::system_error&) {
      // No thread to be had: the helpers after this one, which `helper` holds, stop again with it.
      continue;
    }
    split = std::move(helper);
  }
  return split;
}

bool Split::Possible(std::size_t bytes) {
  // Short texts, most of them, never ask how many processors there are: that reads a file.
  const std::size_t minimum = g_minimum.load(std::memory_order_relaxed);
  if (minimum != 0) return bytes >= minimum;
  return bytes >= kDefaultMinimum && SpareProcessors() > 0;
}

bool Split::Alone(std::size_t bytes) {
  const std::size_t minimum = g_minimum.load(std::memory_order_relaxed);
  return bytes >= (minimum != 0 ? minimum : kAloneMinimum);
}

Split::~Split() {
  Stop();
  if (thread_.joinable()) thread_.join();
}

void Split::Help() {
  const char* comma = GuessComma(from_, end_);
  std::uintptr_t expected = 0;
  const std::uintptr_t guess = comma != nullptr ? reinterpret_cast<std::uintptr_t>(comma) : kNone;
  if (!guess_.compare_exchange_strong(expected, guess, std::memory_order_acq_rel) || comma == nullptr) return;
  if (last_ && g_minimum.load(std::memory_order_relaxed) != 0) {
    while (!arrived_.load(std::memory_order_acquire) && !link_.stop.load(std::memory_order_relaxed)) {
      std::this_thread::yield();
    }
  }
  Walk();
}

void Split::Walk() {
  const Resume resume{reinterpret_cast<const char*>(guess_.load(std::memory_order_relaxed)), depth_, true};
  ok_ = WalkPiece(resume, end_, error_, close_, &link_, std::move(next_), texts_ ? &tally_ : nullptr);
  // A late helper posted as the walk ended, or taken and not dealt with, has nothing to do. Each
  // stays until this one is done, as the walk that made it waits for that.
  const std::uintptr_t posted = link_.posted.exchange(PieceLink::kClosed, std::memory_order_acq_rel);
  if (posted > PieceLink::kClosed) reinterpret_cast<Split*>(posted)->Stop();
  if (link_.adopted != nullptr) link_.adopted->Stop();
  done_.store(true, std::memory_order_release);
}

std::unique_ptr<Split> Split::Late() {
  if (!last_ || level_ >= kMostLevels || done_.load(std::memory_order_acquire)) return nullptr;
  const std::size_t test_minimum = g_minimum.load(std::memory_order_relaxed);
  const std::size_t minimum = test_minimum != 0 ? test_minimum : kLateMinimum;
  // The helper's walk has checked the text up to about where it has listed it.
  const char* at = reinterpret_cast<const char*>(guess_.load(std::memory_order_relaxed));
  if (const char* listed = link_.listed.load(std::memory_order_relaxed); listed != nullptr && listed > at) at = listed;
  const auto left = static_cast<std::size_t>(end_ - at);
  if (left / 2 < minimum) return nullptr;
  const char* from = Unescaped(at + left / 2, at, end_);
  const char* comma = from < end_ ? GuessComma(from, end_) : nullptr;
  if (comma == nullptr) return nullptr;
  std::unique_ptr<Split> late(new Split(from, end_, depth_, texts_, nullptr, level_ + 1));
  late->guess_.store(reinterpret_cast<std::uintptr_t>(comma), std::memory_order_relaxed);
  std::uintptr_t expected = PieceLink::kNone;
  if (!link_.posted.compare_exchange_strong(expected, reinterpret_cast<std::uintptr_t>(late.get()),
                                            std::memory_order_acq_rel)) {
    return nullptr;  // the helper's walk is over
  }
  return late;
}

void Split::Await() {
  std::unique_ptr<Split> late = Late();
  arrived_.store(true, std::memory_order_release);
  if (late != nullptr) late->Walk();
  if (thread_.joinable()) {
    thread_.join();
  } else {
    while (!done_.load(std::memory_order_acquire)) std::this_thread::yield();
  }
  // `late` goes only now: the helper's walk, which may deal with it, is over.
}

Split::Step Split::Arrive(const char* comma) {
  const auto at = reinterpret_cast<std::uintptr_t>(comma);
  std::uintptr_t guess = guess_.load(std::memory_order_acquire);
  // Tests walk texts far shorter than the time a thread takes to start: there the walk waits for
  // the guess, so that each split is tried whatever the timing.
  if (g_minimum.load(std::memory_order_relaxed) != 0) {
    while (guess == 0) {
      std::this_thread::yield();
      guess = guess_.load(std::memory_order_acquire);
    }
  }
  // At or past the place the helper looks from, and it has not guessed yet: too late to be of use.
  if (guess == 0 && guess_.compare_exchange_strong(guess, kNone, std::memory_order_acq_rel)) return Step::kDropped;
  if (guess == at) {
    Await();
    g_taken.fetch_add(1, std::memory_order_relaxed);
    if (level_ > 0) g_late_taken.fetch_add(1, std::memory_order_relaxed);
    return Step::kTaken;
  }
  // Not there yet; or the walk went past the guess, which then was no comma of this array.
  if (guess > at) {
    ahead_ = reinterpret_cast<const char*>(guess);
    return Step::kGoOn;
  }
  return Step::kDropped;
}

std::size_t SplitsTaken() { return g_taken.load(std::memory_order_relaxed); }
std::size_t LateSplitsTaken() { return g_late_taken.load(std::memory_order_relaxed); }
std::size_t PiecesWalkedAlone() { return g_alone.load(std::memory_order_relaxed); }

void UseSplitMinimum(std::size_t bytes, std::size_t helpers) {
  g_minimum.store(bytes, std::memory_order_relaxed);
  g_helpers.store(helpers, std::memory_order_relaxed);
}

}  // namespace dravik::json
