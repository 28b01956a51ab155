#!/usr/bin/env bash
# The window's frame around the pages: screenshots with an empty library and
# with a catalogue loaded from a provider on loopback, checked where the
# palette is certain (panel fills, the top bar's rule, the brand mark, the add
# button), then a clean exit. The screenshots stay in the artefact folder.
# Usage: look_test.sh KERNO_BINARY X11_PROBE FAKE_PROVIDER ARTIFACT_DIR
set -uo pipefail
binary=$1 probe=$2 fake_provider=$3 artifacts=$4
# The vendor's services stay on loopback: a closed port until the fake provider runs.
export KERNO_TEST_SERVICE_BASE="http://127.0.0.1:9"
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/provider.sh"
convert=$(command -v convert-im6.q16 || command -v convert)

mkdir -p "$artifacts"

pixel() { "$convert" "$1" -format "%[pixel:p{$2,$3}]" info: | sed 's/^srgb/rgb/'; }
expect_pixel() {
  local shot=$1 x=$2 y=$3 want=$4 what=$5 got
  got=$(pixel "$shot" "$x" "$y")
  [ "$got" = "$want" ] || fail "$what at ($x,$y) is $got, expected $want"
}
# Whether the pixel's blue channel is at least the given value (the violet-blue accents).
expect_blue() {
  local shot=$1 x=$2 y=$3 least=$4 what=$5 got blue
  got=$(pixel "$shot" "$x" "$y")
  blue=$(sed -E 's/.*,([0-9]+)\)$/\1/' <<<"$got")
  [ "${blue:-0}" -ge "$least" ] || fail "$what at ($x,$y) is $got"
}

# What holds on every screen of the frame.
check_frame() {
  local shot=$1 id geometry width height
  id=$(kerno_window_id)
  geometry=$(xwininfo -id "$id")
  width=$(awk '/Width:/ {print $2}' <<<"$geometry")
  height=$(awk '/Height:/ {print $2}' <<<"$geometry")
  [ "$width" = 1280 ] && [ "$height" = 740 ] || fail "window is ${width}x${height}, expected 1280x740"
  import -window "$id" "$shot" || fail "no screenshot"
  expect_pixel "$shot" 5 400 "rgb(12,18,46)" "the sidebar's fill"
  expect_pixel "$shot" 235 700 "rgb(12,18,46)" "the sidebar's fill"
  expect_pixel "$shot" 300 4 "rgb(10,15,39)" "the top bar's fill"
  expect_pixel "$shot" 800 65 "rgb(41,51,106)" "the top bar's rule"
  expect_pixel "$shot" 900 600 "rgb(10,15,39)" "the central panel's fill"
  # The brand mark: the icon's accent square at the sidebar's top left.
  expect_blue "$shot" 18 50 200 "the brand mark"
}

# 1. An empty library.
mkdir "$work/empty"
kerno_start "$binary" "$work/empty" "$artifacts/empty-report.txt"
kerno_wait_for '^screen Home$' 60
sleep 2
check_frame "$artifacts/empty-library.png"
# "➕  Add your playlist": the gradient button under the brand header.
expect_blue "$artifacts/empty-library.png" 30 110 200 "the add button"
kerno_close "$probe"
[ "$KERNO_STATUS" -eq 0 ] || fail "exit status ${KERNO_STATUS} with an empty library"

# 2. A catalogue from a provider on loopback.
mkdir "$work/provider"
cd "$work/provider" || exit 1
echo '{"user_info":{"auth":1,"status":"Active","exp_date":"1900000000","max_connections":"1","active_cons":"0"}}' >player_api.json
echo '[{"category_id":"1","category_name":"News"},{"category_id":"2","category_name":"ニュース"}]' >get_live_categories.json
echo '[{"stream_id":11,"name":"One","category_id":"1"},{"stream_id":12,"name":"東京テレビ","category_id":"2"},{"stream_id":13,"name":"قناة","category_id":"2"}]' >get_live_streams.json
echo '[{"category_id":"3","category_name":"Films"}]' >get_vod_categories.json
echo '[{"stream_id":21,"name":"A film","category_id":"3","rating":"7.5"}]' >get_vod_streams.json
echo '[]' >get_series_categories.json
echo '[{"series_id":31,"name":"A show"}]' >get_series.json
cd - >/dev/null || exit 1
provider_start "$fake_provider" "$work/provider"

mkdir "$work/loaded"
cat >"$work/loaded/library.json" <<JSON
{
  "playlists": [
    {
      "id": 1,
      "name": "Loopback TV",
      "source": {"type": "Xtream", "server": "http://127.0.0.1:$port", "username": "user", "password": "pass"},
      "added_at": 1700000000,
      "account": null
    }
  ],
  "active": 1,
  "favorites": [],
  "recent": [],
  "settings": {
    "player": "Auto", "custom_player": "", "auto_refresh": true, "volume": 100.0, "sub_lang": "",
    "subs_off": false, "audio_lang": "", "sub_scale": 1.0, "live_ts_only": false
  },
  "next_id": 2,
  "device_secret": "",
  "device": null,
  "remote_applied_at": 0
}
JSON
kerno_start "$binary" "$work/loaded" "$artifacts/loaded-report.txt"
kerno_wait_for '^event catalog (fresh|cached) ' 60
# Two frames after the catalogue went in (its names' glyphs load in the
# first), then a moment for the last swap to reach the screen.
event_line=$(grep -n '^event catalog ' "$KERNO_REPORT" | head -n 1 | cut -d: -f1)
deadline=$((SECONDS + 30))
until [ "$(tail -n +"$event_line" "$KERNO_REPORT" | grep -c '^frame ')" -ge 2 ]; do
  [ $SECONDS -lt $deadline ] || fail "no frame after the catalogue"
  sleep 0.05
done
sleep 0.5
check_frame "$artifacts/loaded-catalogue.png"
# The playlist selector card (SURFACE) where the add button stood.
expect_pixel "$artifacts/loaded-catalogue.png" 120 136 "rgb(21,29,69)" "the playlist card"
# Idle with a catalogue on screen: no frames without a reason.
frames_before=$(kerno_frames)
sleep 3
idle_frames=$(($(kerno_frames) - frames_before))
echo "idle 3 s with a catalogue: ${idle_frames} frames" | tee "$artifacts/measurements.txt"
[ "$idle_frames" -le 5 ] || fail "${idle_frames} frames drawn in 3 s without input"
kerno_close "$probe"
[ "$KERNO_STATUS" -eq 0 ] || fail "exit status ${KERNO_STATUS} with a loaded catalogue"
grep -q '^event exit$' "$KERNO_REPORT" || fail "the program did not reach its normal end"
# The catalogue's Japanese and Arabic names, the icons: every character had a glyph.
! grep -h '^event glyph-missing ' "$artifacts"/*-report.txt || fail "characters without a glyph"
echo "passed"
