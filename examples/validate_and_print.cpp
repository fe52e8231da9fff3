// SPDX-License-Identifier: MIT
// Reads a configuration on standard input, reports what validation finds, and prints the argument
// vector that a caller would hand to yt-dlp, one argument per line.
//
//   validate_and_print < config.json
//
// Exit status: 0 when the configuration is valid, 1 when it cannot be read, 2 when validation
// reports problems (the arguments are printed all the same: conversion never depends on it).
#include <dravik/dravik.hpp>

#include <iostream>
#include <iterator>
#include <string>

int main() {
  const std::string json{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};

  const auto config = dravik::ReadConfig(json);
  if (!config) {
    std::cerr << "cannot read the configuration: " << config.error().Message() << '\n';
    return 1;
  }

  int status = 0;
  if (const auto valid = config->Validate(); !valid) {
    status = 2;
    // One ErrMultipleJSONParsingFlags per failing group, each with its field-level records.
    for (const dravik::ErrMultipleJSONParsingFlags& group : valid.error().Errors) {
      for (const dravik::ErrJSONParsingFlag& record : group.Errors) {
        std::cout << "problem:\n"
                  << "  id:    " << record.ID << '\n'
                  << "  path:  " << record.JSONPath << '\n'
                  << "  flag:  " << record.Flag << '\n'
                  << "  error: " << (record.Err ? record.Err->Message() : std::string()) << '\n';
      }
    }
  }

  // The list's Raw is yt-dlp's argv: each flag's text, then its arguments unquoted.
  std::cout << "yt-dlp arguments:\n";
  for (const std::string& arg : config->ToFlags().Raw()) std::cout << arg << '\n';
  return status;
}
