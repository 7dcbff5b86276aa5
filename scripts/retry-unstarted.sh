#!/usr/bin/env bash
# Runs a command, and once more when it failed without a byte of output (under load
# Wine now and then fails to start a program at all) or when its last words are the
# system loader's own assertion at the program's end (Wine's teardown, now and then, after
# a program that ran whole). Any other failure stands, and is not run again: so does a
# run that reported a failed test, whatever its end.
#   scripts/retry-unstarted.sh program [arguments...]
set -uo pipefail
out=$(mktemp)
err=$(mktemp)
"$@" >"$out" 2>"$err"
rc=$?
if [ "$rc" -ne 0 ] && { { [ ! -s "$out" ] && [ ! -s "$err" ]; } ||
     { ! grep -qF '[  FAILED  ]' "$out" &&
       tail -n 1 "$err" | grep -q '^Inconsistency detected by ld\.so: '; }; }; then
  # Shown, but not as the program's output: a reader of that sees the second run's alone.
  cat "$out" "$err" >&2
  rm -f "$out" "$err"
  echo "retry-unstarted.sh: $1 ended with $rc and no output of its own; run once more" >&2
  exec "$@"
fi
cat "$out"
cat "$err" >&2
rm -f "$out" "$err"
exit "$rc"
