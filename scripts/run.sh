#!/usr/bin/env bash
# Sets up, builds and runs the main job: the stand-in host program loads the
# plug-in module and exports the shipped example scene as a COLLADA document.
#   scripts/run.sh [SCENE.json [OUT.dae]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
dir="$root/build/normal"
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$dir" -j "$(nproc)"

scene=${1:-"$root/examples/hierarchy.json"}
out=${2:-"$dir/$(basename "${scene%.json}").dae"}
"$dir/host/shell/standin-host" export "$scene" "$out" --silent
echo "wrote $out"
schema="$root/schemas/collada/collada-1.4.1.xsd"
if ! command -v xmllint >/dev/null; then
  echo "setup error: xmllint is missing (package libxml2-utils)" >&2
  exit 2
fi
if xmllint --noout --nonet --schema "$schema" "$out" 2>"$dir/run-validation.log"; then
  echo "$out: valid against the COLLADA 1.4.1 schema"
else
  cat "$dir/run-validation.log" >&2
  echo "$out: NOT valid against the COLLADA 1.4.1 schema" >&2
  exit 1
fi
