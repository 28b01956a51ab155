#!/usr/bin/env bash
# Figures, not a test: while a live channel plays at 25 and then at 50 frames
# a second, the time from a pointer move (the player's hidden controls come
# back) and from a key press (I: the stream information on or off) to the end
# of the frame that shows it, median and range of KERNO_TRIES tries each (20 by
# default), and the frames drawn per second while the stream plays. The input
# goes through one xdotool that reads its commands as they come, so the times
# do not include starting a program (which alone takes 0.1–0.5 s on a busy
# machine); they start when the command is written.
# Run it against a Release build with the test report:
#   input_figures.sh BUILD_DIR [ARTIFACT_DIR]
set -uo pipefail
build=$1 artifacts=${2:-$1/e2e-artifacts/input-figures}
binary=$build/src/kerno probe=$build/tests/x11_probe
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/provider.sh"
source "$(dirname "${BASH_SOURCE[0]}")/live_channels.sh"
tries=${KERNO_TRIES:-20}
mkdir -p "$artifacts"

# The end of the first frame after report line N, in ms since 1970.
frame_end_after() {
  local line=$1 deadline=$((SECONDS + 20)) at
  while :; do
    at=$(tail -n +"$((line + 1))" "$KERNO_REPORT" | awk '/^frame / && $7 == "at_ms" { print $8; exit }')
    [ -n "$at" ] && { echo "$at"; return; }
    [ $SECONDS -lt $deadline ] || fail "no frame after line $line"
    sleep 0.002
  done
}

# The line number of the first line after line N that matches REGEX.
line_after() {
  local skip=$1 pattern=$2 deadline=$((SECONDS + 20)) found
  while :; do
    found=$(tail -n +"$((skip + 1))" "$KERNO_REPORT" | grep -nE "$pattern" | head -n 1 | cut -d: -f1)
    [ -n "$found" ] && { echo $((skip + found)); return; }
    [ $SECONDS -lt $deadline ] || fail "no '$pattern' after line $skip"
    sleep 0.002
  done
}

summary() {
  python3 -c 'import statistics, sys
values = sorted(float(v) for v in sys.argv[2:])
print("%-34s median %6.1f ms  range %6.1f–%6.1f ms  (%d tries)" % (sys.argv[1], statistics.median(values), values[0], values[-1], len(values)))' "$@"
}

for fps in 25 50; do
  rm -rf "$work/provider-$fps" "$work/data-$fps"
  live_channels_provider "$work/provider-$fps" 1 "$fps" || fail "could not make the $fps fps stream"
  provider_start "$build/tests/kerno-fake-provider" "$work/provider-$fps"
  live_channels_library "$work/data-$fps" "$port"
  kerno_start "$binary" "$work/data-$fps" "$artifacts/report-$fps.txt"
  kerno_wait_for '^event catalog fresh ' 120
  kerno_click nav-Live_TV
  kerno_wait_for '^rect channel-0 '
  kerno_click channel-0
  xdotool key Return
  kerno_wait_for '^event player-controls hidden$' 60
  window=$(kerno_window_id)
  coproc XDO { xdotool - >/dev/null 2>&1; }

  # Frames drawn while the stream plays and nothing else happens.
  before=$(kerno_frames)
  sleep 5
  frames_per_second=$((($(kerno_frames) - before) / 5))

  pointer=() keys=()
  x=400
  for _ in $(seq "$tries"); do
    mark=$(kerno_report_lines)
    if ! tail -n 1 <(grep -E '^event player-controls ' "$KERNO_REPORT") | grep -q hidden; then
      kerno_wait_after "$mark" '^event player-controls hidden$' 20
      mark=$(kerno_report_lines)
    fi
    x=$((x == 400 ? 420 : 400))
    started=$(date +%s%N)
    echo "mousemove --window $window $x 300" >&"${XDO[1]}"
    shown=$(line_after "$mark" '^event player-controls shown$')
    pointer+=("$(python3 -c "print($(frame_end_after "$shown") - $started / 1e6)")")
  done
  for _ in $(seq "$tries"); do
    mark=$(kerno_report_lines)
    started=$(date +%s%N)
    echo "key i" >&"${XDO[1]}"
    changed=$(line_after "$mark" '^event stats ')
    keys+=("$(python3 -c "print($(frame_end_after "$changed") - $started / 1e6)")")
    sleep 0.1
  done
  echo "$fps fps stream: $frames_per_second frames drawn a second while it plays"
  summary "  pointer move → controls shown" "${pointer[@]}"
  summary "  I press → stream information" "${keys[@]}"
  exec {XDO[1]}>&-
  wait "$XDO_PID" 2>/dev/null
  kerno_close "$probe"
done
