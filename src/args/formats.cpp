#include "formats.hpp"

namespace dravik::args {

namespace {

// Characters that mean nothing special to a shell or to yt-dlp's reader wherever they stand in a
// word. '=' is left out here because zsh expands a word that starts with it; bytes of non-ASCII
// characters are literal to both.
bool IsPlain(unsigned char c) {
  if (c >= 0x80) return true;
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '_': case '-': case '.': case '/': case ',': case ':': case '+': case '@': case '%':
      return true;
    default:
      return false;
  }
}

// Whether `word` needs no quotes, apart from its single quotes, which can be written \'.
bool IsPlainWord(std::string_view word) {
  for (std::size_t i = 0; i < word.size(); ++i) {
    const auto c = static_cast<unsigned char>(word[i]);
    if (!IsPlain(c) && c != '\'' && !(c == '=' && i > 0)) return false;
  }
  return true;
}

void AppendQuotedWord(std::string& out, std::string_view word) {
  if (word.empty()) {
    out += "''";
    return;
  }
  if (IsPlainWord(word)) {
    for (const char c : word) {
      if (c == '\'') out += '\\';
      out += c;
    }
    return;
  }
  // The whole word in single quotes, a quote as '\'' (close, escaped quote, open). A word that
  // starts or ends with a quote would open or close with an empty pair; those are left out.
  const std::size_t start = out.size();
  out += '\'';
  for (const char c : word) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  out += '\'';
  if (out.compare(start, 2, "''") == 0) out.erase(start, 2);
  if (out.size() >= start + 2 && out.compare(out.size() - 2, 2, "''") == 0) out.resize(out.size() - 2);
}

void AppendJsonString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0xf];
        } else {
          // The reader turns bytes that are not UTF-8 into U+FFFD, so every text is valid UTF-8.
          out += ch;
        }
    }
  }
  out += '"';
}

}  // namespace

std::string QuoteWord(std::string_view word) {
  std::string out;
  AppendQuotedWord(out, word);
  return out;
}

void AppendFormatted(std::string& out, Format format, const FlagWords& flags) {
  switch (format) {
    case Format::kConfig:
      for (const auto& words : flags) {
        for (std::size_t i = 0; i < words.size(); ++i) {
          if (i > 0) out += ' ';
          AppendQuotedWord(out, words[i]);
        }
        out += '\n';
      }
      return;
    case Format::kNul:
      for (const auto& words : flags) {
        for (const std::string& word : words) {
          out += word;
          out += '\0';
        }
      }
      return;
    case Format::kJson: {
      out += '[';
      bool first = true;
      for (const auto& words : flags) {
        for (const std::string& word : words) {
          if (!first) out += ',';
          first = false;
          AppendJsonString(out, word);
        }
      }
      out += "]\n";
      return;
    }
  }
}

}  // namespace dravik::args
