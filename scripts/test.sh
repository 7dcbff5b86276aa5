#!/usr/bin/env bash
# Sets up, builds and runs every test: once in a normal build and once under
# AddressSanitizer and UndefinedBehaviorSanitizer; between them the Release
# build a user makes is built (not tested), so a warning only its -O3 raises
# stops here and not in a user's build.
# Then the Windows build: cross-built with MinGW-w64, its tests run under Wine.
#   scripts/test.sh            all four builds
#   scripts/test.sh normal     only the normal build
#   scripts/test.sh release    only the Release build
#   scripts/test.sh sanitize   only the sanitizer build
#   scripts/test.sh windows    only the Windows build
# JOBS=N limits builds and test runs to N parallel jobs (default: every core).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
jobs=${JOBS:-$(nproc)}
which=${1:-all}

run_suite() {
  local name=$1; shift
  local dir="$root/build/$name"
  echo "== $name build"
  cmake -S "$root" -B "$dir" -G Ninja -DVELLANOR_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  echo "== $name tests"
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure --no-tests=error
  ctest --test-dir "$dir" --show-only=json-v1 | python3 "$root/scripts/check-test-limits.py"
}

# In the full run every build is there: a test that needs another build's program, or
# the host program, fails where it would skip.
if [ "$which" = all ]; then
  export VELLANOR_FULL_RUN=1
fi

if [ "$which" = all ] || [ "$which" = normal ]; then
  # As run.sh configures it, so that its build is not made again here.
  run_suite normal -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
if [ "$which" = all ] || [ "$which" = release ]; then
  # Every module target; the tests and benchmarks are the normal build's.
  echo "== release build"
  cmake -S "$root" -B "$root/build/release" -G Ninja -DVELLANOR_WERROR=ON -DCMAKE_BUILD_TYPE=Release \
    -DVELLANOR_TESTS=OFF -DVELLANOR_BENCHMARKS=OFF >/dev/null
  cmake --build "$root/build/release" -j "$jobs"
fi
if [ "$which" = all ] || [ "$which" = sanitize ]; then
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  run_suite sanitize -DCMAKE_BUILD_TYPE=Debug -DVELLANOR_SANITIZE=ON -DVELLANOR_BENCHMARKS=OFF
fi
if [ "$which" = all ] || [ "$which" = windows ]; then
  # The libraries first (built once, then reused), then the module against them. One
  # Wine server serves every test program, and is stopped however the tests end.
  bash "$root/scripts/windows-deps.sh"
  echo "== windows build"
  cmake -S "$root" -B "$root/build/windows" -G Ninja -DVELLANOR_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DVELLANOR_BENCHMARKS=OFF >/dev/null
  cmake --build "$root/build/windows" -j "$jobs"
  echo "== windows tests (Wine)"
  "$root/scripts/wine-run.sh" --start-server
  trap '"$root/scripts/wine-run.sh" --stop-server' EXIT
  # Under load Wine now and then fails to start a program at all (no output, no test run):
  # wine-run.sh runs such a program once more, and no other failure.
  ctest --test-dir "$root/build/windows" -j "$jobs" --output-on-failure --no-tests=error
  ctest --test-dir "$root/build/windows" --show-only=json-v1 | python3 "$root/scripts/check-test-limits.py"
  # The Windows host program against the Linux one, when the normal build is there (in
  # the full run it must be).
  if [ "$which" = all ] && [ ! -x "$root/build/normal/host/shell/standin-host" ]; then
    echo "the normal build's host program is missing: no Windows dump comparison" >&2
    exit 1
  fi
  if [ -x "$root/build/normal/host/shell/standin-host" ]; then
    echo "== windows host program against the normal build's"
    bash "$root/scripts/windows-dumps.sh" "$root/build/normal" "$root/build/windows"
  fi
  "$root/scripts/wine-run.sh" --stop-server
  trap - EXIT
fi

# The libFuzzer targets, built by clang (setup.sh installs it) and run once over their
# seeds, the test documents: no open-ended fuzzing here. The loader's target takes the
# load road alone, the import target the whole import road (importer, stand-in scene,
# dump). The seeds also run through loader_fuzz_replay and import_fuzz_replay in both
# builds above.
fuzz_cxx=""
probe_dir=$(mktemp -d)
for c in clang++ clang++-19 clang++-18 clang++-17 clang++-16; do
  if command -v "$c" >/dev/null &&
     echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' |
       "$c" -fsanitize=fuzzer -x c++ - -o "$probe_dir/probe" 2>/dev/null; then
    fuzz_cxx=$c
    break
  fi
done
rm -rf "$probe_dir"
if [ "$which" = all ] && [ -n "$fuzz_cxx" ]; then
  echo "== fuzz build ($fuzz_cxx)"
  flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
  cmake -S "$root" -B "$root/build/fuzz" -G Ninja -DCMAKE_CXX_COMPILER="$fuzz_cxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVELLANOR_FUZZ=ON -DVELLANOR_TESTS=OFF -DVELLANOR_BENCHMARKS=OFF \
    "-DVELLANOR_DIRS=host/win;base;framework;mathml;writer;host/sdk;hostlink;exporter;parser/runtime;parser/collada14;parser/collada15;loader;importer" \
    "-DCMAKE_CXX_FLAGS=$flags" >/dev/null
  cmake --build "$root/build/fuzz" -j "$jobs" --target loader_fuzz import_fuzz
  seeds=("$root/loader/tests/data" "$root/parser/collada14/tests/data" "$root/parser/collada15/tests/data"
         "$root/exporter/tests/data" "$root/importer/tests/data" "$root/writer/tests/data"
         "$root/tools/collada14dump/tests/data" "$root/tools/collada15dump/tests/data")
  # What libFuzzer keeps of a slow or failing input goes to the build folder, not the sources.
  echo "== fuzz seeds: loader"
  "$root/build/fuzz/loader/loader_fuzz" -runs=0 -artifact_prefix="$root/build/fuzz/" "${seeds[@]}"
  echo "== fuzz seeds: import"
  "$root/build/fuzz/importer/import_fuzz" -runs=0 -artifact_prefix="$root/build/fuzz/" -dict="$root/build/fuzz/importer/import_fuzz.dict" "${seeds[@]}"
elif [ "$which" = all ]; then
  echo "== fuzz build: no clang with libFuzzer, although setup.sh installs one" >&2
  exit 1
fi
