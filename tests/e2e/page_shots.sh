#!/usr/bin/env bash
# Screenshots of every page and state of the program, to compare the look
# before and after a change that should not change it. Not a test: a tool.
#
#   page_shots.sh BUILD_DIR OUT_DIR
#       takes the shots with BUILD_DIR's kerno (a Release build with the test
#       report: -DKERNO_TEST_REPORT=ON; targets kerno, x11_probe and
#       kerno-fake-provider) into OUT_DIR as NAME-WIDTHxHEIGHT.png, at
#       1280x740 and 960x600. It needs an X display; without DISPLAY it starts
#       its own Xvfb. Two providers listen on 127.0.0.1 at fixed ports
#       (PAGE_SHOTS_PORT, 47613 by default, and the next one), as the
#       playlists' addresses show on the pages: two runs at once need
#       different ports, and then their shots differ where an address shows.
#       PAGE_SHOTS_PHASES and PAGE_SHOTS_SIZES take some of the shots only
#       (phases: welcome pages playlists loading failed player mini).
#   page_shots.sh --compare [--allow GLOB=PIXELS]... BASE_DIR NEW_DIR [DIFF_DIR]
#       compares the shots of two runs with ImageMagick: one line per shot
#       (name, differing pixels, the box around them, the allowance), a diff
#       image in DIFF_DIR (NEW_DIR/diff by default) for each shot that differs.
#       Exits 1 when a shot is missing or differs by more than its allowance.
#       --allow sets the allowance of the shots whose name (without .png)
#       matches GLOB; the first match wins, before the defaults below.
#
# What is pinned so that two runs draw the same pixels:
# - The content: a fake provider serving a folder written here (fixed names,
#   ratings, years, plots, no poster addresses, an empty guide), a library
#   with fixed playlists, favourites, history and settings, written afresh
#   for each start of the program.
# - The time of day: each start of the program runs in a time zone chosen so
#   that the local time is 10:00:00 when it starts. The top bar's clock then
#   reads 10:00 and Home greets "Good morning", as long as each start's shots
#   are taken within its first minute; a start that takes longer is done
#   again (up to three times).
# - The history's "N days ago": its entries lie a fixed number of days and
#   hours before each start (the text counts whole days since then).
# - The pointer: outside the window for library pages (nothing hovered), at
#   a fixed place over the video on the player screen.
# - The video: one still frame looped, silent MPEG-TS.
#
# What still moves, hence the default allowances (pixels that may differ):
# - loading-*: the load card animates (the running step's pulse, the light
#   sweeping the bar, the elapsed seconds) and so do the top bar's and the
#   sidebar's spinners.                                              4000
# - player-*: the bottom bar counts the time watched ("Watching for 0:07")
#   while the controls show.                                          250
# - player-stream-info-*: the same, and the stream information's
#   measured values (frame rate, bitrate, buffer, dropped frames).    1500
# - every other shot: a few pixels of the dimmed text behind a dialog or of
#   small grey text may come out one shade apart between two runs of the
#   same build (the glyphs are rasterised as first needed).            12
set -uo pipefail

# --- Comparing two folders of shots -----------------------------------------

default_allowance() {
  case $1 in
    loading-*) echo 4000 ;;
    player-stream-info-*) echo 1500 ;;
    player-*) echo 250 ;;
    *) echo 12 ;;
  esac
}

