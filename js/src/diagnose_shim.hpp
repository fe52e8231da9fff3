// SPDX-License-Identifier: MIT
// TEMPORARY: the library's diagnostics entry, until <dravik/diagnostics.hpp> exists. Delete this file
// and diagnose_shim.cpp and include that header instead; nothing else changes.
#pragma once

#include <dravik/catalogue.hpp>
#include <dravik/config.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dravik {
enum class Severity { Warning, Error };
struct Diagnostic {
  Severity Level = Severity::Error;
  std::string Path;                        // JSON path ("network.force_ipv4"); empty for the document
  std::optional<SourcePosition> Where;     // line/column/offset in the text
  std::string Message;                     // what dravik-args prints after "error: " / "warning: "
  std::string Suggestion;                  // the key probably meant, or empty
  std::string Note;                        // a hint, or empty
  std::vector<const MemberInfo*> Members;  // the members involved
};
struct DiagnoseOptions { bool Lenient = false; bool Validate = true; };
struct Diagnosis {
  std::optional<FlagConfig> Config;        // set when the text could be read
  std::vector<Diagnostic> Diagnostics;     // in document order
  bool Ok() const;                         // read, and no diagnostic is an error
};
Diagnosis Diagnose(std::string_view json, const DiagnoseOptions& options = {});
}  // namespace dravik
