// SPDX-License-Identifier: MIT
// Diagnostics of a configuration text: every key that does nothing, every value yt-dlp would not
// get as written or would refuse, with its JSON path and its place in the text, as values. This is
// what a program that checks configurations for people (dravik-args) prints; the member catalogue
// stays the way to look members up.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dravik/catalogue.hpp"
#include "dravik/config.hpp"
#include "dravik/export.hpp"
#include "dravik/visit.hpp"

namespace dravik {

enum class Severity { Warning, Error };

struct Diagnostic {
  Severity Level = Severity::Error;
  std::string Path;                        // JSON path of what is concerned ("network.force_ipv4",
                                           // "post_processing.replace_in_metadata[1].regex"); empty for the document
  std::optional<SourcePosition> Where;     // its place in the text (the value's for a refused value, the key's for a key)
  std::string Message;                     // what dravik-args prints after "error: " / "warning: "
  std::string Suggestion;                  // the path of the key probably meant ("network.force_ipv_4"), or empty
  std::string Note;                        // a hint such as `write "10"`, or empty ("note:" line of dravik-args)
  std::optional<SourcePosition> NoteWhere;  // where the note points, when not at Where (a trailing comma)
  std::vector<const MemberInfo*> Members;  // the members involved
};

// Linux refuses to pass an argument of this many bytes or more, its NUL included (MAX_ARG_STRLEN).
inline constexpr std::size_t kMaxArgumentBytes = 131072;

struct DiagnoseOptions {
  bool Lenient = false;  // keys that do nothing, and bytes that are not UTF-8, are warnings, not errors
  bool Validate = true;  // report conflicts and the values yt-dlp's parser refuses
  bool ForExec = false;  // the arguments go to exec as they are: one too long for it is an error, not a warning
};

struct Diagnosis {
  std::optional<FlagConfig> Config;     // set when the text could be read
  std::vector<Diagnostic> Diagnostics;  // in document order
  bool Ok() const;                      // read, and no diagnostic is an error
};

// Reads `json` as ReadConfig does and tells everything found about it. The diagnostics:
//   - a reading error (Path empty), with a note where the cause is clear in JSON terms (a trailing
//     comma, a comment, a byte-order mark, single quotes, a bare word, a number for a text);
//   - keys that do nothing: unknown groups, members and record fields, with the key probably meant
//     (a member in the wrong group among them), and keys whose value a later key replaces; errors
//     unless `Lenient` ("$schema" at the top is for editors and is not reported);
//   - values with bytes that are not UTF-8, which yt-dlp would get as U+FFFD; errors unless `Lenient`;
//   - with `Validate`, members whose flag would not reach yt-dlp because an earlier member sets the
//     same option, values outside their list, and every value CheckValues finds, at the value;
//   - arguments that hold a NUL byte (errors), or that are too long for exec (errors with `ForExec`).
DRAVIK_API Diagnosis Diagnose(std::string_view json, const DiagnoseOptions& options = {});

// The same diagnostics for a configuration read with its lists left in `json` (ReadDeferred), for
// programs that write the flags straight out: no list is ever held whole, and so a document of any
// size is checked in little memory beyond its text. `json` must outlive `Config`.
struct DeferredDiagnosis {
  std::optional<DeferredConfig> Config;  // set when the text could be read
  std::vector<Diagnostic> Diagnostics;   // in document order
  bool Ok() const;                       // read, and no diagnostic is an error
};
DRAVIK_API DeferredDiagnosis DiagnoseDeferred(std::string_view json, const DiagnoseOptions& options = {});

}  // namespace dravik
