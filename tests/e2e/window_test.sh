#!/usr/bin/env bash
# The program opens its window, draws, stays idle without input and exits
# cleanly when the window is closed.
# Usage: window_test.sh KERNO_BINARY X11_PROBE ARTIFACT_DIR
set -uo pipefail
binary=$1 probe=$2 artifacts=$3
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
convert=$(command -v convert-im6.q16 || command -v convert)

mkdir -p "$artifacts"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/data"

started=$(date +%s%N)
kerno_start "$binary" "$work/data" "$artifacts/report.txt"
kerno_wait_for '^frame 1 ' 60
first_frame_ms=$((($(date +%s%N) - started) / 1000000))
kerno_wait_for '^screen Home$' 30

id=$(kerno_window_id)
geometry=$(xwininfo -id "$id")
width=$(awk '/Width:/ {print $2}' <<<"$geometry")
height=$(awk '/Height:/ {print $2}' <<<"$geometry")
[ "$width" = 1280 ] && [ "$height" = 740 ] || fail "window is ${width}x${height}, expected 1280x740"
xprop -id "$id" WM_NORMAL_HINTS | grep -q 'minimum size: 960 by 600' || fail "no minimum size of 960 x 600"
# The icon is set once the first frame shows.
has_brand_icon() {
  local icon
  icon=$("$probe" icon "$id")
  [ "$icon" = "512 512" ] || fail "the window icon is '${icon}', expected the 512 x 512 brand icon"
}
kerno_until_holds 10 has_brand_icon

# Idle: once the built-in player has started (libmpv loads after the first
# frame, on a thread of its own) and the start-up frames settle, no input for 3 s.
kerno_wait_for '^mark player ' 120
kerno_wait_quiet
frames_before=$(kerno_frames)
cpu_before=$(kerno_cpu_ms)
sleep 3
idle_frames=$(($(kerno_frames) - frames_before))
idle_cpu_ms=$(($(kerno_cpu_ms) - cpu_before))

# Input gets a frame, and a few more for the toolkit, then idle again.
frames_before=$(kerno_frames)
xdotool mousemove --window "$id" 100 100
kerno_wait_frames_after "$frames_before"
kerno_wait_quiet
input_frames=$(($(kerno_frames) - frames_before))

import -window "$id" "$artifacts/window.png" || fail "no screenshot"
centre=$("$convert" "$artifacts/window.png" -format '%[pixel:p{640,370}]' info:)

first_frame=$(awk '/^frame 1 / {print $4; exit}' "$KERNO_REPORT")
later_cpu=$(awk '/^frame / && $2 > 1 {sum += $4; n++} END {if (n) printf "%.2f", sum / n}' "$KERNO_REPORT")
{
  echo "start to first frame: ${first_frame_ms} ms; first frame: ${first_frame} ms CPU"
  echo "later frames: ${later_cpu} ms CPU on average"
  echo "idle 3 s: ${idle_frames} frames, ${idle_cpu_ms} ms CPU"
  echo "after one pointer move: ${input_frames} frames"
  echo "window centre: ${centre}"
} | tee "$artifacts/measurements.txt"

[ "$idle_frames" -le 5 ] || fail "${idle_frames} frames drawn in 3 s without input"
[ "$idle_cpu_ms" -le 300 ] || fail "${idle_cpu_ms} ms CPU used in 3 s without input"
[ "$input_frames" -ge 1 ] && [ "$input_frames" -le 10 ] || fail "${input_frames} frames after one pointer move"
case "$centre" in
  "srgb(10,15,39)" | "rgb(10,15,39)") ;;
  *) fail "the window centre is ${centre}, not the page background" ;;
esac

kerno_close "$probe"
[ "$KERNO_STATUS" -eq 0 ] || fail "exit status ${KERNO_STATUS} after closing the window"
grep -q '^event exit$' "$KERNO_REPORT" || fail "the program did not reach its normal end"
echo "passed"
