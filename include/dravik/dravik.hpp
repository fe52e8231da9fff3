// dravik: a JSON configuration of yt-dlp options turned into yt-dlp command-line flags.
#pragma once

#include "dravik/config.hpp"
#include "dravik/errors.hpp"
#include "dravik/flag.hpp"
#include "dravik/quote.hpp"
