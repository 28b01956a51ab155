#!/usr/bin/env bash
# The module-order check must catch what it is there for, in a copy of src/ and
# the notes: each fault below, planted alone in a fresh copy, must fail the
# check, named, whatever spelling of the directive the compiler accepts; what the
# compiler does not read as an include (in a comment, in a string) must not. The
# include against the order goes from a module that comes before `m3u` (whose
# name has a digit) to `m3u`.
#   include_order_planted.sh REPO_ROOT
set -uo pipefail
root=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/docs"
cp "$root/docs/developer-notes.md" "$work/docs/"
check="$root/tests/checks/include_order.sh"

fresh_copy() {
  rm -rf "$work/src"
  cp -r "$root/src" "$work/src"
}

fresh_copy
bash "$check" "$work" >/dev/null || { echo "FAILED: the unchanged copy does not pass"; exit 1; }

# What is planted (run in the copy's root) | what the check must say
faults=(
  "printf '#include \"m3u/m3u.hpp\"\n' >>src/core/xtream/xtream.hpp"
  'src/core/xtream/xtream.hpp:.*xtream includes m3u'
  "printf '#include \"nowhere/thing.hpp\"\n' >>src/core/xtream/xtream.hpp"
  "src/core/xtream/xtream.hpp:.*includes from 'nowhere', which is not in the module order"
  "printf '#include \"../../app/app.hpp\"\n' >>src/core/xtream/xtream.hpp"
  "src/core/xtream/xtream.hpp:.* climbs out of its folder: '../../app/app.hpp'"
  "printf '#include \"util/../../app/app.hpp\"\n' >>src/core/xtream/xtream.hpp"
  "src/core/xtream/xtream.hpp:.* climbs out of its folder: 'util/../../app/app.hpp'"
  "printf '#include <m3u/m3u.hpp>\n' >>src/core/xtream/xtream.hpp"
  "src/core/xtream/xtream.hpp:.* includes the project's 'm3u/m3u.hpp' as <m3u/m3u.hpp>"
  "printf '#include <app/app.hpp>\n' >>src/gui/pages/help_links.cpp"
  "src/gui/pages/help_links.cpp:.* includes the project's 'app/app.hpp' as <app/app.hpp>"
  # Spellings the compiler reads as the same include.
  'printf "#include\"m3u/m3u.hpp\"\n" >>src/core/xtream/xtream.hpp'
  'src/core/xtream/xtream.hpp:.*xtream includes m3u'
  'printf "#include /*x*/ \"app/app.hpp\"\n" >>src/core/xtream/xtream.hpp'
  'src/core/xtream/xtream.hpp:.*xtream includes app'
  'printf "  #  include\t\"m3u/m3u.hpp\"  // a comment\n" >>src/core/xtream/xtream.hpp'
  'src/core/xtream/xtream.hpp:.*xtream includes m3u'
  'printf "#include /* over\ntwo lines */ \"m3u/m3u.hpp\"\n" >>src/core/xtream/xtream.hpp'
  'src/core/xtream/xtream.hpp:.*xtream includes m3u'
  'printf "#include \\\\\n\"m3u/m3u.hpp\"\n" >>src/core/xtream/xtream.hpp'
  'src/core/xtream/xtream.hpp:.*xtream includes m3u'
  'printf "%%:include \"m3u/m3u.hpp\"\n" >>src/core/xtream/xtream.hpp'
  'src/core/xtream/xtream.hpp:.*xtream includes m3u'
  'printf "# /*a*/ include /*b*/<app/app.hpp>\n" >>src/gui/pages/help_links.cpp'
  "src/gui/pages/help_links.cpp:.* includes the project's 'app/app.hpp' as <app/app.hpp>"
  'printf "#include/**/\"../../app/app.hpp\"\n" >>src/core/xtream/xtream.hpp'
  "src/core/xtream/xtream.hpp:.* climbs out of its folder: '../../app/app.hpp'"
  'mv src/gui/pages src/pages'
  'src/pages is outside the three layers'
  'touch src/core/loose.cpp'
  'src/core/loose.cpp lies in core outside its modules'
  'touch src/gui/loose.hpp'
  'src/gui/loose.hpp lies in gui outside its modules'
  'mkdir src/core/extra'
  'src/core/extra/ is not in the module order'
  'mv src/gui/pages src/core/pages'
  'src/core/pages/ is in core but comes after app'
  'mv src/core/m3u src/gui/m3u'
  'src/gui/m3u/ is in gui but comes before app'
)

# What the compiler does not read as an include: planted alone, the check still passes.
harmless=(
  'printf "/* #include \"m3u/m3u.hpp\" */\n// #include \"m3u/m3u.hpp\"\n" >>src/core/xtream/xtream.hpp'
  'printf "/*\n#include \"m3u/m3u.hpp\"\n*/\n" >>src/core/xtream/xtream.hpp'
  'printf "// a comment that goes on \\\\\n#include \"m3u/m3u.hpp\"\n" >>src/core/xtream/xtream.hpp'
  'printf "inline const char* kText = R\"(\n#include \"m3u/m3u.hpp\"\n)\";\n" >>src/core/xtream/xtream.hpp'
)
for plant in "${harmless[@]}"; do
  fresh_copy
  (cd "$work" && eval "$plant") || { echo "FAILED: could not plant: $plant"; exit 1; }
  output=$(bash "$check" "$work") || { echo "FAILED: the check refused what is no include: $plant"; echo "$output"; exit 1; }
  echo "passed ($plant)"
done

for ((i = 0; i < ${#faults[@]}; i += 2)); do
  plant=${faults[i]} said=${faults[i + 1]}
  fresh_copy
  (cd "$work" && eval "$plant") || { echo "FAILED: could not plant: $plant"; exit 1; }
  output=$(bash "$check" "$work")
  status=$?
  [ "$status" -ne 0 ] || { echo "FAILED: the check passed after: $plant"; exit 1; }
  grep -q -- "$said" <<<"$output" ||
    { echo "FAILED: after '$plant' the check did not say '$said':"; echo "$output"; exit 1; }
  echo "caught ($plant): $(grep -- "$said" <<<"$output" | head -n 1)"
done
