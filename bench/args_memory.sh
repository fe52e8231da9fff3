#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Peak memory of dravik-args on documents of every shape, beside dravik json-to-flags on the same
# documents: the maximum resident set size (GNU time's %M) less the size of the input, for each
# printed form. The target: at most the input + 8 MiB, and for a document that is one long text
# value the input + that value + 8 MiB, since the configuration holds a text member's value
# decoded. Exits 1 when a run of either program misses it.
#
# usage: bench/args_memory.sh [--build DIR] [--mib N] [--core C]
#   --build  the build directory that holds dravik and dravik-args (default build/release)
#   --mib    about how large each document is (default 100)
#   --core   the core the runs are pinned to (default 12)
# Needs GNU time (/usr/bin/time), taskset and python3.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() { sed -n '7,11p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
build=build/release mib=100 core=12
while [ $# -gt 0 ]; do
  [ $# -ge 2 ] || usage
  case $1 in
    --build) build=$2 ;;
    --mib) mib=$2 ;;
    --core) core=$2 ;;
    *) usage ;;
  esac
  shift 2
done
args=$build/dravik-args dravik=$build/dravik
[ -x "$args" ] && [ -x "$dravik" ] || { echo "bench/args_memory.sh: build $build first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The shapes: a list of long texts, a list of one-letter texts (the most elements per byte, and
# checked by a value rule), a list of records, one long text, one long count padded with blanks
# (a value rule reads it as Python's int() does), one long text with a quote and blanks in it (the
# config form quotes it), one long text beside a short list (whose values are checked), a long
# list left alone under "$schema", and lists whose elements escape characters.
python3 - "$work" "$mib" <<'EOF'
import json, sys
work, mib = sys.argv[1], int(sys.argv[2])
size = mib << 20
def write(name, doc):
    with open(f"{work}/{name}.json", "w") as f:
        f.write(doc)
long_text = "/some/where/a-long-path-of-a-configuration-file-" + "x" * 60
n = size // (len(long_text) + 3)
write("long_texts", '{"general": {"config_locations": [' + ",".join(['"%s"' % long_text] * n) + "]}}")
write("short_texts", '{"download": {"retry_sleep": [' + ",".join(['"1"'] * (size // 4)) + "]}}")
record = '{"fields": "title", "regex": "[ _]+", "replace": "_"}'
write("records", '{"post_processing": {"replace_in_metadata": [' + ",".join([record] * (size // (len(record) + 1))) + "]}}")
write("one_text", '{"filesystem": {"output": "' + "y" * size + '"}}')
write("padded_count", '{"download": {"retries": "' + " " * size + '10"}}')
write("text_and_list", '{"filesystem": {"output": "' + "y" * size + '"}, "general": {"config_locations": ["a"]}}')
write("quoted_text", '{"general": {"default_search": "it\'s' + " y" * (size // 2) + '"}}')
write("skipped", '{"$schema": [' + ",".join(['"s"'] * (size // 4)) + '], "general": {"no_update": true}}')
escaped = json.dumps("caf\u00e9 \"quoted\" \\ tab\t")
write("escaped_texts", '{"download": {"downloader_args": [' + ",".join([escaped] * (size // (len(escaped) + 1))) + "]}}")
EOF

missed=0
printf '%-14s %-7s %10s %14s %14s\n' shape form input dravik-args dravik
for doc in "$work"/*.json; do
  shape=$(basename "$doc" .json)
  input=$(stat -c %s "$doc")
  # What the configuration holds of a document that is one text value: about all of it.
  held=0
  case $shape in one_text|padded_count|quoted_text|text_and_list) held=$input ;; esac
  for form in config nul json; do
    # Side by side: dravik-args, then dravik on the same document.
    taskset -c "$core" /usr/bin/time -f %M -o "$work/a" "$args" -f "$form" "$doc" > /dev/null 2> "$work/err" || true
    taskset -c "$core" /usr/bin/time -f %M -o "$work/d" "$dravik" json-to-flags < "$doc" > /dev/null
    a=$(( $(tail -n1 "$work/a") * 1024 - input )) d=$(( $(tail -n1 "$work/d") * 1024 - input ))
    awk -v s="$shape" -v f="$form" -v i="$input" -v a="$a" -v d="$d" \
      'BEGIN { printf "%-14s %-7s %7d MiB %+10.1f MiB %+10.1f MiB\n", s, f, i / 1048576, a / 1048576, d / 1048576 }'
    if [ "$a" -gt $((held + (8 << 20))) ] || [ "$d" -gt $((held + (8 << 20))) ]; then
      if [ "$held" -gt 0 ]; then echo "  missed: input + value + 8 MiB"; else echo "  missed: input + 8 MiB"; fi
      missed=1
    fi
  done
done
exit $missed
