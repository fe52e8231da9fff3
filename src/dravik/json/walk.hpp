// The grammar walk: one iterative pass over a JSON text with an explicit stack, reporting what it
// meets to a visitor. The visitor may answer "skip" when a container or a key's value begins; the
// walk then goes through that value by the same grammar with its events muted, so a skipped value
// is checked exactly like any other, only nothing is told about it. Nothing is built, decoded or
// converted here: string events carry the checked token, number events the checked literal. Only
// a visitor that wants a string's content, or a key's characters, says where they should go before
// the string is read, so that checking and decoding take one pass over its bytes.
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
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "dravik/json/scan.hpp"
#include "dravik/json/token.hpp"

namespace dravik::json {

// Open containers at any one time, the outermost included; RFC 8259 lets a reader set the limit.
inline constexpr std::size_t kMaxDepth = 10000;

enum class Action : bool { kEnter, kSkip };

enum class Literal { kTrue, kFalse, kNull };

// Walks `text`, which must be one JSON value and nothing else but white space. Returns false at
// the first syntax error, which `error` then holds; events stop there.
template <class Visitor>
bool Walk(std::string_view text, Visitor& visitor, SyntaxError& error) {
  Tokens tokens(text.data(), text.data() + text.size());
  const char* const end = tokens.end();
  const char* p = text.data();

  // Bit i of `objects` tells whether the container at depth i (from 0) is an object.
  std::array<std::uint64_t, (kMaxDepth + 63) / 64> objects{};
  std::size_t depth = 0;
  // Depth of the value whose events are muted; kLoud when none is.
  constexpr std::size_t kLoud = ~std::size_t{0};
  std::size_t muted = kLoud;

  auto in_object = [&] { return ((objects[(depth - 1) / 64] >> ((depth - 1) % 64)) & 1) != 0; };
  auto failed = [&] {
    error = std::move(tokens.error());
    return false;
  };
  // Skips white space; false at the end of the text, where every caller expects a token.
  auto next_token = [&] {
    p = SkipSpace(p, end);
    return p < end || tokens.FailEnd();
  };

value:
  if (!next_token()) return failed();
  switch (*p) {
    case '{':
    case '[': {
      const bool object = *p == '{';
      if (depth >= kMaxDepth) {
        tokens.Fail(p, "nesting deeper than " + std::to_string(kMaxDepth) + " levels");
        return failed();
      }
      if (muted == kLoud && (object ? visitor.Object(p) : visitor.Array(p)) == Action::kSkip) muted = depth;
      const std::uint64_t bit = std::uint64_t{1} << (depth % 64);
      objects[depth / 64] = object ? (objects[depth / 64] | bit) : (objects[depth / 64] & ~bit);
      ++depth;
      ++p;
      if (!next_token()) return failed();
      if (*p == (object ? '}' : ']')) goto close;
      if (object) goto key;
      goto value;
    }
    case '"': {
      StringToken string{p, nullptr};
      ++p;
      std::string* target = nullptr;
      if constexpr (requires { visitor.StringTarget(); }) {
        if (muted == kLoud) target = visitor.StringTarget();
      }
      if (target != nullptr) {
        AppendSink decode{*target};
        if (!tokens.String(p, decode)) return failed();
      } else {
        CheckSink check;
        if (!tokens.String(p, check)) return failed();
      }
      string.end = p;
      if (muted == kLoud) visitor.String(string);
      goto after_value;
    }
    case 't':
    case 'f':
    case 'n': {
      const char* at = p;
      const Literal which = *p == 't' ? Literal::kTrue : *p == 'f' ? Literal::kFalse : Literal::kNull;
      if (!tokens.Literal(p, which == Literal::kTrue ? "true" : which == Literal::kFalse ? "false" : "null")) {
        return failed();
      }
      if (muted == kLoud) visitor.Literal(which, at);
      goto after_value;
    }
    default: {
      if (*p != '-' && !IsDigit(*p)) {
        tokens.FailExpected(p, "a value");
        return failed();
      }
      NumberToken number;
      if (!tokens.Number(p, number)) return failed();
      if (muted == kLoud) visitor.Number(number);
      goto after_value;
    }
  }

key:  // at the first token of an object member
  if (*p != '"') {
    tokens.FailExpected(p, "a string key");
    return failed();
  }
  {
    StringToken key{p, nullptr};
    ++p;
    bool read = false;
    if constexpr (requires { visitor.KeySink(); }) {
      if (muted == kLoud) {
        if (!tokens.String(p, visitor.KeySink())) return failed();
        read = true;
      }
    }
    if (!read) {
      CheckSink check;
      if (!tokens.String(p, check)) return failed();
    }
    key.end = p;
    if (muted == kLoud && visitor.Key(key) == Action::kSkip) muted = depth;
  }
  if (!next_token()) return failed();
  if (*p != ':') {
    tokens.FailExpected(p, "':' after an object key");
    return failed();
  }
  ++p;
  goto value;

after_value:
  if (muted == depth) muted = kLoud;
  if (depth == 0) {
    p = SkipSpace(p, end);
    if (p == end) return true;
    tokens.Fail(p, "unexpected text after the top-level value");
    return failed();
  }
  if (!next_token()) return failed();
  if (in_object()) {
    if (*p == ',') {
      ++p;
      if (!next_token()) return failed();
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
  if (muted == kLoud) {
    if (*p == '}') {
      visitor.ObjectEnd(p);
    } else {
      visitor.ArrayEnd(p);
    }
  }
  ++p;
  goto after_value;
}

}  // namespace dravik::json
