#!/usr/bin/env bash
# Sets up, builds and runs every test: once in a normal build and once under
# AddressSanitizer and UndefinedBehaviorSanitizer.
#   scripts/test.sh            both builds
#   scripts/test.sh normal     only the normal build
#   scripts/test.sh sanitize   only the sanitizer build
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
jobs=$(nproc)
which=${1:-all}

run_suite() {
  local name=$1; shift
  local dir="$root/build/$name"
  echo "== $name build"
  cmake -S "$root" -B "$dir" -G Ninja -DVELLANOR_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  echo "== $name tests"
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure --no-tests=error
}

if [ "$which" = all ] || [ "$which" = normal ]; then
  run_suite normal -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
if [ "$which" = all ] || [ "$which" = sanitize ]; then
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  run_suite sanitize -DCMAKE_BUILD_TYPE=Debug -DVELLANOR_SANITIZE=ON -DVELLANOR_BENCHMARKS=OFF
fi
