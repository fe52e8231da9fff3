#!/usr/bin/env bash
# Measures dravik against its references, whole processes, and prints one table:
#   workload | dravik | reference | ratio | target | peak memory of dravik (and input size)
# usage: bench/run.sh [--runs N] [--build DIR]
#   (needs hyperfine, jq, libsimdjson-dev, /usr/bin/time; DIR defaults to the release preset's)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=10
build=
while [ $# -gt 0 ]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    *) echo "usage: bench/run.sh [--runs N] [--build DIR]" >&2; exit 2 ;;
  esac
done

if [ -z "$build" ]; then
  cmake --workflow --preset release >/dev/null
  bin=build/release/dravik
else
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target dravik >/dev/null
  bin=$build/dravik
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cc -O2 -static -o "$work/noop" bench/noop.c
cc -O2 -o "$work/spawn_time" bench/spawn_time.c
c++ -O3 -std=c++20 -o "$work/simdjson_ref" bench/simdjson_ref.cpp -lsimdjson
python3 bench/gen_workloads.py "$work/1"
python3 bench/gen_workloads.py "$work/2" --scale 2

# Every program must print the same lines before its time means anything.
for w in w2 w3; do
  "$bin" json-to-flags < "$work/1/$w.json" > "$work/$w.dravik"
  "$work/simdjson_ref" < "$work/1/$w.json" > "$work/$w.ref"
  cmp -s "$work/$w.dravik" "$work/$w.ref" || { echo "dravik and the reference disagree on $w" >&2; exit 1; }
done
jq_w3='.general.config_locations[] | "&{config_locations --config-locations true [\(.)]}"'
jq -r "$jq_w3" < "$work/1/w3.json" | cmp -s - "$work/w3.dravik" || { echo "jq disagrees on w3" >&2; exit 1; }

# median NAME CMD: the median wall time in seconds of the shell command CMD with $INPUT on its
# standard input, over $runs runs. The command runs through the shell (this hyperfine has no --input),
# whose own start-up hyperfine measures and subtracts.
median() {
  local json="$work/$1.json"
  hyperfine --style none --warmup 2 --runs "$runs" --export-json "$json" --output null "$2 < '$INPUT'" >/dev/null
  python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["results"][0]["median"])' "$json"
}
peak_kib() {
  /usr/bin/time -v "$@" < "$INPUT" 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/ {print $2}'
}
ratio() { python3 -c "import sys; print('%.2f' % (float(sys.argv[1]) / float(sys.argv[2])))" "$1" "$2"; }
ms() { python3 -c "import sys; print('%.2f ms' % (float(sys.argv[1]) * 1000))" "$1"; }
mib() { python3 -c "import sys; print('%.1f MiB' % (int(sys.argv[1]) / 1024))" "$1"; }

printf '| workload | dravik | reference | ratio | target | peak memory (input) |\n'
printf '|---|---|---|---|---|---|\n'

# A run of W1 lasts about a millisecond, too short to time through a shell: spawn_time starts the
# programs itself, many times.
INPUT="$work/1/w1.json"
# The two are timed in alternating rounds, and each takes the median of its rounds, so that a slow
# stretch of the machine does not fall on one of them alone.
d_rounds=() r_rounds=()
for _ in 1 2 3 4 5; do
  d_rounds+=("$("$work/spawn_time" $((runs * 20)) "$INPUT" "$bin" json-to-flags)")
  r_rounds+=("$("$work/spawn_time" $((runs * 20)) "$INPUT" "$work/noop")")
done
median_of() { printf '%s\n' "$@" | sort -g | sed -n 3p; }
d=$(median_of "${d_rounds[@]}")
r=$(median_of "${r_rounds[@]}")
printf '| W1 typical, %s B | %s | %s (static no-op) | %s | <= 1.50 | %s |\n' \
  "$(stat -c %s "$INPUT")" "$(ms "$d")" "$(ms "$r")" "$(ratio "$d" "$r")" "$(mib "$(peak_kib "$bin" json-to-flags)")"

for w in w2 w3; do
  declare -A t=()
  for s in 1 2; do
    INPUT="$work/$s/$w.json"
    t[$s]=$(median "${w}_${s}_dravik" "$bin json-to-flags")
  done
  INPUT="$work/1/$w.json"
  r=$(median "${w}_ref" "$work/simdjson_ref")
  size=$(stat -c %s "$INPUT")
  peak=$(peak_kib "$bin" json-to-flags)
  printf '| %s, %s MB | %s | %s (simdjson) | %s | <= 1.00 | %s (%s) |\n' "$w" "$((size / 1000000))" \
    "$(ms "${t[1]}")" "$(ms "$r")" "$(ratio "${t[1]}" "$r")" "$(mib "$peak")" "$(mib $((size / 1024)))"
  printf '| %s doubled | %s | %s (%s at 1x) | %s | <= 2.20 | |\n' "$w" "$(ms "${t[2]}")" "$(ms "${t[1]}")" \
    "$w" "$(ratio "${t[2]}" "${t[1]}")"
  if [ "$w" = w3 ]; then
    j=$(median w3_jq "jq -r '$jq_w3'")
    printf '| w3 vs jq | %s | %s (jq) | %s | <= 0.20 | |\n' "$(ms "${t[1]}")" "$(ms "$j")" "$(ratio "${t[1]}" "$j")"
  fi
done
