// SPDX-License-Identifier: MIT
// The peer of `dravik json-to-flags` in the benchmarks: a program on simdjson's On-Demand API that
// does the same job. It reads the document from standard input, finds every member of the table
// (keys exact, else ASCII-case-insensitive), stores the values, converts them in group and member
// order without repeated identifiers, and prints the same lines. Like any On-Demand program it
// checks the syntax of what it reads and only the nesting of what it skips.
//
// usage: ondemand_ref read|map < FILE
//   read: read(2) into a buffer with room for simdjson's padding, as a plain program would;
//   map:  map a regular file and use the slack of its last page as the padding when there is
//         enough of it, else copy; anything that cannot be mapped is read.
#include <simdjson.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

namespace {

namespace od = simdjson::ondemand;

enum class Kind { Bool, String, Int, Float, StringList, PrintToFileList, ReplaceInMetadataList, ConcatPlaylist, Fixup };

// One row of the member table as it is written: a group opens, then its members follow.
struct Row {
  bool opens_group;
  std::string_view key;
  Kind kind;
  std::string_view flag, id;
};

constexpr Row kRows[] = {
#define DRAVIK_GROUP(group, key, count) {true, key, Kind::String, {}, {}},
#define DRAVIK_MEMBER(group, name, key, kind, flag, id) {false, key, Kind::kind, flag, id},
#define DRAVIK_GROUP_END(group)
#include <dravik/options.def>
};

constexpr int Count(bool groups) {
  int n = 0;
  for (const Row& r : kRows) n += r.opens_group == groups;
  return n;
}
constexpr int kGroups = Count(true);
constexpr int kMembers = Count(false);

struct Member {
  std::string_view key;
  Kind kind;
  std::string_view flag, id;
  int first_with_id;  // the first member with this identifier: where de-duplication marks it
};
struct Group {
  std::string_view key;
  int first, end;  // its members in kTable.members
};
struct Table {
  std::array<Group, kGroups> groups;
  std::array<Member, kMembers> members;
};

constexpr Table kTable = [] {
  Table t{};
  int g = -1, m = 0;
  for (const Row& r : kRows) {
    if (r.opens_group) {
      t.groups[++g] = {r.key, m, m};
      continue;
    }
    int first = 0;
    while (first < m && t.members[first].id != r.id) ++first;
    t.members[m++] = {r.key, r.kind, r.flag, r.id, first};
    t.groups[g].end = m;
  }
  return t;
}();

// The fields of the two record kinds, in argument order.
constexpr std::string_view kPrintToFileFields[] = {"template", "file"};
constexpr std::string_view kReplaceFields[] = {"fields", "regex", "replace"};

std::span<const std::string_view> RecordFields(Kind kind) {
  if (kind == Kind::PrintToFileList) return kPrintToFileFields;
  return kReplaceFields;
}

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The index of the first of `n` keys that selects `key`, or -1.
template <class KeyOf>
int Find(std::string_view key, size_t n, KeyOf key_of) {
  for (size_t i = 0; i < n; ++i) {
    if (key_of(i) == key) return int(i);
  }
  for (size_t i = 0; i < n; ++i) {
    if (SameIgnoringAsciiCase(key_of(i), key)) return int(i);
  }
  return -1;
}

// A member's value. Texts point into the parser's string buffer, which outlives the output.
struct Slot {
  bool set = false;
  bool boolean = false;
  int64_t integer = 0;
  double number = 0;
  std::string_view text;
  std::vector<std::string_view> list;  // a string list; a record list flattened, field by field
};

void ReadMember(const Member& member, od::value value, Slot& slot) {
  if (value.is_null()) {
    slot = Slot{};
    return;
  }
  slot.set = true;
  switch (member.kind) {
    case Kind::Bool:
      slot.boolean = value.get_bool();
      break;
    case Kind::String:
    case Kind::ConcatPlaylist:
    case Kind::Fixup:
      slot.text = value.get_string();
      break;
    case Kind::Int:
      slot.integer = value.get_int64();
      break;
    case Kind::Float:
      slot.number = value.get_double();
      break;
    case Kind::StringList: {
      od::array array = value.get_array();
      // Counting first costs a pass over the array's structure and saves regrowing a long list.
      slot.list.clear();
      slot.list.reserve(array.count_elements());
      for (od::value element : array) {
        slot.list.push_back(element.is_null() ? std::string_view() : std::string_view(element.get_string()));
      }
      break;
    }
    case Kind::PrintToFileList:
    case Kind::ReplaceInMetadataList: {
      const auto fields = RecordFields(member.kind);
      od::array array = value.get_array();
      slot.list.clear();
      slot.list.reserve(array.count_elements() * fields.size());
      for (od::value element : array) {
        if (element.is_null()) continue;  // no record, so no flag
        const size_t at = slot.list.size();
        slot.list.resize(at + fields.size());
        for (od::field field : element.get_object()) {
          const int f = Find(field.unescaped_key(), fields.size(), [&](size_t i) { return fields[i]; });
          if (f < 0) continue;
          od::value v = field.value();
          slot.list[at + size_t(f)] = v.is_null() ? std::string_view() : std::string_view(v.get_string());
        }
      }
      break;
    }
  }
}

void ReadConfig(od::document& doc, std::array<Slot, kMembers>& slots) {
  if (doc.is_null()) return;
  for (od::field group_field : doc.get_object()) {
    const int g = Find(group_field.unescaped_key(), kTable.groups.size(), [](size_t i) { return kTable.groups[i].key; });
    if (g < 0) continue;  // skipped unread
    od::value group_value = group_field.value();
    if (group_value.is_null()) continue;
    const Group& group = kTable.groups[size_t(g)];
    const std::span<const Member> members(kTable.members.data() + group.first, size_t(group.end - group.first));
    for (od::field field : group_value.get_object()) {
      const int m = Find(field.unescaped_key(), members.size(), [&](size_t i) { return members[i].key; });
      if (m >= 0) ReadMember(members[size_t(m)], field.value(), slots[size_t(group.first + m)]);
    }
  }
  // Past the top-level value there must be nothing but the end of the input.
  if (doc.current_location().error() != simdjson::OUT_OF_BOUNDS) throw simdjson::simdjson_error(simdjson::TRAILING_CONTENT);
}

class Output {
 public:
  void Put(std::string_view s) {
    if (s.size() > sizeof buf_ - used_) {
      Flush();
      if (s.size() > sizeof buf_) return Write(s);
    }
    std::memcpy(buf_ + used_, s.data(), s.size());
    used_ += s.size();
  }
  void Flush() {
    Write({buf_, used_});
    used_ = 0;
  }
  bool failed() const { return failed_; }

