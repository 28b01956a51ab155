#!/usr/bin/env bash
# The library pages in the real program against a provider on loopback, with
# the real libmpv playing a small file: the Home page counts the loaded
# catalogue; typing a movie's name in the search shows it; a series found by
# the search opens with its seasons; starred, it shows among the favourite
# series; one of its episodes plays from the details window and then leads
# the history with its season subtitle; its remove mark empties the history.
# Screenshots stay in the artefact folder.
# Usage: library_pages_test.sh KERNO_BINARY X11_PROBE FAKE_PROVIDER ARTIFACT_DIR
set -uo pipefail
binary=$1 probe=$2 fake_provider=$3 artifacts=$4
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/provider.sh"
kerno_prepare "$artifacts" ffmpeg

mkdir -p "$work/provider/series/user/pass"
cd "$work/provider" || exit 1
echo '{"user_info":{"auth":1,"status":"Active","exp_date":"1900000000","max_connections":"1","active_cons":"0"}}' >player_api.json
echo '[{"category_id":"1","category_name":"News"},{"category_id":"2","category_name":"Sport"}]' >get_live_categories.json
echo '[{"stream_id":11,"name":"One","category_id":"1"},{"stream_id":12,"name":"Two","category_id":"1"},
      {"stream_id":13,"name":"Three","category_id":"2"}]' >get_live_streams.json
echo '[{"category_id":"3","category_name":"Films"}]' >get_vod_categories.json
echo '[{"stream_id":21,"name":"Blue Harbour","category_id":"3","rating":"7.5"},
      {"stream_id":22,"name":"Red Desert","category_id":"3","rating":"6"}]' >get_vod_streams.json
echo '[{"category_id":"4","category_name":"Drama"}]' >get_series_categories.json
echo '[{"series_id":31,"name":"Night Shift","category_id":"4","rating":"8"}]' >get_series.json
cat >get_series_info.json <<'JSON'
{"info":{"plot":"Doctors at night.","genre":"Drama","releaseDate":"2019-03-01"},
 "episodes":{"1":[{"id":"3101","episode_num":1,"title":"Arrival","container_extension":"mkv","info":{"duration":"00:44:00"}}],
             "2":[{"id":"3201","episode_num":1,"title":"Return","container_extension":"mkv"},
                  {"id":"3202","episode_num":2,"title":"","container_extension":"mkv"}]}}
JSON
# The episode that plays: the test pattern, whose yellow bar shows in the picture.
ffmpeg -v error -y -f lavfi -i testsrc=size=640x360:rate=25 -t 60 -c:v libx264 -preset ultrafast \
  series/user/pass/3202.mkv || fail "ffmpeg could not make the episode"
cd - >/dev/null || exit 1

provider_start "$fake_provider" "$work/provider"

mkdir "$work/data"
cat >"$work/data/library.json" <<JSON
{
  "playlists": [
    {"id": 1, "name": "Loopback TV",
     "source": {"type": "Xtream", "server": "http://127.0.0.1:$port", "username": "user", "password": "pass"},
     "added_at": 1700000000, "account": null}
  ],
  "active": 1,
  "favorites": [],
  "recent": [],
  "settings": {"player": "Auto", "custom_player": "", "auto_refresh": true, "volume": 100.0, "sub_lang": "",
               "subs_off": false, "audio_lang": "", "sub_scale": 1.0, "live_ts_only": false},
  "next_id": 2, "device_secret": "", "device": null, "remote_applied_at": 0
}
JSON

# What the library file holds, without spaces; checks for kerno_until_holds.
saved() { tr -d ' \n' <"$work/data/library.json"; }
favourite_saved() { saved | grep -q '"favorites":\[{"playlist":1' || fail "the series was not saved as a favourite"; }
history_empty() { saved | grep -q '"recent":\[\]' || fail "the history entry was not removed and saved"; }
# Empties the top bar's search.
clear_search() {
  kerno_click search
  xdotool key End
  xdotool key --repeat 12 --delay 30 BackSpace
}

kerno_start "$binary" "$work/data" "$artifacts/report.txt"
kerno_wait_for '^event catalog fresh 6$' 60

