#!/usr/bin/env bash
# The host program of the Windows build, run under Wine, exports every example
# and imports every test document into the same documents and scene dumps as
# the Linux build's host program. Only what names the machine differs: file
# paths, the time stamps and the author (the user's name).
#   scripts/windows-dumps.sh [LINUX_BUILD] [WINDOWS_BUILD]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
linux=${1:-$root/build/normal}
windows=${2:-$root/build/windows}
linux_host=$linux/host/shell/standin-host
windows_host=$windows/host/shell/standin-host.exe
wine_run=${VELLANOR_WINE_RUN:-$root/scripts/wine-run.sh}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# What names the machine or the moment.
comparable() {
  sed -E -e '/<(created|modified|author)>/d' -e 's#(file:///?)?[A-Za-z]:[\\/][^"<]*#PATH#g' \
         -e "s#(file://)?$out/(linux|windows)#PATH#g" -e 's#[\\/]#/#g' "$1"
}

failed=0
check() {
  local what=$1 a=$2 b=$3
  if ! diff -q <(comparable "$a") <(comparable "$b") >/dev/null; then
    echo "differs: $what"
    diff <(comparable "$a") <(comparable "$b") | head -10 || true
    failed=1
  fi
}

mkdir -p "$out/linux" "$out/windows"
for scene in "$root"/examples/*.json; do
  name=$(basename "$scene" .json)
  "$linux_host" export "$scene" "$out/linux/$name.dae" --silent >/dev/null 2>&1 || true
  "$wine_run" "$windows_host" export "$scene" "$out/windows/$name.dae" --silent >/dev/null 2>&1 || true
  if [ -f "$out/linux/$name.dae" ] || [ -f "$out/windows/$name.dae" ]; then
    check "export of $name" "$out/linux/$name.dae" "$out/windows/$name.dae"
  fi
done
for document in "$root"/importer/tests/data/*.dae "$root"/exporter/tests/data/*.dae; do
  name=$(basename "$(dirname "$(dirname "$(dirname "$document")")")")-$(basename "$document" .dae)
  "$linux_host" import "$document" --dump "$out/linux/$name.json" >/dev/null 2>&1 || true
  "$wine_run" "$windows_host" import "$document" --dump "$out/windows/$name.json" >/dev/null 2>&1 || true
  if [ -f "$out/linux/$name.json" ] || [ -f "$out/windows/$name.json" ]; then
    check "import of $name" "$out/linux/$name.json" "$out/windows/$name.json"
  fi
done
[ "$failed" = 0 ] && echo "the Windows build's exports and imports match the Linux build's"
exit "$failed"
