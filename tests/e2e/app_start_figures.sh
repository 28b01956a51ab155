#!/usr/bin/env bash
# Figures, not a test: with the large generated provider already in the cache,
# the time from process start to the first frame after the catalogue is
# installed, the CPU time of frames while it is loaded, and the CPU used in
# 10 s without input. Run it against a Release build with the test report:
#   app_start_figures.sh BUILD_DIR [ARTIFACT_DIR]
set -uo pipefail
build=$1 artifacts=${2:-$1/e2e-artifacts/start-figures}
binary=$build/src/kerno probe=$build/tests/x11_probe
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/provider.sh"

mkdir -p "$artifacts"
"$build/bench/kerno-gen-provider" "$work/provider" || fail "no generated provider"
provider_start "$build/tests/kerno-fake-provider" "$work/provider"

mkdir "$work/data"
cat >"$work/data/library.json" <<JSON
{"playlists":[{"id":1,"name":"Large","source":{"type":"Xtream","server":"http://127.0.0.1:$port","username":"user","password":"pass"},"added_at":1700000000,"account":null}],
 "active":1,"favorites":[],"recent":[],
 "settings":{"player":"Auto","custom_player":"","auto_refresh":true,"volume":100.0,"sub_lang":"","subs_off":false,"audio_lang":"","sub_scale":1.0,"live_ts_only":false},
 "next_id":1,"device_secret":"","device":null,"remote_applied_at":0}
JSON

# Fill the cache with a fresh load.
started=$(date +%s%N)
kerno_start "$binary" "$work/data" "$artifacts/fresh-report.txt"
kerno_wait_for '^event catalog fresh ' 300
fresh_ms=$((($(date +%s%N) - started) / 1000000))
items=$(awk '/^event catalog fresh / {print $4}' "$KERNO_REPORT")
sleep 1
kerno_close "$probe"

# Start again: the cache is new, so only the cached catalogue is installed.
started=$(date +%s%N)
kerno_start "$binary" "$work/data" "$artifacts/cached-report.txt"
until grep -q '^event catalog cached ' "$KERNO_REPORT"; do
  kill -0 "$KERNO_PID" 2>/dev/null || fail "the program ended"
  sleep 0.002
done
event_line=$(grep -n '^event catalog cached ' "$KERNO_REPORT" | cut -d: -f1)
until [ "$(tail -n +"$event_line" "$KERNO_REPORT" | grep -c '^frame ')" -ge 1 ]; do sleep 0.002; done
shown_ms=$((($(date +%s%N) - started) / 1000000))

sleep 2
id=$(kerno_window_id)
frames_before=$(kerno_frames)
for x in 300 400 500 600 700 800; do xdotool mousemove --window "$id" "$x" 300; sleep 0.1; done
sleep 1
loaded_cpu=$(awk -v from="$frames_before" '/^frame / && $2 > from {sum += $4; n++; if ($4 > max) max = $4}
  END {if (n) printf "%.2f ms on average, %.2f ms at most, over %d frames", sum / n, max, n}' "$KERNO_REPORT")

sleep 1
cpu_before=$(kerno_cpu_ms)
frames_before=$(kerno_frames)
sleep 10
idle_cpu_ms=$(($(kerno_cpu_ms) - cpu_before))
idle_frames=$(($(kerno_frames) - frames_before))
rss_kb=$(awk '/VmRSS/ {print $2}' "/proc/$KERNO_PID/status")
kerno_close "$probe"

{
  echo "catalogue: $items items; fresh load from the loopback provider: ${fresh_ms} ms"
  echo "process start to the first frame with the cached catalogue: ${shown_ms} ms"
  echo "frames with the catalogue loaded: ${loaded_cpu} CPU"
  echo "idle 10 s: ${idle_frames} frames, ${idle_cpu_ms} ms CPU"
  echo "resident memory with the catalogue: $((rss_kb / 1024)) MiB"
} | tee "$artifacts/figures.txt"
