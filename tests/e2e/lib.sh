# Helpers for end-to-end tests of the window program under X (Xvfb in CI).
# Source it, then call the functions; each one fails the test with a message.
#
#   kerno_prepare ARTIFACTS [COMMAND...]  makes the artefact folder (KERNO_ARTIFACTS) and removes
#                                   the screenshots an earlier run left there; skips the test
#                                   (exit 77) when a COMMAND it needs is missing
#   kerno_start BINARY DATA_DIR REPORT  starts the program on that data folder, writing
#                                   its test report to REPORT (sets KERNO_PID, KERNO_REPORT)
#   kerno_wait_for REGEX [SECONDS]  waits until a report line matches
#   kerno_window_id                 prints the id of the program's window
#   kerno_frames                    prints the number of frames drawn so far
#   kerno_cpu_ms                    prints the CPU time the process used so far
#   kerno_close X11_PROBE           asks the window to close; waits for the exit (sets KERNO_STATUS)
#   kerno_wait_frames_after N [SECONDS]  waits until more than N frames were drawn
#   kerno_wait_quiet [SECONDS]      waits until no frame was drawn for a second
#   kerno_until_holds SECONDS CHECK...  runs a check again until it holds; then its failure stands
#   kerno_click_until NAME REGEX    clicks NAME until a report line after the click matches
#   kerno_report_lines              prints how many lines the report has now
#   kerno_wait_after N REGEX [SECONDS]  waits for a report line after the first N
#   kerno_is_yellow PNG X Y         whether that pixel is bright yellow (the test pattern's bar)
#   kerno_shot [--now] PNG|NAME     a screenshot of a frame drawn after the call (--now: of what
#                                   the window shows, nothing moved to draw a frame) to PNG, or
#                                   to NAME.png in the artefact folder
#   kerno_rect NAME                 prints "X0 Y0 X1 Y1" of the item last reported under NAME
#
# Waits have a deadline of seconds and wait for a condition: on a busy machine
# a frame may come late, so nothing is measured a fixed time after an event.

# Without an X display there is nothing to test: CTest counts exit 77 as skipped.
if [ -z "${DISPLAY:-}" ]; then
  echo "no X display: skipped"
  exit 77
fi

