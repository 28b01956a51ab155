#!/usr/bin/env bash
# Every include in src/ points to its own module or to one listed before it
# in the module order of docs/developer-notes.md (the line "Order: a < b < ...").
# A module is a folder of src/, or of the layer folders src/core and src/gui.
#   include_order.sh REPO_ROOT
set -uo pipefail
root=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
notes="$root/docs/developer-notes.md"

order_line=$(grep -m1 '^Order: ' "$notes") || { echo "no 'Order: ' line in $notes"; exit 1; }
read -r -a modules <<<"$(sed -e 's/^Order: //' -e 's/[<`]/ /g' <<<"$order_line")"
declare -A rank
for i in "${!modules[@]}"; do rank[${modules[$i]}]=$i; done

status=0
for dir in "$root"/src/*/ "$root"/src/core/*/ "$root"/src/gui/*/; do
  case "$dir" in "$root"/src/core/ | "$root"/src/gui/) continue ;; esac
  module=$(basename "$dir")
  if [ -z "${rank[$module]+set}" ]; then
    echo "${dir#"$root"/} is not in the module order"
    status=1
    continue
  fi
  while IFS=: read -r file line target; do
    if [ -z "${rank[$target]+set}" ]; then
      echo "${file#"$root"/}:$line includes from '$target', which is not in the module order"
      status=1
    elif [ "${rank[$target]}" -gt "${rank[$module]}" ]; then
      echo "${file#"$root"/}:$line: $module includes $target, which comes after it"
      status=1
    fi
  done < <(grep -rHnoE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[a-z0-9_]+/' "$dir" |
             sed -E 's|^([^:]+):([0-9]+):.*"([a-z0-9_]+)/$|\1:\2:\3|')
done
[ "$status" -eq 0 ] && echo "every include of src/ follows the module order (${#modules[@]} modules)"
exit "$status"
