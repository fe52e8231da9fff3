// SPDX-License-Identifier: MIT
// Quoted forms of texts for messages.
//
// Decoding is the reader's strict UTF-8: anything that is not a valid, shortest, non-surrogate
// sequence up to U+10FFFF is taken one byte at a time, so every byte of the input shows up in the
// output either as itself or as an escape. Printability comes from the Unicode general category.
#include "dravik/quote.hpp"

#include <cstdint>
#include <string>
#include <string_view>

#include "dravik/json/utf8.hpp"
#include "dravik/printable.hpp"

namespace dravik {

namespace {

// One decoded character: its code point and length in bytes, or an invalid byte (valid false,
// length 1).
struct Decoded {
  char32_t cp = 0;
  std::size_t length = 0;
  bool valid = false;
};

Decoded DecodeFirst(std::string_view text) {
  if (text.empty()) return {};
  char32_t cp = 0;
  const std::size_t length = json::DecodeUtf8(text.data(), text.data() + text.size(), cp);
  if (length == 0) return {static_cast<unsigned char>(text.front()), 1, false};
  return {cp, length, true};
}

constexpr char kHex[] = "0123456789abcdef";

void AppendHex(std::string& out, std::uint32_t value, int digits) {
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
    out += kHex[(value >> shift) & 0xF];
  }
}

// Appends one decoded character of `text` escaped as in the quoted form, and escaped too when it
// is `delimiter`.
void AppendEscaped(std::string& out, std::string_view text, const Decoded& c, char delimiter) {
  if (!c.valid) {
    out += "\\x";
    AppendHex(out, c.cp, 2);
    return;
  }
  if (c.cp == '"' || c.cp == '\\' || c.cp == static_cast<char32_t>(delimiter)) {
    out += '\\';
    out += static_cast<char>(c.cp);
    return;
  }
  if (IsPrintable(c.cp)) {
    out.append(text.data(), c.length);
    return;
  }
  switch (c.cp) {
    case '\a': out += "\\a"; return;
    case '\b': out += "\\b"; return;
    case '\f': out += "\\f"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    case '\v': out += "\\v"; return;
    default: break;
  }
  if (c.cp < 0x20 || c.cp == 0x7F) {
    out += "\\x";
    AppendHex(out, c.cp, 2);
  } else if (c.cp < 0x10000) {
    out += "\\u";
    AppendHex(out, c.cp, 4);
  } else {
    out += "\\U";
    AppendHex(out, c.cp, 8);
  }
}

// Texts that can stand between backquotes as they are: no backquote, no control character other
// than tab, no U+007F or U+FEFF, valid UTF-8 throughout.
bool CanBackquote(std::string_view text) {
  while (!text.empty()) {
    const Decoded c = DecodeFirst(text);
    if (!c.valid || c.cp == '`' || (c.cp < 0x20 && c.cp != '\t') || c.cp == 0x7F ||
        c.cp == 0xFEFF) {
      return false;
    }
    text.remove_prefix(c.length);
  }
  return true;
}

}  // namespace

void AppendQuoted(std::string& out, std::string_view text) {
  out += '"';
  while (!text.empty()) {
    const auto byte = static_cast<unsigned char>(text.front());
    // Plain ASCII needs neither decoding nor a category lookup.
    if (byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\') {
      out += static_cast<char>(byte);
      text.remove_prefix(1);
      continue;
    }
    const Decoded c = DecodeFirst(text);
    AppendEscaped(out, text, c, '"');
    text.remove_prefix(c.length);
  }
  out += '"';
}

std::string Quote(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  AppendQuoted(out, text);
  return out;
}

std::string QuoteChar(std::string_view text) {
  std::string out;
  out += '\'';
  if (!text.empty()) {
    AppendEscaped(out, text, DecodeFirst(text), '\'');
  }
  out += '\'';
  return out;
}

std::string QuoteList(std::span<const std::string> texts) {
  std::string out;
  out += '[';
  bool first = true;
  for (const std::string& text : texts) {
    if (!first) {
      out += ' ';
    }
    first = false;
    if (CanBackquote(text)) {
      out += '`';
      out += text;
      out += '`';
    } else {
      AppendQuoted(out, text);
    }
  }
  out += ']';
  return out;
}

}  // namespace dravik