 private:
  void Write(std::string_view s) {
    while (!s.empty() && !failed_) {
      const ssize_t n = write(1, s.data(), s.size());
      if (n < 0) {
        failed_ = true;
      } else {
        s.remove_prefix(size_t(n));
      }
    }
  }
  char buf_[1 << 18];
  size_t used_ = 0;
  bool failed_ = false;
};

void Line(Output& out, const Member& member, bool multiple, std::span<const std::string_view> args) {
  out.Put("&{");
  out.Put(member.id);
  out.Put(" ");
  out.Put(member.flag);
  out.Put(multiple ? " true [" : " false [");
  for (size_t i = 0; i < args.size(); ++i) {
    if (i) out.Put(" ");
    out.Put(args[i]);
  }
  out.Put("]}\n");
}

// The shortest digits that read back as the same double; scientific below 1e-4 and from 1e6 on.
std::string_view NumberText(double value, char (&buf)[64]) {
  const char* end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific).ptr;
  const char* e = static_cast<const char*>(std::memchr(buf, 'e', size_t(end - buf)));
  int exponent = 0;
  std::from_chars(e[1] == '+' ? e + 2 : e + 1, end, exponent);
  if (exponent < -4 || exponent >= 6) return {buf, size_t(end - buf)};
  end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed).ptr;
  return {buf, size_t(end - buf)};
}

