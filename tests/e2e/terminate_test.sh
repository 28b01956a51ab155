#!/usr/bin/env bash
# Asked to end by SIGTERM (a desktop logout) or SIGINT (Ctrl+C), the program
# saves what closing its window saves and exits with status 0.
# Usage: terminate_test.sh KERNO_BINARY FAKE_PROVIDER ARTIFACT_DIR
set -uo pipefail
binary=$1 fake_provider=$2 artifacts=$3
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/provider.sh"

mkdir -p "$artifacts" "$work/provider"
# The vendor's services on loopback (they have nothing to say).
provider_start "$fake_provider" "$work/provider"

for signal in TERM INT; do
  data="$work/data-$signal"
  mkdir "$data"
  KERNO_REPORT="$artifacts/$signal-report.txt"
  : >"$KERNO_REPORT"
  # A program started with & from a script inherits SIGINT ignored (and
  # keeps it so, as it should); a desktop session starts it with the default.
  TALVESK_DATA_DIR="$data" KERNO_TEST_REPORT_FILE="$KERNO_REPORT" env --default-signal=INT,TERM "$binary" &
  KERNO_PID=$!
  kerno_wait_for '^frame ' 60
  # Whatever was written at the start goes: the file must come from the end.
  rm -f "$data/library.json"
  kill "-$signal" "$KERNO_PID" || fail "could not send SIG$signal"
  deadline=$((SECONDS + 30))
  while kill -0 "$KERNO_PID" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || fail "the program did not end within 30 s of SIG$signal"
    sleep 0.05
  done
  status=0
  wait "$KERNO_PID" || status=$?
  [ "$status" -eq 0 ] || fail "exit status $status after SIG$signal"
  grep -q '^event exit$' "$KERNO_REPORT" || fail "SIG$signal did not end the program through its normal end"
  [ -s "$data/library.json" ] || fail "library.json was not written after SIG$signal"
  grep -q '"playlists"' "$data/library.json" || fail "library.json after SIG$signal is not a library"
done
echo "passed"
