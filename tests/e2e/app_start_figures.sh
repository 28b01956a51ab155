#!/usr/bin/env bash
# Figures, not a test: how long Kerno takes from process start to its first
# frame, beside the floor program (bench/start_floor.c: GLFW, a 1280 x 740
# OpenGL 3.3 window, one clear and one swap) started the same way in the same
# run. With the large generated provider already in the cache it times the
# first frame and the first frame with the catalogue; with an empty library,
# the first frame. KERNO_STARTS rounds (5 by default), each starting the floor,
# Kerno with the cache and Kerno with an empty library in turn; then the
# medians, the ranges and the ratios to the floor. Last, with the catalogue
# loaded: the CPU time of frames, the CPU used in 10 s without input and the
# resident memory. The floor and Kerno run pinned to the same processors:
# those idle when the script starts, or KERNO_FIGURE_CPUS (a taskset list);
# the machine's load is noted before and after. Run it against a Release
# build with the test report and the benchmarks:
#   app_start_figures.sh BUILD_DIR [ARTIFACT_DIR]
set -uo pipefail
build=$1 artifacts=${2:-$1/e2e-artifacts/start-figures}
binary=$build/src/kerno probe=$build/tests/x11_probe floor=$build/bench/kerno-start-floor
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/lib.sh"
source "$here/provider.sh"
machine_load() { python3 "$here/../../bench/machine_load.py" "$@"; }

[ -x "$floor" ] || fail "no floor program at $floor (build with the benchmarks)"
mkdir -p "$artifacts"
"$build/bench/kerno-gen-provider" "$work/provider" || fail "no generated provider"
provider_start "$build/tests/kerno-fake-provider" "$work/provider"

kerno_write_xtream_library "$work/data" "Large" "$port"
KERNO_PIN=${KERNO_FIGURE_CPUS:-$(machine_load quiet)}
load_before=$(machine_load report)

# Fill the cache with a fresh load.
started=$(date +%s%N)
kerno_start "$binary" "$work/data" "$artifacts/fresh-report.txt"
kerno_wait_for '^event catalog fresh ' 300
fresh_ms=$((($(date +%s%N) - started) / 1000000))
items=$(awk '/^event catalog fresh / {print $4}' "$KERNO_REPORT")
kerno_wait_quiet 60
kerno_close "$probe"

# Milliseconds from `start` (ns since 1970) to each "mark NAME at_ms T" line of
# a report or of the floor's output: "NAME=MS ...".
marks_since() {
  awk -v start="$1" '/^mark / { printf "%s%s=%.0f", sep, $2, $4 - start / 1e6; sep = " " }' "$2"
}
# Milliseconds from `start` to the first frame of a report, and to the first
# frame after its line number `from` (0: the first frame).
frame_since() {
  awk -v start="$1" -v from="$3" '/^frame / && $7 == "at_ms" && NR > from { printf "%.0f", $8 - start / 1e6; exit }' "$2"
}

floor_round() {
  local run=$1 started out=$artifacts/floor-$run.txt
  started=$(date +%s%N)
  ${KERNO_PIN:+taskset -c "$KERNO_PIN"} "$floor" >"$out" || fail "the floor program failed"
  local steps=$(marks_since "$started" "$out")
  echo "${steps##*frame=}" >>"$work/floor-ms"
  awk '/^mark frame / { print $6 }' "$out" >>"$work/floor-cpu"
  echo "floor $run: $steps" >>"$artifacts/starts.txt"
}

cached_round() {
  local run=$1 started event_line first shown
  started=$(date +%s%N)
  kerno_start "$binary" "$work/data" "$artifacts/cached-report-$run.txt"
  kerno_wait_for '^event catalog cached ' 60
  event_line=$(grep -n '^event catalog cached ' "$KERNO_REPORT" | cut -d: -f1)
  kerno_wait_for '^frame .* at_ms ' 30
  until [ -n "$(frame_since "$started" "$KERNO_REPORT" "$event_line")" ]; do
    kill -0 "$KERNO_PID" 2>/dev/null || fail "the program ended"
    sleep 0.01
  done
  first=$(frame_since "$started" "$KERNO_REPORT" 0)
  shown=$(frame_since "$started" "$KERNO_REPORT" "$event_line")
  [ -n "$first" ] || fail "the report has no frame times: build with KERNO_TEST_REPORT"
  echo "$shown" >>"$work/cached-ms"
  kerno_wait_for '^mark first-frame ' 30
  awk '/^mark first-frame / { print $6 }' "$KERNO_REPORT" >>"$work/cached-cpu"
  echo "cached $run: first frame $first ms, catalogue frame $shown ms; $(marks_since "$started" "$KERNO_REPORT")" \
    >>"$artifacts/starts.txt"
}

