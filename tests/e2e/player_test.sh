#!/usr/bin/env bash
# The player screen with the real libmpv and media served on loopback:
# video pixels appear; the bars hide after 3 s at rest and return on a mouse
# move; a double click fills the screen and another restores the window;
# Escape leaves a mini player with video in the corner and its ✖ ends
# playback; a film that is not there shows the error dialog whose "Back"
# returns to the page it came from; choosing the second audio track of a
# two-language file switches to it and remembers its language in the library.
# Screenshots stay in the artefact folder.
# Usage: player_test.sh KERNO_BINARY X11_PROBE FAKE_PROVIDER ARTIFACT_DIR
set -uo pipefail
binary=$1 probe=$2 fake_provider=$3 artifacts=$4
export KERNO_TEST_SERVICE_BASE="http://127.0.0.1:9"
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/provider.sh"
kerno_prepare "$artifacts" ffmpeg

# The media: a live stream as one MPEG-TS file, a film with two audio tracks.
mkdir -p "$work/provider/live/user/pass" "$work/provider/movie/user/pass"
ffmpeg -v error -y -f lavfi -i testsrc=size=640x360:rate=25 -f lavfi -i sine=frequency=440 -t 120 \
  -c:v libx264 -preset ultrafast -g 25 -c:a aac -f mpegts "$work/provider/live/user/pass/11.ts" ||
  fail "ffmpeg could not make the live stream"
# Longer than the whole test may take on a slow machine: it must not end first.
ffmpeg -v error -y -f lavfi -i testsrc=size=320x180:rate=5 -f lavfi -i sine=frequency=440:sample_rate=8000 \
  -f lavfi -i sine=frequency=880:sample_rate=8000 -t 400 -map 0:v -map 1:a -map 2:a -c:v libx264 -preset ultrafast \
  -c:a aac -b:a 16k \
  -metadata:s:a:0 language=eng -metadata:s:a:1 language=ger "$work/provider/movie/user/pass/22.mkv" ||
  fail "ffmpeg could not make the film"
provider_start "$fake_provider" "$work/provider"
base="http://127.0.0.1:$port"

