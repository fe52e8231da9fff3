// SPDX-License-Identifier: MIT
// A large array walked by several threads. When the walk enters an array whose events are muted,
// or one whose elements its visitor only needs told apart (a text list), and much text lies ahead,
// each of a few helper threads guesses a comma between two of its elements, at even steps through
// the text that is left, and walks the rest of the array from there by the same grammar, muted or
// tallying the elements (TextTally). The walk goes on meanwhile; if it comes to the first helper's very comma
// between two elements of that array, the guess was right: everything before the comma was checked
// by the walk and everything after it by the helper, from the state the walk itself is in there, so
// the helper's outcome is the walk's own. The walk takes it (the array's end, or the first syntax
// error) and carries on after the array. Each helper in turn deals so with the next one. A guess
// that turns out wrong costs only that helper's work: the walk before it drops it and reads on.
//
// A walk that comes to the last helper's comma while that helper is still at work need not wait
// idle: it guesses a comma halfway through what the helper has left, hands it to the helper's walk
// as a late helper to deal with, and walks from there itself. Whichever of the two comes to the end
// of its part first may do the same again, so the two end close together.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>

#include "dravik/json/token.hpp"

namespace dravik::json {

// What the elements of a piece of an array come to where only strings and nulls are wanted there
// (a list of texts): how many there are, how many of them are strings or nulls, and the first that
// is neither, by its place and its number in the piece.
struct TextTally {
  std::size_t elements = 0;
  std::size_t texts = 0;
  const char* other = nullptr;
  std::size_t other_element = 0;

  // Adds on the tally of the elements that follow these.
  void Add(const TextTally& next) {
    if (other == nullptr && next.other != nullptr) {
      other = next.other;
      other_element = elements + next.other_element;
    }
    elements += next.elements;
    texts += next.texts;
  }
};

class Split;

// What the walk of a helper's part shares with the walk that deals with that helper.
struct PieceLink {
  // Sentinels of `posted` besides a late helper.
  static constexpr std::uintptr_t kNone = 0;
  static constexpr std::uintptr_t kAdopted = 1;  // the walk took the late helper posted for it
  static constexpr std::uintptr_t kClosed = 2;   // the walk is over; nothing more is taken

  std::atomic<bool> stop{false};                  // end early, as if the text ended
  std::atomic<const char*> listed{nullptr};       // how far the walk has listed its text
  std::atomic<std::uintptr_t> posted{kNone};      // a late helper for the rest of the part
  Split* adopted = nullptr;                       // the one the walk took (its own thread's)

  // At a comma of the part's array while the walk deals with no helper: the late helper posted
  // for it, once; else null.
  Split* Adopt() {
    if (posted.load(std::memory_order_relaxed) <= kClosed) [[likely]] return nullptr;
    const std::uintptr_t late = posted.exchange(kAdopted, std::memory_order_acquire);
    adopted = late > kClosed ? reinterpret_cast<Split*>(late) : nullptr;
    return adopted;
  }
};

class Split {
 public:
  // The first of the helpers for the array whose '[' is just before `inside`, the innermost of
  // `depth` open containers, in a text that ends at `end`; null when too little text is left, when
  // the process may run on one processor only, or when no thread is to be had. With `texts` the
  // helpers also tally the array's elements (TextTally) rather than walk it muted throughout.
  static std::unique_ptr<Split> Start(const char* inside, const char* end, std::size_t depth, bool texts = false);
  // Whether Start may ever give helpers for an array in a text of `bytes` bytes: not when the text
  // is shorter than what helpers are started for, nor when the process may run on one processor.
  static bool Possible(std::size_t bytes);
  // Whether a skipped array with `bytes` of text from its first element on, which no helper
  // shares, is still walked as a piece, alone: from a megabyte on, or from the minimum a test sets.
  // A piece is told nothing, and its walk, whose state is far smaller than a visitor's walk, is the
  // quicker one; what it costs is one batch of the scanner listed twice over.
  static bool Alone(std::size_t bytes);

