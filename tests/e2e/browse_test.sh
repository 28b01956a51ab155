#!/usr/bin/env bash
# The browse pages in the real program against a provider on loopback with
# 5,400 channels in twelve groups and 3,000 movies: Live TV lists channels;
# a click, Down, Down select the third channel and its TV guide shows;
# "Copy link" puts its address on the clipboard; typing in "Filter
# categories" narrows the list; a pointer at rest on a film card shows its
# tooltip; the Movies grid scrolls; back on Live TV, Enter plays the third
# channel.
# Usage: browse_test.sh KERNO_BINARY X11_PROBE FAKE_PROVIDER ARTIFACT_DIR
set -uo pipefail
binary=$1 probe=$2 fake_provider=$3 artifacts=$4
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/provider.sh"

kerno_prepare "$artifacts"

# Waits until the provider saw a request matching REGEX.
wait_request() {
  local deadline=$((SECONDS + ${2:-20}))
  until grep -Eq "$1" "$requests"; do
    [ $SECONDS -lt $deadline ] || fail "the provider saw no request like '$1'"
    sleep 0.05
  done
}

# The provider: live channel i (1-based) has stream id 1000 + i and sits in
# group (i - 1) % 12, so the list of all channels starts 1001, 1002, 1003.
mkdir "$work/provider"
python3 - "$work/provider" <<'PY' || fail "could not write the provider"
import base64, json, os, sys, time
out = sys.argv[1]
def write(name, value):
    with open(os.path.join(out, name), "w") as f:
        json.dump(value, f)
groups = ["News", "Sport", "Kids", "Music", "Films", "Documentaries", "Regional", "Sports Extra",
          "Comedy", "Nature", "World", "Radio"]
write("player_api.json", {"user_info": {"auth": 1, "status": "Active", "exp_date": "1900000000",
                                        "max_connections": "2", "active_cons": "0"}})
write("get_live_categories.json", [{"category_id": str(i + 1), "category_name": g} for i, g in enumerate(groups)])
write("get_live_streams.json", [{"num": i, "stream_id": 1000 + i, "name": "%s %04d" % (groups[(i - 1) % 12], i),
                                 "category_id": str((i - 1) % 12 + 1), "stream_icon": ""} for i in range(1, 5401)])
films = ["Drama", "Action", "Comedy", "Horror", "Family", "Thriller", "Romance", "Western", "War", "Crime",
         "Animation", "Musical", "Mystery", "Fantasy", "Sci-Fi", "History", "Sport", "Biography", "Adventure", "Noir"]
write("get_vod_categories.json", [{"category_id": str(100 + i), "category_name": g} for i, g in enumerate(films)])
write("get_vod_streams.json", [{"stream_id": 20000 + i, "name": "Film %04d" % i, "category_id": str(100 + i % 20),
                                "rating": str(i % 10), "container_extension": "mp4"} for i in range(3000)])
write("get_series_categories.json", [{"category_id": "300", "category_name": "Shows"}])
write("get_series.json", [{"series_id": 30000 + i, "name": "Show %02d" % i, "category_id": "300"} for i in range(40)])
now = int(time.time())
b64 = lambda text: base64.b64encode(text.encode()).decode()
write("get_short_epg.json", {"epg_listings": [
    {"title": b64("Morning Briefing"), "description": b64("The day's stories."),
     "start_timestamp": str(now - 900), "stop_timestamp": str(now + 2700)},
    {"title": b64("Weather Watch"), "description": "", "start_timestamp": str(now + 2700),
     "stop_timestamp": str(now + 3600)},
    {"title": b64("Late Edition"), "description": "", "start_timestamp": str(now + 3600),
     "stop_timestamp": str(now + 7200)}]})
PY

provider_start "$fake_provider" "$work/provider"
requests=$work/provider-port  # the provider's output: the port, then one line per request

kerno_write_xtream_library "$work/data" "Loopback TV" "$port"

kerno_start "$binary" "$work/data" "$artifacts/report.txt"
kerno_wait_for '^event catalog fresh ' 120
window=$(kerno_window_id)

# 1. Live TV lists the channels, with the hint in the channel panel.
kerno_click nav-Live_TV
kerno_wait_for '^screen Browse Live$'
kerno_wait_for '^rect channel-0 '
kerno_wait_for '^event categories Live TV 12$'
sleep 0.5
kerno_shot --now live-tv

