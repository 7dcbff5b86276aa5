#!/usr/bin/env bash
# retry-unstarted.sh runs again only a command that failed silently.
set -euo pipefail
retry="$(cd "$(dirname "$0")" && pwd)/retry-unstarted.sh"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failed=0
# expect NAME RUNS RC SCRIPT: SCRIPT counts its runs in $dir/runs.
expect() {
  local name=$1 runs=$2 rc=$3 script=$4 got=0
  rm -f "$dir/runs"
  printf '%s\n' "echo x >>'$dir/runs'" "$script" >"$dir/program"
  bash "$retry" bash "$dir/program" >"$dir/out" 2>&1 || got=$?
  local ran
  ran=$(wc -l <"$dir/runs")
  if [ "$ran" -ne "$runs" ] || [ "$got" -ne "$rc" ]; then
    echo "$name: ran $ran times, ended with $got; expected $runs and $rc"
    failed=1
  fi
}
expect "a pass" 1 0 'echo fine'
expect "a failure that says why" 1 1 'echo "[  FAILED  ] a test"; exit 1'
expect "a failure told on stderr" 1 3 'echo broken >&2; exit 3'
expect "a silent failure" 2 5 'exit 5'
expect "the loader failing at the end" 2 0 '[ "$(wc -l <'"'$dir/runs'"')" -gt 1 ] && exit 0; echo "[  PASSED  ] 1 test."; echo "Inconsistency detected by ld.so: dl-fini.c: 87: _dl_fini: Assertion failed!" >&2; exit 127'
# A failed test stands, though the loader's assertion follows it and a second run would pass.
expect "a failed test, then the loader failing at the end" 1 127 '[ "$(wc -l <'"'$dir/runs'"')" -gt 1 ] && exit 0; echo "[  FAILED  ] a test"; echo "Inconsistency detected by ld.so: dl-fini.c: 87: _dl_fini: Assertion failed!" >&2; exit 127'
expect "the loader's words inside a failure" 1 1 'echo "Inconsistency detected by ld.so: quoted" >&2; echo "[  FAILED  ] a test" >&2; exit 1'
expect "a silent failure, then a start" 2 0 '[ "$(wc -l <'"'$dir/runs'"')" -gt 1 ] || exit 7; echo started'
grep -q "started" "$dir/out" || { echo "the second run's output is lost"; failed=1; }
# Of a run again, only the second run's output is the program's.
rm -f "$dir/runs"
printf '%s\n' "echo x >>'$dir/runs'" 'echo listed; [ "$(wc -l <'"'$dir/runs'"')" -gt 1 ] && exit 0' \
  'echo "Inconsistency detected by ld.so: dl-fini.c: 87: _dl_fini: Assertion failed!" >&2; exit 127' >"$dir/program"
bash "$retry" bash "$dir/program" >"$dir/out" 2>/dev/null || true
[ "$(grep -c listed "$dir/out")" -eq 1 ] || { echo "a run again shows the first run's output as the program's"; failed=1; }
exit "$failed"
