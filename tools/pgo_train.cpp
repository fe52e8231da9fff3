// SPDX-License-Identifier: MIT
// The training runs of a profile-guided build (cmake/Pgo.cmake): runs an instrumented dravik
// json-to-flags over documents of the shapes it meets, so that the compiler learns which ways
// through the code are the usual ones.
//
// usage: pgo_train DRAVIK CONFIG WORK_DIR [--gcda FROM TO]
//   DRAVIK    the instrumented program
//   CONFIG    a typical configuration, run many times over
//   WORK_DIR  where the large documents are written
//   --gcda    GCC's counters: cleared under FROM before the runs, and copied afterwards to the same
//             places under TO, beside the objects of the build that uses them
//
// The runs are pinned to one processor: a large array is then walked by one thread, so that the
// counts, and with them the optimised program, do not depend on how threads happened to meet.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

[[noreturn]] void Die(const std::string& message) {
  std::fprintf(stderr, "pgo_train: %s\n", message.c_str());
  std::exit(1);
}

// A fixed sequence of numbers, so that every build trains on the same documents.
class Numbers {
 public:
  std::uint32_t Next(std::uint32_t below) {
    state_ = state_ * 6364136223846793005u + 1442695040888963407u;
    return static_cast<std::uint32_t>(state_ >> 33) % below;
  }

 private:
  std::uint64_t state_ = 20261221;
};

// Values of every kind under a key that selects nothing: numbers in each of their forms, strings
// with escapes and with text beyond ASCII, literals, nested containers.
std::string SkippedBulk(std::size_t bytes) {
  Numbers n;
  std::string out = R"({"general": {"no_update": true, "ignore_errors": true}, "unknown_bulk": [)";
  for (std::size_t i = 0; out.size() < bytes; ++i) {
    if (i != 0) out += ",\n";
    out += R"({"id": )" + std::to_string(i) + R"(, "name": "entry-)" + std::string(1 + n.Next(20), 'x');
    out += n.Next(4) == 0 ? R"(\"quoted\"\n", )" : R"(", )";
    out += R"("score": )" + std::to_string(n.Next(1000)) + "." + std::to_string(n.Next(1000000));
    out += R"(, "ok": )" + std::string(n.Next(2) == 0 ? "true" : "false") + R"(, "none": null, "tags": [)";
    for (std::uint32_t t = n.Next(4); t > 0; --t) out += t == 1 ? R"("caf\u00e9")" : R"("étiquette", )";
    out += R"(], "nested": {"depth": [[)" + std::to_string(i) + ", -" + std::to_string(n.Next(100));
    out += R"(], {"k": "v", "e": -1.5e-7, "E": 2E+10}]}})";
  }
  out += R"(], "network": {"socket_timeout": 30}, "download": {"concurrent_fragments": 8}})";
  out += "\n";
  return out;
}

// One long text list, most elements plain, some with escapes or beyond ASCII.
std::string TextList(std::size_t bytes) {
  Numbers n;
  std::string out = R"({"general": {"config_locations": [)";
  for (std::size_t i = 0; out.size() < bytes; ++i) {
    if (i != 0) out += ",";
    out += R"("/home/user/.config/yt-dlp/conf.d/)" + std::to_string(i);
    switch (n.Next(16)) {
      case 0:
        out += R"(\tescaped.conf")";
        break;
      case 1:
        out += R"(-ünïcode.conf")";
        break;
      default:
        out += R"(.conf")";
    }
  }
  out += "]}}\n";
  return out;
}

// A long list of records of one member, empty and with their fields.
std::string Records(std::string_view group, std::string_view member, std::string_view record, std::size_t bytes) {
  std::string out = "{\"" + std::string(group) + "\": {\"" + std::string(member) + "\": [";
  for (std::size_t i = 0; out.size() < bytes; ++i) {
    if (i != 0) out += ",";
    out += i % 4 == 0 ? record : "{}";
  }
  out += "]}}\n";
  return out;
}

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (!out.flush()) Die("cannot write " + path.string());
}

