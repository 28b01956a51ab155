#!/usr/bin/env bash
# The module-order check must catch what it is there for, in a copy of src/ and
# the notes: an include planted against the order, from a module that comes
# before `m3u` (whose name has a digit) to `m3u`, and a folder beside the three
# layers, must each fail, named.
#   include_order_planted.sh REPO_ROOT
set -uo pipefail
root=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/docs"
cp -r "$root/src" "$work/src"
cp "$root/docs/developer-notes.md" "$work/docs/"

check="$root/tests/checks/include_order.sh"
bash "$check" "$work" >/dev/null || { echo "FAILED: the unchanged copy does not pass"; exit 1; }

printf '#include "m3u/m3u.hpp"\n' >>"$work/src/core/xtream/xtream.hpp"
output=$(bash "$check" "$work")
status=$?
[ "$status" -ne 0 ] || { echo "FAILED: the planted include of m3u/ from xtream/ passed"; exit 1; }
grep -q 'src/core/xtream/xtream.hpp:.*xtream includes m3u' <<<"$output" ||
  { echo "FAILED: the check did not name the planted include:"; echo "$output"; exit 1; }
echo "the planted include was caught: $output"

rm -rf "$work/src"
cp -r "$root/src" "$work/src"
mv "$work/src/gui/pages" "$work/src/pages"
output=$(bash "$check" "$work")
status=$?
[ "$status" -ne 0 ] || { echo "FAILED: a folder beside the layers passed"; exit 1; }
grep -q 'src/pages is outside the three layers' <<<"$output" ||
  { echo "FAILED: the check did not name the folder beside the layers:"; echo "$output"; exit 1; }
echo "the folder beside the layers was caught: $output"
