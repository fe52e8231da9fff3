// Flag records, their argument vector and text form, and lookups over flag lists.
#include "dravik/flag.hpp"

#include "dravik/emit.hpp"

#include <charconv>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace dravik {

namespace {

void AppendInteger(std::string& out, std::int64_t value) {
  char buf[24];  // "-9223372036854775808" is 20 characters
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  if (ec == std::errc()) {
    out.append(buf, static_cast<std::size_t>(end - buf));
  }
}

}  // namespace

void AppendArgText(std::string& out, const Arg& arg) {
  if (const auto* text = std::get_if<std::string>(&arg)) {
    out += *text;
  } else if (const auto* flag = std::get_if<bool>(&arg)) {
    out += *flag ? "true" : "false";
  } else if (const auto* integer = std::get_if<std::int64_t>(&arg)) {
    AppendInteger(out, *integer);
  } else if (const auto* number = std::get_if<double>(&arg)) {
    AppendNumber(out, *number);
  }
  // Null has no argument text.
}

std::vector<std::string> Flag::Raw() const {
  std::vector<std::string> raw;
  raw.reserve(Args.size() + 1);
  raw.push_back(Flag);
  for (const Arg& arg : Args) {
    if (std::holds_alternative<Null>(arg)) {
      continue;
    }
    if (const auto* text = std::get_if<std::string>(&arg)) {
      raw.push_back(*text);
    } else {
      AppendArgText(raw.emplace_back(), arg);
    }
  }
  return raw;
}

void AppendText(std::string& out, const Flag& flag) {
  out += "&{";
  out += flag.ID;
  out += ' ';
  out += flag.Flag;
  out += flag.AllowsMultiple ? " true [" : " false [";
  bool first = true;
  for (const Arg& arg : flag.Args) {
    if (!first) {
      out += ' ';
    }
    first = false;
    if (std::holds_alternative<Null>(arg)) {
      out += "<nil>";
    } else {
      AppendArgText(out, arg);
    }
  }
  out += "]}";
}

void emit::AppendText(std::string& out, const table::MemberInfo& info, bool repeatable,
                      std::span<const ArgView> args) {
  out += "&{";
  out += info.id;
  out += ' ';
  out += info.flag;
  out += repeatable ? " true [" : " false [";
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i > 0) out += ' ';
    if (const auto* text = std::get_if<std::string_view>(&args[i])) {
      out += *text;
    } else if (const auto* integer = std::get_if<std::int64_t>(&args[i])) {
      AppendInteger(out, *integer);
    } else if (const auto* number = std::get_if<double>(&args[i])) {
      AppendNumber(out, *number);
    }
  }
  out += "]}";
}

std::string Flag::String() const {
  std::string out;
  AppendText(out, *this);
  return out;
}

Flag& Flags::Add(struct Flag flag) {
  refs_.push_back(std::make_shared<struct Flag>(std::move(flag)));
  return *refs_.back();
}

Flags Flags::FindByID(std::string_view id) const {
  Flags found;
  for (const Ref& ref : refs_) {
    if (ref->ID == id) {
      found.Add(ref);
    }
  }
  return found;
}

Flags Flags::Duplicates() const {
  // Groups of non-repeatable flags by ID, in the order each ID first appears, so that the result
  // is the same on every call.
  std::unordered_map<std::string_view, std::size_t> group_of;
  std::vector<std::vector<std::size_t>> groups;
  for (std::size_t i = 0; i < refs_.size(); ++i) {
    const struct Flag& flag = *refs_[i];
    if (flag.AllowsMultiple) {
      continue;
    }
    const auto [it, inserted] = group_of.try_emplace(flag.ID, groups.size());
    if (inserted) {
      groups.emplace_back();
    }
    groups[it->second].push_back(i);
  }

  Flags duplicates;
  for (const auto& group : groups) {
    if (group.size() < 2) {
      continue;
    }
    for (std::size_t i : group) {
      duplicates.Add(refs_[i]);
    }
  }
  return duplicates;
}

}  // namespace dravik
