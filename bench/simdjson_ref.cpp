// Reference for the benchmarks: reads standard input whole, parses it with simdjson's DOM parser
// and prints the flag lines that dravik prints for the benchmark documents. It knows only the few
// options those documents set.
#include <simdjson.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

enum class Kind { Bool, Int, Float, StringList };
struct Option {
  const char* group;
  const char* key;
  Kind kind;
  const char* flag;
  const char* id;
};
// In the order in which dravik converts them.
constexpr Option kOptions[] = {
    {"general", "no_update", Kind::Bool, "--no-update", "update_self"},
    {"general", "ignore_errors", Kind::Bool, "--ignore-errors", "ignoreerrors"},
    {"general", "config_locations", Kind::StringList, "--config-locations", "config_locations"},
    {"network", "socket_timeout", Kind::Float, "--socket-timeout", "socket_timeout"},
    {"download", "concurrent_fragments", Kind::Int, "--concurrent-fragments", "concurrent_fragment_downloads"},
};

void Head(std::string& out, const Option& o, bool multiple) {
  out += "&{";
  out += o.id;
  out += ' ';
  out += o.flag;
  out += multiple ? " true [" : " false [";
}

// A flag whose one argument is a number, in the shortest form that reads back the same.
template <class T>
void Number(std::string& out, const Option& o, T value) {
  Head(out, o, false);
  char num[32];
  auto r = std::to_chars(num, num + sizeof num, value);
  out.append(num, r.ptr);
  out += "]}\n";
}

}  // namespace

int main() {
  // Standard input in one padded buffer: read straight into it when its size is known (a regular
  // file, as dravik sizes its buffer), otherwise collected first and copied once.
  simdjson::padded_string input;
  struct stat info {};
  if (fstat(0, &info) == 0 && S_ISREG(info.st_mode)) {
    input = simdjson::padded_string(static_cast<size_t>(info.st_size));
    size_t used = 0;
    ssize_t n = 0;
    while (used < input.size() && (n = read(0, input.data() + used, input.size() - used)) > 0) used += static_cast<size_t>(n);
    if (used != input.size()) input = simdjson::padded_string(input.data(), used);
  } else {
    std::string raw;
    char buf[1 << 16];
    ssize_t n;
    while ((n = read(0, buf, sizeof buf)) > 0) raw.append(buf, static_cast<size_t>(n));
    input = simdjson::padded_string(raw);
  }
  simdjson::dom::parser parser;
  simdjson::dom::element doc;
  if (parser.parse(input).get(doc)) {
    std::fputs("Error: parse\n", stderr);
    return 1;
  }
  std::string out;
  for (const Option& o : kOptions) {
    simdjson::dom::element v;
    if (doc[o.group][o.key].get(v)) continue;
    switch (o.kind) {
      case Kind::Bool:
        if (v.get_bool().value_unsafe()) {
          Head(out, o, false);
          out += "]}\n";
        }
        break;
      case Kind::Int:
        Number(out, o, v.get_int64().value_unsafe());
        break;
      case Kind::Float:
        Number(out, o, v.get_double().value_unsafe());
        break;
      case Kind::StringList: {
        // The array is kept in a variable: iterating the temporary result directly would leave
        // the loop with a dangling reference.
        simdjson::dom::array list;
        if (v.get_array().get(list)) break;
        for (simdjson::dom::element e : list) {
          Head(out, o, true);
          out += e.get_string().value_unsafe();
          out += "]}\n";
        }
        break;
      }
    }
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
