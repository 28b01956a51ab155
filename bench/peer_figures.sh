#!/usr/bin/env bash
# Figures, not a test: Kerno's catalogue paths beside Node's read +
# JSON.parse of the same files, in one run, both read warm. Each side runs
# three times in a row as a fresh process and keeps its best; the ratio is
# Node's best over Kerno's. Kerno's cache and M3U figures include reading the
# file; its Xtream build starts from the answers in memory, as a load has them. Usage:
#   peer_figures.sh KERNO_BENCH PROVIDER_DIR... [-- NODE_MODULES_DIR]
# Each PROVIDER_DIR holds a generated provider (kerno-gen-provider) and its
# "cache.json" (kerno-bench xtream DIR --out DIR/cache.json). The M3U figures
# need the npm package m3u-parser-generator under NODE_MODULES_DIR's parent
# (npm install m3u-parser-generator); without it they are left out. Prefix
# with `taskset -c 0,1` for the two-core figures.
set -uo pipefail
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

# The best of `rounds` runs of a command whose output names the figure.
best_kerno() {
  local figure=$1 best=
  shift
  for _ in $(seq "$rounds"); do
    local ms
    ms=$("$bench" "$@" | awk -v f="$figure" '$1 == f ":" { print $2 }')
    best=$(awk -v a="$ms" -v b="$best" 'BEGIN { print (b == "" || a < b) ? a : b }')
  done
  echo "$best"
}

node_best() {
  local script=$1 best=
  shift
  for _ in $(seq "$rounds"); do
    local ms
    ms=$(NODE_PATH=$modules node --max-old-space-size=8192 -e "$script" "$@")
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
const playlist = M3uParser.parse(fs.readFileSync(process.argv[1], "utf8"));
if (!playlist.medias.length) process.exit(1);
console.log(Number(process.hrtime.bigint() - start) / 1e6);'

row() { awk -v w="$1" -v k="$2" -v n="$3" 'BEGIN { printf "%-34s %9.1f ms %9.1f ms %7.2fx\n", w, k, n, n / k }'; }

echo "processors: $(nproc) usable; best of $rounds runs each"
printf "%-34s %12s %12s %8s\n" "work" "Kerno" "Node" "ratio"
for dir in "${dirs[@]}"; do
  name=$(basename "$dir")
  # Warm the page cache for both sides.
  cat "$dir"/*.json "$dir"/playlist.m3u >/dev/null
  row "cache ($name)" "$(best_kerno total_ms cache "$dir/cache.json")" \
    "$(node_best "$node_json" "$dir/cache.json")"
  row "xtream build ($name)" "$(best_kerno load_ms xtream "$dir")" \
    "$(node_best "$node_json" "$dir/get_live_streams.json" "$dir/get_vod_streams.json" "$dir/get_series.json")"
  if [ -n "$modules" ] && [ -d "$modules/m3u-parser-generator" ]; then
    row "m3u ($name)" "$(best_kerno total_ms m3u "$dir/playlist.m3u")" "$(node_best "$node_m3u" "$dir/playlist.m3u")"
  fi
done
