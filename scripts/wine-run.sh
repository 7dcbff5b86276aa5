#!/usr/bin/env bash
# Runs a Windows program under Wine, headless and with a fixed locale, in a prefix of
# the build's own: build/wine unless WINEPREFIX is set.
#   scripts/wine-run.sh program.exe [arguments...]
#   scripts/wine-run.sh --start-server   one Wine for the many programs that follow
#   scripts/wine-run.sh --stop-server
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX=${WINEPREFIX:-$root/build/wine}
export WINEARCH=win64
export WINEDEBUG=-all
# No Mono, no Gecko: nothing here needs them, and Wine would offer to install them.
export WINEDLLOVERRIDES="mscoree,mshtml="
# Wine takes the ANSI code page 1252 from a locale without a country, and file names in
# UTF-8 from this one, which every Debian has; under a locale the machine lacks, no
# name beyond ASCII could be created.
export LANG=C.UTF-8 LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)

# The first program in a new prefix creates it; others wait rather than race it.
if [ ! -f "$WINEPREFIX/.created" ]; then
  mkdir -p "$WINEPREFIX"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/.created" ]; then
      "$wine" wineboot --init </dev/null >/dev/null 2>&1
      touch "$WINEPREFIX/.created"
    fi
  ) 9>"$WINEPREFIX.lock"
fi

case ${1:-} in
  --start-server)
    # Wine's own services start with the first program and live as long as the server;
    # started here, they hold none of a later program's output open (CTest would wait
    # for them).
    # A server still lingering after the last program (as after creating the prefix)
    # is waited for; one that stays is used as it is.
    if ! "$wineserver" -p </dev/null >/dev/null 2>&1; then
      timeout 15 "$wineserver" -w || true
      "$wineserver" -p </dev/null >/dev/null 2>&1 || true
    fi
    "$wine" wineboot </dev/null >/dev/null 2>&1
    ;;
  --stop-server)
    "$wineserver" -k </dev/null >/dev/null 2>&1 || true
    ;;
  *)
    # Wine starts a program of this machine too, but without waiting for it, and answers
    # 0 whatever it ends with: only a Windows program may pass.
    if [ -f "$1" ] && [ "$(head -c 2 "$1")" != MZ ]; then
      echo "wine-run.sh: $1 is no Windows program" >&2
      exit 126
    fi
    # A program Wine failed to start (no output at all) is run once more; nothing else is.
    exec bash "$root/scripts/retry-unstarted.sh" "$wine" "$@"
    ;;
esac
