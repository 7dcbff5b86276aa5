#!/usr/bin/env bash
# Sets up, builds and runs the main job on the sample shipped in the repo.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
dir="$root/build/normal"
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$dir" -j "$(nproc)"
# Until the stand-in host program can export a scene, the main job runs the
# base utilities' tests.
ctest --test-dir "$dir" -R '^Base\.|^base' --output-on-failure --no-tests=error
