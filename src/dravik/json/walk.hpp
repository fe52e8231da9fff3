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
// A large skipped array is walked as a piece of its own (WalkSkippedArray): a walk that is told
// nothing keeps far less state than one that tells a visitor, and goes through the array faster.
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
// and a visitor that is told nothing at all, a piece's, says so with a static kMutedThrough.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

#include "dravik/json/blocks.hpp"
#include "dravik/json/scan.hpp"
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

// A skipped array with at least this much text from its first element on is walked as a piece of
// its own, for up to kMostPieces such arrays in a text: what a piece saves then outweighs the
// batch of the scanner's places it lists twice over (once for the piece, once again after it).
inline constexpr std::size_t kPieceMinimum = std::size_t{1} << 20;
inline constexpr int kMostPieces = 4;

// The rest of the skipped array whose first element begins at `first` and which is the innermost
// of `depth` open containers, in the text that ends at `end`, walked muted up to the ']' that
// closes it, which goes into `closed`.
bool WalkSkippedArray(const char* first, std::size_t depth, const char* end, SyntaxError& error,
                      const char*& closed);

namespace walk_detail {

// The walk of [begin, end) from its start. A piece of a walk (kPiece) begins at the first element
// of an array that is the innermost of `piece_depth` open containers instead, and goes up to the
// ']' that closes the array, which goes into `*closed`.
// kSmall: the text is shorter than kSmallText bytes, and so nests less deeply.
template <bool kPiece, class Visitor, bool kSmall = false>
bool Run(const char* begin, const char* end, Visitor& visitor, SyntaxError& error,
         [[maybe_unused]] std::size_t piece_depth = 0, [[maybe_unused]] const char** closed = nullptr) {
  Tokens tokens(begin, end);
  const char* p = begin;
  // A small text's walk lists fewer blocks at a time, from a smaller frame.
  using Scanner = BlockScanner<kSmall ? kShortBatchBlocks : kBatchBlocks>;
  Scanner scanner(p, end, Indexer(ActiveScanLevel()));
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
  if constexpr (kPiece) container(piece_depth - 1) = false;
  std::size_t depth = kPiece ? piece_depth : 0;
  // Depth of the value whose events are muted; kLoud when none is. A visitor with kMutedThrough is
  // told nothing at all, and `loud` tells so at compile time.
  constexpr bool kMutedThrough = requires { Visitor::kMutedThrough; };
  constexpr std::size_t kLoud = ~std::size_t{0};
  std::size_t muted = kMutedThrough ? 0 : kLoud;
  auto loud = [&] { return !kMutedThrough && muted == kLoud; };
  // Where a piece ends: when the array it began in closes.
  [[maybe_unused]] const std::size_t last_depth = kPiece ? piece_depth - 1 : kLoud;

  // Skipped arrays a walk from the start may still walk as pieces: never in a short text's walk,
  // whose code is better kept small, nor when reading byte by byte, the plain walk that the others
  // are held to.
  constexpr bool kPieces = !kPiece && !kSmall;
  [[maybe_unused]] int pieces_left = kPieces && scanner.active() ? kMostPieces : 0;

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
  // Goes on from the ']' at `bracket` of an array that was walked as a piece, the scanner in step
  // after it.
  [[maybe_unused]] auto after_array = [&](const char* bracket, typename Scanner::Places& listed) {
    p = bracket;
    scanner.Restart(p + 1, listed);
    in_step = scanner.active();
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
      if constexpr (kPieces) {
        const bool long_skip = !object && !loud() && static_cast<std::size_t>(end - p) >= kPieceMinimum;
        if (pieces_left != 0 && long_skip) [[unlikely]] {
          // A skipped array with much text after it: walked as a piece.
          --pieces_left;
          const char* array_end = nullptr;
          if (!WalkSkippedArray(p, depth, end, error, array_end)) return false;
          after_array(array_end, places);
          goto close;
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
// the first syntax error, which `error` then holds; events stop there.
template <class Visitor>
bool Walk(std::string_view text, Visitor& visitor, SyntaxError& error) {
  if (text.size() < kSmallText) {
    return walk_detail::Run<false, Visitor, true>(text.data(), text.data() + text.size(), visitor, error);
  }
  return walk_detail::Run<false>(text.data(), text.data() + text.size(), visitor, error);
}

}  // namespace dravik::json
