#!/usr/bin/env bash
# The player's controls as a hand uses them, with the real libmpv on a 50 fps
# live stream from the loopback provider: the channel list opens on the
# playing channel and a search in it lists its matches from the first; a
# click on ⛶ acts while a notice shows; with the pointer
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
xdotool key Escape
kerno_wait_for '^event player-panel none$|^event player-controls' 10

# 2. A notice shows ("This stream has no subtitles"); a click on ⛶ still acts.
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
