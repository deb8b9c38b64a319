#!/usr/bin/env bash
# Makes the test run's own Wine prefix ($WINEPREFIX) afresh, or stops its wineserver.
set -euo pipefail
: "${WINEPREFIX:?}" "${VT_WINE:?}"
server="$(dirname "$VT_WINE")/wineserver"
[[ -x "$server" ]] || server=wineserver
case "$1" in
  create)
    "$server" -k 2>/dev/null || true
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    "$VT_WINE" wineboot --init >/dev/null 2>&1
    # Wait until the new registry is on disk, so that later programs start from it.
    "$server" -w
    [[ -f "$WINEPREFIX/system.reg" ]]
    # Kept running between the tests' programs (a cold start costs seconds each), and gone a
    # minute after the last one even if the stop below never runs.
    "$server" -p60 </dev/null >/dev/null 2>&1
    ;;
  stop)
    "$server" -k 2>/dev/null || true
    ;;
esac
