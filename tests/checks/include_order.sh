#!/usr/bin/env bash
# src/ holds one folder per layer: core (kerno_core, its platform layer
# inside), app (the application object) and gui (the window program, its
# pages inside). Every module of core comes before app in the module order of
# docs/developer-notes.md (the line "Order: a < b < ..."), and every module of
# gui after it; every include in src/ points to its own module or to one listed
# before it. So no include runs back up the layers. Nothing slips past: no file
# lies loose in core/ or gui/ outside a module, no include climbs with "../",
# and no project header is included as <...>.
#   include_order.sh REPO_ROOT
set -uo pipefail
root=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
notes="$root/docs/developer-notes.md"

order_line=$(grep -m1 '^Order: ' "$notes") || { echo "no 'Order: ' line in $notes"; exit 1; }
read -r -a modules <<<"$(sed -e 's/^Order: //' -e 's/[<`]/ /g' <<<"$order_line")"
declare -A rank
for i in "${!modules[@]}"; do rank[${modules[$i]}]=$i; done

status=0
[ -n "${rank[app]+set}" ] || { echo "app is not in the module order"; exit 1; }
for entry in "$root"/src/*; do
  case "$(basename "$entry")" in
    core | app | gui | CMakeLists.txt) ;;
    *) echo "${entry#"$root"/} is outside the three layers (core, app, gui)"; status=1 ;;
  esac
done

for layer in core gui; do
  for entry in "$root/src/$layer"/*; do
    [ -e "$entry" ] && [ ! -d "$entry" ] && { echo "${entry#"$root"/} lies in $layer outside its modules"; status=1; }
  done
done

# The folders the build lets "<...>" reach, as it does "...": each holds modules (or is one, app).
is_project_header() {
  local header=$1 base
  for base in "$root/src" "$root/src/core" "$root/src/gui"; do
    [ -e "$base/$header" ] && return 0
  done
  return 1
}

# Every include directive in the files under a folder, one "FILE<tab>LINE<tab>DELIMITER<tab>NAME" each ('"' or
# '<'), read as the compiler reads it: a comment counts as a space wherever it stands, a backslash at a line's end
# joins the next line, spacing around "#" and "include" is free ("#include"m3u/m3u.hpp"", "# include /*x*/ <...>")
# and "%:" is "#". An include inside a comment or a string is none. LINE is where the directive starts.
includes_in() {
  find "$1" -type f -print0 | xargs -0 -r perl -e '
    use strict;
    use warnings;
    for my $file (@ARGV) {
      open(my $in, "<:raw", $file) or next;
      my $text = do { local $/; <$in> };
      close $in;
      my ($clean, $line, @starts) = ("", 1, 1);
      pos($text) = 0;
      while (pos($text) < length $text) {
        if ($text =~ /\G([^\\\/"\x27\nR]+)/gc) { $clean .= $1; }
        elsif ($text =~ /\G\\\r?\n/gc) { $line++; }
        elsif ($text =~ /\G\/\*(.*?)(?:\*\/|\z)/gcs) { $line += ($1 =~ tr/\n//); $clean .= " "; }
        elsif ($text =~ /\G\/\/((?:\\\r?\n|[^\n])*)/gc) { $line += ($1 =~ tr/\n//); $clean .= " "; }
        elsif ($text =~ /\G(R"([^()\\\s]{0,16})\((.*?)\)\2")/gcs) {
          my $raw = $1;
          $line += ($raw =~ tr/\n//);
          $raw =~ tr/\n/ /;
          $clean .= $raw;
        }
        elsif ($text =~ /\G("(?:\\.|[^"\\\n])*"|(?<![0-9A-Za-z_])\x27(?:\\.|[^\x27\\\n])*\x27)/gc) { $clean .= $1; }
        elsif ($text =~ /\G\n/gc) { $clean .= "\n"; $line++; push @starts, $line; }
        elsif ($text =~ /\G(.)/gcs) { $clean .= $1; }
      }
      my @lines = split /\n/, $clean, -1;
      for my $i (0 .. $#lines) {
        print "$file\t$starts[$i]\t$1\t$2\n"
          if $lines[$i] =~ /^[ \t\f\x0B\r]*(?:#|%:)[ \t\f\x0B\r]*include[ \t\f\x0B\r]*(["<])([^">]*)[">]/;
      }
    }' --
}

check_module() {
  local dir=$1 layer=$2 module file line delimiter header target
  module=$(basename "$dir")
  if [ -z "${rank[$module]+set}" ]; then
    echo "${dir#"$root"/} is not in the module order"
    status=1
    return
  fi
  if [ "$layer" = core ] && [ "${rank[$module]}" -ge "${rank[app]}" ]; then
    echo "${dir#"$root"/} is in core but comes after app in the module order"
    status=1
  elif [ "$layer" = gui ] && [ "${rank[$module]}" -le "${rank[app]}" ]; then
    echo "${dir#"$root"/} is in gui but comes before app in the module order"
    status=1
  fi
  while IFS=$'\t' read -r file line delimiter header; do
    if [[ "$header" == ../* || "$header" == */../* ]]; then
      echo "${file#"$root"/}:$line climbs out of its folder: '$header'"
      status=1
    fi
    if [ "$delimiter" = '<' ]; then
      if is_project_header "$header"; then
        echo "${file#"$root"/}:$line includes the project's '$header' as <$header>"
        status=1
      fi
      continue
    fi
    [[ "$header" =~ ^([a-z0-9_]+)/ ]] || continue
    target=${BASH_REMATCH[1]}
    if [ -z "${rank[$target]+set}" ]; then
      echo "${file#"$root"/}:$line includes from '$target', which is not in the module order"
      status=1
    elif [ "${rank[$target]}" -gt "${rank[$module]}" ]; then
      echo "${file#"$root"/}:$line: $module includes $target, which comes after it"
      status=1
    fi
  done < <(awk -F'\t' -v dir="$dir" 'index($1, dir) == 1' <<<"$all_includes")
}

# Read once for the whole tree: the directives of each module are picked from these.
all_includes=$(includes_in "$root/src")

[ -d "$root/src/app" ] && check_module "$root/src/app/" app
for dir in "$root"/src/core/*/; do [ -d "$dir" ] && check_module "$dir" core; done
for dir in "$root"/src/gui/*/; do [ -d "$dir" ] && check_module "$dir" gui; done
[ "$status" -eq 0 ] && echo "src/ holds its three layers and every include follows the module order (${#modules[@]} modules)"
exit "$status"
