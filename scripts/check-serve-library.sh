#!/usr/bin/env bash
# README's download road: a model the module exported, served by serve-library.py,
# downloaded through the menu item by the host program and imported.
#   scripts/check-serve-library.sh HOST_PROGRAM
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
host=$1
dir=$(mktemp -d)
server=""
trap '[ -z "$server" ] || kill "$server"; rm -rf "$dir"' EXIT
mkdir "$dir/plugcfg" "$dir/temp"
"$host" export "$root/examples/box.json" "$dir/box.dae" --silent
python3 "$root/scripts/serve-library.py" "$dir/box.dae" 0 >"$dir/served" &
server=$!
for _ in $(seq 100); do
  [ -s "$dir/served" ] && break
  sleep 0.1
done
authority=$(sed -n 's/^serving on //p' "$dir/served")
[ -n "$authority" ] || { echo "serve-library.py did not start"; exit 1; }
printf '[VellanorWarehouse]\nhost=%s\n' "$authority" >"$dir/plugcfg/VellanorWarehouse.ini"
TMPDIR="$dir/temp" "$host" --plugcfg "$dir/plugcfg" pick "File/Vedizo Vuzodeduz" --browse link:1 \
  --dump "$dir/scene.json"
grep -q '"name": "Box001"' "$dir/scene.json" || { echo "the downloaded model is not in the scene"; exit 1; }
