# The fake provider for end-to-end tests of the application. Source it after
# lib.sh; it makes the work folder $work and removes it (and stops the
# servers it started) when the script ends.
#
#   provider_start FAKE_PROVIDER DIR   serves DIR on loopback; sets $port and
#                                      points the vendor's services there too
#   silent_server_start                a server that accepts and never answers; sets $silent_port

work=$(mktemp -d)
server_pids=()
provider_cleanup() {
  local pid
  for pid in "${server_pids[@]}"; do kill "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap provider_cleanup EXIT

# Waits for the first line of FILE: the port a server printed.
read_port() {
  local deadline=$((SECONDS + 30))
  until [ -s "$1" ] || [ $SECONDS -ge $deadline ]; do sleep 0.05; done
  head -n 1 "$1"
}

provider_start() {
  "$1" "$2" >"$work/provider-port" &
  server_pids+=($!)
  port=$(read_port "$work/provider-port")
  [ -n "$port" ] || fail "the fake provider did not start"
  export KERNO_TEST_SERVICE_BASE="http://127.0.0.1:$port"
}

silent_server_start() {
  python3 -c 'import socket, time
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen(16)
print(s.getsockname()[1], flush=True); time.sleep(600)' >"$work/silent-port" &
  server_pids+=($!)
  silent_port=$(read_port "$work/silent-port")
  [ -n "$silent_port" ] || fail "the silent server did not start"
}
