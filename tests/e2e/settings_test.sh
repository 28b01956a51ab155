#!/usr/bin/env bash
# The settings page in the real window: the player choice, a chosen program's
# path and the playlist options are saved to library.json at once and are
# still there after a restart; "Browse…" on a computer without a file chooser
# says so; the pairing card, waiting for a service that does not answer, says
# it tries again and speaks of no link field; clearing the watch history asks
# first, and both clear actions say so when done. Screenshots stay in the
# artefact folder.
# Usage: settings_test.sh KERNO_BINARY X11_PROBE FAKE_PROVIDER ARTIFACT_DIR
set -uo pipefail
binary=$1 probe=$2 fake_provider=$3 artifacts=$4
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/provider.sh"

kerno_prepare "$artifacts"

mkdir "$work/provider"
cd "$work/provider" || exit 1
echo '{"user_info":{"auth":1,"status":"Active","exp_date":"1900000000","max_connections":"1","active_cons":"0"}}' >player_api.json
echo '[{"category_id":"1","category_name":"News"}]' >get_live_categories.json
echo '[{"stream_id":11,"name":"One","category_id":"1"}]' >get_live_streams.json
echo '[]' >get_vod_categories.json
echo '[{"stream_id":21,"name":"A film","category_id":"2"}]' >get_vod_streams.json
echo '[]' >get_series_categories.json
echo '[]' >get_series.json
cd - >/dev/null || exit 1
provider_start "$fake_provider" "$work/provider"

entry() {
  echo "{\"playlist\": $1, \"item\": {\"key\": \"live-$2\", \"kind\": \"Live\", \"name\": \"$3\", \"logo\": \"\", \"group\": \"News\", \"url\": \"http://127.0.0.1:9/$2.ts\", \"stream_id\": $2, \"series_id\": null, \"rating\": \"\", \"year\": \"\", \"plot\": \"\", \"number\": 0}, \"at\": 1700000000, \"subtitle\": \"\"}"
}

mkdir "$work/data"
cat >"$work/data/library.json" <<JSON
{
  "playlists": [
    {"id": 1, "name": "Loopback TV",
     "source": {"type": "Xtream", "server": "http://127.0.0.1:$port", "username": "user", "password": "pass"},
     "added_at": 1700000000, "account": null},
    {"id": 2, "name": "Other TV",
     "source": {"type": "M3uUrl", "url": "http://127.0.0.1:9/list.m3u"}, "added_at": 1700000000, "account": null}
  ],
  "active": 1,
  "favorites": [],
  "recent": [$(entry 1 11 One), $(entry 2 12 Two)],
  "settings": {
    "player": "Auto", "custom_player": "", "auto_refresh": true, "volume": 100.0, "sub_lang": "",
    "subs_off": false, "audio_lang": "", "sub_scale": 1.0, "live_ts_only": false
  },
  "next_id": 3, "device_secret": "", "device": null, "remote_applied_at": 0
}
JSON
library="$work/data/library.json"

# Waits until library.json matches the extended REGEX.
library_has() {
  local pattern=$1 what=$2
  local deadline=$((SECONDS + 15))
  until grep -Eq "$pattern" "$library"; do
    [ $SECONDS -lt $deadline ] || fail "library.json: $what"
    sleep 0.05
  done
}

# Scrolls the page until the item NAME lies inside the window: down, or up
# when the item was last seen above the window. A card outside the window is
# not drawn, so its last reported place may be old: only a place reported
# after a scroll counts, or one that stayed put while the page could not
# scroll further.
scroll_to() {
  local name=$1 id rect y0 y1 lines before still=0 wheel
  id=$(kerno_window_id)
  kerno_wait_for "^rect $name " 30
  for _ in $(seq 40); do
    before=$(grep -c "^rect $name " "$KERNO_REPORT")
    wheel=5
    [ "$(grep -E "^rect $name " "$KERNO_REPORT" | tail -n 1 | awk '{print int($4)}')" -lt 70 ] && wheel=4
    xdotool mousemove --window "$id" 800 400 click --repeat 2 --delay 30 "$wheel" || fail "could not scroll"
    sleep 0.4
    lines=$(grep -c "^rect $name " "$KERNO_REPORT")
    rect=$(grep -E "^rect $name " "$KERNO_REPORT" | tail -n 1)
    y0=$(awk '{print int($4)}' <<<"$rect")
    y1=$(awk '{print int($6)}' <<<"$rect")
    if [ "$y0" -ge 70 ] && [ "$y1" -le 738 ]; then
      [ "$lines" -gt "$before" ] && return 0
      still=$((still + 1))
      [ "$still" -ge 3 ] && return 0
    fi
  done
  fail "$name never came into view"
}


