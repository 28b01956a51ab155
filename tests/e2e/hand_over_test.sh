#!/usr/bin/env bash
# Handing a stream to another program, with the player set to a custom program that logs its arguments: answers
# the look before a hand-over can't read to their end, or that lead to a local file, never reach it and are told
# within 15 s, each with the server named; a clean HLS list and a plain MPEG-TS stream reach it within 10 s. The
# "Checking" notice is screenshotted at 1280 x 740 and 960 x 600, and its ✖ cancels the look.
# Usage: hand_over_test.sh KERNO_BINARY X11_PROBE ARTIFACT_DIR
set -uo pipefail
binary=$1 probe=$2 artifacts=$3
export KERNO_TEST_SERVICE_BASE="http://127.0.0.1:9"
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
kerno_prepare "$artifacts" python3 xdotool import
work=$(mktemp -d)

# A provider on loopback whose answers no well-behaved server sends.
cat >"$work/hostile.py" <<'PY'
import socket, sys, threading, time
HEAD = "HTTP/1.1 200 OK\r\nContent-Type: %s\r\n%s\r\n"
HLS = "application/vnd.apple.mpegurl"
LIST = b"#EXTM3U\n#EXT-X-TARGETDURATION:4\n#EXTINF:4,\nseg0.ts\n#EXTINF:4,\nseg1.ts\n"
def answer(path, out):
    def head(kind=HLS, extra=""):
        out.sendall((HEAD % (kind, extra)).encode())
    if path == "/channels.m3u":
        body = b"#EXTM3U\n#EXTINF:-1 group-title=\"News\",News\nhttp://127.0.0.1:9/live/1.ts\n"
        head("audio/x-mpegurl", "Content-Length: %d\r\n" % len(body)); out.sendall(body)
    elif path == "/clean.m3u8":
        head(extra="Content-Length: %d\r\n" % len(LIST)); out.sendall(LIST)
    elif path == "/plain.ts":
        head("video/mp2t"); out.sendall((b"\x47" + bytes(187)) * 50); time.sleep(30)
    elif path == "/cut.m3u8":
        head(extra="Content-Length: 100000\r\n"); out.sendall(LIST[:40])
    elif path == "/evil.m3u8":
        head(extra="Content-Encoding: x-evil\r\nContent-Length: %d\r\n" % len(LIST)); out.sendall(LIST)
    elif path == "/key.m3u8":
        body = b"#EXTM3U\n#EXT-X-KEY:METHOD=AES-128, URI=file:///etc/passwd\n#EXTINF:4,\nseg0.ts\n"
        head(extra="Content-Length: %d\r\n" % len(body)); out.sendall(body)
    elif path == "/list.pls":
        body = b"[playlist]\nFile1=file:///etc/passwd\n"
        head("audio/x-scpls", "Content-Length: %d\r\n" % len(body)); out.sendall(body)
    elif path == "/drip.m3u8":
        head()
        for byte in LIST * 4:
            out.sendall(bytes([byte])); time.sleep(4)
    else:
        out.sendall(b"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n")
def serve(connection):
    try:
        request = connection.recv(65536).decode("latin-1")
        answer(request.split(" ")[1].split("?")[0], connection)
    except Exception:
        pass
    finally:
        connection.close()
listener = socket.socket()
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind(("127.0.0.1", 0))
listener.listen(64)
with open(sys.argv[1], "w") as port_file:
    port_file.write(str(listener.getsockname()[1]))
deadline = time.time() + 600  # never outlives a run
listener.settimeout(1)
while time.time() < deadline:
    try:
        connection, _ = listener.accept()
    except socket.timeout:
        continue
    threading.Thread(target=serve, args=(connection,), daemon=True).start()
PY
python3 "$work/hostile.py" "$work/port" &
server_pid=$!
trap 'kill $server_pid 2>/dev/null; [ -n "${KERNO_PID:-}" ] && kill "$KERNO_PID" 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 200); do [ -s "$work/port" ] && break; sleep 0.05; done
[ -s "$work/port" ] || fail "the loopback provider did not start"
base="http://127.0.0.1:$(cat "$work/port")"

