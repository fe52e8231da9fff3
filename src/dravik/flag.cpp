// Flag records, their argument vector and text form, and lookups over flag lists.
#include "dravik/flag.hpp"

#include <charconv>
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

// The text form, &{ID Flag AllowsMultiple [args...]}: the one routine behind every text form, of
// records and of views alike. `args` holds Arg or ArgView values.
template <class Args>
void AppendTextForm(std::string& out, std::string_view id, std::string_view flag, bool multiple, const Args& args) {
  out += "&{";
  out += id;
  out += ' ';
  out += flag;
  out += multiple ? " true [" : " false [";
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
  out += "]}";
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
