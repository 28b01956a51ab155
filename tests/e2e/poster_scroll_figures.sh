#!/usr/bin/env bash
# Figures, not a test: the Movies page of 1,000 movies whose posters are all
# costly images (tests/fixtures/images/costly, each served under its own
# address) is scrolled from top to bottom with the wheel while the loader
# fetches and refuses them. Prints the CPU time of the frames drawn while
# scrolling (mean, 95th percentile, largest), the process's resident memory
# (largest sample while scrolling, and its peak), the CPU the whole process
# used, and how many posters were fetched. Run it against a Release build
# with the test report:
#   poster_scroll_figures.sh BUILD_DIR [ARTIFACT_DIR]
# (cmake -DCMAKE_BUILD_TYPE=Release -DKERNO_TESTS=ON -DKERNO_TEST_REPORT=ON).
set -uo pipefail
build=$1 artifacts=${2:-$1/e2e-artifacts/poster-scroll}
binary=$build/src/kerno probe=$build/tests/x11_probe
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/lib.sh"
source "$here/provider.sh"

kerno_prepare "$artifacts"
provider_start "$build/tests/kerno-fake-provider" "$work/provider-files"

# Poster i is costly image i % 6, under an address of its own.
mkdir -p "$work/provider-files/posters"
mapfile -t costly < <(ls "$here/../fixtures/images/costly/"*.*)
for i in $(seq 0 999); do
  ln -s "${costly[$((i % ${#costly[@]}))]}" "$work/provider-files/posters/$i"
done
python3 - "$work/provider-files" "$port" <<'PY' || fail "could not write the provider"
import json, os, sys
out, port = sys.argv[1], sys.argv[2]
def write(name, value):
    with open(os.path.join(out, name), "w") as f:
        json.dump(value, f)
write("player_api.json", {"user_info": {"auth": 1, "status": "Active", "exp_date": "1900000000",
                                        "max_connections": "2", "active_cons": "0"}})
write("get_live_categories.json", [{"category_id": "1", "category_name": "News"}])
write("get_live_streams.json", [{"num": 1, "stream_id": 1001, "name": "News 1", "category_id": "1"}])
write("get_vod_categories.json", [{"category_id": "100", "category_name": "Costly"}])
write("get_vod_streams.json", [{"stream_id": 20000 + i, "name": "Film %04d" % i, "category_id": "100",
                                "stream_icon": "http://127.0.0.1:%s/posters/%d" % (port, i),
                                "rating": "7", "container_extension": "mp4"} for i in range(1000)])
write("get_series_categories.json", [])
write("get_series.json", [])
PY

kerno_write_xtream_library "$work/data" "Costly posters" "$port"

kerno_start "$binary" "$work/data" "$artifacts/report.txt"
kerno_wait_for '^event catalog fresh ' 120
window=$(kerno_window_id)
kerno_click nav-Movies
kerno_wait_for '^screen Browse Movie$'
kerno_wait_for '^rect card-0 '
kerno_wait_quiet 20

rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$KERNO_PID/status"; }
frames_before=$(kerno_frames)
cpu_before=$(kerno_cpu_ms)
rss_before=$(rss_kb)
largest_rss=$rss_before
started=$SECONDS
# Down to the last card, wheel step by wheel step as a person scrolls, the
# memory sampled between bursts of steps.
xdotool mousemove --window "$window" 640 400
deadline=$((SECONDS + 600))
until grep -q '^rect card-999 ' "$KERNO_REPORT"; do
  [ $SECONDS -lt $deadline ] || fail "the grid did not reach its last card"
  xdotool click --repeat 20 --delay 15 5
  rss=$(rss_kb)
  [ "$rss" -gt "$largest_rss" ] && largest_rss=$rss
done
kerno_wait_quiet 60
rss=$(rss_kb)
[ "$rss" -gt "$largest_rss" ] && largest_rss=$rss
kerno_shot --now scrolled-to-the-end

cpu_after=$(kerno_cpu_ms)
peak_kb=$(awk '/^VmHWM:/ {print $2}' "/proc/$KERNO_PID/status")
posters=$(grep -c '^GET /posters/' "$work/provider-port" || true)
awk -v from="$frames_before" '/^frame / { n++; if (n > from) { print $4 } }' "$KERNO_REPORT" | sort -g >"$work/frame-cpu"
frames=$(wc -l <"$work/frame-cpu")
awk -v count="$frames" '{ sum += $1; v[NR] = $1 }
  END {
    p95 = v[int(count * 0.95) > 0 ? int(count * 0.95) : 1]
    printf "frames while scrolling: %d, CPU mean %.2f ms, 95th percentile %.2f ms, largest %.2f ms\n", count, sum / count, p95, v[count]
  }' "$work/frame-cpu"
echo "over 16 ms of CPU: $(awk '$1 > 16' "$work/frame-cpu" | wc -l) frames"
echo "resident memory: $((rss_before / 1024)) MB before scrolling, largest sample $((largest_rss / 1024)) MB, peak $((peak_kb / 1024)) MB"
echo "process CPU while scrolling: $((cpu_after - cpu_before)) ms in $((SECONDS - started)) s"
echo "posters fetched: $posters"
kerno_close "$probe"
