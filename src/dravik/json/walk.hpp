// SPDX-License-Identifier: MIT
// The grammar walk: one iterative pass over a JSON text with an explicit stack, reporting what it
// meets to a visitor. The visitor may answer "skip" when a container or a key's value begins; the
// walk then goes through that value by the same grammar with its events muted, so a skipped value
// is checked exactly like any other, only nothing is told about it. Nothing is built, decoded or
// converted here: string events carry the checked token, number events the checked literal. Only
// a visitor that wants a string's content, or a key's characters, says where they should go before
// the string is read, so that checking and decoding take one pass over its bytes.
//
// Tokens come from the masks of a block scanner (blocks.hpp) where the processor allows: the next
// token without looking at white space, a string's end without looking at its bytes. A token the
// masks cannot vouch for (a string with escapes, a number or literal not followed by a delimiter)
// is read byte by byte, which also finds every syntax error and its exact place, and the walk takes
// its tokens from the masks again from the next token start on.
//
// A large skipped array, or a large array whose elements the visitor only needs told apart (a text
// list), may be shared out among helper threads, each of which takes up the array at a comma it
// guessed and walks on from there; the walk takes a helper's outcome only where it comes to that
// comma itself, in the array the helper was started for (split.hpp).
//
// A visitor has these members (Action is kEnter or kSkip):
//   Action Object(const char* at)            an object begins at `at`, its '{'
//   void   ObjectEnd(const char* at)         an entered object ends at `at`, its '}'
//   Action Array(const char* at)             likewise for arrays
//   void   ArrayEnd(const char* at)
//   Sink&  KeySink()                          a key of an entered object begins: the string sink
//                                            (token.hpp) that gets its characters (optional)
//   Action Key(const StringToken& key)       a key of an entered object; kSkip mutes its value
//   std::string* StringTarget()              a string value begins: where to append its decoded
//                                            content, or null to only check it (optional)
//   void   String(const StringToken& string)
//   void   Number(const NumberToken& number)
//   void   Literal(Literal which, const char* at)
//   bool   ShareTexts()                      an entered array begins: whether helpers may tally its
//                                            elements instead of telling them (optional, with:)
//   void   SharedTexts(const TextTally& t)  the tally of the elements helpers walked, before the
//                                            array's end is told
// and a visitor that is told nothing at all, a piece's, says so with a static kMutedThrough.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "dravik/json/blocks.hpp"
#include "dravik/json/scan.hpp"
#include "dravik/json/split.hpp"
#include "dravik/json/token.hpp"

