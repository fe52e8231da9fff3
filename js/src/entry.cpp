// SPDX-License-Identifier: MIT
// The C interface of the WebAssembly module: a text in, one JSON result out. JavaScript copies the
// text into memory from dravik_alloc, calls dravik_call, and parses the result, which stays valid
// until the next call. The library reports every failure of the text as a value; running out of
// memory aborts the module, and the JavaScript side then starts a new one.
#include <dravik/diagnostics.hpp>
#include <dravik/dravik.hpp>

#include <cstddef>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#if defined(__EMSCRIPTEN__)
#include <emscripten/emscripten.h>
#define DRAVIK_ENTRY extern "C" EMSCRIPTEN_KEEPALIVE
#else
#define DRAVIK_ENTRY extern "C"
#endif

namespace {

enum Request : int { kArgv = 0, kFlags = 1, kCheck = 2, kValidate = 3 };
enum Option : int { kLenient = 1, kNoValidate = 2 };

std::string g_result;

void Key(std::string& out, std::string_view key) {
  dravik::AppendJSONString(out, key);
  out += ':';
}

void Number(std::string& out, std::size_t n) { out += std::to_string(n); }

// A position as line, column and offset; null for none.
void Position(std::string& out, const std::optional<dravik::SourcePosition>& where) {
  if (!where) {
    out += "null";
    return;
  }
  out += "{\"line\":";
  Number(out, where->Line);
  out += ",\"column\":";
  Number(out, where->Column);
  out += ",\"offset\":";
  Number(out, where->Offset);
  out += '}';
}

void Diagnostics(std::string& out, const std::vector<dravik::Diagnostic>& diagnostics) {
  out += '[';
  for (std::size_t i = 0; i < diagnostics.size(); ++i) {
    const dravik::Diagnostic& d = diagnostics[i];
    if (i > 0) out += ',';
    out += '{';
    Key(out, "severity");
    out += d.Level == dravik::Severity::Error ? "\"error\"" : "\"warning\"";
    out += ',';
    Key(out, "path");
    dravik::AppendJSONString(out, d.Path);
    out += ',';
    Key(out, "where");
    Position(out, d.Where);
    out += ',';
    Key(out, "message");
    dravik::AppendJSONString(out, d.Message);
    out += ',';
    Key(out, "suggestion");
    dravik::AppendJSONString(out, d.Suggestion);
    out += ',';
    Key(out, "note");
    dravik::AppendJSONString(out, d.Note);
    out += ',';
    // dravik-args prints the note at the diagnostic's place unless it names another.
    Key(out, "noteWhere");
    Position(out, d.Note.empty() ? std::nullopt : d.NoteWhere ? d.NoteWhere : d.Where);
    out += ',';
    Key(out, "members");
    out += '[';
    for (std::size_t m = 0; m < d.Members.size(); ++m) {
      if (m > 0) out += ',';
      dravik::AppendJSONString(out, std::string(d.Members[m]->Group) + '.' + std::string(d.Members[m]->Key));
    }
    out += "]}";
  }
  out += ']';
}

// The reading error as the front end words it, for a text that could not be read.
void ReadError(std::string& out, const dravik::ErrJSONRead& error) {
  out += "{\"ok\":false,\"error\":{";
  Key(out, "message");
  dravik::AppendJSONString(out, "failed to unmarshal JSON: " + error.Message());
  out += ',';
  Key(out, "reason");
  dravik::AppendJSONString(out, error.Reason);
  out += ',';
  Key(out, "where");
  std::optional<dravik::SourcePosition> where;
  if (error.Line != 0) where = dravik::SourcePosition{error.Offset, error.Line, error.Column};
  Position(out, where);
  out += "}}";
}

// A flag's words as Raw gives them, each as a JSON string: the flag text, then every argument
// that is not null.
void AppendWords(std::string& out, const dravik::FlagView& flag, bool& first, std::string& number) {
  auto word = [&](std::string_view text) {
    if (!first) out += ',';
    first = false;
    dravik::AppendJSONString(out, text);
  };
  word(flag.Flag);
  for (const dravik::ArgView& arg : flag.Args) {
    if (const auto* text = std::get_if<std::string_view>(&arg)) {
      word(*text);
    } else if (!std::holds_alternative<dravik::Null>(arg)) {
      number.clear();
      dravik::AppendArgText(number, arg);
      word(number);
    }
  }
}

void ToArgv(std::string& out, std::string_view text, int options) {
  const dravik::Diagnosis diagnosis =
      dravik::Diagnose(text, {.Lenient = (options & kLenient) != 0, .Validate = (options & kNoValidate) == 0});
  out += "{\"ok\":";
  out += diagnosis.Ok() ? "true" : "false";
  out += ",\"diagnostics\":";
  Diagnostics(out, diagnosis.Diagnostics);
  if (diagnosis.Ok()) {
    // What dravik-args -f json prints: ToFlags().Raw(), visited without building the records.
    out += ",\"argv\":[";
    bool first = true;
    std::string number;
    dravik::VisitFlags(*diagnosis.Config, [&](const dravik::FlagView& flag) { AppendWords(out, flag, first, number); });
    out += ']';
  }
  out += '}';
}

// The kind and value of an argument: text, boolean, integer (as digits, since it may not fit a
// JavaScript number), number (in the text form's digits) or null.
void AppendArgument(std::string& out, const dravik::ArgView& arg, std::string& number) {
  if (const auto* text = std::get_if<std::string_view>(&arg)) {
    out += "[\"s\",";
    dravik::AppendJSONString(out, *text);
  } else if (const auto* flag = std::get_if<bool>(&arg)) {
    out += *flag ? "[\"b\",true" : "[\"b\",false";
  } else if (std::holds_alternative<dravik::Null>(arg)) {
    out += "[\"n\",null";
  } else {
    number.clear();
    dravik::AppendArgText(number, arg);
    out += std::holds_alternative<std::int64_t>(arg) ? "[\"i\"," : "[\"f\",";
    dravik::AppendJSONString(out, number);
  }
  out += ']';
}

void AppendRecord(std::string& out, const dravik::FlagView& flag, std::string& line, std::string& number) {
  out += '{';
  Key(out, "id");
  dravik::AppendJSONString(out, flag.ID);
  out += ',';
  Key(out, "flag");
  dravik::AppendJSONString(out, flag.Flag);
  out += ",\"allowsMultiple\":";
  out += flag.AllowsMultiple ? "true" : "false";
  out += ",\"args\":[";
  for (std::size_t i = 0; i < flag.Args.size(); ++i) {
    if (i > 0) out += ',';
    AppendArgument(out, flag.Args[i], number);
  }
  out += "],";
  const std::size_t start = line.size();
  dravik::AppendText(line, flag);
  Key(out, "text");
  dravik::AppendJSONString(out, std::string_view(line).substr(start));
  line += '\n';
  out += '}';
}

void ToFlags(std::string& out, std::string_view text) {
  const auto config = dravik::ReadConfig(text);
  if (!config) return ReadError(out, config.error());
  // The text form of every flag, one per line, as dravik json-to-flags prints them.
  std::string lines;
  std::string number;
  out += "{\"ok\":true,\"flags\":[";
  bool first = true;
  dravik::VisitFlags(*config, [&](const dravik::FlagView& flag) {
    if (!first) out += ',';
    first = false;
    AppendRecord(out, flag, lines, number);
  });
  out += "],";
  Key(out, "text");
  dravik::AppendJSONString(out, lines);
  out += '}';
}

void Check(std::string& out, std::string_view text, int options) {
  const dravik::Diagnosis diagnosis =
      dravik::Diagnose(text, {.Lenient = (options & kLenient) != 0, .Validate = (options & kNoValidate) == 0});
  out += "{\"ok\":";
  out += diagnosis.Ok() ? "true" : "false";
  out += ",\"read\":";
  out += diagnosis.Config ? "true" : "false";
  out += ",\"diagnostics\":";
  Diagnostics(out, diagnosis.Diagnostics);
  out += '}';
}

void Validate(std::string& out, std::string_view text) {
  const auto config = dravik::ReadConfig(text);
  if (!config) return ReadError(out, config.error());
  const auto valid = config->Validate();
  out += "{\"ok\":true,\"errors\":[";
  if (!valid) {
    bool first = true;
    for (const dravik::ErrMultipleJSONParsingFlags& group : valid.error().Errors) {
      for (const dravik::ErrJSONParsingFlag& record : group.Errors) {
        if (!first) out += ',';
        first = false;
        out += '{';
        Key(out, "id");
        dravik::AppendJSONString(out, record.ID);
        out += ',';
        Key(out, "path");
        dravik::AppendJSONString(out, record.JSONPath);
        out += ',';
        Key(out, "flag");
        dravik::AppendJSONString(out, record.Flag);
        out += ',';
        Key(out, "message");
        dravik::AppendJSONString(out, record.Err ? record.Err->Message() : std::string());
        out += ',';
        Key(out, "text");
        dravik::AppendJSONString(out, record.Message());
        out += '}';
      }
    }
  }
  out += "],";
  Key(out, "message");
  dravik::AppendJSONString(out, valid ? std::string() : valid.error().Message());
  out += '}';
}

}  // namespace

DRAVIK_ENTRY void* dravik_alloc(std::size_t size) { return std::malloc(size == 0 ? 1 : size); }

DRAVIK_ENTRY void dravik_free(void* memory) { std::free(memory); }

DRAVIK_ENTRY const char* dravik_call(int request, const char* text, std::size_t size, int options) {
  std::string& out = g_result;
  out.clear();
  const std::string_view input(text, size);
  switch (request) {
    case kArgv: ToArgv(out, input, options); break;
    case kFlags: ToFlags(out, input); break;
    case kCheck: Check(out, input, options); break;
    case kValidate: Validate(out, input); break;
    default: out = "{\"ok\":false,\"error\":{\"message\":\"unknown request\",\"reason\":\"unknown request\",\"where\":null}}";
  }
  return out.c_str();
}

DRAVIK_ENTRY std::size_t dravik_result_size() { return g_result.size(); }
