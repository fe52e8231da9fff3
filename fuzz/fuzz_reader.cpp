// SPDX-License-Identifier: MIT
// Fuzz target: any bytes as a JSON document, read with the block scanner of some level and byte by
// byte alike, then conversion, validation and Clone on every document that reads.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "check.hpp"
#include "dravik/config.hpp"
#include "dravik/errors.hpp"
#include "dravik/flag.hpp"
#include "dravik/json/blocks.hpp"

namespace {

std::vector<std::string> Lines(const dravik::Flags& flags) {
  std::vector<std::string> lines;
  lines.reserve(flags.size());
  for (const dravik::Flag& flag : flags) lines.push_back(flag.String());
  return lines;
}

std::string ValidationText(const dravik::FlagConfig& config) {
  const auto valid = config.Validate();
  return valid ? std::string("<valid>") : valid.error().Message();
}

void CheckFlags(const dravik::Flags& flags) {
  std::set<std::string_view> ids;
  for (const dravik::Flag& flag : flags) {
    // Only repeatable flags may share an identifier once duplicates are removed.
    if (!flag.AllowsMultiple) DRAVIK_REQUIRE(ids.insert(flag.ID).second);
    DRAVIK_REQUIRE(!flag.ID.empty() && flag.Flag.starts_with("--"));

    const std::vector<std::string> raw = flag.Raw();
    std::size_t non_null = 0;
    for (const dravik::Arg& arg : flag.Args) non_null += std::holds_alternative<dravik::Null>(arg) ? 0 : 1;
    DRAVIK_REQUIRE(raw.size() == 1 + non_null && raw.front() == flag.Flag);

    const std::string text = flag.String();
    DRAVIK_REQUIRE(text.starts_with("&{" + flag.ID + " " + flag.Flag + " ") && text.ends_with("]}"));
  }
}

// Reads `json` into `config`: null, or the reader's error with `config` left empty.
dravik::ErrorPtr Read(std::string_view json, dravik::FlagConfig& config) {
  auto read = dravik::ReadConfig(json);
  if (!read) {
    config = dravik::FlagConfig{};
    return std::make_shared<dravik::ErrJSONRead>(std::move(read).error());
  }
  config = std::move(*read);
  return nullptr;
}

// Reads `json` at one of the levels with masks that run here (a different one from input to input)
// and byte by byte: both must store the same or fail with the same message.
dravik::ErrorPtr ReadBothWays(std::string_view json, dravik::FlagConfig& config) {
  using dravik::json::ScanLevel;
  std::vector<ScanLevel> levels;
  for (ScanLevel level : {ScanLevel::kAvx2, ScanLevel::kAvx512}) {
    if (dravik::json::Supported(level)) levels.push_back(level);
  }
  const ScanLevel active = dravik::json::ActiveScanLevel();
  dravik::json::UseScanLevel(ScanLevel::kBytes);
  dravik::FlagConfig by_bytes;
  const dravik::ErrorPtr bytes_error = Read(json, by_bytes);
  // Where no level with masks runs, byte by byte twice.
  dravik::json::UseScanLevel(levels.empty() ? ScanLevel::kBytes : levels[json.size() % levels.size()]);
  dravik::ErrorPtr error = Read(json, config);
  dravik::json::UseScanLevel(active);
  DRAVIK_REQUIRE((error == nullptr) == (bytes_error == nullptr));
  if (error != nullptr) {
    DRAVIK_REQUIRE(error->Message() == bytes_error->Message());
  } else {
    DRAVIK_REQUIRE(config == by_bytes);
  }
  return error;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view json(reinterpret_cast<const char*>(data), size);
  dravik::FlagConfig config;
  if (dravik::ErrorPtr err = ReadBothWays(json, config)) {
    // A failed read leaves nothing behind and says where it stopped.
    DRAVIK_REQUIRE(config == dravik::FlagConfig{});
    const auto* read = dravik::As<dravik::ErrJSONRead>(err);
    DRAVIK_REQUIRE(read != nullptr && read->Offset <= size && !read->Reason.empty());
    return 0;
  }

  const dravik::Flags flags = config.ToFlags();
  CheckFlags(flags);
  const std::string validation = ValidationText(config);

  // Clone shares nothing and loses nothing that conversion or validation could see.
  const dravik::FlagConfig clone = config.Clone();
  DRAVIK_REQUIRE(clone == config);
  DRAVIK_REQUIRE(Lines(clone.ToFlags()) == Lines(flags));
  DRAVIK_REQUIRE(ValidationText(clone) == validation);

  // The written form is a fixed point: writing the copy gives the same text, which reads back.
  const std::string written = dravik::WriteJSON(config);
  DRAVIK_REQUIRE(dravik::WriteJSON(clone) == written);
  dravik::FlagConfig reread;
  DRAVIK_REQUIRE(Read(written, reread) == nullptr && reread == config);
  return 0;
}
