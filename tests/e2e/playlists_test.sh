#!/usr/bin/env bash
# The first run, from the window: an empty data folder shows the welcome page
# with the phone pairing card (its QR code decodes to the phone page); a
# playlist sent from the phone loads; playlists are added by link and by
# login (the first field of the editor, and of a tab chosen in it, takes the
# keyboard; the loading steps show while the provider answers slowly) and from a
# file through the file chooser; the switcher changes playlists; a failed
# load offers "Try again"; deleting asks first and removes the files.
# Usage: playlists_test.sh KERNO_BINARY X11_PROBE FAKE_PROVIDER ARTIFACT_DIR
set -uo pipefail
binary=$1 probe=$2 fake_provider=$3 artifacts=$4
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/provider.sh"

command -v zbarimg >/dev/null || fail "zbarimg is missing (package zbar-tools)"
kerno_prepare "$artifacts"

# The provider: an Xtream Codes account, M3U playlists and the pairing service.
mkdir -p "$work/provider/api/device"
cd "$work/provider" || exit 1
echo '{"user_info":{"auth":1,"status":"Active","exp_date":"1900000000","max_connections":"2","active_cons":"1"}}' >player_api.json
echo '[{"category_id":"1","category_name":"News"}]' >get_live_categories.json
echo '[{"stream_id":11,"name":"One","category_id":"1"},{"stream_id":12,"name":"Two","category_id":"1"}]' >get_live_streams.json
echo '[{"category_id":"2","category_name":"Films"}]' >get_vod_categories.json
echo '[{"stream_id":21,"name":"A film","category_id":"2","rating":"7.5"}]' >get_vod_streams.json
echo '[]' >get_series_categories.json
echo '[{"series_id":31,"name":"A show"}]' >get_series.json
m3u() {
  echo '#EXTM3U'
  for i in $(seq "$1"); do printf '#EXTINF:-1 group-title="%s",%s %d\nhttp://127.0.0.1:9/%s/%d.ts\n' "$2" "$2" "$i" "$2" "$i"; done
}
m3u 1 Phone >phone.m3u
m3u 3 Linked >linked.m3u
echo '{"code":"ABCDEF","pin":"1234"}' >api/device/register
echo '{"code":"ABCDEF","pin":"1234"}' >api/device/status
cd - >/dev/null || exit 1
provider_start "$fake_provider" "$work/provider"

# The file chooser: a stand-in first on PATH that picks a playlist with an upper-case extension.
mkdir -p "$work/bin" "$work/files"
m3u 2 Filed >"$work/files/list.M3U"
cat >"$work/bin/zenity" <<STUB
#!/bin/sh
printf '%s\n' "\$@" >"$work/zenity-args"
echo "$work/files/list.M3U"
STUB
chmod +x "$work/bin/zenity"
export PATH="$work/bin:$PATH"

# How often the report said LINE so far.
seen() { grep -c "^$1\$" "$KERNO_REPORT" || true; }
# Clicks NAME and waits until the report says LINE once more (a screen or dialog that opens).
click_then() {
  local name=$1 line=$2 before deadline
  before=$(seen "$line")
  kerno_click "$name"
  deadline=$((SECONDS + 15))
  until [ "$(seen "$line")" -gt "$before" ]; do
    [ $SECONDS -lt $deadline ] || fail "no '$line' after clicking $name"
    sleep 0.05
  done
  # A dialog that opens fits itself to its content over its first frames.
  case $line in "dialog none" | screen*) return ;; esac
  local at
  at=$(grep -n "^$line\$" "$KERNO_REPORT" | tail -n 1 | cut -d: -f1)
  until [ "$(tail -n +"$at" "$KERNO_REPORT" | grep -c '^frame ')" -ge 2 ]; do
    [ $SECONDS -lt $deadline ] || fail "the frames after '$line' never came"
    sleep 0.05
  done
}
# The Playlists page, then the editor of a new playlist.
open_new_editor() {
  [ "$(grep -E '^screen ' "$KERNO_REPORT" | tail -n 1)" = "screen Playlists" ] || click_then nav-Playlists "screen Playlists"
  click_then playlists-add "dialog editor"
}
# Types into the field that has the keyboard, without clicking it first.
type_now() {
  xdotool windowfocus "$(kerno_window_id)" 2>/dev/null
  xdotool type --delay 15 "$1" || fail "could not type $1"
}
# Clicks a field and types into it.
type_into() {
  xdotool windowfocus "$(kerno_window_id)" 2>/dev/null
  kerno_click "$1"
  sleep 0.3
  xdotool type --delay 15 "$2" || fail "could not type into $1"
}
# Waits until the library file says something (the program saves it itself).
library_has() {
  local deadline=$((SECONDS + 20))
  until grep -q "$1" "$work/data/library.json" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || fail "library.json never held $1"
    sleep 0.1
  done
}

