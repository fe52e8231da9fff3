#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Measures dravik json-to-flags against its peers and floors, whole processes, and prints the
# table of docs/performance.md. Every ratio is the median of pairwise ratios of alternating runs
# (dravik, peer, dravik, peer, ...), measured on 1 pinned core and then on 2.
#
# usage: bench/run.sh [--build DIR] [--compare OLD_BINARY] [--workloads w1,w2,w3,r,p]
#                     [--seconds S] [--rounds N] [--data DIR] [--cores A,B]
#   --build     configure and build dravik in DIR (default: the release preset's build/release)
#   --compare   also time dravik against OLD_BINARY on every workload, from a file and from a pipe
#   --workloads the documents to run (default: all)
#   --seconds   stop a comparison after S seconds once it has 5 rounds (default 4)
#   --rounds    at most N rounds per comparison (default 1000)
#   --data      where the generated documents are kept between runs (default build/bench-data)
#   --cores     the two cores to pin to, the first alone and then both (default 0,1)
# Needs libsimdjson-dev, GNU time (/usr/bin/time), taskset and python3.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() { sed -n '6,14p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
build='' old='' workloads=w1,w2,w3,r,p seconds=4 rounds=1000 data=build/bench-data cores=0,1
while [ $# -gt 0 ]; do
  [ $# -ge 2 ] || usage
  case $1 in
    --build) build=$2 ;;
    --compare) old=$(realpath "$2") ;;
    --workloads) workloads=$2 ;;
    --seconds) seconds=$2 ;;
    --rounds) rounds=$2 ;;
    --data) data=$2 ;;
    --cores) cores=$2 ;;
    *) usage ;;
  esac
  shift 2
done
die() { echo "bench/run.sh: $*" >&2; exit 1; }
selected() { [[ ",$workloads," == *",$1,"* ]]; }

if [ -z "$build" ]; then
  cmake --workflow --preset release >/dev/null
  bin=$PWD/build/release/dravik
else
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target dravik >/dev/null
  bin=$(realpath "$build")/dravik
fi
[ -z "$old" ] || [ -x "$old" ] || die "$old is not an executable"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cc -O2 -static -o "$work/noop.linked" bench/noop.c
cc -O2 -o "$work/spawn_time" bench/spawn_time.c
c++ -O3 -std=c++20 -Iinclude -o "$work/ondemand_ref.linked" bench/ondemand_ref.cpp -lsimdjson
cat=$(command -v cat)
# Every timed program runs from a copy: a file the linker has just written starts measurably slower
# (more page faults, about 10% more time for dravik on W1 here) than the same bytes copied, as
# installed programs are, presumably as its pages sit in the page cache in smaller pieces. The copies
# put dravik, the old binary and the floors on equal terms.
cp "$work/noop.linked" "$work/noop"
cp "$work/ondemand_ref.linked" "$work/ondemand_ref"
cp "$bin" "$work/dravik"
bin=$work/dravik
if [ -n "$old" ]; then
  cp "$old" "$work/old"
  old=$work/old
fi

# The documents are kept while the generator is unchanged: writing them takes a while.
stamp=$(sha256sum bench/gen_workloads.py | cut -d' ' -f1)
if [ "$(cat "$data/stamp" 2>/dev/null)" != "$stamp" ]; then
  echo "writing the documents into $data" >&2
  rm -rf "$data"
  python3 bench/gen_workloads.py "$data/1"
  python3 bench/gen_workloads.py "$data/2" --scale 2
  echo "$stamp" > "$data/stamp"
fi

# Every program must print what dravik prints before its time means anything.
digest() {  # INPUT PROGRAM [ARGS...]: the digest of the program's output; fails with the program
  local input=$1
  shift
  "$@" < "$input" | sha256sum
}
for w in w1 w2 w3 r p; do
  selected $w || continue
  f=$data/1/$w.json
  want=$(digest "$f" "$bin" json-to-flags) || die "dravik failed on $w"
  for peer in "$work/ondemand_ref read" "$work/ondemand_ref map" ${old:+"$old json-to-flags"}; do
    # shellcheck disable=SC2086  # a program and its argument
    if ! got=$(digest "$f" $peer) || [ "$got" != "$want" ]; then die "$peer disagrees with dravik on $w"; fi
  done
  if ! got=$("$cat" "$f" | "$bin" json-to-flags | sha256sum) || [ "$got" != "$want" ]; then
    die "dravik from a pipe differs on $w"
  fi