namespace dravik::json {

// Open containers at any one time, the outermost included; RFC 8259 lets a reader set the limit.
inline constexpr std::size_t kMaxDepth = 10000;
// A text shorter than this, as nearly every configuration is, cannot open as many containers as
// kMaxDepth (each takes a byte): its walk keeps a smaller record of them.
inline constexpr std::size_t kSmallText = 4096;
static_assert(kSmallText <= kMaxDepth);

enum class Action : bool { kEnter, kSkip };

enum class Literal { kTrue, kFalse, kNull };

// Whether a walk may share a large skipped array with helper threads (split.hpp).
enum class Threads : bool { kOne, kSeveral };

// A place to take up a text from, in an array that is the innermost of `depth` open containers:
// `at` is a comma between two of its elements, or else the first token of its first element.
struct Resume {
  const char* at;
  std::size_t depth;
  bool at_comma;
};

// A piece of a walk: from `resume` on in the text that ends at `end` up to the ']' that closes the
// array it begins in, which goes into `closed`; muted, or with `tally` telling the array's elements
// apart into it (a text list). `next` is the helper that takes over the array further on; `link`,
// where the piece is a helper's, is what it shares with the walk that deals with that helper.
bool WalkPiece(const Resume& resume, const char* end, SyntaxError& error, const char*& closed, PieceLink* link,
               std::unique_ptr<Split> next, TextTally* tally);

namespace walk_detail {

// The walk of [begin, end) from its start. A piece of a walk (kPiece) goes from `resume` on
// instead, up to the ']' that closes the array, which goes into `*closed`; `link`, when not null,
// is what it shares with the walk that deals with it (split.hpp), and `next` is the helper that
// takes over the array further on.
// kSmall: the text is shorter than kSmallText bytes, and so nests less deeply.
template <bool kPiece, class Visitor, bool kSmall = false>
bool Run(const char* begin, const char* end, Visitor& visitor, SyntaxError& error, Threads threads,
         const Resume* resume, const char** closed, PieceLink* link, std::unique_ptr<Split> next) {
  Tokens tokens(begin, end);
  const char* p = kPiece ? resume->at : begin;
  // A small text's walk lists fewer blocks at a time, from a smaller frame.
  using Scanner = BlockScanner<kSmall ? kShortBatchBlocks : kBatchBlocks>;
  Scanner scanner(kPiece && resume->at_comma ? p + 1 : p, end, Indexer(ActiveScanLevel()));
  if constexpr (kPiece) {
    if (link != nullptr) scanner.Watch(&link->stop, &link->listed);
  }
  // The lambdas below that take tokens from the scanner are handed these places as an argument
  // rather than capturing them: a captured variable has its address stored in the closure, which
  // keeps it in memory throughout, to be stored and loaded again at every token.
  typename Scanner::Places places;
  // Whether the scanner's next token is the walk's next token. Without masks never; with them from
  // the start, and after a token read byte by byte again from the next token start the scanner has.
  bool in_step = scanner.active();

  // Whether the container at depth i (from 0) is an object. A byte for each, read at every step
  // between values, costs less than a bit for each; each is set as its container opens, and only
  // open ones are read, so the array is left as it comes (a piece's own array is set here).
  // A small text's walk, mostly start-up, fills a smaller array from its end, so that the part it
  // uses lies next to what the frame holds above the array rather than a page away from all of it
  // (each page a run touches first costs it a fault); a large text's walk indexes the array as it
  // stands, which is quicker.
  constexpr std::size_t kDepths = kSmall ? kSmallText : kMaxDepth;
  std::array<bool, kDepths> objects;
  auto container = [&](std::size_t at) -> bool& {
    if constexpr (kSmall) {
      return objects[kDepths - 1 - at];
    } else {
      return objects[at];
    }
  };
  if constexpr (kPiece) container(resume->depth - 1) = false;
  std::size_t depth = kPiece ? resume->depth : 0;
  // Depth of the value whose events are muted; kLoud when none is. A visitor with kMutedThrough is
  // told nothing at all, and `loud` tells so at compile time.
  constexpr bool kMutedThrough = requires { Visitor::kMutedThrough; };
  constexpr std::size_t kLoud = ~std::size_t{0};
  std::size_t muted = kMutedThrough ? 0 : kLoud;
  auto loud = [&] { return !kMutedThrough && muted == kLoud; };
  // Whether the visitor takes the tally of a text list's elements from helpers, and so may have
  // the walk share out such a list (ShareTexts, SharedTexts).
  constexpr bool kTallies = requires(Visitor& v, const TextTally& tally) { v.SharedTexts(tally); };
  // Where a piece ends: when the array it began in closes.
  [[maybe_unused]] const std::size_t last_depth = kPiece ? resume->depth - 1 : kLoud;

  // The helper that takes over an array further on, while there is one: in a piece, the next one,
  // which the piece owns, or a late one posted through `link`, which the thread that walks it owns;
  // in a walk from the start, one sharing out a text list.
  std::unique_ptr<Split> owned = std::move(next);
  Split* split = owned.get();
  [[maybe_unused]] auto drop_split = [&] {
    if (owned != nullptr) {
      owned.reset();
    } else {
      split->Stop();
    }
    split = nullptr;
  };
  // Arrays a walk from the start may still share out: a few in all, as each costs threads, and a
  // helper's wrong guess costs its work. None on one processor, where asking at every skipped array
  // would only cost time, nor in a text too short for any.
  [[maybe_unused]] int splits_left = !kPiece && threads == Threads::kSeveral && scanner.active() &&
                                             Split::Possible(static_cast<std::size_t>(end - begin))
                                         ? 4
                                         : 0;
  // Skipped arrays a walk from the start may still walk as pieces alone where no helper shares
  // them and much text is left (Split::Alone): a few in all, as each lists a batch of the scanner
  // twice. Never in a short text's walk, whose code is better kept small.
  constexpr bool kAlone = !kPiece && !kSmall;
  [[maybe_unused]] int alone_left = kAlone && scanner.active() ? 4 : 0;

  auto in_object = [&] { return container(depth - 1); };
  auto failed = [&] {
    error = std::move(tokens.error());
    return false;
  };
  // Moves `p` to the next token; false at the end of the text, where every caller expects one.
  auto next_token = [&](typename Scanner::Places& listed) __attribute__((always_inline)) {
    if (in_step) {
      p = scanner.NextToken(listed);
    } else {
      p = SkipSpace(p, end);
      if (scanner.active()) in_step = scanner.SkipTo(listed, p);
    }
    return p < end || tokens.FailEnd();
  };
  // Reads the string whose opening quote is at `p` into `sink`, and its place into `string`.
  auto read_string = [&](auto& sink, StringToken& string,
                         typename Scanner::Places& listed) __attribute__((always_inline)) {
    using Sink = std::remove_cvref_t<decltype(sink)>;
    string.begin = p;
    const typename Scanner::StringEnd found = in_step ? scanner.Close(listed) : typename Scanner::StringEnd{};
    if (found.close != nullptr && !found.escapes && !(Sink::kStopAtNonAscii && found.non_ascii)) {
      sink.Run(p + 1, found.close);
      p = found.close + 1;
      string.end = p;
      return true;
    }
    // Through a copy, so that `p` never leaves this function and can stay in a register.
    const char* q = p + 1;
    if (!tokens.StringByBytes(q, sink)) return false;
    p = q;
    string.end = p;
    // Bytes end the string where the scanner does, escapes and all; anything else would be a fault
    // of the scanner, after which the walk carries on without it.
    if (found.close == nullptr || p != found.close + 1) in_step = false;
    return true;
  };
  // Reads the string value at `p` and tells the visitor.
  auto string_value = [&](typename Scanner::Places& listed) __attribute__((always_inline)) {
    StringToken string;
    std::string* target = nullptr;
    if constexpr (requires { visitor.StringTarget(); }) {
      if (loud()) target = visitor.StringTarget();
    }
    if (target != nullptr) {
      AppendSink decode{*target};
      if (!read_string(decode, string, listed)) return false;
    } else {
      CheckSink check;
      if (!read_string(check, string, listed)) return false;
    }
    if (loud()) visitor.String(string);
    return true;
  };
  // Goes on from the ']' at `bracket` of an array that was walked elsewhere, the scanner in step
  // after it.
  [[maybe_unused]] auto after_array = [&](const char* bracket, typename Scanner::Places& listed) {
    p = bracket;
    scanner.Restart(p + 1, listed);
    in_step = scanner.active();
  };
  // At `p`, a comma between two elements of an array: where it is one of the array a helper works
  // on, from the place the helper looks from on, takes the helper's outcome when the helper starts
  // here (and for a text list its tally). 1 when it did, with `p` at the array's ']'; 0 to read on;
  // -1 after the first syntax error.
  [[maybe_unused]] auto at_comma = [&](typename Scanner::Places& listed) __attribute__((always_inline)) {
    if constexpr (kPiece) {
      if (split == nullptr && link != nullptr) split = link->Adopt();
    }
    if (split == nullptr || depth != split->depth() || split->Before(p)) [[likely]] return 0;
    const Split::Step step = split->Arrive(p);
    if (step == Split::Step::kGoOn) return 0;
    if (step == Split::Step::kDropped) {
      drop_split();
      return 0;
    }
    if (!split->ok()) {
      error = std::move(split->error());
      return -1;
    }
    if constexpr (kTallies) visitor.SharedTexts(split->tally());
    after_array(split->close(), listed);
    drop_split();
    return 1;
  };
  // Reads the literal `word` at `p`.
  auto read_literal = [&](auto word) __attribute__((always_inline)) {
    if (in_step && LiteralAt(p, end, word)) {
      p += word.size();
      return true;
    }
    in_step = false;
    const char* q = p;
    if (!tokens.Literal(q, word)) return false;
    p = q;
    return true;
  };

  if constexpr (kPiece) {
    if (resume->at_comma) goto after_value_token;
  }
value:
  if (!next_token(places)) return failed();
value_here:  // at the first token of a value
  switch (*p) {
    case '{':
    case '[': {
      const bool object = *p == '{';
      if (depth >= kDepths) {  // never for a small text, which is shorter
        tokens.Fail(p, "nesting deeper than " + std::to_string(kMaxDepth) + " levels");
        return failed();
      }
      if (loud() && (object ? visitor.Object(p) : visitor.Array(p)) == Action::kSkip) muted = depth;
      container(depth) = object;
      ++depth;
      ++p;
      if (!next_token(places)) return failed();
      if (*p == (object ? '}' : ']')) goto close;
      if constexpr (!kPiece) {
        if ((splits_left != 0 || (kAlone && alone_left != 0)) && !object && split == nullptr) [[unlikely]] {
          if (!loud()) {
            // A skipped array with much text after it: walked as a piece, shared out with helpers,
            // or alone where there are none.
            std::unique_ptr<Split> helpers = splits_left != 0 ? Split::Start(p, end, depth) : nullptr;
            if (helpers != nullptr ||
                (kAlone && alone_left != 0 && Split::Alone(static_cast<std::size_t>(end - p)))) {
              if (helpers != nullptr) {
                --splits_left;
              } else {
                --alone_left;
              }
              const char* array_end = nullptr;
              if (!WalkPiece(Resume{p, depth, false}, end, error, array_end, nullptr, std::move(helpers), nullptr)) {
                return false;
              }
              after_array(array_end, places);
              goto close;
            }
          } else if constexpr (kTallies) {
            // A text list: the walk goes on telling its elements, up to where helpers take over.
            if (splits_left != 0 && visitor.ShareTexts()) {
              owned = Split::Start(p, end, depth, true);
              split = owned.get();
              if (split != nullptr) --splits_left;
            }
          }
        }
      }
      if (object) goto key;
      goto value_here;
    }
    case '"': {
      if (!string_value(places)) return failed();
      // In an array, strings tend to follow one another (a list of texts): while the masks give
      // a comma and another string, the next element is read here, without the general steps
      // between values. Anything else goes on where those steps would have taken it.
      if (in_step && depth > 0 && !in_object()) {
        do {
          if (!next_token(places)) return failed();
          if (*p != ',') goto after_value_token;
          if constexpr (kPiece || kTallies) {
            if (const int taken = at_comma(places); taken != 0) {
              if (taken < 0) return false;
              goto close;
            }
          }
          if (!next_token(places)) return failed();
          if (*p != '"') goto value_here;
          if (!string_value(places)) return failed();
        } while (in_step);
      }
      goto after_value;
    }
    case 't':
      if (!read_literal(kTrueWord)) return failed();
      if (loud()) visitor.Literal(Literal::kTrue, p - kTrueWord.size());
      goto after_value;
    case 'f':
      if (!read_literal(kFalseWord)) return failed();
      if (loud()) visitor.Literal(Literal::kFalse, p - kFalseWord.size());
      goto after_value;
    case 'n':
      if (!read_literal(kNullWord)) return failed();
      if (loud()) visitor.Literal(Literal::kNull, p - kNullWord.size());
      goto after_value;
    default: {
      if (*p != '-' && !IsDigit(*p)) {
        tokens.FailExpected(p, "a value");
        return failed();
      }
      NumberToken number;
      // Inline where numbers may be much of a long text; a call in a short text's walk, whose code
      // is better kept small.
      if (in_step && (kSmall ? ScanNumber(p, end, number) : ScanNumberInline(p, end, number))) {
        p = number.end;
      } else {
        in_step = false;
        const char* q = p;
        if (!tokens.Number(q, number)) return failed();
        p = q;
      }
      if (loud()) visitor.Number(number);
      goto after_value;
    }
  }

key:  // at the first token of an object member
  if (*p != '"') {
    tokens.FailExpected(p, "a string key");
    return failed();
  }
  {
    StringToken key;
    bool read = false;
    if constexpr (requires { visitor.KeySink(); }) {
      if (loud()) {
        if (!read_string(visitor.KeySink(), key, places)) return failed();
        read = true;
      }
    }
    if (!read) {
      CheckSink check;
      if (!read_string(check, key, places)) return failed();
    }
    if (loud() && visitor.Key(key) == Action::kSkip) muted = depth;
  }
  if (!next_token(places)) return failed();
  if (*p != ':') {
    tokens.FailExpected(p, "':' after an object key");
    return failed();
  }
  ++p;
  goto value;

after_value:
  if (!kMutedThrough && muted == depth) muted = kLoud;
  if (depth == 0) {
    p = in_step ? scanner.NextToken(places) : SkipSpace(p, end);
    if (p == end) return true;
    tokens.Fail(p, "unexpected text after the top-level value");
    return failed();
  }
  if (!next_token(places)) return failed();
after_value_token:  // at the token after a value in a container
  if (in_object()) {
    if (*p == ',') {
      ++p;
      if (!next_token(places)) return failed();
      goto key;
    }
    if (*p != '}') {
      tokens.FailExpected(p, "',' or '}' after an object member");
      return failed();
    }
  } else {
    if (*p == ',') {
      if constexpr (kPiece || kTallies) {
        if (const int taken = at_comma(places); taken != 0) {
          if (taken < 0) return false;
          goto close;
        }
      }
      ++p;
      goto value;
    }
    if (*p != ']') {
      tokens.FailExpected(p, "',' or ']' after an array element");
      return failed();
    }
  }

close:  // at the bracket that closes the innermost container
  --depth;
  if constexpr (kPiece) {
    if (depth == last_depth) [[unlikely]] {
      *closed = p;
      return true;
    }
  }
  if constexpr (!kPiece && kTallies) {
    if (split != nullptr && depth < split->depth()) [[unlikely]] drop_split();
  }
  if (loud()) {
    if (*p == '}') {
      visitor.ObjectEnd(p);
    } else {
      visitor.ArrayEnd(p);
    }
  }
  ++p;
  goto after_value;
}

}  // namespace walk_detail

// Walks `text`, which must be one JSON value and nothing else but white space. Returns false at
// the first syntax error, which `error` then holds; events stop there. With Threads::kSeveral a large
// skipped array or text list may be walked by several threads (split.hpp); what the walk finds is
// the same, and what it tells too, but for the elements of a text list that helpers tallied.
template <class Visitor>
bool Walk(std::string_view text, Visitor& visitor, SyntaxError& error, Threads threads = Threads::kOne) {
  if (text.size() < kSmallText) {
    return walk_detail::Run<false, Visitor, true>(text.data(), text.data() + text.size(), visitor, error, threads,
                                                  nullptr, nullptr, nullptr, nullptr);
  }
  return walk_detail::Run<false>(text.data(), text.data() + text.size(), visitor, error, threads, nullptr, nullptr,
                                 nullptr, nullptr);
}

}  // namespace dravik::json