# 2. Select the first channel, then Down, Down: the guide follows to the third.
kerno_click channel-0
wait_request 'action=get_short_epg&stream_id=1001&'
xdotool key Down
wait_request 'action=get_short_epg&stream_id=1002&'
xdotool key Down
wait_request 'action=get_short_epg&stream_id=1003&'

# 3. Its TV guide shows (an Xtream playlist).
kerno_wait_for '^event guide Morning Briefing$' 20
sleep 0.5
kerno_shot --now guide

# 4. "Copy link" puts the third channel's address on the clipboard.
kerno_click copy-link
kerno_wait_for '^notice Info Stream link copied$' 20
clip=""
for _ in $(seq 100); do
  clip=$(xclip -o -selection clipboard 2>/dev/null) && [ -n "$clip" ] && break
  sleep 0.1
done
[ "$clip" = "http://127.0.0.1:$port/live/user/pass/1003.ts" ] || fail "clipboard holds '$clip'"

# 5. Typing in "Filter categories" narrows the list: "sport" keeps Sport and Sports Extra.
kerno_click category-filter
xdotool type --delay 60 sport
kerno_wait_for '^event categories Live TV 2$' 20
sleep 0.3
kerno_shot --now filtered

# 6. The Movies grid, scrolled with the wheel.
kerno_click nav-Movies
kerno_wait_for '^screen Browse Movie$'
kerno_wait_for '^rect card-0 '
sleep 0.5
kerno_shot --now movies

# A pointer that comes to rest on a card in one move, with no input after it, shows the film's name in a tooltip
# (the toolkit needs frames after the rest that nothing else asks for). Three cards, each from the window's corner.
# The time from the move to the frame that shows it is printed; the wait itself has a deadline of seconds.
rest_on_card() {
  local card=$1 x y mark moved_at shown_at
  xdotool mousemove --window "$window" 3 3
  kerno_wait_quiet 20
  [ "$(grep '^event tooltip ' "$KERNO_REPORT" | tail -n 1)" != 'event tooltip shown' ] ||
    fail "a tooltip stayed after the pointer left its card"
  read -r x y < <(kerno_item_centre "$card")
  mark=$(kerno_report_lines)
  moved_at=$(date +%s%3N)
  xdotool mousemove --window "$window" "$x" "$y"
  kerno_wait_after "$mark" '^event tooltip shown$' 10
  shown_at=$(tail -n +"$((mark + 1))" "$KERNO_REPORT" |
    awk '/^event tooltip shown$/ { seen = 1; next } seen && /^frame / { printf "%.0f\n", $8; exit }')
  echo "$card: tooltip shown $((${shown_at:-$moved_at} - moved_at)) ms after the pointer came to rest"
}
for card in card-0 card-1 card-2; do rest_on_card "$card"; done
kerno_shot --now movies-tooltip

frames_before=$(kerno_frames)
xdotool mousemove --window "$window" 800 500
for _ in $(seq 30); do xdotool click 5; sleep 0.03; done
sleep 0.5
frames_after=$(kerno_frames)
[ "$frames_after" -gt "$frames_before" ] || fail "no frames while scrolling"
kerno_shot --now movies-scrolled
awk -v from="$frames_before" '/^frame / { n++; if (n > from) { sum += $4; if ($4 > max) max = $4; count++ } }
  END { if (count) printf "movies scrolling: %d frames, CPU mean %.2f ms, max %.2f ms\n", count, sum / count, max }' \
  "$KERNO_REPORT"

# 7. Back on Live TV the third channel is still selected: Enter plays it
# (last, since playing may take the window to the player).
kerno_click nav-Live_TV
deadline=$((SECONDS + 20))
until [ "$(grep -c '^screen Browse Live$' "$KERNO_REPORT")" -ge 2 ]; do
  [ $SECONDS -lt $deadline ] || fail "Live TV did not come back"
  sleep 0.05
done
sleep 0.3
xdotool mousemove --window "$window" 700 400 key Return
kerno_wait_for '^event play live:1003$' 20
[ "$(grep -c '^event play ' "$KERNO_REPORT")" -eq 1 ] || fail "more than one play request"

kerno_close "$probe"
[ "$KERNO_STATUS" -eq 0 ] || fail "exit status ${KERNO_STATUS}"
echo "passed"