# Home counts what the provider gave.
kerno_wait_for '^rect home-live-count-3 ' 30
kerno_wait_for '^rect home-movies-count-2 ' 30
kerno_wait_for '^rect home-series-count-1 ' 30
kerno_shot home

# Typing a movie's name in the top bar's search shows it, and only it.
kerno_click search
xdotool type --delay 60 "harbour"
kerno_wait_for '^rect search-result-Blue_Harbour ' 30
grep -q '^rect search-result-Red_Desert ' "$KERNO_REPORT" && fail "a movie that does not match was shown"
kerno_shot search

# A series found by the search opens with its seasons as tabs.
clear_search
xdotool type --delay 60 "night"
kerno_wait_for '^rect search-result-Night_Shift ' 30
kerno_shot search-series
click_when_still search-result-Night_Shift
kerno_wait_for '^rect season-1 ' 30
kerno_wait_for '^rect season-2 ' 30
kerno_shot series-details

# Starred from the window, it is saved among the favourites.
click_when_still details-favorite
kerno_until_holds 30 favourite_saved

# Season 2's untitled second episode plays: the test pattern shows.
click_when_still season-2
kerno_wait_for '^rect episode-1 ' 30
kerno_shot season-2
mark=$(kerno_report_lines)
click_when_still episode-1
kerno_wait_after "$mark" '^screen Player$' 30
found=""
for _ in $(seq 150); do
  kerno_shot --now episode-playing
  if kerno_is_yellow "$artifacts/episode-playing.png" 700 300; then found=1; break; fi
  sleep 0.2
done
[ -n "$found" ] || fail "no video pixels while the episode plays"

# Leave the player: the mini player floats over the page, its shadow
# darkening the page below its frame; then stop it.
mark=$(kerno_report_lines)
xdotool key Escape
kerno_wait_after "$mark" '^event mini-player shown$' 30
shadow_below_mini_player() {
  local x0 y0 x1 y1 convert blue
  read -r x0 y0 x1 y1 < <(kerno_rect mini-frame)
  kerno_shot mini-player
  convert=$(command -v convert-im6.q16 || command -v convert)
  blue=$("$convert" "$artifacts/mini-player.png" -format "%[fx:int(255*p{$(((x0 + x1) / 2)),$((y1 + 6))}.b)]" info:)
  # The page's fill is (10,15,39): darker there means the shadow shows.
  [ "${blue:-99}" -le 34 ] || fail "no shadow below the mini player (blue $blue)"
}
kerno_until_holds 20 shadow_below_mini_player
read -r x y < <(kerno_item_centre mini-video)
xdotool mousemove --window "$(kerno_window_id)" "$x" "$y"
kerno_wait_after "$mark" '^rect mini-stop ' 30
mark=$(kerno_report_lines)
kerno_click mini-stop
kerno_wait_after "$mark" '^event mini-player hidden$' 30
clear_search

# The favourite series is on the Favorites page under Series.
kerno_click nav-Favorites
kerno_click favorites-Series
kerno_wait_for '^rect favorite-card-0 ' 30
kerno_shot favorites

# The episode leads the history, with its season subtitle.
kerno_click nav-Recently_watched
kerno_wait_for '^rect history-0-Night_Shift_·_S02E02-Season_2_·_Episode_2 ' 30
grep -q '^rect history-1' "$KERNO_REPORT" && fail "the history holds more than the episode"
kerno_shot history

# Its remove mark takes it out, saves, and the empty history shows.
read -r x0 y0 x1 y1 < <(grep -E '^rect history-0 ' "$KERNO_REPORT" | tail -n 1 | awk '{ print int($3), int($4), int($5), int($6) }')
mark=$(kerno_report_lines)
xdotool mousemove --window "$(kerno_window_id)" $((x1 - 26)) $(((y0 + y1) / 2)) click 1
kerno_until_holds 30 history_empty
kerno_wait_after "$mark" '^rect history-empty ' 30
kerno_shot history-empty

kerno_close "$probe"
[ "$KERNO_STATUS" -eq 0 ] || fail "the program exited with $KERNO_STATUS"
echo "library pages: ok"
