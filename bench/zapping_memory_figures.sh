#!/usr/bin/env bash
# Figures, not a test: the resident memory after many quick channel changes,
# beside one channel's own. Live channels of a test pattern (PICTURE, by
# default 640x360 at 25 fps; 1280x720 and 50 as a provider's HD channel)
# with sound go out of a loopback provider a little faster than they play,
# without a length, as a provider's channels do. The program plays the first
# for a minute (its level: VmRSS at the end of that minute), then changes
# channel CHANGES times (→, one press every 200 ms) and stays a minute on the
# last one. Prints both levels and how far apart they are; the samples, one a
# second, go to ARTIFACT_DIR/rss.csv (seconds, KiB, phase). PICTURE="1280x720 50"
# for HD channels. FORMAT=hls plays the channels as a provider's live HLS
# instead: a playlist of the last six 2 s segments, which ffmpeg keeps
# writing in real time, every channel on the same one. Run it under X
# (scripts/xvfb.sh) against a Release build with the test report:
#   zapping_memory_figures.sh BUILD_DIR FAKE_PROVIDER [CHANGES] [ARTIFACT_DIR]
# (cmake -DCMAKE_BUILD_TYPE=Release -DKERNO_TEST_REPORT=ON; the fake provider
# is tests/kerno-fake-provider of a tree built with -DKERNO_TESTS=ON).
set -uo pipefail
build=$1 fake_provider=$2 changes=${3:-150} artifacts=${4:-$1/e2e-artifacts/zapping-memory}
binary=$build/src/kerno
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../tests/e2e/lib.sh"
source "$here/../tests/e2e/provider.sh"
source "$here/../tests/e2e/live_channels.sh"
kerno_prepare "$artifacts" ffmpeg xdotool

count=8
streams=$work/provider/live/user/pass
live_channels_provider "$work/provider" "$count" 25 || fail "could not make the provider"
# The channels' picture and sound, as a provider's are.
picture=${PICTURE:-640x360 25}
read -r picture_size picture_rate <<<"$picture"
ffmpeg -v error -nostdin -y -f lavfi -i "testsrc=size=$picture_size:rate=$picture_rate" -f lavfi -i "sine=frequency=440" \
  -t 180 -c:v libx264 -preset ultrafast -g "$picture_rate" -c:a aac -b:a 64k -f mpegts "$streams/1001.ts" || fail "ffmpeg failed"
format=${FORMAT:-ts}
case "$format" in
  ts)
    size=$(stat -c %s "$streams/1001.ts")
    for i in $(seq 1 "$count"); do
      id=$((1000 + i))
      [ "$id" = 1001 ] || ln -f "$streams/1001.ts" "$streams/$id.ts"
      echo "$((size * 11 / 1800 / 10)) 100 live" >"$streams/$id.ts.pace"
    done
    ;;
  hls)
    # No .ts form beside it: a channel that fell back from HLS would fail
    # here rather than be measured as the other form.
    mv "$streams/1001.ts" "$work/source.ts"
    ffmpeg -v error -nostdin -re -stream_loop -1 -i "$work/source.ts" -c copy -f hls -hls_time 2 -hls_list_size 6 \
      -hls_flags delete_segments+temp_file -hls_segment_filename "$streams/segment-%06d.ts" "$streams/1001.m3u8" &
    server_pids+=($!)
    deadline=$((SECONDS + 30))
    until grep -q 'segment-000002' "$streams/1001.m3u8" 2>/dev/null; do
      [ $SECONDS -lt $deadline ] || fail "ffmpeg wrote no live playlist"
      sleep 0.2
    done
    for i in $(seq 2 "$count"); do ln -sf 1001.m3u8 "$streams/$((1000 + i)).m3u8"; done
    ;;
  *) fail "FORMAT is ts or hls" ;;
esac
provider_start "$fake_provider" "$work/provider"
if [ "$format" = hls ]; then
  kerno_write_xtream_library "$work/data" "Loopback TV" "$port" false
else
  live_channels_library "$work/data" "$port"
fi

kerno_start "$binary" "$work/data" "$artifacts/report.txt"
kerno_wait_for '^event catalog fresh ' 120
kerno_click nav-Live_TV
kerno_wait_for '^screen Browse Live$'
kerno_click channel-0
xdotool key Return
kerno_wait_for '^event playback playing$' 60

rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$KERNO_PID/status"; }
echo "seconds,rss_kib,phase" >"$artifacts/rss.csv"
start=$SECONDS
# A minute on one channel, sampled once a second; its last sample is its level.
stay() {
  local phase=$1 until=$((SECONDS + 60))
  while [ $SECONDS -lt $until ]; do
    kill -0 "$KERNO_PID" 2>/dev/null || fail "the program ended while playing"
    echo "$((SECONDS - start)),$(rss_kb),$phase" >>"$artifacts/rss.csv"
    sleep 1
  done
  rss_kb
}
one=$(stay one-channel)
for _ in $(seq "$changes"); do
  xdotool key Right
  sleep 0.2
done
echo "$((SECONDS - start)),$(rss_kb),changed" >>"$artifacts/rss.csv"
after=$(stay after-changes)
kerno_close_quietly() { kill "$KERNO_PID" 2>/dev/null; wait "$KERNO_PID" 2>/dev/null; }
kerno_close_quietly

mib() { awk -v k="$1" 'BEGIN {printf "%.1f MiB", k / 1024}'; }
echo "$format channels ($picture_size at $picture_rate fps)"
echo "one channel, a minute: $(mib "$one")"
echo "after $changes changes and a minute on the last channel: $(mib "$after")"
echo "difference: $(mib $((after - one)))"
