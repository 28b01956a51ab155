#!/usr/bin/env bash
# Dear ImGui 1.92 from Debian's source package (sid and forky), unpacked into
# .deps/imgui-<version>/. Debian 12 only packages 1.86, built with 16-bit
# characters, which loses every character above U+FFFF; 1.92 also loads glyphs
# when text first needs them, so no script has to be named in advance. The
# build compiles this copy with its own config (cmake/imgui.cmake finds the
# folder whatever 1.92.x it holds).
#
# The pinned version is checked against its known sha256. sid and forky move
# on: when the pinned version is gone, the newest 1.92.x apt offers is taken
# instead (apt checks it against the signed Sources index) and the script says
# so. It fails only when no 1.92 is offered at all.
#
# Idempotent: once a 1.92 copy is unpacked it does nothing. The system's apt
# configuration is left alone: apt gets a private source list, list folder and
# cache.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
pinned=1.92.2b+ds-1
pinned_tarball=imgui_1.92.2b+ds.orig.tar.xz
pinned_sha256=e7bd201d56b5ee90d24d5dac85e5c12f98bdb95410252a62d27b7f89e4566d48

for unpacked in "$root"/.deps/imgui-1.92*/.unpacked; do
  [ -f "$unpacked" ] && exit 0
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# apt downloads as the unprivileged _apt user when it can reach the folder.
chmod 755 "$work"
mkdir -p "$work/lists/partial" "$work/cache/archives/partial" "$work/download"
chmod 755 "$work/download"
printf 'deb-src http://deb.debian.org/debian %s main\n' sid forky >"$work/sources.list"
apt_options=(
  -o "Dir::Etc::SourceList=$work/sources.list"
  -o "Dir::Etc::SourceParts=/dev/null"
  -o "Dir::State::Lists=$work/lists"
  -o "Dir::Cache=$work/cache"
)
apt-get "${apt_options[@]}" update >"$work/update.log" 2>&1 || { cat "$work/update.log" >&2; exit 1; }

# Every 1.92.x version of the source package the indexes offer.
mapfile -t offered < <(apt-cache "${apt_options[@]}" showsrc imgui 2>/dev/null |
  sed -n 's/^Version: *//p' | grep -E '^1\.92([^0-9]|$)' | sort -u)
newest=""
for v in "${offered[@]}"; do
  if [ -z "$newest" ] || dpkg --compare-versions "$v" gt "$newest"; then newest=$v; fi
done

version=""
for v in "${offered[@]}"; do
  [ "$v" = "$pinned" ] && version=$pinned
done
if [ -z "$version" ]; then
  if [ -z "$newest" ]; then
    echo "imgui.sh: Debian sid and forky offer no Dear ImGui 1.92 source package (imgui 1.92.x), which Kerno needs; the build cannot continue." >&2
    exit 1
  fi
  version=$newest
  echo "imgui.sh: Dear ImGui $pinned is no longer offered; taking $version, the newest 1.92 apt offers (checked against the signed index)."
fi

(cd "$work/download" && apt-get "${apt_options[@]}" source --download-only "imgui=$version" >"$work/source.log" 2>&1) \
  || { cat "$work/source.log" >&2; exit 1; }

# The upstream part of the version names the tarball: 1.92.2b+ds-1 → imgui_1.92.2b+ds.orig.tar.*
upstream=${version%-*}
upstream=${upstream#*:}
tarball=$(cd "$work/download" && ls "imgui_${upstream}.orig.tar."* 2>/dev/null | head -n 1 || true)
if [ -z "$tarball" ]; then
  echo "imgui.sh: apt downloaded imgui $version but no imgui_${upstream}.orig.tar.* came with it" >&2
  exit 1
fi
if [ "$version" = "$pinned" ]; then
  [ "$tarball" = "$pinned_tarball" ] &&
    echo "$pinned_sha256  $work/download/$tarball" | sha256sum --check --quiet - ||
    { echo "imgui.sh: $tarball does not have the expected sha256; not unpacking it" >&2; exit 1; }
fi

dest="$root/.deps/imgui-${upstream%+ds}"
rm -rf "$dest"
mkdir -p "$dest"
tar -xf "$work/download/$tarball" -C "$dest" --strip-components=1
if [ ! -f "$dest/imgui.cpp" ] || [ ! -f "$dest/misc/freetype/imgui_freetype.cpp" ]; then
  rm -rf "$dest"
  echo "imgui.sh: the imgui $version tarball lacks imgui.cpp or imgui_freetype.cpp; not using it" >&2
  exit 1
fi
touch "$dest/.unpacked"
echo "Dear ImGui $version unpacked into $dest"
