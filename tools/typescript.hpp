// SPDX-License-Identifier: MIT
// The TypeScript declarations of a configuration, for the npm package (js/).
#pragma once

#include <string>

// One interface per option group and one for the whole configuration.
std::string TypeScript();
