// SPDX-License-Identifier: MIT
// Stands in for yt-dlp: writes the arguments it was started with as one JSON array.
process.stdout.write(JSON.stringify(process.argv.slice(2)));
