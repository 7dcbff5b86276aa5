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
expect "a silent failure, then a start" 2 0 '[ "$(wc -l <'"'$dir/runs'"')" -gt 1 ] || exit 7; echo started'
grep -q "started" "$dir/out" || { echo "the second run's output is lost"; failed=1; }
exit "$failed"
