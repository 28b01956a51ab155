#!/usr/bin/env bash
# Figures, not a test: the resident memory of the program while one live
# channel plays for a long time. ffmpeg encodes a 640x360, 25 fps test pattern
# with sound in real time and serves it once on loopback as an endless
# MPEG-TS stream (no length, no seeking), as a provider's channel is. The
# program plays it in the player screen; VmRSS is sampled every 10 s into
# ARTIFACT_DIR/rss.csv (seconds since the picture came, KiB), and the
# figures at the start, 1, 10, 30 and 60 minutes are printed, with the
# growth from the first minute. The program runs on the processors idle when
# the script starts, or KERNO_FIGURE_CPUS (a taskset list), and the machine's
# load is noted before and after. Run it under X (scripts/xvfb.sh) against a
# Release build with the test report:
#   live_memory_figures.sh BUILD_DIR [MINUTES] [ARTIFACT_DIR]
# (cmake -DCMAKE_BUILD_TYPE=Release -DKERNO_TESTS=ON -DKERNO_TEST_REPORT=ON).
set -uo pipefail
build=$1 minutes=${2:-60} artifacts=${3:-$1/e2e-artifacts/live-memory}
binary=$build/src/kerno
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../tests/e2e/lib.sh"
source "$here/../tests/e2e/provider.sh"
kerno_prepare "$artifacts" ffmpeg

stream_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
# No ".ts" ending: the address is played as it is, not in its HLS form.
address="http://127.0.0.1:$stream_port/live/user/pass/1001"
ffmpeg -v error -nostdin -re -f lavfi -i "testsrc=size=640x360:rate=25" -f lavfi -i "sine=frequency=440" \
  -c:v libx264 -preset ultrafast -g 25 -c:a aac -b:a 64k -f mpegts -listen 1 "$address" \
  2>"$artifacts/ffmpeg.log" &
server_pids+=($!)

mkdir -p "$work/data"
kerno_write_xtream_library "$work/data" "Loopback TV" 9
KERNO_PIN=${KERNO_FIGURE_CPUS:-$(python3 "$here/machine_load.py" quiet)}
echo "processors: $KERNO_PIN of $(nproc)"
echo "before: $(python3 "$here/machine_load.py" report)"
export KERNO_TEST_PLAY_FILE="$work/play-request"
kerno_start "$binary" "$work/data" "$artifacts/report.txt"
kerno_wait_for '^screen Home$' 60
echo "Live|Loopback live|$address" >"$KERNO_TEST_PLAY_FILE.tmp" && mv "$KERNO_TEST_PLAY_FILE.tmp" "$KERNO_TEST_PLAY_FILE"
xdotool mousemove --window "$(kerno_window_id)" 400 300 mousemove --window "$(kerno_window_id)" 402 301
kerno_wait_for '^screen Player$' 30
kerno_wait_for '^event playback playing$' 60

rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$KERNO_PID/status"; }
echo "seconds,rss_kib" >"$artifacts/rss.csv"
start=$SECONDS
declare -A at
for mark in 0 1 10 30 60; do at[$mark]=""; done
# The last sample is taken at the end, or just after it.
while :; do
  kill -0 "$KERNO_PID" 2>/dev/null || fail "the program ended while playing"
  elapsed=$((SECONDS - start)) rss=$(rss_kb)
  echo "$elapsed,$rss" >>"$artifacts/rss.csv"
  for mark in 0 1 10 30 60; do
    [ -z "${at[$mark]}" ] && [ "$elapsed" -ge $((mark * 60)) ] && at[$mark]=$rss
  done
  [ "$elapsed" -ge $((minutes * 60)) ] && break
  sleep 10
done
reconnects=$(grep -c '^event playback reconnecting$' "$artifacts/report.txt" || true)
kill "$KERNO_PID" 2>/dev/null
wait "$KERNO_PID" 2>/dev/null
echo "after: $(python3 "$here/machine_load.py" report)"

mib() { awk -v k="$1" 'BEGIN {printf "%.1f MiB", k / 1024}'; }
for mark in 0 1 10 30 60; do
  [ -n "${at[$mark]}" ] && echo "minute $mark: $(mib "${at[$mark]}")"
done
echo "largest: $(mib "$(tail -n +2 "$artifacts/rss.csv" | cut -d, -f2 | sort -n | tail -n 1)")"
[ -n "${at[1]}" ] && echo "growth from minute 1 to the end: $(mib $((rss - at[1])))"
echo "reconnections: $reconnects"
