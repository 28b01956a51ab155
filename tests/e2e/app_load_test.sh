#!/usr/bin/env bash
# The program loads the active Xtream Codes playlist from a provider on
# loopback, caches it, and exits cleanly when its window is closed; a damaged
# library starts the program on the default library and is kept aside.
# Usage: app_load_test.sh KERNO_BINARY X11_PROBE FAKE_PROVIDER ARTIFACT_DIR
set -uo pipefail
binary=$1 probe=$2 fake_provider=$3 artifacts=$4
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/provider.sh"

mkdir -p "$artifacts"

# A small provider: two channels, one movie, one series.
mkdir "$work/provider"
cd "$work/provider" || exit 1
echo '{"user_info":{"auth":1,"status":"Active","exp_date":"1900000000","max_connections":"1","active_cons":"0"}}' >player_api.json
echo '[{"category_id":"1","category_name":"News"}]' >get_live_categories.json
echo '[{"stream_id":11,"name":"One","category_id":"1"},{"stream_id":12,"name":"Two","category_id":"1"}]' >get_live_streams.json
echo '[{"category_id":"2","category_name":"Films"}]' >get_vod_categories.json
echo '[{"stream_id":21,"name":"A film","category_id":"2","rating":"7.5"}]' >get_vod_streams.json
echo '[]' >get_series_categories.json
echo '[{"series_id":31,"name":"A show"}]' >get_series.json
cd - >/dev/null || exit 1

provider_start "$fake_provider" "$work/provider"

library() {
  local port=${1:-$port}
  cat <<JSON
{
  "playlists": [
    {
      "id": 1,
      "name": "Loopback TV",
      "source": {
        "type": "Xtream",
        "server": "http://127.0.0.1:$port",
        "username": "user",
        "password": "pass"
      },
      "added_at": 1700000000,
      "account": null
    }
  ],
  "active": 1,
  "favorites": [],
  "recent": [],
  "settings": {
    "player": "Auto",
    "custom_player": "",
    "auto_refresh": true,
    "volume": 100.0,
    "sub_lang": "",
    "subs_off": false,
    "audio_lang": "",
    "sub_scale": 1.0,
    "live_ts_only": false
  },
  "next_id": 1,
  "device_secret": "",
  "device": null,
  "remote_applied_at": 0
}
JSON
}

# 1. The playlist loads from the provider and is cached.
mkdir "$work/data"
library >"$work/data/library.json"
kerno_start "$binary" "$work/data" "$artifacts/load-report.txt"
kerno_wait_for '^event catalog fresh 4$' 60
deadline=$((SECONDS + 30))
until [ -s "$work/data/cache/playlist-1.json" ] && [ -s "$work/data/sizes_1.txt" ]; do
  [ $SECONDS -lt $deadline ] || break
  sleep 0.05
done
[ -s "$work/data/cache/playlist-1.json" ] || fail "no cache/playlist-1.json"
[ -s "$work/data/sizes_1.txt" ] || fail "no sizes_1.txt"
grep -q '"name":"A film"' "$work/data/cache/playlist-1.json" || fail "the cache lacks the provider's movie"
grep -q '"status": "Active"' "$work/data/library.json" || fail "the account was not stored in the library"
kerno_close "$probe"
[ "$KERNO_STATUS" -eq 0 ] || fail "exit status ${KERNO_STATUS} after closing the window"
grep -q '^event exit$' "$KERNO_REPORT" || fail "the program did not reach its normal end"

# 2. A damaged library: the default library, the damaged file kept aside.
mkdir "$work/damaged"
printf '{ "playlists": [ this is not JSON' >"$work/damaged/library.json"
kerno_start "$binary" "$work/damaged" "$artifacts/damaged-report.txt"
kerno_wait_for '^screen Home$' 60
kerno_close "$probe"
[ "$KERNO_STATUS" -eq 0 ] || fail "exit status ${KERNO_STATUS} with a damaged library"
kept=$(ls "$work/damaged" | grep -E '^library\.json\.damaged-[0-9]+$' | head -n 1)
[ -n "$kept" ] || fail "the damaged library was not kept aside"
grep -q 'this is not JSON' "$work/damaged/$kept" || fail "the kept file lost its content"
grep -q '"playlists": \[\]' "$work/damaged/library.json" || fail "the default library was not written"
# 3. Closing the window while a load waits on a server that never answers:
# the program ends at once, without waiting for the job.
silent_server_start
mkdir "$work/waiting"
library "$silent_port" >"$work/waiting/library.json"
kerno_start "$binary" "$work/waiting" "$artifacts/waiting-report.txt"
kerno_wait_for '^screen Home$' 60
sleep 1
grep -q '^event catalog' "$KERNO_REPORT" && fail "a catalogue arrived from a server that never answers"
closing=$(date +%s%N)
kerno_close "$probe"
closing_ms=$((($(date +%s%N) - closing) / 1000000))
[ "$KERNO_STATUS" -eq 0 ] || fail "exit status ${KERNO_STATUS} when closing during a load"
grep -q '^event exit$' "$KERNO_REPORT" || fail "the program did not reach its normal end during a load"
echo "closed during a load in ${closing_ms} ms"
echo "passed"