empty_round() {
  local run=$1 started first
  rm -rf "$work/empty" && mkdir "$work/empty"
  started=$(date +%s%N)
  kerno_start "$binary" "$work/empty" "$artifacts/empty-report-$run.txt"
  kerno_wait_for '^frame .* at_ms ' 30
  first=$(frame_since "$started" "$KERNO_REPORT" 0)
  echo "$first" >>"$work/empty-ms"
  kerno_wait_for '^mark first-frame ' 30
  awk '/^mark first-frame / { print $6 }' "$KERNO_REPORT" >>"$work/empty-cpu"
  echo "empty $run: first frame $first ms; $(marks_since "$started" "$KERNO_REPORT")" >>"$artifacts/starts.txt"
  # The player starts after the first frame: let it finish before closing.
  kerno_wait_for '^mark player ' 30
  kerno_close "$probe"
}

starts=${KERNO_STARTS:-5}
: >"$artifacts/starts.txt"
for figure in floor-ms floor-cpu cached-ms cached-cpu empty-ms empty-cpu; do : >"$work/$figure"; done
for run in $(seq 1 "$starts"); do
  floor_round "$run"
  empty_round "$run"
  cached_round "$run"
  # The last one stays open for the figures of a loaded catalogue.
  kerno_wait_for '^mark player ' 30
  [ "$run" -lt "$starts" ] && kerno_close "$probe"
done

# "median (min–max)" of a file of numbers, one a line.
spread() { sort -n "$1" | awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.0f ms (%d–%d)", m, v[1], v[NR] }'; }
median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$(median "$1")" -v b="$(median "$2")" 'BEGIN { printf "%.2f", a / b }'; }

kerno_wait_quiet 60
id=$(kerno_window_id)
frames_before=$(kerno_frames)
for x in 300 400 500 600 700 800; do xdotool mousemove --window "$id" "$x" 300; sleep 0.1; done
sleep 1
loaded_cpu=$(awk -v from="$frames_before" '/^frame / && $2 > from {sum += $4; n++; if ($4 > max) max = $4}
  END {if (n) printf "%.2f ms on average, %.2f ms at most, over %d frames", sum / n, max, n}' "$KERNO_REPORT")

kerno_wait_quiet 60
cpu_before=$(kerno_cpu_ms)
frames_before=$(kerno_frames)
sleep 10
idle_cpu_ms=$(($(kerno_cpu_ms) - cpu_before))
idle_frames=$(($(kerno_frames) - frames_before))
rss_kb=$(awk '/VmRSS/ {print $2}' "/proc/$KERNO_PID/status")
kerno_close "$probe"
load_after=$(machine_load report)

{
  echo "processors: $KERNO_PIN of $(nproc), for the floor and Kerno alike"
  echo "before: $load_before"
  echo "after: $load_after"
  echo "catalogue: $items items; fresh load from the loopback provider: ${fresh_ms} ms"
  echo "process start to first frame, $starts rounds (floor, Kerno with an empty library, Kerno with the cache):"
  cat "$artifacts/starts.txt"
  echo "medians (min–max) from process start:"
  echo "  floor program, its frame:                      $(spread "$work/floor-ms")"
  echo "  Kerno, first frame with the cached catalogue:  $(spread "$work/cached-ms"), $(ratio "$work/cached-ms" "$work/floor-ms")x the floor"
  echo "  Kerno, first frame with an empty library:      $(spread "$work/empty-ms"), $(ratio "$work/empty-ms" "$work/floor-ms")x the floor"
  echo "process CPU time until the first frame (steadier than the clock on a busy machine):"
  echo "  floor $(spread "$work/floor-cpu"); Kerno cached $(spread "$work/cached-cpu"), $(ratio "$work/cached-cpu" "$work/floor-cpu")x;" \
    "empty $(spread "$work/empty-cpu"), $(ratio "$work/empty-cpu" "$work/floor-cpu")x"
  echo "frames with the catalogue loaded: ${loaded_cpu} CPU"
  echo "idle 10 s: ${idle_frames} frames, ${idle_cpu_ms} ms CPU"
  echo "resident memory with the catalogue: $((rss_kb / 1024)) MiB"
} | tee "$artifacts/figures.txt"
