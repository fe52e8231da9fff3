// The JSON form of a configuration, and the deep copy that goes through it.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <variant>
#include <vector>

#include "dravik/config.hpp"
#include "dravik/table.hpp"

namespace dravik {

namespace {

// The length of the well-formed UTF-8 sequence at the start of `s` (n > 0 bytes), or 0 when the
// first byte does not start one: overlong forms, surrogates and code points above U+10FFFF are
// not well formed.
std::size_t SequenceLength(const unsigned char* s, std::size_t n) {
  const unsigned char lead = s[0];
  if (lead < 0x80) return 1;
  auto in = [&](std::size_t i, unsigned char lo, unsigned char hi) { return i < n && s[i] >= lo && s[i] <= hi; };
  if (lead >= 0xC2 && lead <= 0xDF) return in(1, 0x80, 0xBF) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    const unsigned char lo = lead == 0xE0 ? 0xA0 : 0x80;
    const unsigned char hi = lead == 0xED ? 0x9F : 0xBF;
    return in(1, lo, hi) && in(2, 0x80, 0xBF) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    const unsigned char lo = lead == 0xF0 ? 0x90 : 0x80;
    const unsigned char hi = lead == 0xF4 ? 0x8F : 0xBF;
    return in(1, lo, hi) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
  }
  return 0;
}

// A JSON string. Each byte that is not part of well-formed UTF-8 becomes U+FFFD, so the output is
// always valid JSON whatever the text holds.
void AppendString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  out += '"';
  std::size_t run = 0;  // start of the bytes that go out unchanged
  std::size_t i = 0;
  auto flush = [&] { out.append(text.data() + run, i - run); };
  while (i < n) {
    const unsigned char c = s[i];
    if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
      ++i;
      continue;
    }
    if (c >= 0x80) {
      const std::size_t length = SequenceLength(s + i, n - i);
      if (length > 0) {
        i += length;
        continue;
      }
      flush();
      out += "\xEF\xBF\xBD";
    } else {
      flush();
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0xF];
      }
    }
    run = ++i;
  }
  flush();
  out += '"';
}

template <class T>
void AppendDecimal(std::string& out, T value) {
  // Room for the longest shortest-form double, "-2.2250738585072014e-308", and any int64.
  char buf[32];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  if (ec == std::errc()) out.append(buf, static_cast<std::size_t>(end - buf));
}

void AppendValue(std::string& out, bool value) { out += value ? "true" : "false"; }
void AppendValue(std::string& out, const std::string& value) { AppendString(out, value); }
void AppendValue(std::string& out, std::int64_t value) { AppendDecimal(out, value); }
void AppendValue(std::string& out, double value) {
  // Infinities and NaN have no JSON form; null reads back as unset.
  if (std::isfinite(value)) {
    AppendDecimal(out, value);
  } else {
    out += "null";
  }
}

template <class R>
  requires requires { table::RecordTraits<R>::kFields; }
void AppendValue(std::string& out, const R& record) {
  out += '{';
  bool first = true;
  for (const auto& field : table::RecordTraits<R>::kFields) {
    const std::string& text = record.*(field.field);
    // An empty field reads back as the empty text anyway.
    if (text.empty()) continue;
    if (!first) out += ',';
    first = false;
    AppendString(out, field.key);
    out += ':';
    AppendString(out, text);
  }
  out += '}';
}

// Writes `"key":value` after a comma when something came before; unset members and empty lists
// write nothing.
class ObjectWriter {
 public:
  explicit ObjectWriter(std::string& out) : out_(out) {}

  template <class T>
  void Member(std::string_view key, const std::optional<T>& value) {
    if (!value) return;
    Key(key);
    AppendValue(out_, *value);
  }

  template <class T>
  void Member(std::string_view key, const std::vector<T>& list) {
    if (list.empty()) return;
    Key(key);
    out_ += '[';
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (i > 0) out_ += ',';
      AppendValue(out_, list[i]);
    }
    out_ += ']';
  }

  bool wrote() const { return wrote_; }

 private:
  // Keys come from the table: lowercase ASCII, nothing to escape.
  void Key(std::string_view key) {
    out_ += wrote_ ? ",\"" : "\"";
    wrote_ = true;
    out_ += key;
    out_ += "\":";
  }

  std::string& out_;
  bool wrote_ = false;
};

// Copies every member of `from` that holds a double that is not finite into `to`.
template <class G>
void CopyNonFinite(const G& from, G& to) {
  for (const auto& member : table::GroupTraits<G>::kMembers) {
    const auto* field = std::get_if<std::optional<double> G::*>(&member.field);
    if (field == nullptr) continue;
    const std::optional<double>& value = from.**field;
    if (value && !std::isfinite(*value)) to.**field = value;
  }
}

}  // namespace

std::string WriteJSON(const FlagConfig& config) {
  std::string out = "{";
  bool any_group = false;
  table::ForEachGroup(config, [&](const auto& group) {
    using Traits = table::Traits<decltype(group)>;
    // Open the group at once and take it back when none of its members is set.
    const std::size_t mark = out.size();
    if (any_group) out += ',';
    AppendString(out, Traits::kKey);
    out += ":{";
    ObjectWriter members(out);
    for (const auto& member : Traits::kMembers) {
      std::visit([&](auto field) { members.Member(member.info.key, group.*field); }, member.field);
    }
    if (!members.wrote()) {
      out.resize(mark);
      return;
    }
    out += '}';
    any_group = true;
  });
  out += '}';
  return out;
}

FlagConfig FlagConfig::Clone() const {
  FlagConfig copy;
  if (ReadConfig(WriteJSON(*this), copy) != nullptr) {
    // The reader accepts everything the writer produces. Should that ever fail, a member-wise copy
    // still shares nothing with this configuration, and Clone keeps its promise not to fail.
    copy = *this;
    return copy;
  }
  // JSON cannot carry infinities and NaN; take them over as they are.
  table::ForEachGroup(copy, [&](auto& to) {
    using G = std::remove_cvref_t<decltype(to)>;
    table::ForEachGroup(*this, [&](const auto& from) {
      if constexpr (std::is_same_v<std::remove_cvref_t<decltype(from)>, G>) CopyNonFinite(from, to);
    });
  });
  return copy;
}

}  // namespace dravik