cat >"$work/player.sh" <<SH
#!/bin/sh
printf '%s\n' "\$@" >>"$work/opened.txt"
SH
chmod +x "$work/player.sh"
: >"$work/opened.txt"
mkdir "$work/data"
cat >"$work/data/library.json" <<JSON
{"playlists":[{"id":1,"name":"Hostile TV","source":{"type":"M3uUrl","url":"$base/channels.m3u"},"added_at":1700000000,"account":null}],
 "active":1,"favorites":[],"recent":[],
 "settings":{"player":"Custom","custom_player":"$work/player.sh","auto_refresh":false,"volume":100.0,"sub_lang":"","subs_off":false,"audio_lang":"","sub_scale":1.0,"live_ts_only":false},
 "next_id":2,"device_secret":"","device":null,"remote_applied_at":0}
JSON

export KERNO_TEST_PLAY_FILE="$work/play-request"
play() { echo "$1" >"$KERNO_TEST_PLAY_FILE.tmp" && mv "$KERNO_TEST_PLAY_FILE.tmp" "$KERNO_TEST_PLAY_FILE"; nudge; }
nudge() { xdotool mousemove --window "$(kerno_window_id)" 400 300 mousemove --window "$(kerno_window_id)" 402 301; }
opened_has() { grep -qxF "$1" "$work/opened.txt"; }
kerno_start "$binary" "$work/data" "$artifacts/report.txt"
kerno_wait_for '^screen ' 60

# Refused within 15 s, the server named, nothing started.
for path in /cut.m3u8 /evil.m3u8 /key.m3u8 /list.pls /drip.m3u8; do
  mark=$(kerno_report_lines)
  started=$SECONDS
  play "Live|Case $path|$base$path"
  kerno_wait_after "$mark" "^notice Info Checking .Case $path.…$" 10
  kerno_wait_after "$mark" "^notice Error .*${base//./\\.}" 15
  echo "$path: told in $((SECONDS - started)) s: $(tail -n +"$((mark + 1))" "$KERNO_REPORT" | grep '^notice Error' | tail -n 1)"
  [ ! -s "$work/opened.txt" ] || fail "$path reached the player: $(cat "$work/opened.txt")"
done

# Handed over within 10 s.
for path in /clean.m3u8 /plain.ts; do
  mark=$(kerno_report_lines)
  play "Live|Case $path|$base$path"
  kerno_wait_after "$mark" "^notice Success Opening .Case $path. in " 10
  opened_has "$base$path" || fail "$path did not reach the player: $(cat "$work/opened.txt")"
done

# The look under way, at both sizes; the notice's ✖ cancels it and nothing is started.
for size in "1280 740" "960 600"; do
  xdotool windowsize "$(kerno_window_id)" $size || fail "could not resize the window"
  mark=$(kerno_report_lines)
  play "Live|A slow channel|$base/drip.m3u8?size=${size/ /x}"
  kerno_wait_after "$mark" '^notice Info Checking .A slow channel.…$' 10
  kerno_shot "checking-${size/ /x}"
done
mark=$(kerno_report_lines)
# Only a lasting notice has a ✖: the look's.
dismiss=$(grep -oE '^rect notice-dismiss-[0-9]+' "$KERNO_REPORT" | tail -n 1 | cut -d' ' -f2)
[ -n "$dismiss" ] || fail "the Checking notice has no ✖"
click_when_still "$dismiss"  # notices slide up as the older one goes: clicked where it rests
sleep_until=$((SECONDS + 12))
while [ $SECONDS -lt $sleep_until ]; do nudge; sleep 0.5; done  # past the look's own deadline
tail -n +"$((mark + 1))" "$KERNO_REPORT" | grep -q '^notice Error' && fail "a cancelled look was told as a refusal"
grep -qF "drip" "$work/opened.txt" && fail "a cancelled look reached the player"
kerno_close "$probe"
[ "$KERNO_STATUS" -eq 0 ] || fail "exit status ${KERNO_STATUS}"
echo "hand-over checks passed"
