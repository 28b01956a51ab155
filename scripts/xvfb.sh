# Sourced by the scripts that need an X display: `use_private_xvfb` starts a
# private Xvfb when DISPLAY is unset and exports DISPLAY; the server stops
# when the sourcing script exits.

kerno_xvfb_pid=""
stop_private_xvfb() { [ -n "$kerno_xvfb_pid" ] && kill "$kerno_xvfb_pid" 2>/dev/null || true; }

use_private_xvfb() {
  [ -z "${DISPLAY:-}" ] || return 0
  command -v Xvfb >/dev/null || return 0
  trap stop_private_xvfb EXIT
  # The server picks a free display itself and writes its number: two runs
  # started at once never share a screen (and so never each other's pointer).
  local display_file n
  display_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
  kerno_xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.1; done
  n=$(tr -dc 0-9 <"$display_file")
  rm -f "$display_file"
  [ -n "$n" ] || { echo "Xvfb did not start" >&2; return 1; }
  export DISPLAY=":$n"
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
}