# 1. An empty data folder: the welcome page, and the pairing card gets its code.
mkdir "$work/data"
kerno_start "$binary" "$work/data" "$artifacts/report.txt"
kerno_wait_for '^rect welcome-link ' 60
kerno_wait_for '^rect pairing-code ' 30
sleep 1
kerno_shot --now 01-welcome
# The QR code, scrolled into view and cut from a screenshot, leads to this computer's phone page.
xdotool mousemove --window "$(kerno_window_id)" 760 400 click --repeat 8 --delay 30 5
deadline=$((SECONDS + 15))
while :; do
  read -r x0 y0 x1 y1 < <(grep -E '^rect pairing-qr ' "$KERNO_REPORT" | tail -n 1 | cut -d' ' -f3-)
  [ "$y1" -lt 730 ] && [ "$y0" -gt 70 ] && break
  [ $SECONDS -lt $deadline ] || fail "the pairing card did not scroll into view"
  sleep 0.1
done
sleep 0.5
kerno_shot --now 01-welcome-pairing
read -r x0 y0 x1 y1 < <(grep -E '^rect pairing-qr ' "$KERNO_REPORT" | tail -n 1 | cut -d' ' -f3-)
convert "$artifacts/01-welcome-pairing.png" -crop "$((x1 - x0))x$((y1 - y0))+$x0+$y0" +repage -scale 300% "$artifacts/01-qr.png"
decoded=$(zbarimg --raw -q "$artifacts/01-qr.png") || fail "the pairing QR code did not decode"
[ "$decoded" = "http://127.0.0.1:$port/playlist?code=ABCDEF&pin=1234" ] || fail "the QR code says '$decoded'"

# 2. A playlist sent from the phone appears and loads while the card is shown.
echo "{\"code\":\"ABCDEF\",\"pin\":\"1234\",\"playlist\":{\"link\":\"http://127.0.0.1:$port/phone.m3u\",\"name\":\"From phone\",\"updatedAt\":5}}" \
  >"$work/provider/api/device/status"
kerno_wait_for '^notice Success Playlist received from your phone' 30
kerno_wait_for '^event catalog fresh 1$' 30
library_has '"From phone"'

# 3. By link, from a provider that answers slowly: the loading card shows its steps.
echo "6 200" >"$work/provider/_pace"
open_new_editor
type_now "http://127.0.0.1:$port/linked.m3u"  # the editor opens with its first field taking the keyboard
type_into editor-name "Linked TV"
kerno_shot --now 02-editor-link
click_then editor-submit "dialog none"
kerno_wait_for '^notice Info Loading “Linked TV”…' 30
kerno_wait_for '^rect loading-card ' 30
sleep 1.5
kerno_shot --now 03-loading-link
kerno_wait_for '^event catalog fresh 3$' 60

