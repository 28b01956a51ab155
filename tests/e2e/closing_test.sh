#!/usr/bin/env bash
# Closing the window ends the process within a second, however many channels
# were played: forty channel changes with the real libmpv (a 50 fps stream,
# paced as a live server sends it), then the window's close button, once
# while the last channel plays and once while it is still opening. The
# second is counted from the report's "closing" mark (the loop has seen the
# request) to the process's end, so that a busy machine's late frame doesn't
# count; the time from the request is printed beside it. The library is
# saved on the way out.
# Usage: closing_test.sh KERNO_BINARY X11_PROBE FAKE_PROVIDER ARTIFACT_DIR
set -uo pipefail
binary=$1 probe=$2 fake_provider=$3 artifacts=$4
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/provider.sh"
source "$(dirname "${BASH_SOURCE[0]}")/live_channels.sh"
kerno_prepare "$artifacts" ffmpeg

live_channels_provider "$work/provider" 5 50 || fail "could not make the provider"
streams=$work/provider/live/user/pass
size=$(stat -c %s "$streams/1001.ts")
for id in 1001 1002 1003 1004 1005; do echo "$((size * 13 / 1800 / 10)) 100 live" >"$streams/$id.ts.pace"; done
provider_start "$fake_provider" "$work/provider"
live_channels_library "$work/data" "$port"

now_ms() { echo $(($(date +%s%N) / 1000000)); }

for last in playing opening; do
  kerno_start "$binary" "$work/data" "$artifacts/report-$last.txt"
  kerno_wait_for '^event catalog (fresh|cached) ' 120
  kerno_click nav-Live_TV
  kerno_wait_for '^screen Browse Live$'
  kerno_click channel-0
  xdotool key Return
  kerno_wait_for '^event playback playing$' 60
  for _ in $(seq 40); do
    xdotool key Right
    sleep 0.2
  done
  if [ "$last" = playing ]; then
    mark=$(kerno_report_lines)
    kerno_wait_after "$mark" '^event playback playing$' 60
  fi
  # Whatever was written before must not count: the file must come from the end.
  rm -f "$work/data/library.json"
  asked=$(now_ms)
  "$probe" close "$(kerno_window_id)" || fail "could not send the close request"
  ( sleep 15 && kill -9 "$KERNO_PID" 2>/dev/null ) &
  guard=$!
  status=0
  wait "$KERNO_PID" || status=$?
  ended=$(now_ms)
  kill "$guard" 2>/dev/null
  [ "$status" -eq 0 ] || fail "ended with status $status after closing while $last"
  closing=$(sed -n 's/^mark closing at_ms \([0-9]*\).*/\1/p' "$KERNO_REPORT")
  [ -n "$closing" ] || fail "no closing mark while $last"
  echo "closed while $last: $((ended - closing)) ms from the closing mark, $((ended - asked)) ms from the request"
  [ $((ended - closing)) -lt 1000 ] || fail "the process ended $((ended - closing)) ms after closing while $last"
  grep -q '"playlists"' "$work/data/library.json" || fail "the library was not saved when closing while $last"
done
echo "closing: ok"
