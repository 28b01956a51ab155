#!/usr/bin/env bash
# Input while a 50 fps live stream plays, with the real libmpv: a pointer move
# brings the player's controls back at once; one → press changes to exactly
# one new channel; one S press writes exactly one screenshot; closing the
# window starts to end the program within 2 s, and it ends with the library
# saved. A playing video asks for a frame every 20 ms: none of this may wait
# behind those frames, and no key may act again because its release was read
# late.
# Usage: input_test.sh KERNO_BINARY X11_PROBE FAKE_PROVIDER ARTIFACT_DIR
set -uo pipefail
binary=$1 probe=$2 fake_provider=$3 artifacts=$4
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/provider.sh"
source "$(dirname "${BASH_SOURCE[0]}")/live_channels.sh"
kerno_prepare "$artifacts" ffmpeg

live_channels_provider "$work/provider" 5 50 || fail "could not make the provider"
provider_start "$fake_provider" "$work/provider"
requests=$work/provider-port  # the port, then one line per request
live_channels_library "$work/data" "$port"

# Screenshots go to ~/Pictures/Kerno: a home of the test's own.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
mkdir -p "$HOME"
pictures=$HOME/Pictures/Kerno

# Channels the provider was asked for after request line N, one per line.
channels_asked_after() {
  tail -n +"$(($1 + 1))" "$requests" | sed -n 's|^GET /live/user/pass/\([0-9]*\)\.ts.*|\1|p' | sort -u
}
wait_channel_asked() {
  local since=$1 channel=$2 deadline=$((SECONDS + 30))
  until channels_asked_after "$since" | grep -qx "$channel"; do
    [ $SECONDS -lt $deadline ] || fail "channel $channel was not asked for"
    sleep 0.05
  done
}

kerno_start "$binary" "$work/data" "$artifacts/report.txt"
kerno_wait_for '^event catalog fresh ' 120

# The first channel plays: chosen on Live TV, Enter.
kerno_click nav-Live_TV
kerno_wait_for '^screen Browse Live$'
kerno_click channel-0
asked=$(wc -l <"$requests")
xdotool key Return
kerno_wait_for '^screen Player$' 30
wait_channel_asked "$asked" 1001

# 1. At rest the controls hide (the stream plays); one pointer move brings
# them back at once, although a frame is due every 20 ms.
kerno_wait_for '^event player-controls hidden$' 60
kerno_shot --now playing
mark=$(kerno_report_lines)
xdotool mousemove --window "$(kerno_window_id)" 500 300 mousemove --window "$(kerno_window_id)" 510 305
kerno_wait_after "$mark" '^event player-controls shown$' 3

# 2. One → press: exactly one new channel, and it stays.
asked=$(wc -l <"$requests")
xdotool key Right
wait_channel_asked "$asked" 1002
kerno_wait_frames_after "$(($(kerno_frames) + 100))" 60
extra=$(channels_asked_after "$asked" | grep -vx 1002 | tr '\n' ' ')
[ -z "$extra" ] || fail "one press of → also asked for channels $extra"

# 3. One S press: exactly one screenshot.
mark=$(kerno_report_lines)
xdotool key s
kerno_wait_after "$mark" '^notice Success Screenshot saved to ' 30
kerno_wait_frames_after "$(($(kerno_frames) + 100))" 60
count=$(find "$pictures" -name '*.png' | wc -l)
[ "$count" -eq 1 ] || fail "one press of S wrote $count screenshots"
kerno_shot --now after-keys

# 4. Closing the window while the stream plays: the window stops drawing and
# the program starts to end within 2 s (then frees the player and saves).
started=$(date +%s%N)
"$probe" close "$(kerno_window_id)" || fail "could not send the close request"
until grep -q '^mark closing ' "$KERNO_REPORT"; do
  [ $(($(date +%s%N) - started)) -lt 2000000000 ] || fail "the window still ran 2 s after it was asked to close"
  kill -0 "$KERNO_PID" 2>/dev/null || break
  sleep 0.02
done
deadline=$((SECONDS + 15))
while kill -0 "$KERNO_PID" 2>/dev/null; do
  [ $SECONDS -lt $deadline ] || fail "the program did not end within 15 s of closing its window"
  sleep 0.05
done
echo "closed after $((($(date +%s%N) - started) / 1000000)) ms"
status=0
wait "$KERNO_PID" || status=$?
[ "$status" -eq 0 ] || fail "the program ended with status $status"
python3 -c 'import json, sys; assert json.load(open(sys.argv[1]))["recent"][0]["item"]["stream_id"] == 1002' \
  "$work/data/library.json" || fail "the saved library does not start its history with the last channel"
echo "input while playing: ok"
