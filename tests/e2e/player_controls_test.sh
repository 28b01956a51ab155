#!/usr/bin/env bash
# The player's controls as a hand uses them, with the real libmpv on a 50 fps
# live stream from the loopback provider: the channel list opens on the
# playing channel and a search in it lists its matches from the first, Enter
# there plays the first and ↓ moves in the list; notices keep clear of an
# open panel and of the subtitles; a click on ⛶ acts while a notice shows;
# with the pointer
# resting on ⏸ the controls hide, and the next click there pauses; the wheel
# over the picture steps the volume, and a held ↓ lowers it by more than one
# step.
# Usage: player_controls_test.sh KERNO_BINARY X11_PROBE FAKE_PROVIDER ARTIFACT_DIR
set -uo pipefail
binary=$1 probe=$2 fake_provider=$3 artifacts=$4
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/provider.sh"
source "$(dirname "${BASH_SOURCE[0]}")/live_channels.sh"
kerno_prepare "$artifacts" ffmpeg
geometry() { xwininfo -id "$(kerno_window_id)" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'; }
# The volume the library holds (each change is saved at once).
saved_volume() {
  python3 -c 'import json, sys; print(int(json.load(open(sys.argv[1]))["settings"]["volume"]))' \
    "$work/data/library.json" 2>/dev/null
}
full_screen() { [ "$(geometry)" != 1280x740 ] || fail "a click on ⛶ while a notice showed left the window at $(geometry)"; }
windowed() { [ "$(geometry)" = 1280x740 ] || fail "Escape left the window at $(geometry)"; }
pause_in_window() {
  local bottom
  read -r _ _ _ bottom < <(kerno_rect player-pause)
  [ "$bottom" -le 740 ] || fail "⏸ is still at the bottom of the full screen"
}
volume_is() { [ "$(saved_volume)" = "$1" ] || fail "the volume is $(saved_volume), not $1"; }
# Requests of channel ID in the provider's request log.
requests_of() { cat "$work"/provider-port* | grep -c "^GET /live/user/pass/$1.ts" || true; }
volume_below() { [ "$(saved_volume)" -lt "$1" ] 2>/dev/null || fail "the volume is $(saved_volume), not below $1"; }

# More channels than the list shows at once: the one playing lies below its first screen.
live_channels_provider "$work/provider" 20 50 || fail "could not make the provider"
provider_start "$fake_provider" "$work/provider"
live_channels_library "$work/data" "$port"

kerno_start "$binary" "$work/data" "$artifacts/report.txt"
kerno_wait_for '^event catalog fresh ' 120
[ "$(geometry)" = 1280x740 ] || fail "the window is $(geometry)"

# Channel 16 plays: chosen on Live TV with the arrow keys, Enter.
kerno_click nav-Live_TV
kerno_wait_for '^screen Browse Live$'
kerno_click channel-0
for _ in $(seq 15); do xdotool key Down; done
kerno_wait_for '^rect channel-15 ' 30
mark=$(kerno_report_lines)
xdotool key Return
kerno_wait_after "$mark" '^screen Player$' 30
kerno_wait_after "$mark" '^event player-controls hidden$' 60

# 1. L opens the channel list with the playing channel in view.
mark=$(kerno_report_lines)
xdotool key l
kerno_wait_after "$mark" '^rect channels-close ' 30
kerno_wait_after "$mark" '^rect channel-row-15 ' 10
read -r _ top _ bottom < <(kerno_rect channel-row-15)
read -r _ _ _ close_bottom < <(kerno_rect channels-close)
[ "$top" -gt "$close_bottom" ] && [ "$bottom" -lt 740 ] || fail "the playing row lies at $top-$bottom"
kerno_shot --now channel-list
# A search that every channel matches lists them from the first one, not
# from the playing channel's place.
kerno_click channels-search
mark=$(kerno_report_lines)
xdotool type --delay 40 sport
kerno_wait_after "$mark" '^rect channel-row-0 ' 30
read -r _ top _ _ < <(kerno_rect channel-row-0)
read -r _ _ _ search_bottom < <(kerno_rect channels-search)
[ "$top" -gt "$search_bottom" ] && [ "$top" -lt $((search_bottom + 40)) ] ||
  fail "the first match lies at $top, the search field ends at $search_bottom"
kerno_shot --now channel-search
# Enter plays the first match, and the search keeps the keyboard: ↓ moves in
# the list, not the volume; Escape empties the search, the next closes the list.
xdotool key --delay 40 BackSpace BackSpace BackSpace BackSpace BackSpace
xdotool type --delay 40 1010
xdotool key Return
kerno_until_holds 20 eval '[ "$(requests_of 1010)" -ge 1 ] || fail "Enter in the search played nothing"'
mark=$(kerno_report_lines)
xdotool key Down
kerno_wait_frames_after "$(kerno_frames)" 10
volume_is 100
xdotool key Escape
kerno_wait_frames_after "$(kerno_frames)" 10
xdotool key Escape
kerno_wait_after "$mark" '^event player-panel none$|^event player-controls' 10
# Had the first Escape closed the list, the second would have left the player.
kerno_wait_frames_after "$(kerno_frames)" 10
tail -n +"$((mark + 1))" "$KERNO_REPORT" | grep -q '^screen ' && fail "two Escapes left the player: the first closed the list"

# 2. A notice shows ("This stream has no subtitles"); a click on ⛶ still acts.
# With a side panel open it keeps to the top of the picture, left of the panel,
# clear of the subtitles' lower half, at both sizes.
notices_clear() {
  local height=$1 left top right bottom panel_left
  read -r left top right bottom < <(kerno_rect notices)
  read -r panel_left _ _ _ < <(kerno_rect side-panel)
  [ "$bottom" -le $((height / 2)) ] && [ "$top" -ge 90 ] && [ "$right" -le "$panel_left" ] ||
    fail "the notices lie at $left $top $right $bottom, the panel from $panel_left"
}
kerno_click player-settings
kerno_wait_for '^rect side-panel ' 10
sized() { [ "$(geometry)" = "$1" ] || fail "the window is $(geometry), not $1"; }
for size in 1280x740 960x600; do
  xdotool windowsize "$(kerno_window_id)" "${size%x*}" "${size#*x}"
  kerno_until_holds 20 sized "$size"
  mark=$(kerno_report_lines)
  xdotool key c
  kerno_wait_after "$mark" '^notice Info This stream has no subtitles$' 10
  kerno_wait_frames_after "$(kerno_frames)" 5
  kerno_until_holds 10 notices_clear "${size#*x}"
  kerno_shot --now "notice-beside-panel-$size"
done
xdotool windowsize "$(kerno_window_id)" 1280 740
kerno_until_holds 20 sized 1280x740
# A panel reports "none" only when its own button closes it.
mark=$(kerno_report_lines)
xdotool key Escape
kerno_wait_after "$mark" '^event player-panel none$|^event player-controls' 10
mark=$(kerno_report_lines)
xdotool key c
kerno_wait_after "$mark" '^notice Info This stream has no subtitles$' 10
kerno_click player-fullscreen
kerno_until_holds 20 full_screen
kerno_shot --now fullscreen-with-notice
xdotool key Escape
kerno_until_holds 20 windowed

# 3. The pointer rests on ⏸ until the controls hide; the next click there pauses.
# (⏸ comes back with the window; the controls show while the pointer moves.)
xdotool mousemove --window "$(kerno_window_id)" 500 300 mousemove --window "$(kerno_window_id)" 505 300
kerno_until_holds 10 pause_in_window
read -r x y < <(kerno_item_centre player-pause)
xdotool mousemove --window "$(kerno_window_id)" "$x" "$y"
mark=$(kerno_report_lines)
kerno_wait_after "$mark" '^event player-controls hidden$' 20
kerno_shot --now controls-hidden
mark=$(kerno_report_lines)
xdotool click 1
kerno_wait_after "$mark" '^event player-pause-button play$' 10
kerno_shot --now paused
xdotool key space

# 4. The wheel over the picture: one step down per notch.
volume_is 100
xdotool mousemove --window "$(kerno_window_id)" 500 300 click 5
kerno_until_holds 10 volume_is 95
xdotool click 4 click 4
kerno_until_holds 10 volume_is 105

# 5. ↓ held for a second and a half: more than one step down.
xdotool keydown Down
sleep 1.5
xdotool keyup Down
kerno_until_holds 10 volume_below 95
echo "held ↓: volume $(saved_volume)"

kerno_close "$probe"
[ "$KERNO_STATUS" -eq 0 ] || fail "exit status ${KERNO_STATUS}"
echo "player controls: passed"
