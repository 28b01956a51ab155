#!/usr/bin/env bash
# The program starts without the HTTP library and the two dozen it needs: it is
# opened at the first transfer. Usage: start_libraries.sh PROGRAM
set -uo pipefail
program=$1
loaded=$(LD_TRACE_LOADED_OBJECTS=1 "$program") || { echo "the loader could not list $program's libraries"; exit 1; }
echo "$loaded" | grep -q 'libc\.so' || { echo "no C library in the list: $loaded"; exit 1; }
if echo "$loaded" | grep -E 'libcurl|libssh2|libldap|libgssapi'; then
  echo "FAILED: $program loads the HTTP library at start"
  exit 1
fi
echo "start libraries: $(echo "$loaded" | wc -l), none of them the HTTP library's"
