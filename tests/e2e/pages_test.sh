#!/usr/bin/env bash
# The pages used as a new user would, against a provider on loopback, with a
# stand-in player program that writes down every stream it is handed:
# - a double click on a channel of the search results, and on a favourite
#   channel, plays THAT channel (the first click shows it in Live TV);
# - one Escape empties the search while its field has the keyboard;
# - the star of a Live TV row is saved to the library at once;
# - the right-click menus of Movies and Live TV lie inside their frames;
# - the details window is W + 52 px wide (W = clamp(width - 120, 520, 860)),
#   wholly inside the window at 1280 x 740 and at 960 x 600, and its ✖ closes it;
# - at 960 x 600 the sidebar's player line is inside the window, a Live TV
#   row is wide enough for its number, logo and 20 characters of its name, a
#   series shows four episode rows, another season and another series open at
#   their first episode, the dimmed backdrop of a dialog has no frame, and the
#   switcher's 15 playlists scroll with the wheel inside the window with "Add
#   playlist" and "Manage playlists" below them;
# - Escape closes the switcher and a row's menu, and a click on the Playlists
#   entry below the open switcher only closes it;
# - Live TV scrolled far down shows another playlist from its first channel.
# Screenshots of every page at both sizes stay in the artefact folder.
# Usage: pages_test.sh KERNO_BINARY X11_PROBE FAKE_PROVIDER ARTIFACT_DIR
set -uo pipefail
binary=$1 probe=$2 fake_provider=$3 artifacts=$4
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
# A slow sanitizer build on a busy machine draws the frames of a double
# click's four mouse events in more than the usual 0.3 s.
export KERNO_TEST_DOUBLE_CLICK_SECONDS=1.5
source "$(dirname "${BASH_SOURCE[0]}")/provider.sh"

