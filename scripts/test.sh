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

# The loader's libFuzzer target, over its seeds only, when a clang that can build the
# tree is present (the seeds also run through loader_fuzz_replay in both builds above).
fuzz_cxx=""
for c in clang++ clang++-19 clang++-18 clang++-17 clang++-16; do
  if command -v "$c" >/dev/null &&
     echo '#include <string>
constinit const std::string probe = "x"; int main() {}' | "$c" -std=c++20 -x c++ -fsyntax-only - 2>/dev/null; then
    fuzz_cxx=$c
    break
  fi
done
if [ "$which" = all ] && [ -n "$fuzz_cxx" ]; then
  echo "== fuzz build ($fuzz_cxx)"
  flags="-fsanitize=fuzzer-no-link,address,undefined -Wno-unknown-warning-option"
  cmake -S "$root" -B "$root/build/fuzz" -G Ninja -DCMAKE_CXX_COMPILER="$fuzz_cxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVELLANOR_FUZZ=ON -DVELLANOR_TESTS=OFF -DVELLANOR_BENCHMARKS=OFF \
    "-DVELLANOR_DIRS=host/win;base;framework;parser/runtime;parser/collada14;loader" \
    "-DCMAKE_CXX_FLAGS=$flags" >/dev/null
  cmake --build "$root/build/fuzz" -j "$jobs" --target loader_fuzz
  "$root/build/fuzz/loader/loader_fuzz" -runs=0 "$root/loader/tests/data" "$root/parser/collada14/tests/data" \
    "$root/exporter/tests/data"
elif [ "$which" = all ]; then
  echo "== fuzz build skipped: no clang that builds the tree"
fi
