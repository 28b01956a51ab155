#!/usr/bin/env bash
# Names in every script the program must show, at 960 x 600 and 1280 x 740:
# - a start whose screen shows only Latin text opens no face of another script;
# - playlists (the Playlists page, the sidebar's card) and channels (Live TV,
#   each one selected in turn so the channel panel draws its whole name) named
#   in CJK, Hangul, Thai, Greek, Cyrillic, Arabic, Hebrew, Devanagari, Bengali,
#   Tamil, Telugu, Kannada, Malayalam, Gujarati, Gurmukhi, Sinhala, Lao,
#   Myanmar, Khmer, Georgian, Armenian and Ethiopic open the face of each
#   script and draw with a real glyph for every character (the test report
#   names any character no face has);
# - at 960 x 600 an Arabic and a Hebrew playlist name read right to left: their
#   names on the Playlists page are drawn pixel for pixel like the same letters
#   written in visual order (Arabic in its joined forms) under a left-to-right
#   override, and unlike the letters in reading order under that override.
# - names whose letters are shaped (Devanagari conjuncts and i-sign, Bengali,
#   Tamil vowel signs before their consonants, Thai marks, Arabic ligatures,
#   Urdu, an emoji family, a keycap) in a category "🇩🇪 Deutschland": the Live TV
#   page draws them all with no character missing at both sizes, and the
#   category's flag is drawn in its own colours (red and gold pixels).
# Screenshots of the pages are kept in the artefact folder, with pictures of
# the same names drawn by hb-view (HarfBuzz's own tool) to compare by eye.
# Usage: scripts_test.sh KERNO_BINARY X11_PROBE FAKE_PROVIDER ARTIFACT_DIR
set -uo pipefail
binary=$1 probe=$2 fake_provider=$3 artifacts=$4
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/provider.sh"
convert=$(command -v convert-im6.q16 || command -v convert)

