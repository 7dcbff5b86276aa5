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
served=$(python3 "$root/scripts/serve-library.py" "$dir/box.dae" 0)
server=${served##*, process }
authority=${served#serving on }
authority=${authority%%,*}
printf '[VellanorWarehouse]\nhost=%s\n' "$authority" >"$dir/plugcfg/VellanorWarehouse.ini"
TMPDIR="$dir/temp" "$host" --plugcfg "$dir/plugcfg" pick "File/Vedizo Vuzodeduz" --browse link:1 \
  --dump "$dir/scene.json"
grep -q '"name": "Box001"' "$dir/scene.json" || { echo "the downloaded model is not in the scene"; exit 1; }
