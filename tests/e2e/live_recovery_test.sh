#!/usr/bin/env bash
# Live channels that misbehave, with the real libmpv and a loopback provider
# sending its streams as a live server does (paced, without a length):
# after → the player's guide line names the new channel's programme; the
# provider down for 25 s shows "Reconnecting…" with the time tried and,
# within 15 s of its return, plays again with no dialog and no Try again; a stream that stops sending (the connection kept) is reloaded
# within 10 s; a stream whose encoder restarts (its clock jumps back) keeps
# playing; a channel the provider doesn't have (404) says so in its dialog,
# and "Open in …" from there hands nothing over: the dialog says which app
# wasn't opened and why, naming the server, and still offers Try again.
# Screenshots of the guide line, "Reconnecting…  0:1x" and the failure dialog at
# 1280 x 740 and 960 x 600 stay in the artefact folder.
# Usage: live_recovery_test.sh KERNO_BINARY X11_PROBE FAKE_PROVIDER ARTIFACT_DIR
set -uo pipefail
binary=$1 probe=$2 fake_provider=$3 artifacts=$4
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/provider.sh"
source "$(dirname "${BASH_SOURCE[0]}")/live_channels.sh"
kerno_prepare "$artifacts" ffmpeg

# Channels 1001…1005 (stream ids), 25 fps.
live_channels_provider "$work/provider" 5 25 || fail "could not make the provider"
streams=$work/provider/live/user/pass
# 1004: an encoder that restarts: six seconds stamped an hour in, then the
# stream from nothing again, in one answer.
rm -f "$streams/1004.ts"
ffmpeg -v error -nostdin -y -f lavfi -i testsrc=size=320x180:rate=25 -t 6 -c:v libx264 -preset ultrafast -g 25 \
  -output_ts_offset 3600 -f mpegts "$work/late.ts" || fail "ffmpeg could not make the late part"
cat "$work/late.ts" "$streams/1001.ts" >"$streams/1004.ts"
# 1005: the provider has no such stream.
rm -f "$streams/1005.ts"
# Every stream goes out a little faster than it plays, without a length.
size=$(stat -c %s "$streams/1001.ts")
for id in 1001 1002 1003 1004; do echo "$((size * 13 / 1800 / 10)) 100 live" >"$streams/$id.ts.pace"; done
# 1003 falls silent after three seconds of stream; its connection stays open.
echo "$((size * 3 / 180))" >"$streams/1003.ts.stall"
# A programme on air on each channel.
python3 - "$work/provider" <<'PY'
import base64, json, os, sys, time
now = int(time.time())
for id in range(1001, 1006):
    title = base64.b64encode(("Programme %d" % id).encode()).decode()
    listing = {"title": title, "description": "", "start_timestamp": str(now - 600), "stop_timestamp": str(now + 7200)}
    with open(os.path.join(sys.argv[1], "get_short_epg_%d.json" % id), "w") as f:
        json.dump({"epg_listings": [listing]}, f)
PY

provider_start "$fake_provider" "$work/provider"
provider_pid=${server_pids[-1]}
requests=$work/provider-port  # the port, then one line per request
live_channels_library "$work/data" "$port"

