// SPDX-License-Identifier: MIT
// Runs a program as a child process for the end-to-end tests: standard input fed from a text, a
// file or closed; standard output and standard error captured, closed or on a full device; both
// outputs drained while the input is written, so that neither side waits on the other.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dravik::test_support {

// Where the child's standard input comes from.
enum class Source {
  kText,    // a pipe fed with `input`, closed after the last byte
  kFile,    // `input_path` opened for reading (a directory reads as an error)
  kClosed,  // no descriptor 0 at all
};

// Where one of the child's outputs goes.
enum class Sink {
  kCapture,  // a pipe read into the result
  kClosed,   // no descriptor at all
  kFull,     // the full device: every write fails with ENOSPC
};

// The disposition of SIGPIPE the child starts with, whatever the test process has; a shell may
// leave it ignored for the programs it starts.
enum class Sigpipe { kDefault, kIgnored };

struct Options {
  std::vector<std::string> argv;      // argv[0] is also the program to run unless `program` is set
  std::string program = {};           // path of the executable, when it differs from argv[0]
  std::optional<std::vector<std::string>> environment = {};  // NAME=value entries; unset inherits
  std::string working_directory = {};  // empty keeps the test's own
  Source in = Source::kText;
  std::string_view input = {};  // must stay alive during the run
  std::string input_path = {};
  // For kText: the child's end of the pipe is non-blocking, as a parent may leave it, and the
  // input is written only after this delay.
  bool nonblocking_input = false;
  std::chrono::milliseconds input_delay = {};
  Sink out = Sink::kCapture;
  Sink err = Sink::kCapture;
  // For a captured standard output: the child's end of the pipe is non-blocking, and the test
  // starts reading it only after this delay, so that the child meets a full pipe.
  bool nonblocking_output = false;
  std::chrono::milliseconds output_delay = {};
  // Set: the reader of standard output goes away once it holds this many bytes (at once for 0).
  std::optional<std::size_t> stdout_read_limit = {};
  Sigpipe sigpipe = Sigpipe::kDefault;
  std::optional<std::size_t> address_space_limit = {};  // bytes, as RLIMIT_AS
  // A run that takes longer is killed with its whole process group.
  std::chrono::milliseconds timeout = std::chrono::seconds(60);
};

struct Result {
  std::string out;
  std::string err;
  int status = -1;  // exit status, or -1 when the process did not exit by itself
  int signal = 0;   // the signal that ended the process, or 0
  bool timed_out = false;
};

// Starts the child in a process group of its own, feeds and drains it until both outputs are
// closed (or the time-out kills it) and waits for it. Ignores SIGPIPE in the test process, so that
// a child that stops reading turns into a failed write instead of ending the test. A failure to
// start the child is a test failure and a default Result.
Result RunProcess(const Options& options);

// The argument vector of the built dravik binary with `args`.
inline std::vector<std::string> DravikArgv(std::vector<std::string> args) {
  args.insert(args.begin(), DRAVIK_BINARY);
  return args;
}

}  // namespace dravik::test_support