done

results=$work/results
: > "$results"
# measure ROW COLUMN [-p] INPUT_A A [ARGS...] -- INPUT_B B [ARGS...]: one comparison, on 1 pinned
# core and on 2.
measure() {
  local row=$1 col=$2 one two
  shift 2
  echo "  $row: dravik vs $col" >&2
  one=$(taskset -c "${cores%%,*}" "$work/spawn_time" -n "$rounds" -t "$seconds" "$@") || die "timing $row vs $col failed"
  two=$(taskset -c "$cores" "$work/spawn_time" -n "$rounds" -t "$seconds" "$@") || die "timing $row vs $col failed"
  printf 'cmp\t%s\t%s\t%s\t%s\n' "$row" "$col" "$one" "$two" >> "$results"
}
peak() {  # ROW FILE [pipe]: dravik's maximum resident set size in KiB, and the input's size
  if [ $# -gt 2 ]; then
    "$cat" "$2" | /usr/bin/time -f %M -o "$work/rss" "$bin" json-to-flags > /dev/null
  else
    /usr/bin/time -f %M -o "$work/rss" "$bin" json-to-flags < "$2" > /dev/null
  fi
  printf 'peak\t%s\t%s\t%s\n' "$1" "$(cat "$work/rss")" "$(stat -c %s "$2")" >> "$results"
}

dravik=("$bin" json-to-flags)
for w in w1 w2 w3 r p; do
  selected $w || continue
  f=$data/1/$w.json
  printf 'row\t%s\t%s\n' "$w" "$(stat -c %s "$f")" >> "$results"
  measure $w odr "$f" "${dravik[@]}" -- "$f" "$work/ondemand_ref" read
  measure $w odm "$f" "${dravik[@]}" -- "$f" "$work/ondemand_ref" map
  measure $w cat "$f" "${dravik[@]}" -- "$f" "$cat"
  if [ $w = w1 ]; then
    measure $w noop "$f" "${dravik[@]}" -- "$f" "$work/noop"
  else
    measure $w x2 "$data/2/$w.json" "${dravik[@]}" -- "$f" "${dravik[@]}"
  fi
  [ -z "$old" ] || measure $w old "$f" "${dravik[@]}" -- "$f" "$old" json-to-flags
  peak $w "$f"
  [ $w = w1 ] || peak $w-x2 "$data/2/$w.json"
done
# Standard input from a pipe, fed by spawn_time as cat would.
for w in w1 w2 w3; do
  selected $w || continue
  f=$data/1/$w.json
  printf 'row\t%s-pipe\t%s\n' "$w" "$(stat -c %s "$f")" >> "$results"
  measure $w-pipe odr -p "$f" "${dravik[@]}" -- "$f" "$work/ondemand_ref" read
  measure $w-pipe cat -p "$f" "${dravik[@]}" -- "$f" "$cat"
  [ -z "$old" ] || measure $w-pipe old -p "$f" "${dravik[@]}" -- "$f" "$old" json-to-flags
  peak $w-pipe "$f" pipe
done

python3 - "$results" "${old:+with-old}" <<'EOF'
import sys

rows, cmp, peaks = [], {}, {}
for line in open(sys.argv[1]):
    kind, *f = line.rstrip("\n").split("\t")
    if kind == "row":
        rows.append((f[0], int(f[1])))
    elif kind == "cmp":
        cmp[f[0], f[1]] = [[float(x) for x in side.split()] for side in f[2:4]]
    else:
        peaks[f[0]] = (int(f[1]) * 1024, int(f[2]))
with_old = sys.argv[2] == "with-old"

NAMES = {"w1": "W1 typical", "w2": "W2 mostly unknown keys", "w3": "W3 one 2M-element list",
         "r": "R 10M replace_in_metadata records", "p": "P 10M print_to_file records"}
COLUMNS = [("odr", "vs On-Demand (read)"), ("odm", "vs On-Demand (map)"), ("cat", "vs cat"),
           ("noop", "vs no-op"), ("x2", "input x2")] + ([("old", "vs old")] if with_old else [])
# The targets on the ratios on one core (od: the On-Demand program that reads its input); beside
# them every document's peak must stay within input + 8 MiB.
TARGETS = {"w1": {"noop": 1.25}, "w2": {"od": 0.9, "x2": 2.2}, "w3": {"od": 0.7, "x2": 2.2},
           "r": {"od": 0.9, "x2": 2.2}, "p": {"od": 0.9, "x2": 2.2}, "w2-pipe": {"od": 0.9},
           "w3-pipe": {"od": 0.7}}
TARGET_OF = {"odr": "od"}
TARGET_TEXT = {"od": "On-Demand (read)", "cat": "cat", "noop": "no-op", "x2": "x2", "old": "old"}
SLACK = 8 << 20


def size(n):
    return "%d B" % n if n < 10**6 else "%d MB" % round(n / 1e6)


def ms(t):
    return "%.2f ms" % (t * 1e3) if t < 0.01 else "%.0f ms" % (t * 1e3) if t < 1 else "%.2f s" % t


def ratio(r):
    return ("%.2f" if r < 10 else "%.1f") % r


def mib(n):
    return "%.1f MiB" % (n / 2**20) if n >= 0 else "-%.1f MiB" % (-n / 2**20)


missed = []
print("| workload | dravik | " + " | ".join(title for _, title in COLUMNS) + " | target | peak memory |")
print("|" + "---|" * (len(COLUMNS) + 4))
for row, input_size in rows:
    base, pipe = row.removesuffix("-pipe"), row.endswith("-pipe")
    name = "%s, %s%s" % (NAMES[base], size(input_size), ", from a pipe" if pipe else "")
    # dravik's own time: the median of its times against the peers of this row, at this size.
    times = [sorted(cmp[row, c][s][0] for c, _ in COLUMNS if c != "x2" and (row, c) in cmp) for s in (0, 1)]
    cells = ["%s (%s)" % tuple(ms(t[len(t) // 2]) for t in times)]
    for col, _ in COLUMNS:
        got = cmp.get((row, col))
        cells.append("%s (%s)" % (ratio(got[0][2]), ratio(got[1][2])) if got else "–")
        limit = TARGETS.get(row, {}).get(TARGET_OF.get(col, col))
        if got and limit is not None:
            median, q1, q3 = got[0][2:5]
            if median > limit:
                missed.append("%s, %s: median %s, quartiles %s–%s; target %s" % (
                    row, dict(COLUMNS)[col], ratio(median), ratio(q1), ratio(q3), limit))
    cells.append(", ".join("%s <= %s" % (TARGET_TEXT[t], l) for t, l in TARGETS.get(row, {}).items()) or "–")
    memory = []
    for key in (row, row + "-x2"):
        if key in peaks:
            rss, n = peaks[key]
            memory.append("%s%s (input + %s)" % ("x2: " if key.endswith("x2") else "", mib(rss), mib(rss - n)))
            if rss > n + SLACK and not pipe:
                missed.append("%s peak %s > input %s + 8 MiB" % (key, mib(rss), mib(n)))
    cells.append(", ".join(memory))
    print("| %s | %s |" % (name, " | ".join(cells)))
print()
print("Times are medians; each ratio is the median of the pairwise ratios of alternating runs, on 1"
      " pinned core and (in parentheses) on 2. input x2: dravik on the doubled document against the"
      " document. Peak memory: maximum resident set size. Targets: the ratios named, on 1 core, and"
      " peak memory within input + 8 MiB when reading a file.")
print()
print("Targets missed:\n" + "\n".join("- " + m for m in missed) if missed else "Every target met.")
EOF
