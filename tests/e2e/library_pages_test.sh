#!/usr/bin/env bash
# The library pages in the real program against a provider on loopback: the
# Home page counts the loaded catalogue, typing a movie's name in the search
# shows it, and a history entry
# is removed with its remove mark.
# Usage: library_pages_test.sh KERNO_BINARY X11_PROBE FAKE_PROVIDER ARTIFACT_DIR
set -uo pipefail
binary=$1 probe=$2 fake_provider=$3 artifacts=$4
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/provider.sh"

mkdir -p "$artifacts"
rm -f "$artifacts"/*.png

mkdir "$work/provider"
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
{"info":{"plot":"Doctors at night.","genre":"Drama"},
 "episodes":{"1":[{"id":"3101","episode_num":1,"title":"Arrival","container_extension":"mkv","info":{"duration":"00:44:00"}}],
             "2":[{"id":"3201","episode_num":1,"title":"Return","container_extension":"mkv"},
                  {"id":"3202","episode_num":2,"title":"","container_extension":"mkv"}]}}
JSON
cd - >/dev/null || exit 1

provider_start "$fake_provider" "$work/provider"

# One history entry to remove: an episode with its season subtitle.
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
  "recent": [
    {"playlist": 1, "at": 1700000000, "subtitle": "Season 1 · Arrival",
     "item": {"key": "episode:3101", "kind": "Series", "name": "Night Shift · S01E01", "logo": "", "group": "Drama",
              "url": "http://127.0.0.1:$port/series/user/pass/3101.mkv", "stream_id": null, "series_id": 31,
              "rating": "", "year": "", "plot": "", "number": 0}}
  ],
  "settings": {"player": "Auto", "custom_player": "", "auto_refresh": true, "volume": 100.0, "sub_lang": "",
               "subs_off": false, "audio_lang": "", "sub_scale": 1.0, "live_ts_only": false},
  "next_id": 2, "device_secret": "", "device": null, "remote_applied_at": 0
}
JSON

kerno_start "$binary" "$work/data" "$artifacts/report.txt"
kerno_wait_for '^event catalog fresh 6$' 60
id=$(kerno_window_id)

# Home counts what the provider gave.
kerno_wait_for '^rect home-live-count-3 ' 30
kerno_wait_for '^rect home-movies-count-2 ' 30
kerno_wait_for '^rect home-series-count-1 ' 30
sleep 0.5
import -display "$DISPLAY" -window root "$artifacts/home.png"

# Typing a movie's name in the top bar's search shows it.
kerno_click search
sleep 0.3
xdotool type --delay 60 "harbour"
kerno_wait_for '^rect search-result-Blue_Harbour ' 30
grep -q '^rect search-result-Red_Desert ' "$KERNO_REPORT" && fail "a movie that does not match was shown"
sleep 0.5
import -display "$DISPLAY" -window root "$artifacts/search.png"

# Empty the search again.
kerno_click search
xdotool key End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace
sleep 0.3

# The history shows the episode with its subtitle; its remove mark empties it.
kerno_click nav-Recently_watched
kerno_wait_for '^rect history-0-Night_Shift_·_S01E01-Season_1_·_Arrival ' 30
sleep 0.5
import -display "$DISPLAY" -window root "$artifacts/history.png"
read -r x0 y0 x1 y1 < <(grep -E '^rect history-0 ' "$KERNO_REPORT" | tail -n 1 | awk '{ print int($3), int($4), int($5), int($6) }')
xdotool mousemove --window "$id" $((x1 - 26)) $(((y0 + y1) / 2)) sleep 0.3 click 1
history_empty() { tr -d ' \n' <"$work/data/library.json" | grep -q '"recent":\[\]'; }
for _ in $(seq 200); do
  history_empty && break
  sleep 0.05
done
history_empty || fail "the history entry was not removed and saved"
sleep 0.5
import -display "$DISPLAY" -window root "$artifacts/history-empty.png"

kerno_close "$probe"
[ "$KERNO_STATUS" -eq 0 ] || fail "the program exited with $KERNO_STATUS"
echo "library pages: ok"