kerno_prepare() {
  KERNO_ARTIFACTS=$1
  shift
  local needed
  for needed in "$@"; do
    command -v "$needed" >/dev/null || { echo "no $needed: skipped"; exit 77; }
  done
  mkdir -p "$KERNO_ARTIFACTS"
  rm -f "$KERNO_ARTIFACTS"/*.png
}

fail() {
  # Inside kerno_until_holds a failure only marks the attempt.
  if [ -n "${KERNO_SOFT:-}" ]; then
    KERNO_SOFT_FAILED=1
    echo "not yet: $*" >&2
    return 1
  fi
  echo "FAILED: $*" >&2
  [ -n "${KERNO_REPORT:-}" ] && [ -f "$KERNO_REPORT" ] && { echo "--- report (last lines)" >&2; tail -n 20 "$KERNO_REPORT" >&2; }
  [ -n "${KERNO_PID:-}" ] && kill "$KERNO_PID" 2>/dev/null
  exit 1
}

# Writes DATA_DIR/library.json: one active Xtream playlist NAME ("user",
# "pass") on the provider at 127.0.0.1:PORT, default settings; LIVE_TS_ONLY
# (true or false, default false) plays live channels as MPEG-TS.
kerno_write_xtream_library() {
  local data_dir=$1 name=$2 port=$3 live_ts_only=${4:-false}
  mkdir -p "$data_dir"
  cat >"$data_dir/library.json" <<JSON
{"playlists":[{"id":1,"name":"$name","source":{"type":"Xtream","server":"http://127.0.0.1:$port","username":"user","password":"pass"},"added_at":1700000000,"account":null}],
 "active":1,"favorites":[],"recent":[],
 "settings":{"player":"Auto","custom_player":"","auto_refresh":true,"volume":100.0,"sub_lang":"","subs_off":false,"audio_lang":"","sub_scale":1.0,"live_ts_only":$live_ts_only},
 "next_id":1,"device_secret":"","device":null,"remote_applied_at":0}
JSON
}

kerno_start() {
  local binary=$1 data_dir=$2
  KERNO_REPORT=$3
  : >"$KERNO_REPORT"
  # KERNO_PIN (a taskset list): the figures scripts run the program on chosen processors.
  TALVESK_DATA_DIR="$data_dir" KERNO_TEST_REPORT_FILE="$KERNO_REPORT" ${KERNO_PIN:+taskset -c "$KERNO_PIN"} "$binary" &
  KERNO_PID=$!
}

kerno_wait_for() {
  local pattern=$1 seconds=${2:-30}
  local deadline=$((SECONDS + seconds))
  until grep -Eq "$pattern" "$KERNO_REPORT"; do
    kill -0 "$KERNO_PID" 2>/dev/null || fail "the program ended while waiting for '$pattern'"
    [ $SECONDS -lt $deadline ] || fail "no '$pattern' within ${seconds}s"
    sleep 0.05
  done
}

kerno_window_id() {
  local id
  id=$(xdotool search --all --pid "$KERNO_PID" --name '^Kerno$' 2>/dev/null | head -n 1)
  [ -n "$id" ] || fail "no window titled Kerno"
  echo "$id"
}

kerno_frames() { grep -c '^frame ' "$KERNO_REPORT" || true; }

kerno_cpu_ms() {
  local ticks
  # Fields 14 and 15 of /proc/PID/stat: user and system time in clock ticks.
  ticks=$(awk '{print $14 + $15}' "/proc/$KERNO_PID/stat")
  echo $((ticks * 1000 / $(getconf CLK_TCK)))
}

kerno_close() {
  local probe=$1 id
  id=$(kerno_window_id)
  "$probe" close "$id" || fail "could not send the close request"
  local deadline=$((SECONDS + 15))
  while kill -0 "$KERNO_PID" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || fail "the program did not end within 15 s of closing its window"
    sleep 0.05
  done
  KERNO_STATUS=0
  wait "$KERNO_PID" || KERNO_STATUS=$?
}

kerno_wait_frames_after() {
  local count=$1 seconds=${2:-30}
  local deadline=$((SECONDS + seconds))
  until [ "$(kerno_frames)" -gt "$count" ]; do
    kill -0 "$KERNO_PID" 2>/dev/null || fail "the program ended while waiting for a frame"
    [ $SECONDS -lt $deadline ] || fail "no frame within ${seconds}s"
    sleep 0.05
  done
}

kerno_wait_quiet() {
  local seconds=${1:-60} last now quiet_since
  local deadline=$((SECONDS + seconds))
  last=$(kerno_frames)
  quiet_since=$(date +%s%N)
  while [ $(($(date +%s%N) - quiet_since)) -lt 1000000000 ]; do
    [ $SECONDS -lt $deadline ] || fail "frames kept coming for ${seconds}s without input"
    sleep 0.1
    now=$(kerno_frames)
    if [ "$now" != "$last" ]; then
      last=$now
      quiet_since=$(date +%s%N)
    fi
  done
}

kerno_until_holds() {
  local seconds=$1
  shift
  local deadline=$((SECONDS + seconds))
  while :; do
    KERNO_SOFT=1
    KERNO_SOFT_FAILED=0
    "$@" 2>/dev/null
    KERNO_SOFT=""
    [ "$KERNO_SOFT_FAILED" = 0 ] && return 0
    [ $SECONDS -lt $deadline ] || break
    sleep 0.25
  done
  "$@"
}

# The centre of the item the program last reported under NAME ("rect NAME x0 y0 x1 y1"),
# as "X Y" in window pixels; waits up to SECONDS for it to appear.
kerno_item_centre() {
  local name=$1 seconds=${2:-30}
  kerno_wait_for "^rect $name " "$seconds"
  grep -E "^rect $name " "$KERNO_REPORT" | tail -n 1 | awk '{ printf "%d %d\n", ($3 + $5) / 2, ($4 + $6) / 2 }'
}

# Clicks the item reported under NAME (BUTTON: 1 left, 3 right; REPEAT 2 for a double click).
kerno_click() {
  local name=$1 button=${2:-1} repeat=${3:-1} id centre
  id=$(kerno_window_id)
  centre=$(kerno_item_centre "$name")
  # shellcheck disable=SC2086
  xdotool mousemove --window "$id" $centre click --repeat "$repeat" --delay 80 "$button" || fail "could not click $name"
}

# Clicks the item reported under NAME once its place has stopped changing (a
# new window's first frames are laid out before it settles). The pointer
# moves first: a window that opened under a still pointer has not seen it yet.
click_when_still() {
  local name=$1 before after
  kerno_wait_for "^rect $name " 60
  for _ in $(seq 50); do
    before=$(grep -E "^rect $name " "$KERNO_REPORT" | tail -n 1)
    sleep 0.4
    after=$(grep -E "^rect $name " "$KERNO_REPORT" | tail -n 1)
    if [ "$before" = "$after" ]; then
      xdotool mousemove --window "$(kerno_window_id)" 1 1 || fail "could not move the mouse"
      sleep 0.2
      kerno_click "$name"
      return 0
    fi
  done
  fail "$name kept moving"
}

kerno_report_lines() { wc -l <"$KERNO_REPORT"; }

# For a click whose effect is all the test wants (going to a page): on a busy
# machine a press can land in the frame that first sees the pointer there,
# before the item knows it is hovered; the click is then made again.
kerno_click_until() {
  local name=$1 pattern=$2 mark deadline
  for _ in 1 2 3; do
    mark=$(kerno_report_lines)
    click_when_still "$name"
    deadline=$((SECONDS + 10))
    while [ $SECONDS -lt $deadline ]; do
      tail -n +"$((mark + 1))" "$KERNO_REPORT" | grep -Eq "$pattern" && return 0
      kill -0 "$KERNO_PID" 2>/dev/null || fail "the program ended while waiting for '$pattern'"
      sleep 0.05
    done
  done
  fail "clicking $name never gave '$pattern'"
}

kerno_wait_after() {
  local skip=$1 pattern=$2 seconds=${3:-30}
  local deadline=$((SECONDS + seconds))
  until tail -n +"$((skip + 1))" "$KERNO_REPORT" | grep -Eq "$pattern"; do
    kill -0 "$KERNO_PID" 2>/dev/null || fail "the program ended while waiting for '$pattern'"
    [ $SECONDS -lt $deadline ] || fail "no '$pattern' within ${seconds}s"
    sleep 0.05
  done
}

kerno_is_yellow() {
  local convert rgb red green blue
  convert=$(command -v convert-im6.q16 || command -v convert)
  rgb=$("$convert" "$1" -format "%[fx:int(255*p{$2,$3}.r)] %[fx:int(255*p{$2,$3}.g)] %[fx:int(255*p{$2,$3}.b)]" info:)
  read -r red green blue <<<"$rgb"
  [ "${red:-0}" -gt 150 ] && [ "${green:-0}" -gt 150 ] && [ "${blue:-255}" -lt 100 ]
}

# A screenshot of a frame drawn after the call: the pointer moves by a pixel,
# which draws a frame, until two more frames were drawn. With --now, of what
# the window shows at once: a pointer moved would change what a test looks
# at (the player's controls show on a move).
kerno_shot() {
  local now=""
  if [ "$1" = --now ]; then
    now=1
    shift
  fi
  local png=$1
  [[ $png == */* ]] || png=$KERNO_ARTIFACTS/$png.png
  if [ -z "$now" ]; then
    local target=$(($(kerno_frames) + 2)) deadline=$((SECONDS + 30))
    while [ "$(kerno_frames)" -lt "$target" ]; do
      [ $SECONDS -lt $deadline ] || fail "no frames drawn for the screenshot $1"
      xdotool mousemove_relative 1 0
      sleep 0.05
    done
  fi
  import -window "$(kerno_window_id)" "$png" || fail "no screenshot $1"
}

kerno_rect() {
  kerno_wait_for "^rect $1 " 30
  grep -E "^rect $1 " "$KERNO_REPORT" | tail -n 1 | awk '{ print int($3), int($4), int($5), int($6) }'
}