kerno_prepare "$artifacts"
rm -f "$artifacts"/*.txt

# Each name holds up to three scripts; one name per playlist and per channel.
names=(
  "日本語 한국어 ไทย"
  "Ελληνικά Кино 中文"
  "العربية עברית हिन्दी"
  "বাংলা தமிழ் తెలుగు"
  "ಕನ್ನಡ മലയാളം ગુજરાતી"
  "ਪੰਜਾਬੀ සිංහල ລາວ"
  "မြန်မာ ខ្មែរ ქართული"
  "Հայերեն አማርኛ"
)
faces=(CJK Thai Arabic Hebrew Devanagari Bengali Tamil Telugu Kannada Malayalam Gujarati Gurmukhi Sinhala Lao
  Myanmar Khmer Georgian Armenian Ethiopic)

# The provider: Latin categories (Home shows them), a channel per name.
mkdir "$work/provider"
cd "$work/provider" || exit 1
echo '{"user_info":{"auth":1,"status":"Active","exp_date":"1900000000","max_connections":"1","active_cons":"0"}}' >player_api.json
echo '[{"category_id":"1","category_name":"World"}]' >get_live_categories.json
streams=""
for i in "${!names[@]}"; do
  [ -n "$streams" ] && streams+=","
  streams+="{\"stream_id\":$((i + 11)),\"num\":$((i + 1)),\"name\":\"${names[$i]}\",\"category_id\":\"1\"}"
done
echo "[$streams]" >get_live_streams.json
for list in get_vod_categories get_vod_streams get_series_categories get_series get_short_epg; do echo '[]' >$list.json; done
cd - >/dev/null || exit 1
provider_start "$fake_provider" "$work/provider"

# Writes DATA_DIR/library.json with one Xtream playlist per name given, the
# first one active.
write_library() {
  local data=$1 playlists="" id=0 name
  shift
  for name in "$@"; do
    id=$((id + 1))
    [ -n "$playlists" ] && playlists+=","
    playlists+="{\"id\":$id,\"name\":\"$name\",\"source\":{\"type\":\"Xtream\",\"server\":\"http://127.0.0.1:$port\",\"username\":\"user\",\"password\":\"pass\"},\"added_at\":1700000000,\"account\":null}"
  done
  mkdir -p "$data"
  cat >"$data/library.json" <<JSON
{"playlists":[$playlists],
 "active":1,"favorites":[],"recent":[],
 "settings":{"player":"Auto","custom_player":"","auto_refresh":true,"volume":100.0,"sub_lang":"","subs_off":false,"audio_lang":"","sub_scale":1.0,"live_ts_only":false},
 "next_id":$((id + 1)),"device_secret":"","device":null,"remote_applied_at":0}
JSON
}

# Starts the program on DATA at WIDTH x HEIGHT and waits for the catalogue.
start_at() {
  local data=$1 width=$2 height=$3 report=$4
  kerno_start "$binary" "$data" "$report"
  kerno_wait_for '^event catalog (fresh|cached) ' 60
  window=$(kerno_window_id)
  xdotool windowsize "$window" "$width" "$height" || fail "could not size the window"
  kerno_until_holds 30 test "$(xwininfo -id "$window" | awk '/Width:/ {print $2}')" = "$width"
  kerno_until_holds 30 test "$(xwininfo -id "$window" | awk '/Height:/ {print $2}')" = "$height"
  # The pointer stays off the pages.
  xdotool mousemove --window "$window" 1 1
}

# Scrolls the page under the pointer until the mark NAME lies wholly inside the
# window, HEIGHT high.
scroll_into_view() {
  local name=$1 height=$2 rect y1
  for _ in $(seq 20); do
    rect=$(kerno_rect "$name")
    y1=$(cut -d' ' -f4 <<<"$rect")
    [ "$y1" -lt $((height - 4)) ] && [ "$(cut -d' ' -f2 <<<"$rect")" -gt 70 ] && return 0
    xdotool mousemove --window "$window" 600 $((height / 2)) click 5
    kerno_wait_frames_after "$(kerno_frames)"
    sleep 0.2
  done
  fail "$name stays outside the window"
}

# Waits for the provider's request log (its output after the port line) to
# show a request matching REGEX after its first SEEN lines.
guide_asked() {
  local seen=$1 pattern=$2 deadline=$((SECONDS + 20))
  until tail -n +"$((seen + 1))" "$work/provider-port" | grep -q "get_short_epg.*$pattern"; do
    [ $SECONDS -lt $deadline ] || fail "no guide asked for $pattern"
    sleep 0.05
  done
}

no_missing_glyphs() {
  if grep -q '^event glyph-missing ' "$KERNO_REPORT"; then
    fail "characters without a glyph: $(grep '^event glyph-missing ' "$KERNO_REPORT" | cut -d' ' -f3 | sort -u | tr '\n' ' ')"
  fi
}

# 1. Every script, at both sizes.
for size in 960x600 1280x740; do
  width=${size%x*} height=${size#*x}
  write_library "$work/data-$size" "Kerno" "${names[@]}"
  start_at "$work/data-$size" "$width" "$height" "$artifacts/report-$size.txt"
  kerno_wait_for '^screen Home$' 30
  kerno_wait_quiet 30
  kerno_shot "$artifacts/home-$size.png"
  # Home shows Latin text only: no script face was opened for it.
  if grep -q '^event font-face ' "$KERNO_REPORT"; then
    fail "faces opened for a screen in Latin: $(grep '^event font-face ' "$KERNO_REPORT" | cut -d' ' -f3 | tr '\n' ' ')"
  fi

  # Every playlist's card on the Playlists page.
  kerno_click_until nav-Playlists '^screen Playlists$'
  kerno_wait_for '^rect playlist-name-2 '
  kerno_shot "$artifacts/playlists-$size.png"
  scroll_into_view "playlist-name-$((${#names[@]} + 1))" "$height"
  kerno_shot "$artifacts/playlists-end-$size.png"

  # Every channel, selected in turn with the Down key (the first press selects
  # the first): the channel panel draws its whole name and asks for its guide.
  kerno_click_until nav-Live_TV '^screen Browse Live$'
  kerno_wait_for '^rect channel-0 '
  seen=$(wc -l <"$work/provider-port")
  for i in "${!names[@]}"; do
    xdotool key Down
    guide_asked "$seen" "stream_id=$((i + 11))&"
  done
  kerno_wait_quiet 30
  kerno_shot "$artifacts/live-tv-$size.png"

  # The sidebar's card with the active playlist named in other scripts.
  kerno_click playlist-selector
  kerno_wait_for '^rect switcher-4 '
  lines=$(kerno_report_lines)
  kerno_click switcher-4
  kerno_wait_after "$lines" '^event catalog (fresh|cached) ' 30
  kerno_wait_quiet 30
  kerno_shot "$artifacts/sidebar-$size.png"
  "$convert" "$artifacts/sidebar-$size.png" -crop 240x80+0+75 +repage "$artifacts/card-$size.png"

  kerno_close "$probe"
  [ "$KERNO_STATUS" -eq 0 ] || fail "exit status $KERNO_STATUS at $size"
  no_missing_glyphs
  for face in "${faces[@]}"; do
    grep -q "^event font-face $face\$" "$KERNO_REPORT" || fail "the $face face never opened at $size"
  done
done

# 2. Right to left, at 960 x 600. U+202D (left-to-right override) ... U+202C
# (pop) holds letters in the order they are written.
lro=$'\u202D' pop=$'\u202C'
rtl_names=(
  "عربي"
  "$lro"$'\uFEF2\uFE91\uFEAE\uFECB'"$pop"  # ي final, ب initial, ر final, ع initial: as seen
  "$lro""عربي""$pop"                        # joined, in reading order
  "עברית"
  "$lro""תירבע""$pop"
  "$lro""עברית""$pop"
)
write_library "$work/data-rtl" "${rtl_names[@]}"
start_at "$work/data-rtl" 960 600 "$artifacts/report-rtl.txt"
kerno_click_until nav-Playlists '^screen Playlists$'
kerno_wait_quiet 30
name_shot() {
  local id=$1 rect x0 y0 x1 y1
  scroll_into_view "playlist-name-$id" 600
  read -r x0 y0 x1 y1 <<<"$(kerno_rect "playlist-name-$id")"
  kerno_shot "$work/rtl-$id.png"
  "$convert" "$work/rtl-$id.png" -crop "$((x1 - x0))x$((y1 - y0))+$x0+$y0" +repage "$artifacts/rtl-name-$id.png"
}
for id in 1 2 3 4 5 6; do name_shot "$id"; done
kerno_shot "$artifacts/playlists-rtl-960x600.png"
kerno_close "$probe"
[ "$KERNO_STATUS" -eq 0 ] || fail "exit status $KERNO_STATUS showing right-to-left names"
no_missing_glyphs

differing_pixels() {
  compare -metric AE "$artifacts/rtl-name-$1.png" "$artifacts/rtl-name-$2.png" null: 2>&1 | cut -d' ' -f1
}
same_as() {
  local pixels
  pixels=$(differing_pixels "$1" "$2")
  [ "$pixels" = 0 ] || fail "'${rtl_names[$1 - 1]}' is not drawn as '${rtl_names[$2 - 1]}' ($pixels pixels differ)"
}
differs_from() {
  local pixels
  pixels=$(differing_pixels "$1" "$2")
  [[ $pixels =~ ^[0-9]+$ ]] && [ "$pixels" -eq 0 ] && fail "'${rtl_names[$1 - 1]}' is drawn in reading order"
  return 0
}
same_as 1 2
differs_from 1 3
same_as 4 5
differs_from 4 6

# 3. Shaped names and a flag category on Live TV, at both sizes. The provider
# reads its folder at every request: a fresh library loads the new lists.
shaped=(
  "स्टार भारत|Devanagari"
  "हिन्दी समाचार|Devanagari"
  "বাংলা সংবাদ|Bengali"
  "செய்திகள்|Tamil"
  "கலைஞர் டிவி|Tamil"
  "ข่าวสามมิติ|Thai"
  "الجزيرة مباشر|Arabic"
  "اردو خبریں|Arabic"
  "👨‍👩‍👧 Family|"
  "1️⃣ Sport|"
)
echo '[{"category_id":"1","category_name":"🇩🇪 Deutschland"},{"category_id":"2","category_name":"World"}]' \
  >"$work/provider/get_live_categories.json"
streams=""
for i in "${!shaped[@]}"; do
  [ -n "$streams" ] && streams+=","
  streams+="{\"stream_id\":$((i + 31)),\"num\":$((i + 1)),\"name\":\"${shaped[$i]%%|*}\",\"category_id\":\"1\"}"
done
echo "[$streams]" >"$work/provider/get_live_streams.json"
# Red (the flag's middle band) and gold (its lower band) among a picture's pixels.
flag_colours() {
  "$convert" "$1" -format %c histogram:info:- |
    awk -F'[(),]' '$2 > 180 && $3 < 90 && $4 < 90 { red = 1 } $2 > 200 && $3 > 150 && $4 < 90 { gold = 1 }
                   END { exit !(red && gold) }'
}
for size in 960x600 1280x740; do
  width=${size%x*} height=${size#*x}
  write_library "$work/data-shaped-$size" "Kerno"
  start_at "$work/data-shaped-$size" "$width" "$height" "$artifacts/report-shaped-$size.txt"
  kerno_click_until nav-Live_TV '^screen Browse Live$'
  kerno_wait_for '^rect channel-0 '
  kerno_wait_quiet 30
  kerno_shot "$artifacts/live-tv-shaped-$size.png"
  read -r x0 y0 x1 y1 <<<"$(kerno_rect category-0)"
  "$convert" "$artifacts/live-tv-shaped-$size.png" -crop "$((x1 - x0))x$((y1 - y0))+$x0+$y0" +repage \
    "$artifacts/flag-category-$size.png"
  flag_colours "$artifacts/flag-category-$size.png" || fail "the flag of the category is not in colour at $size"
  kerno_close "$probe"
  [ "$KERNO_STATUS" -eq 0 ] || fail "exit status $KERNO_STATUS showing shaped names at $size"
  no_missing_glyphs
done
if command -v hb-view >/dev/null; then
  for i in "${!shaped[@]}"; do
    # hb-view draws no colour bitmaps: the emoji have no picture of their own.
    script=${shaped[$i]#*|} font=/usr/share/fonts/truetype/noto/NotoSans${shaped[$i]#*|}-Regular.ttf
    [ -n "$script" ] && [ -f "$font" ] && hb-view --font-size=28 --background=0b1020 --foreground=e6e8f0 -o "$artifacts/hb-view-$i.png" \
      "$font" "${shaped[$i]%%|*}" 2>/dev/null
  done
fi
echo "passed"
