#!/usr/bin/env bash
# The mini player over the library pages, with the real libmpv on a live
# channel from the loopback provider:
# - a double click on its centre opens the player, playing on;
# - a dialog's backdrop dims it too, and a click on it closes the dialog
#   and never opens the player;
# - Live TV keeps 9 channel rows clear of it at 1280 x 740 and 7 at 960 x 600;
# - at 960 x 600 the last playlist's buttons scroll into view clear of it,
#   and they work there;
# - the sound libraries wrote nothing on the terminal meanwhile.
# Screenshots stay in the artefact folder.
# Usage: mini_player_test.sh KERNO_BINARY X11_PROBE FAKE_PROVIDER ARTIFACT_DIR
set -uo pipefail
binary=$1 probe=$2 fake_provider=$3 artifacts=$4
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/provider.sh"
source "$(dirname "${BASH_SOURCE[0]}")/live_channels.sh"
kerno_prepare "$artifacts" ffmpeg
convert=$(command -v convert-im6.q16 || command -v convert)
pointer_away() { xdotool mousemove --window "$(kerno_window_id)" 300 20; }
geometry() { xwininfo -id "$(kerno_window_id)" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'; }

live_channels_provider "$work/provider" 20 25 || fail "could not make the provider"
provider_start "$fake_provider" "$work/provider"
# The provider's playlist first, then five more: the playlists page is longer
# than the room the mini player leaves at 960 x 600.
mkdir -p "$work/data"
python3 - "$work/data/library.json" "$port" <<'PY' || fail "could not write the library"
import json, sys
path, port = sys.argv[1], sys.argv[2]
playlists = [{"id": 1, "name": "Loopback TV", "source": {"type": "Xtream", "server": "http://127.0.0.1:%s" % port,
                                                         "username": "user", "password": "pass"},
              "added_at": 1700000000, "account": None}]
playlists += [{"id": i, "name": "Spare list %d" % i,
               "source": {"type": "M3uUrl", "url": "http://127.0.0.1:%s/spare%d.m3u" % (port, i)},
               "added_at": 1700000000, "account": None} for i in range(2, 7)]
with open(path, "w") as f:
    json.dump({"playlists": playlists, "active": 1, "favorites": [], "recent": [],
               "settings": {"player": "Auto", "custom_player": "", "auto_refresh": True, "volume": 100.0,
                            "sub_lang": "", "subs_off": False, "audio_lang": "", "sub_scale": 1.0,
                            "live_ts_only": True},
               "next_id": 7, "device_secret": "", "device": None, "remote_applied_at": 0}, f)
PY

kerno_start "$binary" "$work/data" "$artifacts/report.txt" 2>"$artifacts/stderr.txt"
kerno_wait_for '^event catalog fresh ' 120

# A channel plays; Escape leaves its picture in the mini player.
kerno_click nav-Live_TV
kerno_wait_for '^screen Browse Live$'
kerno_click channel-0
mark=$(kerno_report_lines)
xdotool key Return
kerno_wait_after "$mark" '^screen Player$' 30
mark=$(kerno_report_lines)
xdotool key Escape
kerno_wait_after "$mark" '^event mini-player shown$' 30
kerno_click nav-Playlists
kerno_wait_for '^screen Playlists$' 30
mini_in_corner() {
  local right
  read -r _ _ right _ < <(kerno_rect mini-video)
  [ "$right" -gt $(($1 - 40)) ] && [ "$right" -le "$1" ] || fail "the mini player is not in its corner (right edge $right)"
}
kerno_until_holds 10 mini_in_corner 1280
read -r x y < <(kerno_item_centre mini-video)
picture_shows() {
  pointer_away
  kerno_shot mini
  kerno_is_yellow "$artifacts/mini.png" $((x + 20)) "$y" || fail "no bright picture in the mini player"
}
kerno_until_holds 30 picture_shows

# A double click on the mini player's centre (its ⏸) opens the player, the
# stream playing on and the window as it was.
mark=$(kerno_report_lines)
xdotool mousemove --window "$(kerno_window_id)" "$x" "$y"
kerno_wait_after "$mark" '^rect mini-pause ' 10
read -r cx cy < <(kerno_item_centre mini-pause)
mark=$(kerno_report_lines)
xdotool mousemove --window "$(kerno_window_id)" "$cx" "$cy" click --repeat 2 --delay 80 1
kerno_wait_after "$mark" '^screen Player$' 10
kerno_wait_frames_after "$(kerno_frames)" 10
grep '^event player-pause-button ' "$KERNO_REPORT" | tail -n 1 | grep -q ' pause$' || fail "the double click left the stream paused"
[ "$(geometry)" = 1280x740 ] || fail "the double click changed the window to $(geometry)"
kerno_shot --now double-click-opened
mark=$(kerno_report_lines)
xdotool key Escape
kerno_wait_after "$mark" '^screen Playlists$' 30

# Live TV keeps its channel rows beside the mini player: counted from the
# rectangles last reported (a place is reported when it changes), the rows
# inside the list and clear of the mini player's frame.
rows_clear() {
  awk '
    $1 == "rect" { r[$2] = $3 " " $4 " " $5 " " $6 }
    END {
      split(r["channel-list"], l, " "); split(r["mini-frame"], m, " ")
      n = 0
      for (k in r) {
        if (k !~ /^channel-[0-9]+$/) continue
        split(r[k], c, " ")
        inside = c[2] >= l[2] - 0.5 && c[4] <= l[4] + 0.5
        clear = c[3] <= m[1] + 0.5 || c[4] <= m[2] + 0.5
        if (inside && clear) n++
      }
      print n
    }' "$KERNO_REPORT"
}
live_rows_beside_mini() {
  local least=$1 name=$2 mark rows
  mark=$(kerno_report_lines)
  kerno_click nav-Live_TV
  kerno_wait_after "$mark" '^screen Browse Live$' 30
  kerno_wait_frames_after "$(kerno_frames)" 5
  rows=$(rows_clear)
  kerno_shot --now "$name"
  [ "$rows" -ge "$least" ] || fail "$rows channel rows clear of the mini player, $least wanted"
  echo "$name: $rows channel rows clear of the mini player"
}
live_rows_beside_mini 9 live-beside-mini-1280
mark=$(kerno_report_lines)
kerno_click nav-Playlists
kerno_wait_after "$mark" '^screen Playlists$' 30

# 1. A dialog: the backdrop dims the mini player too; a click there closes
# the dialog, and the player screen never opens.
mark=$(kerno_report_lines)
kerno_click playlist-delete-2
kerno_wait_after "$mark" '^dialog delete$' 30
pointer_away
kerno_shot dialog-over-mini
kerno_is_yellow "$artifacts/dialog-over-mini.png" $((x + 20)) "$y" && fail "the mini player is not dimmed under the dialog"
mark=$(kerno_report_lines)
xdotool mousemove --window "$(kerno_window_id)" "$x" "$y" click 1
kerno_wait_after "$mark" '^dialog none$' 30
kerno_wait_frames_after "$(kerno_frames)" 10
tail -n +"$((mark + 1))" "$KERNO_REPORT" | grep -q '^screen Player$' && fail "a click beside the dialog opened the player"
grep -q '^screen Playlists$' <(grep '^screen ' "$KERNO_REPORT" | tail -n 1) || fail "the page changed"

# 2. At 960 x 600 the last playlist's buttons scroll into view clear of the
# mini player, and act there.
xdotool windowsize "$(kerno_window_id)" 960 600
kerno_until_holds 20 eval '[ "$(geometry)" = 960x600 ] || fail "the window is $(geometry)"'
kerno_until_holds 20 mini_in_corner 960
# The mini player takes its new height a frame after its new width, so its
# top is read afresh with each look.
clear_of_mini() {
  local x0 y0 x1 y1 mini_top
  read -r _ mini_top _ _ < <(kerno_rect mini-frame)
  read -r x0 y0 x1 y1 < <(kerno_rect playlist-delete-6)
  [ "$y1" -le "$mini_top" ] && [ "$y0" -ge 66 ] || fail "the last playlist's bin lies at $x0 $y0 $x1 $y1, the mini player from $mini_top"
}
for _ in $(seq 40); do
  KERNO_SOFT=1 KERNO_SOFT_FAILED=0
  clear_of_mini 2>/dev/null
  KERNO_SOFT=""
  [ "$KERNO_SOFT_FAILED" = 0 ] && break
  xdotool mousemove --window "$(kerno_window_id)" 500 200 click 5
  kerno_wait_frames_after "$(kerno_frames)" 10
done
clear_of_mini
kerno_shot --now last-playlist-960
mark=$(kerno_report_lines)
kerno_click playlist-delete-6
kerno_wait_after "$mark" '^dialog delete$' 30
mark=$(kerno_report_lines)
xdotool key Escape
kerno_wait_after "$mark" '^dialog none$' 30

live_rows_beside_mini 7 live-beside-mini-960

kerno_close "$probe"
[ "$KERNO_STATUS" -eq 0 ] || fail "exit status ${KERNO_STATUS}"
# The sound libraries' search for an output said nothing on the terminal.
grep -E '^ALSA lib|pw\.conf' "$artifacts/stderr.txt" && fail "the sound libraries wrote to the terminal"
echo "mini player: passed"