void WriteFlags(const std::array<Slot, kMembers>& slots, Output& out) {
  std::array<bool, kMembers> seen{};  // by first_with_id: a non-repeatable flag with this id is out
  for (int m = 0; m < kMembers; ++m) {
    const Member& member = kTable.members[size_t(m)];
    const Slot& slot = slots[size_t(m)];
    if (member.kind == Kind::StringList) {
      for (const std::string_view& element : slot.list) Line(out, member, true, {&element, 1});
      continue;
    }
    if (member.kind == Kind::PrintToFileList || member.kind == Kind::ReplaceInMetadataList) {
      const size_t stride = RecordFields(member.kind).size();
      for (size_t at = 0; at < slot.list.size(); at += stride) Line(out, member, true, {slot.list.data() + at, stride});
      continue;
    }
    if (!slot.set || (member.kind == Kind::Bool && !slot.boolean)) continue;
    if (seen[size_t(member.first_with_id)]) continue;
    seen[size_t(member.first_with_id)] = true;
    char buf[64];
    std::string_view arg = slot.text;
    if (member.kind == Kind::Int) {
      arg = {buf, size_t(std::to_chars(buf, buf + sizeof buf, slot.integer).ptr - buf)};
    } else if (member.kind == Kind::Float) {
      arg = NumberText(slot.number, buf);
    }
    Line(out, member, false, std::span<const std::string_view>(&arg, member.kind == Kind::Bool ? 0 : 1));
  }
}

// Standard input with simdjson's padding after it, read or mapped.
class Input {
 public:
  explicit Input(bool map) {
    struct stat info {};
    const bool regular = fstat(0, &info) == 0 && S_ISREG(info.st_mode);
    if (map && regular && info.st_size > 0 && Map(size_t(info.st_size))) return;
    Read(regular ? size_t(info.st_size) + 1 : size_t(1) << 16);
  }
  ~Input() {
    if (mapped_) munmap(const_cast<char*>(data_), capacity_);
    std::free(owned_);
  }
  simdjson::padded_string_view view() const { return simdjson::padded_string_view(data_, size_, capacity_); }
  bool ok() const { return data_ != nullptr; }

 private:
  bool Map(size_t size) {
    void* p = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, 0, 0);
    if (p == MAP_FAILED) return false;
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const size_t mapped = (size + page - 1) / page * page;
    if (mapped - size >= simdjson::SIMDJSON_PADDING) {
      data_ = static_cast<const char*>(p);
      size_ = size;
      capacity_ = mapped;
      mapped_ = true;
      return true;
    }
    // Too little slack in the last page: one copy into a padded buffer.
    owned_ = static_cast<char*>(std::malloc(size + simdjson::SIMDJSON_PADDING));
    if (owned_ != nullptr) {
      std::memcpy(owned_, p, size);
      Padded(size, size);
    }
    munmap(p, size);
    return true;
  }
  void Read(size_t room) {
    size_t used = 0;
    for (;;) {
      char* grown = static_cast<char*>(std::realloc(owned_, room + simdjson::SIMDJSON_PADDING));
      if (grown == nullptr) return;
      owned_ = grown;
      ssize_t n = 0;
      while (used < room && (n = read(0, owned_ + used, room - used)) > 0) used += size_t(n);
      if (n < 0) return;
      if (used < room) break;
      room *= 2;
    }
    Padded(used, room);
  }
  void Padded(size_t size, size_t room) {
    std::memset(owned_ + size, 0, simdjson::SIMDJSON_PADDING);
    data_ = owned_;
    size_ = size;
    capacity_ = room + simdjson::SIMDJSON_PADDING;
  }

  const char* data_ = nullptr;
  size_t size_ = 0, capacity_ = 0;
  char* owned_ = nullptr;
  bool mapped_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc == 2 ? argv[1] : "";
  if (mode != "read" && mode != "map") {
    std::fputs("usage: ondemand_ref read|map < FILE\n", stderr);
    return 2;
  }
  Input input(mode == "map");
  if (!input.ok()) {
    std::perror("Error: reading standard input");
    return 1;
  }
  // The slots hold views into the parser's buffers, so the parser lives until the output is out.
  od::parser parser;
  std::array<Slot, kMembers> slots;
  try {
    od::document doc = parser.iterate(input.view());
    ReadConfig(doc, slots);
  } catch (const simdjson::simdjson_error& e) {
    std::fprintf(stderr, "Error: %s\n", e.what());
    return 1;
  }
  Output out;
  WriteFlags(slots, out);
  out.Flush();
  if (out.failed()) {
    std::perror("Error: writing standard output");
    return 1;
  }
  return 0;
}