  Split(const Split&) = delete;
  Split& operator=(const Split&) = delete;
  // Stops the helper and waits for it.
  ~Split();

  // The open containers at the array's elements.
  std::size_t depth() const { return depth_; }

  enum class Step { kGoOn, kTaken, kDropped };
  // The walk is at `comma`, between two elements of the array. kTaken: the helper walked the rest
  // of the array from this comma on, and ok(), close(), tally() and error() tell its outcome.
  // kDropped: the helper has nothing for the walk, which reads on by itself. kGoOn: ask again at
  // the next comma. Only the walk that deals with this helper asks, and only where Before does not
  // say kGoOn at once. A walk that arrives while the last helper is at work may walk a late helper's
  // part first (see above).
  Step Arrive(const char* comma);
  bool Before(const char* comma) const { return comma < ahead_; }
  // Tells the helper's walk to end early: the walk that deals with it has no use for it.
  void Stop() { link_.stop.store(true, std::memory_order_relaxed); }

  // After kTaken: whether the rest of the array was well formed; then its ']' and, for a text
  // list, the tally of its elements; else the first error.
  bool ok() const { return ok_; }
  const char* close() const { return close_; }
  const TextTally& tally() const { return tally_; }
  SyntaxError& error() { return error_; }

 private:
  Split(const char* from, const char* end, std::size_t depth, bool texts, std::unique_ptr<Split> next,
        unsigned level = 0)
      : from_(from), end_(end), depth_(depth), texts_(texts), level_(level), last_(next == nullptr),
        next_(std::move(next)) {}
  void Help();
  // Walks the part from the guessed comma on; then tells a late helper posted for it to stop, as
  // the walk is over, and says that the outcome is there.
  void Walk();
  // Waits for the helper to be done, after walking a late helper's part when that is worth it.
  void Await();
  // A late helper for the second half of what this one's walk has left, posted to that walk; null
  // when too little is left, when no comma is to be guessed, or when the walk is over.
  std::unique_ptr<Split> Late();

  const char* const from_;  // the guess is a comma at or after this byte
  const char* const end_;
  const std::size_t depth_;
  const bool texts_;
  const unsigned level_;  // 0 for a helper with a thread; one more for each late helper in turn
  const bool last_;       // no helper after this one
  std::unique_ptr<Split> next_;  // the next helper, which this one's walk deals with
  // 0 while the helper looks for its comma, then the comma's address, or kNone when it found none
  // or the walk went past `from_` first.
  std::atomic<std::uintptr_t> guess_{0};
  PieceLink link_;
  std::atomic<bool> done_{false};     // the outcome below is there
  std::atomic<bool> arrived_{false};  // the walk that deals with this helper is at its comma
  std::thread thread_;                // none for a late helper: the thread that made it walks it
  // No comma before this one can be the guess: `from_`, and the guess once the walk has seen it.
  const char* ahead_ = from_;

  bool ok_ = false;
  const char* close_ = nullptr;
  TextTally tally_;
  SyntaxError error_;
};

// For tests: from now on every skipped array (and deferred text list) with at least `bytes` of text
// from its '[' on is split among `helpers` helpers, however many processors the process may use,
// and walks wait for each helper's guess rather than go on without it. The last helper starts its
// walk only once the walk that deals with it arrives, so that a late helper is tried wherever
// `bytes` of text are left; with no helpers, such an array is walked as a piece alone. 0 bytes
// brings back the default (several megabytes, a helper for each processor after the first, up to
// three, late helpers for a megabyte or more, pieces alone from a megabyte on, and no waiting).
void UseSplitMinimum(std::size_t bytes, std::size_t helpers = 1);

// How many times so far in this process a walk took a helper's outcome, how many of those were a
// late helper's, and how many arrays were walked as pieces alone: for tests.
std::size_t SplitsTaken();
std::size_t LateSplitsTaken();
std::size_t PiecesWalkedAlone();

}  // namespace dravik::json