geometry() { xwininfo -id "$(kerno_window_id)" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'; }
resize() { xdotool windowsize "$(kerno_window_id)" "$1" "$2" || fail "could not resize the window"; }
# Both sizes of the same moment.
shots() {
  kerno_shot "$1-$(geometry)"
  resize 960 600
  kerno_wait_frames_after "$(($(kerno_frames) + 3))" 20
  kerno_shot "$1-$(geometry)"
  resize 1280 740
  kerno_wait_frames_after "$(($(kerno_frames) + 3))" 20
}
# Requests of channel ID in the request logs of every provider started.
requests_of() { cat "$work"/provider-port* | grep -c "^GET /live/user/pass/$1.ts" || true; }
no_failure_after() {
  if tail -n +"$(($1 + 1))" "$KERNO_REPORT" | grep -q '^event playback failed'; then
    fail "a failure dialog showed: $(tail -n +"$(($1 + 1))" "$KERNO_REPORT" | grep '^event playback failed' | head -n 1)"
  fi
}

# No other player and no desktop opener for the program: nothing on its PATH,
# a home of its own.
mkdir -p "$work/no-programs" "$work/home"
PATH="$work/no-programs" HOME="$work/home" kerno_start "$binary" "$work/data" "$artifacts/report.txt"
kerno_wait_for '^event catalog fresh ' 120
xdotool windowmove "$(kerno_window_id)" 0 0
resize 1280 740

# 1. The first channel plays from Live TV; its programme shows.
kerno_click nav-Live_TV
kerno_wait_for '^screen Browse Live$'
kerno_click channel-0
xdotool key Return
kerno_wait_for '^screen Player$' 30
kerno_wait_for '^event playback playing$' 60
kerno_wait_for '^event player-guide Programme 1001$' 30

# 2. → : the next channel, and the guide line follows it.
mark=$(kerno_report_lines)
xdotool key Right
kerno_wait_after "$mark" '^event playback playing$' 60
kerno_wait_after "$mark" '^event player-guide Programme 1002$' 30
shots guide-line

# 3. The provider goes down for 25 seconds and comes back: the channel rides
# it out, showing how long it has tried.
mark=$(kerno_report_lines)
kill "$provider_pid"
down=$(date +%s%N)
kerno_wait_after "$mark" '^event playback reconnecting$' 30
kerno_wait_after "$mark" '^event player-osd Reconnecting….*0:1[0-9]$' 30
shots reconnecting
until [ $(($(date +%s%N) - down)) -ge 25000000000 ]; do sleep 0.1; done
no_failure_after "$mark"
back_mark=$(kerno_report_lines)
"$fake_provider" "$work/provider" --port "$port" >"$work/provider-port-again" &
server_pids+=($!)
[ -n "$(read_port "$work/provider-port-again")" ] || fail "the provider did not come back"
back=$(date +%s%N)
kerno_wait_after "$back_mark" '^event playback playing$' 15
no_failure_after "$mark"
echo "back after a 25 s outage: playing $((($(date +%s%N) - back) / 1000000)) ms after the provider's return"

# 4. A stream that falls silent, its connection kept: reloaded within 10 s.
mark=$(kerno_report_lines)
xdotool key Right
until [ "$(requests_of 1003)" -ge 1 ]; do sleep 0.05; done
first=$(date +%s%N)
kerno_wait_after "$mark" '^event playback playing$' 60
until [ "$(requests_of 1003)" -ge 2 ]; do
  # Three seconds of stream, then 10 s at most of a standing picture (and a
  # little for opening on a busy machine).
  [ $(($(date +%s%N) - first)) -lt 16000000000 ] || fail "the silent stream was not reloaded within 10 s"
  sleep 0.05
done
echo "silent stream reloaded $((($(date +%s%N) - first) / 1000000)) ms after it was first asked for"
kerno_wait_after "$mark" '^event playback reconnecting$' 10
no_failure_after "$mark"

# 5. A stream whose clock jumps back an hour after 6 s: it keeps playing.
mark=$(kerno_report_lines)
xdotool key Right
kerno_wait_after "$mark" '^event player-guide Programme 1004$' 60
kerno_wait_after "$mark" '^event playback playing$' 60
sleep 10
moving=""
for _ in $(seq 20); do
  kerno_shot "$work/jump-a.png"
  sleep 1
  kerno_shot "$work/jump-b.png"
  # The test pattern moves: two pictures a second apart differ.
  pixels=$(compare -metric AE "$work/jump-a.png" "$work/jump-b.png" null: 2>&1 | tr -dc 0-9)
  if [ "${pixels:-0}" -gt 100 ] && tail -n 1 <(grep '^event playback ' "$KERNO_REPORT") | grep -q 'playing$'; then
    moving=yes
    break
  fi
done
[ -n "$moving" ] || fail "the stream stood still after its clock jumped back"
no_failure_after "$mark"

# 6. A channel the provider doesn't have: its dialog says so.
mark=$(kerno_report_lines)
xdotool key Right
kerno_wait_after "$mark" '^event playback failed .*HTTP 404' 30
kerno_wait_after "$mark" '^event player-dialog failed$' 10
shots failure-dialog

# 7. "Open in …" from that dialog: the look before the hand-over finds the 404 too, so nothing is started; the
# dialog says which app wasn't opened and why, naming the server, and keeps Try again.
mark=$(kerno_report_lines)
kerno_click player-open-in
kerno_wait_after "$mark" "^event player-details Kerno didn.t open this stream in .+\\. The provider http://127\\.0\\.0\\.1:[0-9]+ has no stream at this address \\(HTTP 404\\)" 15
tail -n +"$((mark + 1))" "$KERNO_REPORT" | grep -q '^event player-dialog refused$' && fail "the dialog lost Try again"
grep '^event player-dialog ' "$KERNO_REPORT" | tail -n 1 | grep -q ' failed$' || fail "the dialog lost Try again"
tail -n +"$((mark + 1))" "$KERNO_REPORT" | grep -q '^notice Error No other player was found' && fail "a 404 was handed over"
shots refused-hand-over

kerno_close "$probe"
[ "$KERNO_STATUS" -eq 0 ] || fail "the program ended with status $KERNO_STATUS"
echo "live recovery: ok"
