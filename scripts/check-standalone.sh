#!/usr/bin/env bash
# Fails when a tracked file other than documentation reaches outside the
# repository for the shared material folder: a user's clone has none.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
needle='\.\./shared'
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  files=$(git ls-files -- . ':!*.md' ':!scripts/check-standalone.sh')
else
  files=$(find . -type f ! -path './build/*' ! -path './.git/*' ! -name '*.md' ! -name check-standalone.sh)
fi
hits=$(printf '%s\n' "$files" | xargs -d '\n' grep -nIE "$needle" -- 2>/dev/null || true)
if [ -n "$hits" ]; then
  echo "these lines reach outside the repository:" >&2
  echo "$hits" >&2
  exit 1
fi
echo "no file reaches outside the repository"
