#!/usr/bin/env bash
# The update window against the vendor's update service on loopback: a newer
# version opens it; "Install now" shows the download's progress, then starts
# the installer signed with this test tree's key (it records that it ran) and
# the program closes; an installer signed with another key ends with the
# invalid-installer notice, runs nothing, and the window offers the buttons
# again. Screenshots stay in the artefact folder.
# Usage: update_test.sh KERNO_BINARY X11_PROBE FAKE_PROVIDER TEST_KEY ARTIFACT_DIR
set -uo pipefail
binary=$1 probe=$2 fake_provider=$3 key=$4 artifacts=$5
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
if [ ! -s "$key" ]; then
  echo "the tree trusts no test update key: skipped"
  exit 77
fi
source "$(dirname "${BASH_SOURCE[0]}")/provider.sh"

kerno_prepare "$artifacts"
mkdir -p "$work/service/updates" "$work/service/dl"
provider_start "$fake_provider" "$work/service"
marker="$work/installer-ran"

# A shell-script installer of more than 1 MiB that writes down its arguments.
installer="$work/service/dl/Kerno-Setup-0.7.0"
{
  echo '#!/bin/sh'
  echo "echo \"\$@\" >'$marker'"
  echo 'exit 0'
  line=$(printf '#%.0s' $(seq 1000))
  for _ in $(seq 1200); do echo "$line"; done
} >"$installer"
# Out in 64 KiB pieces, a fifth of a second apart: long enough to see the bar.
echo "65536 200" >"$installer.pace"

offer() {
  local signature=$1
  cat >"$work/service/updates/version.json" <<JSON
{"linux": {"version": "0.7.0", "url": "http://127.0.0.1:$port/dl/Kerno-Setup-0.7.0",
           "notes": "Faster start-up and a clearer settings page.", "signature": "$signature"}}
JSON
}


# 1. A correctly signed installer is downloaded with progress and started.
offer "$(openssl pkeyutl -sign -rawin -inkey "$key" -in "$installer" | base64 -w0)"
mkdir "$work/data"
kerno_start "$binary" "$work/data" "$artifacts/install-report.txt"
kerno_wait_for '^rect update-install-now ' 60
sleep 0.5
kerno_shot --now update-offer
click_when_still update-install-now
kerno_wait_for '^rect update-progress ' 30
sleep 1
kerno_shot --now update-downloading
deadline=$((SECONDS + 60))
while kill -0 "$KERNO_PID" 2>/dev/null; do
  [ $SECONDS -lt $deadline ] || fail "the program did not close after the download"
  sleep 0.1
done
KERNO_STATUS=0
wait "$KERNO_PID" || KERNO_STATUS=$?
[ "$KERNO_STATUS" -eq 0 ] || fail "exit status ${KERNO_STATUS} after starting the installer"
for _ in $(seq 100); do [ -s "$marker" ] && break; sleep 0.05; done
[ -s "$marker" ] || fail "the installer did not run"
grep -q '^/SILENT /SP- /NOCANCEL /CLOSEAPPLICATIONS$' "$marker" || fail "the installer got: $(cat "$marker")"
grep -q '^notice Error' "$KERNO_REPORT" && fail "an error notice came with a good installer"
rm -f "$marker"

# 2. An installer signed with another key is refused and nothing runs.
openssl genpkey -algorithm ed25519 -out "$work/other-key.pem" 2>/dev/null || fail "no second key"
offer "$(openssl pkeyutl -sign -rawin -inkey "$work/other-key.pem" -in "$installer" | base64 -w0)"
rm -f "$installer.pace"
mkdir "$work/data2"
kerno_start "$binary" "$work/data2" "$artifacts/refuse-report.txt"
kerno_wait_for '^rect update-install-now ' 60
click_when_still update-install-now
kerno_wait_for "^notice Error The update download isn't a valid installer. Try again later.$" 60
sleep 0.5
kerno_shot --now update-refused
[ -e "$marker" ] && fail "a wrongly signed installer ran"
# Back to the offer: "Later" closes the window and the program keeps running.
click_when_still update-later
sleep 0.5
kerno_shot --now update-later
kill -0 "$KERNO_PID" 2>/dev/null || fail "the program ended after a refused installer"
kerno_close "$probe"
[ "$KERNO_STATUS" -eq 0 ] || fail "exit status ${KERNO_STATUS}"
[ -e "$marker" ] && fail "a wrongly signed installer ran"
echo "passed"
