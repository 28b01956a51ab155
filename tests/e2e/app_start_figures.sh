#!/usr/bin/env bash
# Figures, not a test: with the large generated provider already in the cache,
# the time from process start to the first frame and to the first frame after
# the catalogue is installed (KERNO_STARTS starts, 5 by default), the CPU time
# of frames while it is loaded, and the CPU used in 10 s without input. Run it
# against a Release build with the test report:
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

# Start again, several times: the cache is new, so only the cached catalogue
# is installed. Each start gives the time from process start to its first
# frame and to the first frame after the catalogue went in, polled from the
# report; a build that stamps its frames and start steps (at_ms) gives the
# exact times and where the time went.
starts=${KERNO_STARTS:-5}
: >"$artifacts/starts.txt"
for run in $(seq 1 "$starts"); do
  [ "$run" -gt 1 ] && kerno_close "$probe"
  started=$(date +%s%N)
  kerno_start "$binary" "$work/data" "$artifacts/cached-report-$run.txt"
  first_ms=
  until grep -q '^event catalog cached ' "$KERNO_REPORT"; do
    kill -0 "$KERNO_PID" 2>/dev/null || fail "the program ended"
    [ -z "$first_ms" ] && grep -q '^frame ' "$KERNO_REPORT" && first_ms=$((($(date +%s%N) - started) / 1000000))
    sleep 0.002
  done
  event_line=$(grep -n '^event catalog cached ' "$KERNO_REPORT" | cut -d: -f1)
  until [ "$(tail -n +"$event_line" "$KERNO_REPORT" | grep -c '^frame ')" -ge 1 ]; do sleep 0.002; done
  shown_ms=$((($(date +%s%N) - started) / 1000000))
  [ -z "$first_ms" ] && first_ms=$shown_ms
  stamped=$(awk -v start="$started" -v from="$event_line" '
    function since(t) { return sprintf("%.0f", t - start / 1e6) }
    /^mark / { steps = steps " " $2 "=" since($4) }
    /^frame / && $7 == "at_ms" && !first { first = since($8) }
    /^frame / && $7 == "at_ms" && NR > from && !shown { shown = since($8) }
    END { if (first) printf "stamped: first frame %s ms, catalogue frame %s ms; steps:%s", first, shown, steps }' "$KERNO_REPORT")
  echo "start $run: first frame ${first_ms} ms, catalogue frame ${shown_ms} ms (polled) ${stamped}" | tee -a "$artifacts/starts.txt"
done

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
  echo "process start to the first frame and to the first frame with the cached catalogue, over $starts starts:"
  cat "$artifacts/starts.txt"
  echo "frames with the catalogue loaded: ${loaded_cpu} CPU"
  echo "idle 10 s: ${idle_frames} frames, ${idle_cpu_ms} ms CPU"
  echo "resident memory with the catalogue: $((rss_kb / 1024)) MiB"
} | tee "$artifacts/figures.txt"
