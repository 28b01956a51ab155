#!/usr/bin/env bash
# Dear ImGui 1.90.1 from Debian trixie's source package, unpacked into .deps/.
# Debian 12 only packages 1.86, built with 16-bit characters, which loses every
# character above U+FFFF; the build compiles this copy with its own config.
# Idempotent: once unpacked it does nothing. The system's apt configuration is
# left alone: apt gets a private source list, list folder and cache.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
dest="$root/.deps/imgui-1.90.1"
tarball=imgui_1.90.1+ds.orig.tar.xz
sha256=ecce377df0f90b292f15dcbd83d438bddc162b2388c881132bde18c787572a1c

[ -f "$dest/.unpacked" ] && exit 0

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# apt downloads as the unprivileged _apt user when it can reach the folder.
chmod 755 "$work"
mkdir -p "$work/lists/partial" "$work/cache/archives/partial" "$work/download"
chmod 755 "$work/download"
echo "deb-src http://deb.debian.org/debian trixie main" >"$work/sources.list"
apt_options=(
  -o "Dir::Etc::SourceList=$work/sources.list"
  -o "Dir::Etc::SourceParts=/dev/null"
  -o "Dir::State::Lists=$work/lists"
  -o "Dir::Cache=$work/cache"
)
apt-get "${apt_options[@]}" update >"$work/update.log" 2>&1 || { cat "$work/update.log" >&2; exit 1; }
(cd "$work/download" && apt-get "${apt_options[@]}" source --download-only imgui=1.90.1+ds-1 >"$work/source.log" 2>&1) \
  || { cat "$work/source.log" >&2; exit 1; }

echo "$sha256  $work/download/$tarball" | sha256sum --check --quiet - \
  || { echo "imgui.sh: $tarball does not have the expected sha256; not unpacking it" >&2; exit 1; }
rm -rf "$dest"
mkdir -p "$dest"
tar -xJf "$work/download/$tarball" -C "$dest" --strip-components=1
touch "$dest/.unpacked"
echo "Dear ImGui 1.90.1 unpacked into $dest"