compare_folders() {
  local allows=() base new diffs
  while [ "${1:-}" = --allow ]; do
    [[ ${2:-} == *=* ]] || { echo "--allow takes GLOB=PIXELS" >&2; exit 2; }
    allows+=("$2")
    shift 2
  done
  if [ $# -lt 2 ] || [ $# -gt 3 ]; then sed -n '2,20p' "$0" >&2; exit 2; fi
  base=$1 new=$2 diffs=${3:-$2/diff}
  if [ ! -d "$base" ] || [ ! -d "$new" ]; then echo "no folder $base or $new" >&2; exit 2; fi
  command -v compare >/dev/null || { echo "ImageMagick's compare is missing" >&2; exit 2; }
  local convert
  convert=$(command -v convert-im6.q16 || command -v convert)
  mkdir -p "$diffs"
  local status=0 file name pixels allowed rule box verdict base_size new_size count=0
  for file in "$base"/*.png; do
    [ -e "$file" ] || { echo "no shots in $base" >&2; exit 2; }
    name=$(basename "$file" .png)
    count=$((count + 1))
    allowed=""
    for rule in "${allows[@]}"; do
      # shellcheck disable=SC2053  # the left side is a pattern
      [[ $name == ${rule%%=*} ]] && { allowed=${rule#*=}; break; }
    done
    [ -n "$allowed" ] || allowed=$(default_allowance "$name")
    if [ ! -e "$new/$name.png" ]; then
      printf '%-40s missing in %s\n' "$name" "$new"
      status=1
      continue
    fi
    base_size=$(identify -format '%wx%h' "$file")
    new_size=$(identify -format '%wx%h' "$new/$name.png")
    if [ "$base_size" != "$new_size" ]; then
      printf '%-40s size %s, was %s\n' "$name" "$new_size" "$base_size"
      status=1
      continue
    fi
    # compare prints the count on standard error; it exits 1 when they differ.
    pixels=$(compare -metric AE "$file" "$new/$name.png" "$diffs/$name.png" 2>&1 >/dev/null)
    [[ $pixels =~ ^[0-9]+$ ]] || { printf '%-40s compare failed: %s\n' "$name" "$pixels"; status=1; continue; }
    box=""
    if [ "$pixels" -gt 0 ]; then
      box=" in $("$convert" "$file" "$new/$name.png" -compose difference -composite -threshold 0 -format '%@' info:)"
    else
      rm -f "$diffs/$name.png"
    fi
    verdict=ok
    if [ "$pixels" -gt "$allowed" ]; then verdict=DIFFERS; status=1; fi
    printf '%-40s %7d differing pixels%s (allowed %d) %s\n' "$name" "$pixels" "$box" "$allowed" "$verdict"
  done
  for file in "$new"/*.png; do
    [ -e "$file" ] || continue
    name=$(basename "$file" .png)
    [ -e "$base/$name.png" ] || { printf '%-40s new: not in %s\n' "$name" "$base"; status=1; }
  done
  rmdir "$diffs" 2>/dev/null
  echo "$count shots compared: $([ $status = 0 ] && echo "the same" || echo "some differ")"
  exit "$status"
}

if [ "${1:-}" = --compare ]; then
  shift
  compare_folders "$@"
fi

# --- Taking the shots ---------------------------------------------------------

[ $# -eq 2 ] || { sed -n '2,20p' "$0" >&2; exit 2; }
build=$(cd "$1" && pwd) || exit 2
mkdir -p "$2" || exit 2
out=$(cd "$2" && pwd)
binary=$build/src/kerno probe=$build/tests/x11_probe fake_provider=$build/tests/kerno-fake-provider
for program in "$binary" "$probe" "$fake_provider"; do
  [ -x "$program" ] || { echo "missing $program: build the targets kerno x11_probe kerno-fake-provider" >&2; exit 2; }
done
for tool in xdotool xwininfo import convert compare ffmpeg python3; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 2; }
done
convert=$(command -v convert-im6.q16 || command -v convert)
port=${PAGE_SHOTS_PORT:-47613}
paced_port=$((port + 1))

# Without a display, a private Xvfb (it picks a free display number itself),
# larger than the window so that the pointer can rest outside it.
xvfb_pid=""
if [ -z "${DISPLAY:-}" ]; then
  display_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.1; done
  n=$(tr -dc 0-9 <"$display_file")
  rm -f "$display_file"
  [ -n "$n" ] || { echo "Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$n"
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
fi

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/provider.sh"
# The data folder's path shows on the settings page: the same on every run.
data=${TMPDIR:-/tmp}/kerno-page-shots-$port
shots_cleanup() {
  provider_cleanup
  rm -rf "$data"
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
}
trap shots_cleanup EXIT

read -r screen_width screen_height < <(xwininfo -root | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}')
[ "$screen_height" -gt 740 ] || fail "the screen ($screen_width x $screen_height) leaves no room below the window"

# Services of the vendor (pairing, updates) go to the provider too.
export KERNO_TEST_SERVICE_BASE="http://127.0.0.1:$port"
started_at=$SECONDS

# --- The provider's answers and the media ------------------------------------

mkdir -p "$work/provider/live/user/pass" "$work/provider/api/device"
python3 - "$work/provider" "$port" <<'PY' || fail "could not write the provider"
import json, os, sys
out, port = sys.argv[1], sys.argv[2]
def write(name, value):
    with open(os.path.join(out, name), "w") as f:
        json.dump(value, f, ensure_ascii=False)
# Ends at noon UTC: the same date in every time zone the runs pick.
write("player_api.json", {"user_info": {"auth": 1, "status": "Active", "exp_date": "2065521600",
                                        "max_connections": "2", "active_cons": "0"}})
write("get_live_categories.json", [{"category_id": "1", "category_name": "News"},
                                   {"category_id": "2", "category_name": "Sport"},
                                   {"category_id": "3", "category_name": "Kids"}])
channels = [(101, "Harbour News", "1"), (102, "City Today", "1"), (103, "World Report", "1"),
            (104, "Goal Line", "2"), (105, "Track and Field", "2"), (106, "Cartoon Corner", "3"),
            (107, "Story Time", "3"), (108, "Harbour Weather", "1")]
write("get_live_streams.json", [{"num": i + 1, "stream_id": sid, "name": name, "category_id": cat, "stream_icon": ""}
                                for i, (sid, name, cat) in enumerate(channels)])
write("get_vod_categories.json", [{"category_id": "10", "category_name": "Drama"},
                                  {"category_id": "11", "category_name": "Comedy"}])
movies = [(201, "Blue Harbour", "10", "7.5", "2021"), (202, "Red Desert", "10", "6.1", "2019"),
          (203, "Silent Orchard", "10", "8.2", "2018"), (204, "Paper Moonlight", "11", "5.4", "2020"),
          (205, "The Long Ferry", "11", "6.9", "2017"), (206, "Missing Reel", "11", "4.2", "2016")]
write("get_vod_streams.json", [{"stream_id": sid, "name": name, "category_id": cat, "rating": rating, "year": year,
                                "stream_icon": "", "container_extension": "mp4"}
                               for sid, name, cat, rating, year in movies])
write("get_vod_info_201.json", {"info": {
    "plot": "A harbour pilot finds a ship with every light out and every cabin empty, and follows its log "
            "from port to port, where everyone she asks remembers a different crew.",
    "genre": "Drama, Mystery", "duration": "01:52:00", "director": "Ann Director",
    "cast": "First Actor, Second Actor, Third Actor", "releasedate": "2021-05-01", "rating": "7.5"}})
write("get_series_categories.json", [{"category_id": "20", "category_name": "Drama"},
                                     {"category_id": "21", "category_name": "Documentary"}])
write("get_series.json", [
    {"series_id": 301, "name": "Night Shift", "category_id": "20", "rating": "8.0", "year": "2019", "cover": "",
     "plot": "Doctors and nurses of a city hospital through the small hours."},
    {"series_id": 302, "name": "Harbour Lights", "category_id": "20", "rating": "7.1", "year": "2022", "cover": "",
     "plot": "A fishing town keeps its secrets."},
    {"series_id": 303, "name": "Coastlines", "category_id": "21", "rating": "6.8", "year": "2015", "cover": "",
     "plot": "The shores of five continents."}])
titles = {1: ["Arrival", "Double Shift", "Storm Night"], 2: ["Return", "Old Friends"]}
write("get_series_info_301.json", {
    "info": {"name": "Night Shift", "plot": "Doctors and nurses of a city hospital through the small hours.",
             "genre": "Drama", "releaseDate": "2019-03-01", "rating": "8.0"},
    "episodes": {str(season): [{"id": str(3000 + season * 100 + number), "episode_num": number, "title": title,
                                "container_extension": "mkv", "info": {"duration": "00:44:00"}}
                               for number, title in enumerate(names, 1)]
                 for season, names in titles.items()}})
# No guide: nothing on the pages depends on today's programmes.
write("get_short_epg.json", {"epg_listings": []})
with open(os.path.join(out, "evening.m3u"), "w") as f:
    f.write("#EXTM3U\n")
    for i, name in enumerate(["Evening One", "Evening Two", "Evening Three"], 1):
        f.write('#EXTINF:-1 group-title="Evening",%s\nhttp://127.0.0.1:%s/live/user/pass/%d.ts\n' % (name, port, 100 + i))
for name in ("register", "status"):
    with open(os.path.join(out, "api", "device", name), "w") as f:
        json.dump({"code": "KRN4SH", "pin": "2718"}, f)
PY
# The video: one frame of the test pattern, looped for longer than any run
# needs, silent; every live channel plays it. Lossless, so that every frame
# decodes to the same picture (lossy frames after a key frame keep refining it).
ffmpeg -v error -nostdin -y -f lavfi -i testsrc=size=640x360:rate=1 -frames:v 1 "$work/still.png" ||
  fail "ffmpeg could not make the picture"
ffmpeg -v error -nostdin -y -loop 1 -framerate 25 -i "$work/still.png" -t 900 -c:v libx264 -preset ultrafast \
  -qp 0 -g 250 -pix_fmt yuv420p -f mpegts "$work/provider/live/user/pass/101.ts" ||
  fail "ffmpeg could not make the stream"
for id in 102 103 104 105 106 107 108; do ln -f "$work/provider/live/user/pass/101.ts" "$work/provider/live/user/pass/$id.ts"; done

# The same answers, slowed down: the first answer takes minutes.
mkdir "$work/paced"
cp -r "$work/provider/." "$work/paced/"
echo "1 600000" >"$work/paced/_pace"

start_server() {
  local folder=$1 at=$2 log=$work/server-$2
  "$fake_provider" "$folder" --port "$at" >"$log" 2>&1 &
  server_pids+=($!)
  [ "$(read_port "$log")" = "$at" ] || fail "no provider on port $at ($(cat "$log")): set PAGE_SHOTS_PORT to a free port"
}
start_server "$work/provider" "$port"
start_server "$work/paced" "$paced_port"

# --- The library ---------------------------------------------------------------

# A library for one start: ACTIVE playlist id, SERVER_PORT of the first one.
write_library() {
  local data=$1 active=$2 server_port=$3
  rm -rf "$data"
  mkdir -p "$data"
  python3 - "$data/library.json" "$active" "$port" "$server_port" "$(date +%s)" <<'PY' || fail "could not write the library"
import json, sys
path, active, port, server_port, now = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4], int(sys.argv[5])
base = "http://127.0.0.1:%s" % port
def item(key, kind, name, group, url="", stream_id=None, series_id=None, rating="", year="", plot="", number=0):
    return {"key": key, "kind": kind, "name": name, "logo": "", "group": group, "url": url, "stream_id": stream_id,
            "series_id": series_id, "rating": rating, "year": year, "plot": plot, "number": number}
def live(sid, name, group, number):
    return item("live:%d" % sid, "Live", name, group, "%s/live/user/pass/%d.ts" % (base, sid), stream_id=sid, number=number)
def movie(sid, name, rating, year):
    return item("movie:%d" % sid, "Movie", name, "Drama", "%s/movie/user/pass/%d.mp4" % (base, sid), stream_id=sid,
                rating=rating, year=year)
night_shift = item("series:301", "Series", "Night Shift", "Drama", series_id=301, rating="8.0", year="2019",
                   plot="Doctors and nurses of a city hospital through the small hours.")
episode = item("episode:3102", "Series", "Night Shift \u00b7 S01E02", "Drama",
               "%s/series/user/pass/3102.mkv" % base, series_id=301)
def saved(entry, at, subtitle=""):
    return {"playlist": 1, "item": entry, "at": at, "subtitle": subtitle}
# Favourites: fixed times far back. History: a fixed age, so that "N days ago" reads the same on every run.
day, hour = 86400, 3600
library = {
    "playlists": [
        {"id": 1, "name": "Harbour TV", "source": {"type": "Xtream", "server": "http://127.0.0.1:%s" % server_port,
                                                   "username": "user", "password": "pass"},
         "added_at": 1600000000, "account": None},
        {"id": 2, "name": "Evening Lists", "source": {"type": "M3uUrl", "url": base + "/evening.m3u"},
         "added_at": 1600000000, "account": None},
        {"id": 3, "name": "Old Provider", "source": {"type": "M3uUrl", "url": base + "/gone.m3u"},
         "added_at": 1600000000, "account": None}],
    "active": active,
    "favorites": [saved(live(101, "Harbour News", "News", 1), 1600000300),
                  saved(live(104, "Goal Line", "Sport", 4), 1600000200),
                  saved(movie(201, "Blue Harbour", "7.5", "2021"), 1600000100),
                  saved(movie(203, "Silent Orchard", "8.2", "2018"), 1600000050),
                  saved(night_shift, 1600000000)],
    "recent": [saved(episode, now - 2 * day - 3 * hour, "Season 1 \u00b7 Double Shift"),
               saved(movie(202, "Red Desert", "6.1", "2019"), now - 3 * day - 3 * hour),
               saved(live(102, "City Today", "News", 2), now - 5 * day - 3 * hour)],
    "settings": {"player": "Auto", "custom_player": "", "auto_refresh": True, "volume": 100.0, "sub_lang": "",
                 "subs_off": False, "audio_lang": "", "sub_scale": 1.0, "live_ts_only": True},
    "next_id": 4, "device_secret": "", "device": None, "remote_applied_at": 0}
with open(path, "w") as f:
    json.dump(library, f, ensure_ascii=False, indent=1)
PY
}

# --- Driving one start of the program --------------------------------------------

# The time zone in which the local time is 10:00:00 now (an offset within a
# day either way, so that dates at noon UTC keep their day).
pinned_time_zone() {
  local now=${1%.*} offset sign=+
  offset=$(((now % 86400) - 36000))
  [ "$offset" -gt 43200 ] && offset=$((offset - 86400))
  [ "$offset" -le -43200 ] && offset=$((offset + 86400))
  [ "$offset" -lt 0 ] && { sign=-; offset=$((-offset)); }
  printf '<KRN>%s%d:%02d:%02d' "$sign" $((offset / 3600)) $((offset % 3600 / 60)) $((offset % 60))
}

# Starts the program on DATA at SIZE ("WIDTHxHEIGHT") and waits for its window there.
start_program() {
  local data=$1
  pinned_at=$EPOCHREALTIME
  export TZ
  TZ=$(pinned_time_zone "$pinned_at")
  # libmpv's words about the machine's video drivers go to a file.
  kerno_start "$binary" "$data" "$out/reports/$phase-$size.txt" 2>>"$out/reports/$phase-$size.stderr"
  kerno_wait_for '^frame ' 60
  kerno_until_holds 30 kerno_window_id >/dev/null
  window=$(kerno_window_id)
  xdotool windowmove "$window" 0 0 windowsize "$window" "$width" "$height" || fail "could not place the window"
  kerno_until_holds 30 window_is_placed
  pointer_away
}
window_is_placed() {
  local geometry
  geometry=$(xwininfo -id "$window" | awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4}
    /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w "x" h}')
  [ "$geometry" = "0 0 ${width}x$height" ] || fail "the window is at $geometry"
}

# Seconds since the local time was pinned to 10:00:00: past 59 the clock
# may read 10:01, so this start's shots are taken again.
check_clock() {
  local elapsed
  elapsed=$(awk -v now="$EPOCHREALTIME" -v at="${pinned_at%.*}" 'BEGIN { printf "%d", (now - at) * 10 }')
  if [ "$elapsed" -ge 590 ]; then
    if [ "$attempt" -ge 3 ]; then
      echo "  $phase at $size: a minute went by before the shot $1; its clock may read 10:01" >&2
      return 0
    fi
    echo "  $phase at $size: a minute went by before the shot $1; this start again" >&2
    kill "$KERNO_PID" 2>/dev/null
    exit 3
  fi
}

# The pointer rests below the window, where nothing is hovered.
pointer_away() { xdotool mousemove $((screen_width - 1)) $((screen_height - 1)); }

# Waits until the page has drawn its last frame for a second.
still() { kerno_wait_quiet 60; }

capture() {
  local clock=1
  [[ $1 == player-* ]] && clock=""  # the player screen shows no clock
  [ -n "$clock" ] && check_clock "$1"
  import -window "$window" "$out/$1-$size.png" || fail "no screenshot $1"
  [ -n "$clock" ] && check_clock "$1"
  echo "  $1-$size"
}

# A shot of a page at rest: the pointer away, no frame for a second.
shot() {
  pointer_away
  still
  capture "$1"
}

# The number of report lines so far; waits after it for REGEX.
mark() { kerno_report_lines; }
after() { kerno_wait_after "$1" "$2" "${3:-30}"; }

# Clicks NAME and waits for REGEX among the report lines that follow.
click_for() {
  local name=$1 pattern=$2 before
  before=$(mark)
  click_when_still "$name"
  after "$before" "$pattern"
}

# Clicks NAME and waits until the report has said REGEX (before or after:
# a place is written only when it changes).
click_shows() {
  click_when_still "$1"
  kerno_wait_for "$2" 30
}

# Turns the wheel over the page, a notch at a time, until the item NAME lies
# wholly inside the window (a notch scrolls a fixed distance, so as many
# notches are turned on every run).
scroll_into_view() {
  local name=$1 before y0 y1
  # A part of the page that is not drawn keeps its last reported place: only
  # a place reported since the last notch counts (so at least one is turned).
  before=$(mark)
  for _ in $(seq 40); do
    if tail -n +"$((before + 1))" "$KERNO_REPORT" | grep -q "^rect $name "; then
      read -r _ y0 _ y1 < <(kerno_rect "$name")
      [ "$y0" -ge 70 ] && [ "$y1" -le $((height - 2)) ] && return 0
    fi
    before=$(mark)
    xdotool mousemove --window "$window" $((width / 2 + 100)) $((height / 2)) click 5
    still
  done
  fail "$name never came into view"
}

# Selects the channel row NAME by a click on its left part (its star sits
# at the right, and in the middle when the list is narrow).
select_row() {
  local x0 y0 y1
  read -r x0 y0 _ y1 < <(kerno_rect "$1")
  xdotool mousemove --window "$window" $((x0 + 30)) $(((y0 + y1) / 2)) click 1 || fail "could not click $1"
}

# Goes to a page by the sidebar.
go() {
  local before
  before=$(mark)
  kerno_click "nav-$1"
  after "$before" "^screen $2\$"
}

# Leaves the text field that has the keyboard (its caret blinks) by a click
# on the page title, where nothing reacts.
leave_field() { xdotool mousemove --window "$window" 290 31 click 1; }

# The Escape key, for the window.
press() { xdotool key --window "$window" "$@"; }

# --- The phases: each one a fresh start of the program ---------------------------------

phase_welcome() {
  rm -rf "$data"
  mkdir -p "$data"
  start_program "$data"
  kerno_wait_for '^rect welcome-link ' 60
  kerno_wait_for '^rect pairing-code ' 60
  shot welcome
}

# Waits until the active playlist's catalogue is in.
start_library() {
  write_library "$data" "${1:-1}" "${2:-$port}"
  start_program "$data"
}

phase_pages() {
  start_library
  kerno_wait_for '^event catalog fresh ' 60
  kerno_wait_for '^rect home-live-count-8 ' 30
  shot home

  go Live_TV "Browse Live"
  select_row channel-0
  kerno_wait_for '^rect watch-now ' 30
  shot live-tv

  go Movies "Browse Movie"
  kerno_wait_for '^rect card-0 ' 30
  shot movies
  local before
  before=$(mark)
  click_when_still card-0
  after "$before" '^dialog details$'
  kerno_wait_for '^rect details-play ' 30
  shot details-movie
  click_for details-close '^dialog none$'

  go Series "Browse Series"
  kerno_wait_for '^rect card-0 ' 30
  shot series
  # The cards run by rating: Night Shift first.
  before=$(mark)
  click_when_still card-0
  after "$before" '^dialog details$'
  kerno_wait_for '^rect season-2 ' 30
  kerno_wait_for '^rect episode-2 ' 30
  shot details-series
  click_for details-close '^dialog none$'

  go Favorites Favorites
  click_shows favorites-Live '^rect favorite-1 '
  shot favorites-channels
  click_shows favorites-Movie '^rect favorite-card-1 '
  shot favorites-movies
  click_shows favorites-Series '^rect favorite-card-0 '
  shot favorites-series

  go Recently_watched Recent
  kerno_wait_for '^rect history-2 ' 30
  shot history

  # From Home the search covers every kind.
  go Home Home
  kerno_click search
  xdotool type --delay 40 harbour
  kerno_wait_for '^event search harbour$' 30
  kerno_wait_for '^rect search-result-Blue_Harbour ' 30
  leave_field
  shot search
  kerno_close "$probe"
}

phase_playlists() {
  start_library
  kerno_wait_for '^event catalog fresh ' 60
  go Playlists Playlists
  kerno_wait_for '^rect playlist-delete-3 ' 30
  shot playlists
  click_for playlists-add '^dialog editor$'
  kerno_wait_for '^rect editor-submit ' 30
  shot playlist-editor
  click_for editor-cancel '^dialog none$'
  click_for playlist-delete-2 '^dialog delete$'
  kerno_wait_for '^rect delete-confirm ' 30
  shot delete-confirmation
  click_for delete-cancel '^dialog none$'
  click_for playlist-selector '^rect switcher-3 '
  shot playlist-switcher
  leave_field  # closes the menu
  still
  go Settings Settings
  kerno_wait_for '^rect pairing-code ' 30
  shot settings
  scroll_into_view clear-watch-history
  click_for clear-watch-history '^rect confirm-clear-history '
  shot clear-history-confirmation
  click_when_still cancel-clear-history
  still
  # To the end of the page: more turns of the wheel than it needs.
  xdotool mousemove --window "$window" $((width / 2 + 100)) $((height / 2)) click --repeat 30 --delay 20 5
  shot settings-end
  kerno_close "$probe"
}

phase_loading() {
  start_library 1 "$paced_port"
  kerno_wait_for '^rect loading-card ' 60
  # The first step has begun: the login answer is on its way.
  kerno_wait_frames_after "$(kerno_frames)" 30
  pointer_away
  kerno_wait_frames_after "$(($(kerno_frames) + 5))" 30
  capture loading
  kill "$KERNO_PID" 2>/dev/null
  wait "$KERNO_PID" 2>/dev/null
}

phase_failed() {
  start_library 3
  kerno_wait_for '^event load failed ' 60
  kerno_wait_for '^rect load-retry ' 30
  shot load-failed
  kerno_close "$probe"
}

# The place of the pointer over the video: left of the middle, where no
# control and no panel is.
video_spot() { echo "40 $((height / 2))"; }

# A shot of the player with its controls: the pointer moves over the video
# (which shows the controls for three seconds) and rests there.
player_shot() {
  local x y before
  read -r x y < <(video_spot)
  before=$(kerno_frames)
  xdotool mousemove --window "$window" $((x + 3)) "$y" mousemove --window "$window" "$x" "$y"
  kerno_wait_frames_after $((before + 3)) 30
  [ "$(grep '^event player-controls ' "$KERNO_REPORT" | tail -n 1)" = "event player-controls shown" ] ||
    fail "the controls are hidden for $1"
  capture "$1"
}

# Opens the side panel behind the button NAME.
open_panel() {
  local before
  before=$(mark)
  click_when_still "$1"
  after "$before" '^event player-panel [0-9]'
  kerno_wait_for '^rect panel-close ' 30
  settle_rect panel-close
}

# Waits until the item NAME keeps its place over a few frames (windows that
# fit their content settle over their first frames).
settle_rect() {
  local before after_frames
  for _ in $(seq 50); do
    before=$(grep -E "^rect $1 " "$KERNO_REPORT" | tail -n 1)
    after_frames=$(kerno_frames)
    kerno_wait_frames_after $((after_frames + 4)) 30
    [ "$before" = "$(grep -E "^rect $1 " "$KERNO_REPORT" | tail -n 1)" ] && return 0
  done
  fail "$1 kept moving"
}

close_panel() {
  local before
  before=$(mark)
  click_when_still panel-close
  after "$before" '^event player-panel none$'
}

# Waits until the middle of the player screen stops changing: the "Opening"
# box (with its turning spinner) has gone and the still picture shows.
wait_picture() {
  local x0=$((width / 2 - 180)) y0=$((height / 2 - 40)) previous="" current same=0
  for _ in $(seq 200); do
    import -window "$window" "$work/probe.png" || fail "no screenshot of the player"
    current=$("$convert" "$work/probe.png" -crop "360x80+$x0+$y0" +repage -format '%#' info:)
    if [ "$current" = "$previous" ]; then
      same=$((same + 1))
      [ "$same" -ge 2 ] && return 0
    else
      same=0
    fi
    previous=$current
    sleep 0.3
  done
  fail "the picture did not settle on the player screen"
}

# Plays the first live channel from Live TV and waits for its picture.
play_first_channel() {
  local before
  go Live_TV "Browse Live"
  select_row channel-0
  kerno_wait_for '^rect watch-now ' 30
  before=$(mark)
  click_when_still watch-now
  after "$before" '^screen Player$'
  kerno_wait_for '^event player-controls shown' 30
  wait_picture
}

# The player screen shows no clock: these shots may take longer than a minute.
phase_player() {
  start_library
  kerno_wait_for '^event catalog fresh ' 60
  play_first_channel
  player_shot player-controls

  open_panel player-subtitles
  player_shot player-subtitles
  close_panel
  open_panel player-audio
  player_shot player-audio
  close_panel
  # The channel list is a panel of its own, with its own close button.
  click_when_still player-channels
  kerno_wait_for '^rect channels-close ' 30
  kerno_wait_for '^rect channel-row-0 ' 30
  settle_rect channels-close
  player_shot player-channels
  local before
  before=$(kerno_frames)
  click_when_still channels-close
  kerno_wait_frames_after $((before + 3)) 30
  open_panel player-settings
  player_shot player-settings
  before=$(mark)
  click_when_still show-stream-info
  after "$before" '^event stats shown$'
  close_panel
  kerno_wait_for '^event stream-info Video' 30
  settle_rect player-screen
  player_shot player-stream-info
  # The stream information stays up for the next video unless hidden.
  press i
  kerno_wait_for '^event stats hidden$' 30

  # A film the provider does not have: the error dialog.
  before=$(mark)
  press Escape
  after "$before" '^event mini-player shown$'
  # Its first frame is laid out before it sits in its corner.
  settle_rect mini-video
  read -r x y < <(kerno_item_centre mini-video)
  xdotool mousemove --window "$window" "$x" "$y"
  click_for mini-stop '^event mini-player hidden$'
  go Home Home
  kerno_click search
  xdotool type --delay 40 "missing reel"
  kerno_wait_for '^rect search-result-Missing_Reel ' 30
  before=$(mark)
  click_when_still search-result-Missing_Reel
  after "$before" '^dialog details$'
  before=$(mark)
  click_when_still details-play
  after "$before" '^screen Player$'
  after "$before" '^event player-dialog failed$'
  settle_rect player-dialog-back
  read -r x y < <(video_spot)
  xdotool mousemove --window "$window" "$x" "$y"
  kerno_wait_frames_after $(($(kerno_frames) + 3)) 30
  capture player-error
  kerno_close "$probe"
}

# Escape leaves the player: the mini player over Home (with the clock), Live
# TV, the playlists page, and under a dialog's backdrop.
phase_mini() {
  start_library
  kerno_wait_for '^event catalog fresh ' 60
  play_first_channel
  local before
  before=$(mark)
  press Escape
  after "$before" '^event mini-player shown$'
  go Home Home
  pointer_away
  kerno_wait_frames_after $(($(kerno_frames) + 5)) 30
  settle_rect mini-video
  capture mini-player-home
  # The video keeps drawing frames: each shot once the page has settled.
  go Live_TV "Browse Live"
  select_row channel-1
  kerno_wait_for '^rect watch-now ' 30
  moving_shot mini-player-live watch-now
  go Playlists Playlists
  kerno_wait_for '^rect playlist-delete-3 ' 30
  moving_shot mini-player-playlists playlist-delete-3
  go Movies "Browse Movie"
  kerno_wait_for '^rect card-0 ' 30
  before=$(mark)
  click_when_still card-0
  after "$before" '^dialog details$'
  kerno_wait_for '^rect details-play ' 30
  moving_shot mini-player-dialog details-play
  kerno_close "$probe"
}

# A shot while the video plays: the pointer away, once the item NAME keeps its place.
moving_shot() {
  pointer_away
  settle_rect "$2"
  capture "$1"
}

# Runs a phase at a size, again when its clock went past the minute.
run_phase() {
  local status attempt
  for attempt in 1 2 3; do
    (
      phase=$1 size=$2 width=${2%x*} height=${2#*x}
      "phase_$1"
    )
    status=$?
    [ "$status" -eq 3 ] || return "$status"
  done
}

rm -rf "$out"/*.png "$out/reports"
mkdir -p "$out/reports"
for size in ${PAGE_SHOTS_SIZES:-1280x740 960x600}; do
  for phase in ${PAGE_SHOTS_PHASES:-welcome pages playlists loading failed player mini}; do
    run_phase "$phase" "$size" || fail "the $phase shots at $size failed"
  done
done
shots=("$out"/*.png)
echo "${#shots[@]} shots in $out, $((SECONDS - started_at)) s"
