#!/usr/bin/env bash
# The README's first command reaches the window: `scripts/run` under a private
# X server with an empty data folder until the program's first frame shows,
# then its window is asked to close the way a window manager does, and the
# program must end with status 0. Run after `scripts/build release`; the
# installation is left out (KERNO_SKIP_INSTALL), so scripts/run only checks
# the build and starts the program. A failure names its step: start, first
# frame or exit.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/scripts/xvfb.sh"
use_private_xvfb || { echo "start: no X display" >&2; exit 1; }
[ -n "${DISPLAY:-}" ] || { echo "start: no X display and no Xvfb" >&2; exit 1; }

work=$(mktemp -d)
pid=""
finish() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  [ -n "${KERNO_START_SHOT:-}" ] && cp "$work/shot.png" "$KERNO_START_SHOT"; rm -rf "$work"
  stop_private_xvfb
}
trap finish EXIT
fail() {
  echo "FAILED at $1: $2" >&2
  [ -s "$work/output.txt" ] && { echo "--- what the program printed (last lines)" >&2; tail -n 20 "$work/output.txt" >&2; }
  exit 1
}

# The window is closed the way a window manager's close button does it; a
# bare X server has no window manager to send that message.
c++ -O1 -o "$work/x11_probe" "$root/tests/e2e/x11_probe.cpp" $(pkg-config --cflags --libs x11) ||
  fail start "could not build the X11 probe"
convert=$(command -v convert-im6.q16 || command -v convert) || fail start "imagemagick is missing"

mkdir "$work/data"
started=$(date +%s%N)
TALVESK_DATA_DIR="$work/data" KERNO_SKIP_INSTALL=1 "$root/scripts/run" >"$work/output.txt" 2>&1 &
pid=$!
ms_since_start() { echo $((($(date +%s%N) - started) / 1000000)); }

# start: scripts/run execs the program in its own process, so the window
# belongs to this pid.
window=""
deadline=$((SECONDS + 180))
until [ -n "$window" ]; do
  if ! kill -0 "$pid" 2>/dev/null; then
    status=0
    wait "$pid" || status=$?
    pid=""
    fail start "scripts/run ended with status $status before a window showed"
  fi
  [ $SECONDS -lt $deadline ] || fail start "no window titled Kerno within 180 s"
  sleep 0.1
  window=$(xdotool search --all --pid "$pid" --name '^Kerno$' 2>/dev/null | head -n 1)
done
echo "window after $(ms_since_start) ms"

# first frame: the sidebar's fill (12, 18, 46) is on the screen. Before the
# first swap the window holds nothing of the program's.
drawn=""
deadline=$((SECONDS + 60))
until [ -n "$drawn" ]; do
  kill -0 "$pid" 2>/dev/null || fail "first frame" "the program ended before its first frame"
  [ $SECONDS -lt $deadline ] || fail "first frame" "the window showed no frame within 60 s"
  if import -window "$window" "$work/shot.png" 2>/dev/null; then
    pixel=$("$convert" "$work/shot.png" -format '%[fx:int(255*p{8,400}.r)] %[fx:int(255*p{8,400}.g)] %[fx:int(255*p{8,400}.b)]' info: 2>/dev/null)
    read -r red green blue <<<"$pixel"
    if [ "${red:-0}" -ge 8 ] && [ "${red:-0}" -le 16 ] && [ "${green:-0}" -ge 14 ] && [ "${green:-0}" -le 22 ] &&
      [ "${blue:-0}" -ge 42 ] && [ "${blue:-0}" -le 50 ]; then
      drawn=1
    fi
  fi
  [ -n "$drawn" ] || sleep 0.2
done
echo "first frame after $(ms_since_start) ms"

# exit: the close request ends the program normally, with status 0.
"$work/x11_probe" close "$window" || fail exit "could not send the close request"
deadline=$((SECONDS + 30))
while kill -0 "$pid" 2>/dev/null; do
  [ $SECONDS -lt $deadline ] || fail exit "the program did not end within 30 s of the close request"
  sleep 0.05
done
status=0
wait "$pid" || status=$?
pid=""
[ "$status" -eq 0 ] || fail exit "the program ended with status $status after the close request"
[ -f "$work/data/library.json" ] || fail exit "the program ended without saving its library"
echo "closed with status 0 after $(ms_since_start) ms"
