# A small live-TV provider for end-to-end tests and figures of playback:
# channels of one test-pattern stream, and a library that plays them. Source
# it after lib.sh and provider.sh.
#
#   live_channels_provider DIR COUNT FPS   writes the Xtream answers and COUNT channels
#                                          (stream ids 1001…) of one silent MPEG-TS test
#                                          pattern at FPS frames a second, three minutes long
#   live_channels_library DATA_DIR PORT    a library whose one playlist is that provider,
#                                          playing live channels as MPEG-TS

live_channels_provider() {
  local dir=$1 count=$2 fps=$3 media
  mkdir -p "$dir/live/user/pass"
  media="$dir/live/user/pass/1001.ts"
  # Longer than any test may take on a slow machine (a channel that ends
  # reconnects); no sound, as test machines have no sound card.
  ffmpeg -v error -nostdin -y -f lavfi -i "testsrc=size=320x180:rate=$fps" -t 180 \
    -c:v libx264 -preset ultrafast -g "$fps" -f mpegts "$media" || return 1
  local i
  for i in $(seq 2 "$count"); do ln -f "$media" "$dir/live/user/pass/$((1000 + i)).ts" || return 1; done
  python3 - "$dir" "$count" <<'PY'
import json, os, sys
out, count = sys.argv[1], int(sys.argv[2])
def write(name, value):
    with open(os.path.join(out, name), "w") as f:
        json.dump(value, f)
write("player_api.json", {"user_info": {"auth": 1, "status": "Active", "exp_date": "1900000000",
                                        "max_connections": "2", "active_cons": "0"}})
write("get_live_categories.json", [{"category_id": "1", "category_name": "Sport"}])
write("get_live_streams.json", [{"num": i, "stream_id": 1000 + i, "name": "Sport %d" % (1000 + i),
                                 "category_id": "1", "stream_icon": ""} for i in range(1, count + 1)])
for name in ("get_vod_categories", "get_vod_streams", "get_series_categories", "get_series"):
    write(name + ".json", [])
write("get_short_epg.json", {"epg_listings": []})
PY
}

live_channels_library() {
  local data=$1 port=$2
  kerno_write_xtream_library "$data" "Loopback TV" "$port" true
}