# 1. Change the settings. No file chooser on the program's PATH, and a pairing
# service that refuses every connection.
mkdir -p "$work/no-chooser"
PATH="$work/no-chooser" KERNO_TEST_SERVICE_BASE="http://127.0.0.1:9" \
  kerno_start "$binary" "$work/data" "$artifacts/change-report.txt"
kerno_wait_for '^event catalog fresh ' 60
kerno_click nav-Settings
kerno_wait_for '^screen Settings$'
sleep 1
kerno_shot --now settings-before
# The pairing card, after a sync that got no answer.
kerno_wait_for '^event pairing-note No answer yet: trying again every few seconds. This needs an internet connection.$'
grep -q '^event pairing-note .*paste your link' "$KERNO_REPORT" && fail "the settings page's pairing card speaks of a link field"

scroll_to player-Vlc
click_when_still player-Vlc
library_has '"player": *"Vlc"' "the VLC choice was not saved"
scroll_to player-Custom
click_when_still player-Custom
library_has '"player": *"Custom"' "the custom choice was not saved"
scroll_to custom-player-path
click_when_still custom-player-path
xdotool type --delay 40 "/usr/bin/true" || fail "could not type the program"
library_has '"custom_player": *"/usr/bin/true"' "the typed program was not saved"
scroll_to custom-player-browse
click_when_still custom-player-browse
kerno_wait_for "^notice Info No file chooser is installed. Type the video player's path instead.\$"
scroll_to auto-refresh
click_when_still auto-refresh
kerno_shot --now after-auto-refresh
library_has '"auto_refresh": *false' "the automatic update box was not saved"
scroll_to live-hls
click_when_still live-hls
library_has '"live_ts_only": *true' "the HLS box was not saved"
sleep 0.5
kerno_shot --now settings-changed

# 2. Clear the watch history of both playlists, after the question.
scroll_to clear-watch-history
click_when_still clear-watch-history
kerno_wait_for '^rect confirm-clear-history '
sleep 0.5
kerno_shot --now clear-history-question
grep -Eq '"name": *"Two"' "$library" || fail "the history went before the answer"
click_when_still confirm-clear-history
kerno_wait_for '^notice Info Watch history cleared$'
library_has '"recent": *\[\]' "the history of every playlist was not cleared"

# 3. Clear the saved playlist data.
[ -s "$work/data/cache/playlist-1.json" ] || fail "no cache to clear"
scroll_to clear-playlist-data
click_when_still clear-playlist-data
kerno_wait_for '^notice Info Saved playlist data cleared$'
[ -e "$work/data/cache/playlist-1.json" ] && fail "the cache is still there"
sleep 0.3
kerno_shot --now settings-cleared
scroll_to check-for-updates
sleep 0.3
kerno_shot --now settings-bottom
kerno_close "$probe"
[ "$KERNO_STATUS" -eq 0 ] || fail "exit status ${KERNO_STATUS}"

# 4. After a restart the settings are as they were left.
kerno_start "$binary" "$work/data" "$artifacts/restart-report.txt"
kerno_wait_for '^event catalog fresh ' 60
kerno_click nav-Settings
kerno_wait_for '^screen Settings$'
kerno_wait_for '^rect custom-player-path '  # the program row shows: "Another program" is still chosen
sleep 1
kerno_shot --now settings-after-restart
kerno_close "$probe"
for pattern in '"player": *"Custom"' '"custom_player": *"/usr/bin/true"' '"auto_refresh": *false' \
  '"live_ts_only": *true' '"recent": *\[\]'; do
  grep -Eq "$pattern" "$library" || fail "after the restart library.json lacks $pattern"
done
echo "passed"
