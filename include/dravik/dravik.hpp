// SPDX-License-Identifier: MIT
// dravik: a JSON configuration of yt-dlp options turned into yt-dlp command-line flags.
#pragma once

#include "dravik/catalogue.hpp"
#include "dravik/config.hpp"
#include "dravik/diagnostics.hpp"
#include "dravik/errors.hpp"
#include "dravik/expected.hpp"
#include "dravik/flag.hpp"
#include "dravik/quote.hpp"
#include "dravik/rules.hpp"
#include "dravik/visit.hpp"
