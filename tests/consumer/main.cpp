// SPDX-License-Identifier: MIT
// Reads a configuration on standard input and prints the text form of each of its flags, as
// `dravik json-to-flags` does.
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
  for (const dravik::Flag& flag : config->ToFlags()) std::cout << flag.String() << '\n';
  return std::cout.flush() ? 0 : 1;
}
