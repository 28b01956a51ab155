#!/usr/bin/env bash
# Playlist names in every script the program must show: each one, made the
# active playlist, is drawn in the sidebar's playlist card with a real glyph
# for every character (the test report names any character no face has), and
# the card's screenshot is kept in the artefact folder.
# Usage: scripts_test.sh KERNO_BINARY X11_PROBE FAKE_PROVIDER ARTIFACT_DIR
set -uo pipefail
binary=$1 probe=$2 fake_provider=$3 artifacts=$4
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/provider.sh"
convert=$(command -v convert-im6.q16 || command -v convert)

mkdir -p "$artifacts"

# A catalogue whose names are in other scripts still, so that what the fonts
# hold does not depend on it.
mkdir "$work/provider"
cd "$work/provider" || exit 1
echo '{"user_info":{"auth":1,"status":"Active","exp_date":"1900000000","max_connections":"1","active_cons":"0"}}' >player_api.json
echo '[{"category_id":"1","category_name":"Новости"}]' >get_live_categories.json
echo '[{"stream_id":11,"name":"ΕΡΤ Ειδήσεις","category_id":"1"},{"stream_id":12,"name":"ช่อง 3","category_id":"1"}]' >get_live_streams.json
echo '[]' >get_vod_categories.json
echo '[]' >get_vod_streams.json
echo '[]' >get_series_categories.json
echo '[]' >get_series.json
cd - >/dev/null || exit 1
provider_start "$fake_provider" "$work/provider"

# Each name fits the card on one row.
names=(
  "日本語 한국어 ไทย"
  "Ελληνικά Кино 中文"
  "العربية עברית हिन्दी"
)
playlists=""
for i in "${!names[@]}"; do
  [ -n "$playlists" ] && playlists+=","
  playlists+="{\"id\":$((i + 1)),\"name\":\"${names[$i]}\",\"source\":{\"type\":\"Xtream\",\"server\":\"http://127.0.0.1:$port\",\"username\":\"user\",\"password\":\"pass\"},\"added_at\":1700000000,\"account\":null}"
done

for i in "${!names[@]}"; do
  run=$((i + 1))
  mkdir "$work/data-$run"
  cat >"$work/data-$run/library.json" <<JSON
{"playlists":[$playlists],
 "active":$run,"favorites":[],"recent":[],
 "settings":{"player":"Auto","custom_player":"","auto_refresh":true,"volume":100.0,"sub_lang":"","subs_off":false,"audio_lang":"","sub_scale":1.0,"live_ts_only":false},
 "next_id":4,"device_secret":"","device":null,"remote_applied_at":0}
JSON
  kerno_start "$binary" "$work/data-$run" "$artifacts/report-$run.txt"
  kerno_wait_for '^screen Home$' 60
  kerno_wait_for '^event catalog (fresh|cached) ' 60
  # A frame after the catalogue went in, then a moment for the swap to reach the screen.
  event_line=$(grep -n '^event catalog ' "$KERNO_REPORT" | head -n 1 | cut -d: -f1)
  deadline=$((SECONDS + 30))
  until [ "$(tail -n +"$event_line" "$KERNO_REPORT" | grep -c '^frame ')" -ge 2 ]; do
    [ $SECONDS -lt $deadline ] || fail "no frame after the catalogue"
    sleep 0.05
  done
  sleep 0.5
  shot="$artifacts/sidebar-$run.png"
  import -window "$(kerno_window_id)" "$shot" || fail "no screenshot"
  "$convert" "$shot" -crop 240x80+0+75 +repage "$artifacts/card-$run.png"
  # The name's row holds text: light pixels on the card's dark fill.
  ink=$("$convert" "$shot" -crop 180x18+24+91 +repage -colorspace Gray -threshold 40% -format "%[fx:mean]" info:)
  awk -v ink="$ink" 'BEGIN { exit !(ink > 0.03) }' || fail "no text in the playlist card for '${names[$i]}' (ink $ink)"
  kerno_close "$probe"
  [ "$KERNO_STATUS" -eq 0 ] || fail "exit status ${KERNO_STATUS} showing '${names[$i]}'"
  if grep -q '^event glyph-missing ' "$KERNO_REPORT"; then
    fail "characters without a glyph showing '${names[$i]}': $(grep '^event glyph-missing ' "$KERNO_REPORT" | cut -d' ' -f3 | sort -u | tr '\n' ' ')"
  fi
done
echo "passed"
