// SPDX-License-Identifier: MIT
// Flag records, their argument vector and text form, and lookups over flag lists.
#include "dravik/flag.hpp"

#include <charconv>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "dravik/number_text.hpp"

namespace dravik {

namespace {

void AppendInteger(std::string& out, std::int64_t value) {
  char buf[24];  // "-9223372036854775808" is 20 characters
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  if (ec == std::errc()) out.append(buf, static_cast<std::size_t>(end - buf));
}

// The argument text of `arg`; null has none.
inline void AppendArg(std::string& out, const ArgView& arg) {
  if (const auto* text = std::get_if<std::string_view>(&arg)) {
    out += *text;
  } else if (const auto* flag = std::get_if<bool>(&arg)) {
    out += *flag ? "true" : "false";
  } else if (const auto* integer = std::get_if<std::int64_t>(&arg)) {
    AppendInteger(out, *integer);
  } else if (const auto* number = std::get_if<double>(&arg)) {
    AppendNumber(out, *number);
  }
}

// The text of an argument that is a text, or null when it is none.
const std::string_view* TextOf(const ArgView& arg) { return std::get_if<std::string_view>(&arg); }
std::optional<std::string_view> TextOf(const Arg& arg) {
  if (const auto* text = std::get_if<std::string>(&arg)) return std::string_view(*text);
  return std::nullopt;
}

// The text form, &{ID Flag AllowsMultiple [args...]}: the one routine behind every text form, of
// records and of views alike. `args` holds Arg or ArgView values.
template <class Args>
void AppendTextForm(std::string& out, std::string_view id, std::string_view flag, bool multiple, const Args& args) {
  constexpr std::string_view kOpen = "&{";
  constexpr std::string_view kClose = "]}";
  const std::string_view repeatable = multiple ? " true [" : " false [";
  // Flags whose arguments are all texts, which is nearly every flag, are laid out in one piece.
  std::size_t size = kOpen.size() + id.size() + 1 + flag.size() + repeatable.size() + kClose.size();
  bool texts = true;
  for (const auto& arg : args) {
    const auto text = TextOf(arg);
    if (!text) {
      texts = false;
      break;
    }
    size += text->size() + 1;
  }
  if (texts) {
    if (!args.empty()) --size;  // one blank fewer than arguments
    const std::size_t start = out.size();
    out.resize(start + size);
    char* p = out.data() + start;
    auto put = [&p](std::string_view piece) {
      std::memcpy(p, piece.data(), piece.size());
      p += piece.size();
    };
    put(kOpen);
    put(id);
    *p++ = ' ';
    put(flag);
    put(repeatable);
    bool first = true;
    for (const auto& arg : args) {
      if (!first) *p++ = ' ';
      first = false;
      put(*TextOf(arg));
    }
    put(kClose);
    return;
  }
  out += kOpen;
  out += id;
  out += ' ';
  out += flag;
  out += repeatable;
  bool first = true;
  for (const auto& arg : args) {
    if (!first) out += ' ';
    first = false;
    if (std::holds_alternative<Null>(arg)) {
      out += "<nil>";
    } else if constexpr (std::is_same_v<std::remove_cvref_t<decltype(arg)>, ArgView>) {
      AppendArg(out, arg);
    } else {
      AppendArg(out, ViewOf(arg));
    }
  }
  out += kClose;
}

}  // namespace

void AppendArgText(std::string& out, const ArgView& arg) { AppendArg(out, arg); }

void AppendText(std::string& out, const FlagView& flag) {
  AppendTextForm(out, flag.ID, flag.Flag, flag.AllowsMultiple, flag.Args);
}

void AppendText(std::string& out, const Flag& flag) {
  AppendTextForm(out, flag.ID, flag.Flag, flag.AllowsMultiple, flag.Args);
}

std::vector<std::string> Flag::Raw() const {
  std::vector<std::string> raw;
  raw.reserve(Args.size() + 1);
  raw.push_back(Flag);
  for (const Arg& arg : Args) {
    if (std::holds_alternative<Null>(arg)) continue;
    AppendArgText(raw.emplace_back(), ViewOf(arg));
  }
  return raw;
}

std::string Flag::String() const {
  std::string out;
  AppendText(out, *this);
  return out;
}

template <class Record>
std::vector<std::size_t> BasicFlags<Record>::WithID(std::string_view id) const {
  std::vector<std::size_t> found;
  for (std::size_t i = 0; i < refs_.size(); ++i) {
    if (refs_[i]->ID == id) found.push_back(i);
  }
  return found;
}

template <class Record>
std::vector<std::size_t> BasicFlags<Record>::Duplicated() const {
  // Groups of non-repeatable flags by ID, in the order each ID first appears, so that the result
  // is the same on every call.
  std::unordered_map<std::string_view, std::size_t> group_of;
  std::vector<std::vector<std::size_t>> groups;
  for (std::size_t i = 0; i < refs_.size(); ++i) {
    const Flag& flag = *refs_[i];
    if (flag.AllowsMultiple) continue;
    const auto [it, inserted] = group_of.try_emplace(flag.ID, groups.size());
    if (inserted) groups.emplace_back();
    groups[it->second].push_back(i);
  }
  std::vector<std::size_t> duplicates;
  for (const auto& group : groups) {
    if (group.size() > 1) duplicates.insert(duplicates.end(), group.begin(), group.end());
  }
  return duplicates;
}

template <class Record>
std::vector<std::string> BasicFlags<Record>::Raw() const {
  std::vector<std::string> raw;
  for (const Flag& flag : *this) {
    std::vector<std::string> one = flag.Raw();
    raw.insert(raw.end(), std::make_move_iterator(one.begin()), std::make_move_iterator(one.end()));
  }
  return raw;
}

template class BasicFlags<Flag>;
template class BasicFlags<const Flag>;

}  // namespace dravik