mkdir "$work/data"
export KERNO_TEST_PLAY_FILE="$work/play-request"
play() { echo "$1" >"$KERNO_TEST_PLAY_FILE.tmp" && mv "$KERNO_TEST_PLAY_FILE.tmp" "$KERNO_TEST_PLAY_FILE"; nudge; }
# A frame is drawn on input: move the pointer a little inside the window.
nudge() { xdotool mousemove --window "$(kerno_window_id)" 400 300 mousemove --window "$(kerno_window_id)" 402 301; }
geometry() { xwininfo -id "$(kerno_window_id)" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'; }
# Waits until N more frames were drawn (windows that size themselves settle).
wait_frames() {
  local target=$(($(kerno_frames) + $1)) deadline=$((SECONDS + 20))
  while [ "$(kerno_frames)" -lt "$target" ]; do
    [ $SECONDS -lt $deadline ] || fail "no frames drawn"
    xdotool mousemove_relative 1 0
    sleep 0.05
  done
}

kerno_start "$binary" "$work/data" "$artifacts/report.txt"
kerno_wait_for '^screen Home$' 60

# 1. A live channel: the picture shows.
mark=$(kerno_report_lines)
play "Live|Loopback One|$base/live/user/pass/11.ts"
kerno_wait_after "$mark" '^screen Player$'
kerno_wait_after "$mark" '^event player-osd' 30
# The picture: the test pattern's colours where the video is, not black.
found=""
for _ in $(seq 150); do
  kerno_shot --now live-video
  # The test pattern's yellow bar in the middle of the picture.
  if kerno_is_yellow "$artifacts/live-video.png" 700 300; then found=1; break; fi
  sleep 0.2
done
[ -n "$found" ] || fail "no video pixels on the player screen"

# 2. At rest for more than 3 s the bars go; a mouse move brings them back.
xdotool mousemove --window "$(kerno_window_id)" 520 380
kerno_wait_for '^event player-controls shown$' 30
kerno_wait_after "$(grep -n '^event player-controls shown$' "$KERNO_REPORT" | tail -n 1 | cut -d: -f1)" \
  '^event player-controls hidden$' 20
kerno_shot --now controls-hidden
kerno_is_yellow "$artifacts/controls-hidden.png" 700 300 || fail "no video with the controls hidden"
# The pointer moves in small steps (as a hand moves it) until they show.
mark=$(kerno_report_lines) x=500 deadline=$((SECONDS + 30))
until tail -n +"$((mark + 1))" "$KERNO_REPORT" | grep -q '^event player-controls shown$'; do
  [ $SECONDS -lt $deadline ] || fail "the controls did not come back when the pointer moved"
  xdotool mousemove --window "$(kerno_window_id)" "$x" 400
  x=$((x + 5))
  sleep 0.2
done
kerno_shot --now controls-shown

# 3. A double click on the picture fills the screen; another one restores the window.
[ "$(geometry)" = 1280x740 ] || fail "the window is $(geometry) before full screen"
# Double-clicks at (X, Y) until the window has the size WxH. The program
# counts a double click in its own frame time: when frames come slowly (a busy
# machine, the sanitizer build) the two clicks may land too far apart.
double_click_until() {
  local size=$1 x=$2 y=$3 deadline=$((SECONDS + 60))
  while :; do
    xdotool mousemove --window "$(kerno_window_id)" "$x" "$y" click --repeat 2 --delay 80 1
    for _ in $(seq 100); do [ "$(geometry)" = "$size" ] && return 0; sleep 0.1; done
    [ $SECONDS -lt $deadline ] || fail "double clicks left the window at $(geometry), not $size"
  done
}
double_click_until 1280x800 640 370
kerno_shot --now fullscreen
double_click_until 1280x740 640 400

# 4. Escape: the library page with the mini player and its video in the corner.
mark=$(kerno_report_lines)
xdotool key Escape
kerno_wait_after "$mark" '^screen Home$' 30
kerno_wait_after "$mark" '^event mini-player shown$' 30
# Its first frame is laid out where new windows start (and not shown): its
# place is the one reported once it sits in the corner.
mini_in_corner() {
  local right
  read -r _ _ right _ < <(kerno_rect mini-video)
  [ "$right" -gt 1200 ] || fail "the mini player is not in its corner (right edge $right)"
}
kerno_until_holds 10 mini_in_corner
read -r x y < <(kerno_item_centre mini-video)
xdotool mousemove --window "$(kerno_window_id)" 600 300
found=""
for _ in $(seq 100); do
  kerno_shot --now mini-player
  if kerno_is_yellow "$artifacts/mini-player.png" $((x + 20)) "$y"; then found=1; break; fi
  sleep 0.2
done
[ -n "$found" ] || fail "no video in the mini player"
# Its ✖ (shown while the pointer is over it) ends playback.
xdotool mousemove --window "$(kerno_window_id)" "$x" "$y"
wait_frames 2
mark=$(kerno_report_lines)
kerno_click mini-stop
kerno_wait_after "$mark" '^event mini-player hidden$' 30
kerno_shot --now mini-closed

# 5. A film that is not there: the error dialog; "Back" returns to Settings.
kerno_click nav-Settings
kerno_wait_for '^screen Settings$' 30
mark=$(kerno_report_lines)
play "Movie|Missing film|$base/movie/user/pass/404.mp4"
kerno_wait_after "$mark" '^screen Player$' 30
kerno_wait_after "$mark" '^event player-dialog failed$' 30
kerno_shot --now error-dialog
mark=$(kerno_report_lines)
kerno_click player-dialog-back
kerno_wait_after "$mark" '^screen Settings$' 30
grep -q '^event mini-player shown$' <(tail -n +"$((mark + 1))" "$KERNO_REPORT") && fail "a mini player after Back"

# 6. Two audio tracks: the second one chosen in the Audio panel.
mark=$(kerno_report_lines)
play "Movie|Two languages|$base/movie/user/pass/22.mkv"
kerno_wait_after "$mark" '^screen Player$' 30

# A click in the busy first frames of a new session may come before the
# button is there under the pointer: click again until the panel opens.
deadline=$((SECONDS + 60))
until tail -n +"$((mark + 1))" "$KERNO_REPORT" | grep -q '^rect panel-close '; do
  [ $SECONDS -lt $deadline ] || fail "the Audio panel did not open"
  xdotool mousemove --window "$(kerno_window_id)" 500 400
  kerno_click player-audio
  for _ in $(seq 40); do
    tail -n +"$((mark + 1))" "$KERNO_REPORT" | grep -q '^rect panel-close ' && break
    sleep 0.1
  done
done
# The panel lists the tracks once the file has loaded.
kerno_wait_after "$mark" '^event audio-track English' 90
kerno_wait_after "$mark" '^rect audio-track-1 ' 30
wait_frames 3  # the panel grows with its list and settles
kerno_shot --now audio-panel
# Clicked again while the choice has not shown: the panel may still have
# been settling under the first click.
mark=$(kerno_report_lines) deadline=$((SECONDS + 60))
until tail -n +"$((mark + 1))" "$KERNO_REPORT" | grep -q '^event audio-track German'; do
  [ $SECONDS -lt $deadline ] || fail "choosing the second audio track did not switch to German"
  kerno_click audio-track-1
  for _ in $(seq 40); do
    tail -n +"$((mark + 1))" "$KERNO_REPORT" | grep -q '^event audio-track German' && break
    sleep 0.1
  done
done
for _ in $(seq 100); do grep -q '"audio_lang": "ger"' "$work/data/library.json" && break; sleep 0.05; done
grep -q '"audio_lang": "ger"' "$work/data/library.json" || fail "the audio language was not saved"
kerno_shot --now audio-chosen

kerno_close "$probe"
[ "$KERNO_STATUS" -eq 0 ] || fail "exit status ${KERNO_STATUS}"
echo "player: passed"
