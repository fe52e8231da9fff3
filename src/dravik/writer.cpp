// SPDX-License-Identifier: MIT
// The JSON form of a configuration, and the deep copy that goes through it.
#include "dravik/writer.hpp"

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

#include "dravik/config.hpp"
#include "dravik/json/utf8.hpp"
#include "dravik/number_text.hpp"
#include "dravik/table/kinds.hpp"
#include "dravik/table/table.hpp"

namespace dravik {

namespace {

template <class T>
void AppendDecimal(std::string& out, T value) {
  // Room for the longest shortest-form double, "-2.2250738585072014e-308", and any int64.
  char buf[32];
  if constexpr (std::is_floating_point_v<T> && !DRAVIK_DOUBLE_TO_CHARS) {
    out.append(buf, number_text::ShortestPlainOrScientific(buf, value));
  } else {
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    if (ec == std::errc()) out.append(buf, static_cast<std::size_t>(end - buf));
  }
}

}  // namespace

void AppendJSONString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  const char* const end = text.data() + text.size();
  out += '"';
  const char* run = text.data();  // start of the bytes that go out unchanged
  const char* p = run;
  auto flush = [&] { out.append(run, p); };
  while (p < end) {
    const auto c = static_cast<unsigned char>(*p);
    if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
      ++p;
      continue;
    }
    if (c >= 0x80) {
      char32_t cp = 0;
      const std::size_t length = json::DecodeUtf8(p, end, cp);
      if (length > 0) {
        p += length;
        continue;
      }
      flush();
      out += json::kReplacementUtf8;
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
    run = ++p;
  }
  flush();
  out += '"';
}

void AppendJSONNumber(std::string& out, std::int64_t value) { AppendDecimal(out, value); }
void AppendJSONNumber(std::string& out, double value) { AppendDecimal(out, value); }

std::string WriteJSON(const FlagConfig& config) {
  std::string out = "{";
  bool any_group = false;
  table::ForEachGroup(config, [&](const auto& group) {
    using Traits = table::Traits<decltype(group)>;
    // Open the group at once and take it back when none of its members is set.
    const std::size_t mark = out.size();
    if (any_group) out += ',';
    AppendJSONString(out, Traits::kKey);
    out += ":{";
    bool any_member = false;
    table::ForEachMember(
        [&](const auto& member, auto traits, const auto& value) {
          using K = decltype(traits);
          // Unset members and empty lists write nothing. Keys come from the table: lowercase
          // ASCII, nothing to escape.
          if (!K::IsSet(value)) return;
          out += any_member ? ",\"" : "\"";
          any_member = true;
          out += table::MemberTextOf(member.index, table::MemberText::kKey);
          out += "\":";
          K::Write(out, value);
        },
        group);
    if (!any_member) {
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
  Expected<FlagConfig, ErrJSONRead> read = ReadConfig(WriteJSON(*this));
  if (!read) {
    // The reader accepts everything the writer produces. Should that ever fail, a member-wise copy
    // still shares nothing with this configuration, and Clone keeps its promise not to fail.
    return *this;
  }
  FlagConfig copy = std::move(*read);
  table::ForEachGroupPair(*this, copy, [](const auto& from, auto& to) {
    table::ForEachMember(
        [](const auto&, auto traits, const auto& from_value, auto& to_value) {
          if constexpr (requires { decltype(traits)::CopyUnwritten(from_value, to_value); }) {
            decltype(traits)::CopyUnwritten(from_value, to_value);
          }
        },
        from, to);
  });
  return copy;
}

}  // namespace dravik
