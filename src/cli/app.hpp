// The dravik command tree and the whole front end as one call, for main, tests and fuzzing.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "cli/command.hpp"
#include "dravik/errors.hpp"

namespace dravik::cli {

// Where json-to-flags reads its document from.
class Input {
 public:
  virtual ~Input() = default;
  // Reads everything up to the end of the input into `text`, or fails with the system's description.
  virtual ErrorPtr ReadAll(std::string& text) = 0;
  // Reads everything up to the end of the input and sets `text` to it. An input may keep the text
  // in a buffer of its own, valid while the input lives; by default it goes into `storage`.
  virtual ErrorPtr ReadView(std::string& storage, std::string_view& text) {
    ErrorPtr err = ReadAll(storage);
    text = storage;
    return err;
  }
};

// The dravik root with flags-to-json and json-to-flags; json-to-flags reads from `in`.
std::unique_ptr<Command> MakeDravikCommand(Input& in);

// Runs dravik on the arguments after the program name. Every failure becomes one "Error: <message>"
// line on `err` and status 1; otherwise the status is 0. Both sinks are flushed before returning.
int RunDravik(std::span<const std::string_view> args, Input& in, Output& out, Output& err);

}  // namespace dravik::cli
