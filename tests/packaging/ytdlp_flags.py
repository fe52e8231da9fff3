#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks what the reference of the options says about Debian 12's yt-dlp (2023.03.04) against that
yt-dlp's own option parser: the flags marked as newer are exactly those it does not know, and each
flag it knows sets the identifier the reference gives for that release.

    ytdlp_flags.py OPTIONS_MD

Exit status 0 when everything holds, 1 when something differs (said on standard output), 77 when
this interpreter has no yt-dlp or it is another release.
"""
import re
import sys

try:
    from yt_dlp.options import create_parser
    from yt_dlp.version import __version__
except ImportError:
    print("yt-dlp is not installed for this interpreter")
    sys.exit(77)

RELEASE = "2023.03.04"
# | `key` | kind | `--flag` [†] | `id` [(2023.03.04: `old id`)] | repeatable | sharing |
ROW = re.compile(r"^\| `[^`]+` \| [^|]+ \| `(--[^`]+)`( †)? \| `([^`]+)`(?: \(" + re.escape(RELEASE) +
                 r": `([^`]+)`\))? \|")


def main():
    if __version__ != RELEASE:
        print(f"yt-dlp {__version__} is installed; the reference speaks of {RELEASE}")
        return 77
    with open(sys.argv[1], encoding="utf-8") as f:
        # Member rows are those of six cells that start with a key.
        lines = [line for line in f if line.startswith("| `") and line.count(" | ") == 5]
    rows = [m.groups() for m in map(ROW.match, lines) if m]
    if not rows or len(rows) != len(lines):
        print(f"{len(lines) - len(rows)} of {len(lines)} member rows of {sys.argv[1]} cannot be read")
        return 1
    parser = create_parser()
    problems = []
    for flag, newer, current_id, earlier_id in rows:
        option = parser.get_option(flag)
        if newer and option is not None:
            problems.append(f"{flag} is marked as newer, but {RELEASE} has it")
        elif not newer and option is None:
            problems.append(f"{RELEASE} does not know {flag}, which is not marked as newer")
        elif option is not None and option.dest != (earlier_id or current_id):
            problems.append(f"{flag} sets {option.dest} in {RELEASE}, the reference says {earlier_id or current_id}")
    for problem in problems:
        print(problem)
    print(f"{len(rows)} flags, {sum(1 for row in rows if row[1])} newer than {RELEASE}, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
