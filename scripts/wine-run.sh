#!/usr/bin/env bash
# Runs a Windows program under Wine, headless and with a fixed locale (ANSI code page
# 1252), in a prefix of the build's own: build/wine unless WINEPREFIX is set.
#   scripts/wine-run.sh program.exe [arguments...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX=${WINEPREFIX:-$root/build/wine}
export WINEARCH=win64
export WINEDEBUG=-all
# No Mono, no Gecko: nothing here needs them, and Wine would offer to install them.
export WINEDLLOVERRIDES="mscoree,mshtml="
export LANG=en_US.UTF-8 LC_ALL=en_US.UTF-8
unset DISPLAY WAYLAND_DISPLAY
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)

# The first program in a new prefix creates it; others wait rather than race it.
if [ ! -f "$WINEPREFIX/.created" ]; then
  mkdir -p "$WINEPREFIX"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/.created" ]; then
      "$wine" wineboot --init >/dev/null 2>&1
      touch "$WINEPREFIX/.created"
    fi
  ) 9>"$WINEPREFIX.lock"
fi
exec "$wine" "$@"
