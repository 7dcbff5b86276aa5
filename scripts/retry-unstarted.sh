#!/usr/bin/env bash
# Runs a command, and once more when it failed without a byte of output: under load
# Wine now and then fails to start a program at all. A failure that said anything
# stands, and is not run again.
#   scripts/retry-unstarted.sh program [arguments...]
set -uo pipefail
out=$(mktemp)
err=$(mktemp)
"$@" >"$out" 2>"$err"
rc=$?
if [ "$rc" -ne 0 ] && [ ! -s "$out" ] && [ ! -s "$err" ]; then
  rm -f "$out" "$err"
  echo "retry-unstarted.sh: $1 ended with $rc and no output; run once more" >&2
  exec "$@"
fi
cat "$out"
cat "$err" >&2
rm -f "$out" "$err"
exit "$rc"