// Runs `dravik json-to-flags` with the file at `input` on standard input, or fed to it through a
// pipe, its output thrown away; dies unless it succeeds.
void Run(const std::string& dravik, const fs::path& input, bool pipe) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int fds[2] = {-1, -1};
  if (pipe) {
    if (::pipe2(fds, O_CLOEXEC) != 0) Die(std::string("pipe: ") + std::strerror(errno));
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.c_str(), O_RDONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  std::string command = "json-to-flags";
  char* argv[] = {const_cast<char*>(dravik.c_str()), command.data(), nullptr};
  pid_t child = 0;
  const int spawned = posix_spawn(&child, dravik.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) Die("cannot start " + dravik + ": " + std::strerror(spawned));
  if (pipe) {
    close(fds[0]);
    std::ifstream in(input, std::ios::binary);
    std::vector<char> chunk(std::size_t{128} << 10);
    while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0) {
      const char* at = chunk.data();
      auto left = static_cast<std::size_t>(in.gcount());
      while (left > 0) {
        const ssize_t n = write(fds[1], at, left);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) Die("writing to " + dravik + ": " + std::strerror(errno));
        at += n;
        left -= static_cast<std::size_t>(n);
      }
    }
    close(fds[1]);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) Die(std::string("waitpid: ") + std::strerror(errno));
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Die(dravik + " failed on " + input.string());
}

// Keeps this process and the ones it starts on the first processor it may use.
void PinToOneProcessor() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (!CPU_ISSET(cpu, &allowed)) continue;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    if (sched_setaffinity(0, sizeof one, &one) != 0) Die(std::string("sched_setaffinity: ") + std::strerror(errno));
    return;
  }
}

std::vector<fs::path> CounterFiles(const fs::path& root) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file() && entry.path().extension() == ".gcda") files.push_back(entry.path());
  }
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  const bool gcda = argc == 7 && std::string_view(argv[4]) == "--gcda";
  if (argc != 4 && !gcda) Die("usage: pgo_train DRAVIK CONFIG WORK_DIR [--gcda FROM TO]");
  const std::string dravik = argv[1];
  const fs::path config = argv[2];
  const fs::path work = argv[3];
  // A program that stops reading its input early fails the write with EPIPE rather than killing us.
  signal(SIGPIPE, SIG_IGN);
  try {
    if (gcda) {
      for (const fs::path& file : CounterFiles(argv[5])) fs::remove(file);
    }
    fs::create_directories(work);
    const fs::path bulk = work / "skipped_bulk.json";
    const fs::path texts = work / "text_list.json";
    const fs::path replace = work / "replace_records.json";
    const fs::path print = work / "print_records.json";
    // Past the sizes from which the input is mapped and populated ahead, and a skipped array is
    // walked as a piece of its own.
    WriteFile(bulk, SkippedBulk(std::size_t{12} << 20));
    WriteFile(texts, TextList(std::size_t{12} << 20));
    WriteFile(replace, Records("post_processing", "replace_in_metadata",
                               R"({"fields": "title", "regex": "_", "replace": " "})", std::size_t{4} << 20));
    WriteFile(print, Records("verbosity_simulation", "print_to_file", R"({"template": "%(title)s", "file": "t.txt"})",
                             std::size_t{4} << 20));

    PinToOneProcessor();
    // Typical configurations are most runs; their counts must not be lost beside the large ones.
    for (int i = 0; i < 300; ++i) Run(dravik, config, false);
    Run(dravik, config, true);
    for (const fs::path& document : {bulk, texts, replace, print}) Run(dravik, document, false);
    Run(dravik, texts, true);

    if (gcda) {
      const fs::path from = argv[5];
      const fs::path to = argv[6];
      const std::vector<fs::path> files = CounterFiles(from);
      if (files.empty()) Die("the training runs left no counters under " + from.string());
      for (const fs::path& file : files) {
        const fs::path target = to / fs::relative(file, from);
        fs::create_directories(target.parent_path());
        fs::copy_file(file, target, fs::copy_options::overwrite_existing);
      }
    }
  } catch (const fs::filesystem_error& e) {
    Die(e.what());
  }
  return 0;
}
