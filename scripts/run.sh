#!/usr/bin/env bash
# Sets up, builds and runs the main job: the stand-in host program loads the
# plug-in module and exports the shipped example scene as a COLLADA document.
#   scripts/run.sh [SCENE.json [OUT.dae]]
# JOBS=N limits the build to N parallel jobs (default: every core).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
dir="$root/build/normal"
# Configured as test.sh configures its normal build, so that neither builds the other's
# objects again; only what this job runs is built.
cmake -S "$root" -B "$dir" -G Ninja -DVELLANOR_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$dir" -j "${JOBS:-$(nproc)}" --target vellanor_plugin host_shell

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
