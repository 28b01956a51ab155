#!/usr/bin/env bash
# Figures, not a test: Kerno's catalogue paths beside Node's read +
# JSON.parse of the same files, in one run, both read warm. Each side runs
# three times in a row as a fresh process and keeps its best; the ratio is
# Node's best over Kerno's. With --before OTHER_KERNO_BENCH (an earlier
# build) its figures and ratios come first in each row. Kerno's cache and M3U figures include reading the
# file; its Xtream build starts from the answers in memory, as a load has them. Usage:
#   peer_figures.sh [--before KERNO_BENCH] KERNO_BENCH PROVIDER_DIR... [-- NODE_MODULES_DIR]
# Each PROVIDER_DIR holds a generated provider (kerno-gen-provider) and its
# "cache.json" (kerno-bench xtream DIR --out DIR/cache.json). The M3U figures
# need the npm package m3u-parser-generator under NODE_MODULES_DIR's parent
# (npm install m3u-parser-generator); without it they are left out.
# Both sides run pinned to the same processors: those idle when the script
# starts (bench/machine_load.py), or KERNO_FIGURE_CPUS (a taskset list, e.g.
# 0,1 for the two-core figures). The machine's load is noted before and after:
# a figure taken beside a build measures the build as much as the program.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
before=
if [ "${1:-}" = "--before" ]; then before=$2; shift 2; fi
bench=$1
shift
dirs=()
modules=
while [ $# -gt 0 ]; do
  if [ "$1" = "--" ]; then modules=$2; shift 2; continue; fi
  dirs+=("$1")
  shift
done
rounds=3
cpus=${KERNO_FIGURE_CPUS:-$(python3 "$here/machine_load.py" quiet)}
pin=(taskset -c "$cpus")

# The best of `rounds` runs of a command whose output names the figure.
best_kerno() {
  local program=$1 figure=$2 best=
  shift 2
  for _ in $(seq "$rounds"); do
    local ms
    ms=$("${pin[@]}" "$program" "$@" | awk -v f="$figure" '$1 == f ":" { print $2 }')
    best=$(awk -v a="$ms" -v b="$best" 'BEGIN { print (b == "" || a < b) ? a : b }')
  done
  echo "$best"
}

node_best() {
  local script=$1 best=
  shift
  for _ in $(seq "$rounds"); do
    local ms
    ms=$(NODE_PATH=$modules "${pin[@]}" node --max-old-space-size=8192 -e "$script" "$@")
    best=$(awk -v a="$ms" -v b="$best" 'BEGIN { print (b == "" || a < b) ? a : b }')
  done
  echo "$best"
}

node_json='const fs = require("fs");
const start = process.hrtime.bigint();
let n = 0;
for (const file of process.argv.slice(1)) { const v = JSON.parse(fs.readFileSync(file, "utf8")); n += Object.keys(v).length; }
console.log(Number(process.hrtime.bigint() - start) / 1e6);'

node_m3u='const fs = require("fs");
const { M3uParser } = require("m3u-parser-generator");
const start = process.hrtime.bigint();
const playlist = new M3uParser().parse(fs.readFileSync(process.argv[1], "utf8"));
if (!playlist.medias.length) process.exit(1);
console.log(Number(process.hrtime.bigint() - start) / 1e6);'

# A row: the work, Node's best, then each Kerno build's best and ratio.
row() {
  local work=$1 node=$2
  shift 2
  local out
  out=$(printf "%-24s node %9.1f ms" "$work" "$node")
  for ms in "$@"; do out+=$(awk -v k="$ms" -v n="$node" 'BEGIN { printf " | kerno %8.1f ms %6.2fx", k, n / k }'); done
  echo "$out"
}

# Each Kerno build's best of one figure.
kernos() {
  local figure=$1
  shift
  [ -n "$before" ] && best_kerno "$before" "$figure" "$@"
  best_kerno "$bench" "$figure" "$@"
}

echo "processors: $cpus of $(nproc) for both sides; best of $rounds runs each${before:+; before, then after}"
echo "before: $(python3 "$here/machine_load.py" report)"
for dir in "${dirs[@]}"; do
  name=$(basename "$dir")
  # Warm the page cache for both sides.
  cat "$dir"/*.json "$dir"/playlist.m3u >/dev/null
  row "cache ($name)" "$(node_best "$node_json" "$dir/cache.json")" $(kernos total_ms cache "$dir/cache.json")
  row "xtream build ($name)" \
    "$(node_best "$node_json" "$dir/get_live_streams.json" "$dir/get_vod_streams.json" "$dir/get_series.json")" \
    $(kernos load_ms xtream "$dir")
  if [ -n "$modules" ] && [ -d "$modules/m3u-parser-generator" ]; then
    row "m3u ($name)" "$(node_best "$node_m3u" "$dir/playlist.m3u")" $(kernos total_ms m3u "$dir/playlist.m3u")
  fi
done
echo "after: $(python3 "$here/machine_load.py" report)"