mkdir -p "$artifacts"
rm -f "$artifacts"/*.png
convert=$(command -v convert-im6.q16 || command -v convert)

# 150 channels "Channel 001"… in three groups; 70 is "Storm Watch" and 110
# "Storm Sport", so Live TV scrolls far to show either of them.
mkdir "$work/provider"
python3 - "$work/provider" <<'PY' || fail "could not write the provider"
import json, os, sys
out = sys.argv[1]
def write(name, value):
    with open(os.path.join(out, name), "w") as f:
        json.dump(value, f, ensure_ascii=False)
names = {70: "Storm Watch", 110: "Storm Sport"}
write("player_api.json", {"user_info": {"auth": 1, "status": "Active", "exp_date": "1900000000",
                                        "max_connections": "2", "active_cons": "0"}})
write("get_live_categories.json", [{"category_id": str(i + 1), "category_name": g}
                                   for i, g in enumerate(["News", "Sport", "Weather"])])
write("get_live_streams.json", [{"num": i, "stream_id": 1000 + i, "name": names.get(i, "Channel %03d" % i),
                                 "category_id": str(i % 3 + 1)} for i in range(1, 151)])
write("get_vod_categories.json", [{"category_id": "10", "category_name": "Films"}])
write("get_vod_streams.json", [{"stream_id": 21, "name": "Blue Harbour", "category_id": "10", "rating": "7.5",
                                "container_extension": "mp4"},
                               {"stream_id": 22, "name": "Red Desert", "category_id": "10", "rating": "6",
                                "container_extension": "mp4"}])
plot = ("A harbour pilot who knows every rock of the coast finds a ship where every light is out and every "
        "cabin is empty, and follows its log from port to port, where everyone she asks remembers a different "
        "crew. ") * 3
write("get_vod_info_21.json", {"info": {"plot": plot, "genre": "Drama, Mystery", "duration": "01:52:00",
                                        "director": "Ann Director", "cast": "First Actor, Second Actor, Third Actor",
                                        "releasedate": "2021-05-01"}})
write("get_series_categories.json", [{"category_id": "20", "category_name": "Drama"}])
write("get_series.json", [{"series_id": 31, "name": "Night Shift", "category_id": "20", "rating": "8"},
                          {"series_id": 32, "name": "Day Shift", "category_id": "20", "rating": "7"}])
def episodes(series, seasons, count):
    return {str(s): [{"id": str(series * 10000 + s * 100 + e), "episode_num": e, "title": "Episode title %d" % e,
                      "container_extension": "mkv", "info": {"duration": "00:44:00"}} for e in range(1, count + 1)]
            for s in seasons}
write("get_series_info_31.json", {"info": {"plot": "Doctors at night.", "genre": "Drama"},
                                  "episodes": episodes(31, (1, 2), 10)})
write("get_series_info_32.json", {"info": {"plot": "Doctors by day.", "genre": "Drama"},
                                  "episodes": episodes(32, (1,), 12)})
PY
# The channels handed to the player are MPEG-TS: the look before a hand-over hands over only a stream it recognises.
mkdir -p "$work/provider/live/user/pass"
for id in 1070 1110; do
  python3 -c 'import sys; sys.stdout.buffer.write((b"\x47" + bytes(187)) * 40)' >"$work/provider/live/user/pass/$id.ts"
done
provider_start "$fake_provider" "$work/provider"

# The "player": writes the address it was started with, and the C library settings it was given (Kerno's own heap
# setting is not for other programs).
cat >"$work/player.sh" <<SH
#!/bin/sh
printf '%s\n' "\$1" >>"$work/opened.txt"
printf '%s %s\n' "\${GLIBC_TUNABLES-none}" "\${KERNO_ADDED_TUNABLES-none}" >>"$work/player-env.txt"
SH
chmod +x "$work/player.sh"
: >"$work/opened.txt"

mkdir "$work/data"
# Fourteen more playlists: the switcher lists fifteen. The second is the same
# provider again; the others are never opened.
second=',{"id":2,"name":"Loopback Two","source":{"type":"Xtream","server":"http://127.0.0.1:'"$port"'","username":"user","password":"pass"},"added_at":1700000000,"account":null}'
others=$second$(for id in $(seq 3 15); do
  printf ',{"id":%d,"name":"Playlist %d","source":{"type":"M3uUrl","url":"http://127.0.0.1:9/%d.m3u"},"added_at":1700000000,"account":null}' "$id" "$id" "$id"
done)
cat >"$work/data/library.json" <<JSON
{"playlists":[{"id":1,"name":"Loopback TV","source":{"type":"Xtream","server":"http://127.0.0.1:$port","username":"user","password":"pass"},"added_at":1700000000,"account":null}$others],
 "active":1,"favorites":[],"recent":[],
 "settings":{"player":"Custom","custom_player":"$work/player.sh","auto_refresh":true,"volume":100.0,"sub_lang":"","subs_off":false,"audio_lang":"","sub_scale":1.0,"live_ts_only":false},
 "next_id":16,"device_secret":"","device":null,"remote_applied_at":0}
JSON
stream() { echo "http://127.0.0.1:$port/live/user/pass/$1.ts"; }
saved() { tr -d ' \n' <"$work/data/library.json"; }
plays() { grep -c '^event play ' "$KERNO_REPORT"; }
opened_is() {
  [ "$(cat "$work/opened.txt")" = "$1" ] || fail "the player was handed: $(tr '\n' ' ' <"$work/opened.txt")"
  [ "$(sort -u "$work/player-env.txt")" = "none none" ] || fail "the player was given: $(sort -u "$work/player-env.txt")"
}
history_leads_with() { saved | grep -q "\"recent\":\[{\"playlist\":1,\"item\":{\"key\":\"$1\"" || fail "$1 does not lead the history"; }
favourite_saved() { saved | grep -q "\"favorites\":\[{\"playlist\":1,\"item\":{\"key\":\"$1\"" || fail "$1 was not saved as a favourite"; }
# Whether the rectangle "X0 Y0 X1 Y1" lies inside the window, WIDTH x HEIGHT.
inside_window() {
  local x0 y0 x1 y1
  read -r x0 y0 x1 y1 <<<"$1"
  [ "$x0" -ge 0 ] && [ "$y0" -ge 0 ] && [ "$x1" -le "$2" ] && [ "$y1" -le "$3" ] || fail "$4 at $1 is outside ${2}x$3"
}
# Whether the menu NAME holds the entries FIRST and LAST with a margin of at least 4 px.
menu_holds() {
  local menu=$1 first=$2 last=$3 mx0 my0 mx1 my1 x0 y0 x1 y1
  read -r mx0 my0 mx1 my1 < <(kerno_rect "$menu")
  read -r x0 y0 x1 y1 < <(kerno_rect "$first")
  [ "$y0" -ge $((my0 + 4)) ] && [ "$x0" -ge "$mx0" ] || fail "$first ($x0 $y0) touches the top of $menu ($mx0 $my0)"
  read -r x0 y0 x1 y1 < <(kerno_rect "$last")
  [ "$y1" -le $((my1 - 4)) ] && [ "$x1" -le "$mx1" ] || fail "$last ($x1 $y1) runs past the bottom of $menu ($mx1 $my1)"
}
# Opens the details of the first movie and checks the window at WIDTH x HEIGHT.
details_fit() {
  local width=$1 height=$2 body=$(( $1 - 120 ))
  [ $body -gt 860 ] && body=860
  [ $body -lt 520 ] && body=520
  local mark
  mark=$(kerno_report_lines)
  click_when_still card-0
  kerno_wait_after "$mark" '^dialog details$' 30
  kerno_until_holds 20 body_width_is "$body"
  # The window is placed in its first frames: the two rectangles may come
  # from frames on either side of a move until it settles.
  kerno_until_holds 20 details_placed "$width" "$height"
}
# Whether the details window and its close button lie inside WIDTH x HEIGHT.
details_placed() {
  local width=$1 height=$2 x0 y0 x1 y1 cx0 cy0 cx1 cy1
  read -r x0 y0 x1 y1 < <(kerno_rect details-body)
  # The window: the body and 26 px around it.
  inside_window "$((x0 - 26)) $((y0 - 26)) $((x1 + 26)) $((y1 + 26))" "$width" "$height" "the details window" || return
  read -r cx0 cy0 cx1 cy1 < <(kerno_rect details-close)
  [ "$cx0" -ge "$x0" ] && [ "$cy0" -ge "$y0" ] && [ "$cx1" -le "$x1" ] && [ "$cy1" -le "$y1" ] ||
    fail "the close button ($cx0 $cy0 $cx1 $cy1) is outside the body ($x0 $y0 $x1 $y1)" || return
  [ "$((y1 - y0))" -ge $((height - 120 - 1)) ] || fail "the details window is $((y1 - y0)) px tall at $height"
}
row_wide_enough() {
  local x0 y0 x1 y1
  read -r x0 y0 x1 y1 < <(kerno_rect channel-0)
  [ $((x1 - x0)) -ge 241 ] || fail "a Live TV row is $((x1 - x0)) px wide at 960 x 600"
}
body_width_is() {
  local x0 y0 x1 y1
  read -r x0 y0 x1 y1 < <(kerno_rect details-body)
  [ $((x1 - x0)) -ge $(($1 - 1)) ] && [ $((x1 - x0)) -le $(($1 + 1)) ] || fail "the details body is $((x1 - x0)) px wide, not $1"
}
close_details() {
  local mark
  mark=$(kerno_report_lines)
  click_when_still details-close
  kerno_wait_after "$mark" '^dialog none$' 30
}
# Where the first episode row stands below the top of the episode list (negative: scrolled past it).
first_episode_offset() {
  local lx0 ly0 lx1 ly1 x0 y0 x1 y1
  read -r lx0 ly0 lx1 ly1 < <(kerno_rect episode-list)
  read -r x0 y0 x1 y1 < <(kerno_rect episode-0)
  echo $((y0 - ly0))
}
first_episode_at_top() {
  local offset
  offset=$(first_episode_offset)
  [ "${offset#-}" -le 1 ] || fail "the first episode is $offset px from the list's top"
}
first_episode_scrolled_away() {
  [ "$(first_episode_offset)" -lt -50 ] || fail "the episode list did not scroll"
}
# Turns the wheel down over the episode list until its first row is out of sight.
scroll_episodes() {
  local x0 y0 x1 y1
  read -r x0 y0 x1 y1 < <(kerno_rect episode-list)
  xdotool mousemove --window "$window" $(((x0 + x1) / 2)) $(((y0 + y1) / 2)) click --repeat 3 --delay 60 5
  kerno_until_holds 20 first_episode_scrolled_away
}
# Whether the item ROW lies within the list LIST, up and down (a selectable
# row's rectangle takes in half the spacing around it: 4 px).
row_within() {
  local lx0 ly0 lx1 ly1 x0 y0 x1 y1
  read -r lx0 ly0 lx1 ly1 < <(kerno_rect "$2")
  read -r x0 y0 x1 y1 < <(kerno_rect "$1")
  [ "$y0" -ge $((ly0 - 5)) ] && [ "$y1" -le $((ly1 + 5)) ]
}
within() { row_within "$1" "$2" || fail "$1 ($(kerno_rect "$1")) is outside $2 ($(kerno_rect "$2"))"; }
# Screenshots of every page at the window's size, named with SUFFIX.
every_page() {
  local suffix=$1 page
  for page in Home Live_TV Movies Series Favorites Recently_watched Playlists Settings; do
    kerno_click "nav-$page"
    kerno_shot "$artifacts/page-$page-$suffix.png"
  done
}
# A click where nothing reacts (the page title): closes an open menu.
click_title() { xdotool mousemove --window "$window" 300 30 click 1; }

kerno_start "$binary" "$work/data" "$artifacts/report.txt"
kerno_wait_for '^event catalog fresh ' 60
window=$(kerno_window_id)

# 1. Search, then double-click the first channel found: Storm Watch plays, no other.
kerno_click search
xdotool type --delay 60 storm
kerno_wait_for '^event search storm$' 30
kerno_wait_for '^rect search-channel-1 ' 30
kerno_shot "$artifacts/search-storm.png"
kerno_click search-channel-0 1 2
kerno_wait_for '^event play live:1070$' 30
kerno_wait_for '^screen Browse Live$' 30
kerno_until_holds 20 opened_is "$(stream 1070)"
kerno_until_holds 20 history_leads_with live:1070
[ "$(plays)" -eq 1 ] || fail "$(plays) play requests for one double click"
kerno_shot "$artifacts/search-double-click.png"

# 2. One Escape empties the search while its field has the keyboard.
kerno_click search
xdotool type --delay 60 zzz
kerno_wait_for '^event search zzz$' 30
mark=$(kerno_report_lines)
xdotool key Escape
kerno_wait_after "$mark" '^event search $' 30
kerno_wait_quiet
[ "$(grep '^event search' "$KERNO_REPORT" | tail -n 1)" = "event search " ] || fail "the search text came back"
kerno_shot "$artifacts/search-escaped.png"

# 3. The star of a Live TV row saves the favourite at once.
kerno_click search
xdotool type --delay 60 "storm sport"
kerno_wait_for '^event search storm sport$' 30
read -r x0 y0 x1 y1 < <(kerno_rect channel-0)
xdotool mousemove --window "$window" $((x1 - 24)) $(((y0 + y1) / 2)) click 1
kerno_wait_for '^notice Info Added “Storm Sport” to favorites$' 30
kerno_until_holds 10 favourite_saved live:1110
mark=$(kerno_report_lines)
kerno_click search
xdotool key Escape
kerno_wait_after "$mark" '^event search $' 30

# 4. A double click on the favourite plays that channel, not the row that
# Live TV puts under the pointer.
kerno_click nav-Favorites
kerno_wait_for '^rect favorite-0 ' 30
kerno_shot "$artifacts/favorites.png"
mark=$(kerno_report_lines)
click_when_still favorite-0  # a single click shows it in Live TV
kerno_wait_after "$mark" '^screen Browse Live$' 30
[ "$(plays)" -eq 1 ] || fail "a single click on a favourite played"
mark=$(kerno_report_lines)
kerno_click nav-Favorites
kerno_wait_after "$mark" '^screen Favorites$' 30
mark=$(kerno_report_lines)
kerno_click favorite-0 1 2
kerno_wait_after "$mark" '^event play live:1110$' 30
kerno_until_holds 20 opened_is "$(printf '%s\n%s' "$(stream 1070)" "$(stream 1110)")"
kerno_until_holds 20 history_leads_with live:1110
[ "$(plays)" -eq 2 ] || fail "$(plays) play requests after two double clicks"

# 5. The right-click menus of Movies and Live TV lie inside their frames.
kerno_click nav-Movies
kerno_wait_for '^rect card-0 ' 30
kerno_click card-0 3
kerno_wait_for '^rect menu-card-menu ' 30
kerno_until_holds 10 menu_holds menu-card-menu menu-play menu-copy
kerno_shot "$artifacts/menu-movies.png"
click_title
kerno_click nav-Live_TV
kerno_wait_for '^rect channel-2 ' 30
kerno_click channel-2 3
kerno_wait_for '^rect menu-item-menu ' 30
kerno_until_holds 10 menu_holds menu-item-menu menu-play menu-copy
kerno_shot "$artifacts/menu-live.png"
click_title

# 6. The details window at 1280 x 740, its ✖ clicked.
mark=$(kerno_report_lines)
kerno_click nav-Movies
kerno_wait_after "$mark" '^screen Browse Movie$' 30
details_fit 1280 740
kerno_shot "$artifacts/details-1280.png"
close_details
every_page 1280

# 7. The smallest window: 960 x 600.
xdotool windowsize "$window" 960 600
kerno_until_holds 30 test "$(xwininfo -id "$window" | awk '/Width:/ {print $2}')" = 960
mark=$(kerno_report_lines)
kerno_click nav-Movies
kerno_wait_after "$mark" '^screen Browse Movie$' 30
details_fit 960 600
kerno_shot "$artifacts/details-960.png"
close_details
mark=$(kerno_report_lines)
kerno_click nav-Series
kerno_wait_after "$mark" '^screen Browse Series$' 30
mark=$(kerno_report_lines)
click_when_still card-0
kerno_wait_after "$mark" '^rect episode-3 ' 30
read -r x0 y0 x1 y1 < <(kerno_rect details-body)
inside_window "$((x0 - 26)) $((y0 - 26)) $((x1 + 26)) $((y1 + 26))" 960 600 "the series window"
kerno_until_holds 20 within episode-3 episode-list
kerno_shot "$artifacts/details-series-960.png"
# The backdrop dims the page to the window's edge: no frame around it.
edge=$("$convert" "$artifacts/details-series-960.png" -format '%[pixel:p{0,300}]' info:)
inside=$("$convert" "$artifacts/details-series-960.png" -format '%[pixel:p{4,300}]' info:)
[ "$edge" = "$inside" ] || fail "the backdrop's edge is $edge, beside it $inside"
# Another season starts at its first episode, and so does another series.
kerno_until_holds 20 first_episode_at_top
scroll_episodes
click_when_still season-2
kerno_until_holds 20 first_episode_at_top
scroll_episodes
close_details
mark=$(kerno_report_lines)
click_when_still card-1
kerno_wait_after "$mark" '^rect episode-0 ' 30
kerno_until_holds 20 first_episode_at_top
kerno_shot "$artifacts/details-second-series-960.png"
close_details
every_page 960
inside_window "$(kerno_rect player-status-line)" 960 600 "the sidebar's player line"

# A Live TV row has room for its number, logo and 20 characters of its name:
# a compact row is 112 px besides its name, and 20 characters take 130 px.
mark=$(kerno_report_lines)
kerno_click nav-Live_TV
kerno_wait_after "$mark" '^screen Browse Live$' 30
kerno_until_holds 20 row_wide_enough
kerno_shot "$artifacts/live-tv-960.png"

# The switcher with 15 playlists: inside the window, the last ones reached with the wheel.
kerno_click playlist-selector
kerno_wait_for '^rect switcher-add ' 30
for name in menu-playlist-switcher switcher-list switcher-add switcher-manage; do
  kerno_until_holds 10 inside_window "$(kerno_rect "$name")" 960 600 "$name"
done
row_within switcher-15 switcher-list && fail "the last playlist shows without scrolling"
read -r x0 y0 x1 y1 < <(kerno_rect switcher-list)
for _ in $(seq 10); do
  row_within switcher-15 switcher-list && break
  xdotool mousemove --window "$window" $(((x0 + x1) / 2)) $(((y0 + y1) / 2)) click --repeat 2 --delay 60 5
  sleep 0.3
done
kerno_until_holds 10 within switcher-15 switcher-list
kerno_shot "$artifacts/switcher-960.png"
mark=$(kerno_report_lines)
kerno_click switcher-manage
kerno_wait_after "$mark" '^screen Playlists$' 30

# Escape closes the switcher and a row's menu; a click on the Playlists entry
# below the open switcher closes it and does nothing else.
mark=$(kerno_report_lines)
kerno_click nav-Live_TV
kerno_wait_after "$mark" '^screen Browse Live$' 30
# Opens a menu with a click of BUTTON (1 left, 3 right) on NAME; the pointer
# rests there first, and a press lost on a busy machine is made again.
open_menu() {
  local name=$1 button=${2:-1} mark deadline
  for _ in 1 2 3; do
    mark=$(kerno_report_lines)
    # shellcheck disable=SC2046
    xdotool mousemove --window "$window" $(kerno_item_centre "$name")
    sleep 0.3
    xdotool click "$button"
    deadline=$((SECONDS + 10))
    while [ $SECONDS -lt $deadline ]; do
      tail -n +"$((mark + 1))" "$KERNO_REPORT" | grep -q '^event menu open$' && return 0
      sleep 0.05
    done
  done
  fail "no menu opened on $name"
}
escape_closes() {
  local mark
  mark=$(kerno_report_lines)
  xdotool key Escape
  kerno_wait_after "$mark" '^event menu none$' 30
}
list_offset() { grep '^event channel-list-offset ' "$KERNO_REPORT" | tail -n 1 | cut -d' ' -f3; }
scrolled() { [ "$(list_offset)" -gt 2000 ] || fail "the channel list is at $(list_offset)"; }
at_top() { [ "$(list_offset)" = 0 ] || fail "the channel list is at $(list_offset), not at its top"; }
open_menu playlist-selector
escape_closes
open_menu playlist-selector
mark=$(kerno_report_lines)
kerno_click nav-Playlists
kerno_wait_after "$mark" '^event menu none$' 30
kerno_wait_quiet
tail -n +"$((mark + 1))" "$KERNO_REPORT" | grep -E '^screen |^event catalog ' &&
  fail "a click outside the switcher did more than close it"
# From the top of the list (Live TV shows the favourite played above).
kerno_click_until category-all '^event channel-list-offset 0$'
open_menu channel-2 3
kerno_shot "$artifacts/menu-live-960.png"
escape_closes

# Live TV scrolled far down; another playlist shows it from its first channel.
read -r x0 y0 x1 y1 < <(kerno_rect channel-2)
for _ in $(seq 20); do
  [ "$(list_offset)" -gt 2000 ] && break
  xdotool mousemove --window "$window" $(((x0 + x1) / 2)) $(((y0 + y1) / 2)) click --repeat 5 --delay 40 5
  sleep 0.3
done
kerno_until_holds 10 scrolled
open_menu playlist-selector
kerno_wait_for '^rect switcher-2 ' 30
mark=$(kerno_report_lines)
kerno_click switcher-2
kerno_wait_after "$mark" '^event catalog ' 60
kerno_until_holds 20 at_top
kerno_shot "$artifacts/live-tv-after-switch-960.png"

kerno_close "$probe"
[ "$KERNO_STATUS" -eq 0 ] || fail "the program exited with $KERNO_STATUS"
echo "pages: ok"
