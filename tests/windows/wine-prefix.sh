#!/usr/bin/env bash
# Makes the test run's own Wine prefix ($WINEPREFIX) afresh, or stops its wineserver.
# A fresh prefix costs Wine 10-30 s to set up, so the first run keeps a pristine copy beside it
# (template/, stamped with Wine's version) and later runs start from a copy of that.
set -euo pipefail
: "${WINEPREFIX:?}" "${VT_WINE:?}"
server="$(dirname "$VT_WINE")/wineserver"
[[ -x "$server" ]] || server=wineserver
template="$(dirname "$WINEPREFIX")/template"
stamp="$("$VT_WINE" --version 2>/dev/null || echo unknown)"

make_fresh() {
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  "$VT_WINE" wineboot --init >/dev/null 2>&1
  # Wait until the new registry is on disk, so that later programs start from it.
  "$server" -w
  [[ -f "$WINEPREFIX/system.reg" ]]
}

case "$1" in
  create)
    "$server" -k 2>/dev/null || true
    if [[ -f "$template/.stamp" && "$(cat "$template/.stamp")" == "$stamp" ]]; then
      rm -rf "$WINEPREFIX"
      cp -a "$template" "$WINEPREFIX"
    else
      make_fresh
      rm -rf "$template"
      cp -a "$WINEPREFIX" "$template"
      echo "$stamp" >"$template/.stamp"
    fi
    # Kept running between the tests' programs (a cold start costs seconds each), and gone a
    # minute after the last one even if the stop below never runs.
    "$server" -p60 </dev/null >/dev/null 2>&1
    # Boot it now (services, devices), once, instead of inside the first test's program.
    "$VT_WINE" wineboot </dev/null >/dev/null 2>&1
    ;;
  stop)
    "$server" -k 2>/dev/null || true
    ;;
esac