# 4. By login, slowly too: the four steps of an Xtream Codes load. The fields
# are filled as a password manager does, 12 ms a key with Tab between them:
# no letter is lost.
open_new_editor
kerno_click editor-tab-Login
sleep 0.3
xdotool windowfocus "$(kerno_window_id)" 2>/dev/null
# The tab's first field takes the keyboard too; from the password Tab goes to the name.
xdotool type --delay 12 "$(printf '127.0.0.1:%s\tkerno_test\tp4ss\tLogin TV' "$port")" || fail "could not type the login"
kerno_shot --now 04-editor-login
kerno_click editor-submit
kerno_wait_for '^notice Info Loading “Login TV”…' 30
sleep 2
kerno_shot --now 05-loading-login
kerno_wait_for '^event catalog fresh 4$' 90
rm -f "$work/provider/_pace"
grep -q "\"server\": \"http://127.0.0.1:$port\"" "$work/data/library.json" || fail "the server address was not normalised"
grep -q '"username": "kerno_test"' "$work/data/library.json" || fail "the username was not saved whole"
grep -q '"password": "p4ss"' "$work/data/library.json" || fail "the password was not saved whole"
click_then nav-Playlists "screen Playlists"
sleep 1
kerno_shot --now 06-playlists

# 5. The switcher: back to the linked playlist, from its cache.
kerno_click playlist-selector
kerno_wait_for '^rect switcher-2 ' 30
sleep 0.5
kerno_shot --now 07-switcher
kerno_click switcher-2
kerno_wait_for '^event catalog cached 3$' 30
library_has '"active": 2'

# 6. From a file, through the chooser.
open_new_editor
kerno_click editor-tab-File
kerno_click editor-browse
for _ in $(seq 100); do [ -s "$work/zenity-args" ] && break; sleep 0.1; done
grep -q '^--title=Choose a playlist file$' "$work/zenity-args" || fail "the chooser was not asked properly"
grep -q '\*\.M3U ' "$work/zenity-args" || fail "the chooser's filter lacks upper-case extensions"
sleep 1
kerno_shot --now 08-editor-file
kerno_click editor-submit
kerno_wait_for '^notice Info Loading “list”…' 30
kerno_wait_for '^event catalog fresh 2$' 30
library_has "\"path\": \"$work/files/list.M3U\""

# 7. A load that fails, then "Try again" once the provider has the playlist.
open_new_editor
type_into editor-url "http://127.0.0.1:$port/later.m3u?username=me&password=hunter2"
kerno_click editor-submit
kerno_wait_for '^event load failed ' 30
kerno_wait_for '^rect load-retry ' 30
sleep 0.5
kerno_shot --now 09-load-failed
m3u 5 Later >"$work/provider/later.m3u"
kerno_click load-retry
kerno_wait_for '^event catalog fresh 5$' 30
grep -q 'hunter2' "$KERNO_REPORT" && fail "the password of a link reached a notice or an error"

# 8. Deleting asks first: Cancel keeps the file playlist, Delete removes it and its files.
[ -s "$work/data/cache/playlist-4.json" ] || fail "no cache of the file playlist"
[ -s "$work/data/sizes_4.txt" ] || fail "no sizes file of the file playlist"
click_then nav-Playlists "screen Playlists"
click_then playlist-delete-4 "dialog delete"
sleep 0.5
kerno_shot --now 10-delete-confirmation
click_then delete-cancel "dialog none"
grep -q '"name": "list"' "$work/data/library.json" || fail "Cancel removed the playlist"
click_then playlist-delete-4 "dialog delete"
kerno_click delete-confirm
kerno_wait_for '^notice Info Removed “list”' 30
for _ in $(seq 100); do grep -q '"name": "list"' "$work/data/library.json" || break; sleep 0.1; done
grep -q '"name": "list"' "$work/data/library.json" && fail "Delete kept the playlist"
[ -e "$work/data/cache/playlist-4.json" ] && fail "the cache of the deleted playlist is still there"
[ -e "$work/data/sizes_4.txt" ] && fail "the sizes file of the deleted playlist is still there"
sleep 0.5
kerno_shot --now 11-after-delete

kerno_close "$probe"
[ "$KERNO_STATUS" -eq 0 ] || fail "exit status ${KERNO_STATUS}"
echo "passed"
