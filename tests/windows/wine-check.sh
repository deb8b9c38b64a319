#!/usr/bin/env bash
# The known-file check end to end under Wine: the Windows host and DLL against the stand-in
# service on loopback, trusted through the prefix's root store; the report dialog must list
# the sample's engines with their verdicts.
#   wine-check.sh VTSERVICE TESTS_EXE FARHOST_EXE WIN_PLUGIN_DIR
set -euo pipefail
service="$1"
tests_exe="$2"
farhost_exe="$3"
win_plugin="$4"
: "${VT_WINE:?}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/panel" "$work/profile/PluginsData"
printf 'A sample the stand-in service has scanned already.\n' >"$work/panel/known.txt"
hash="$(sha256sum "$work/panel/known.txt" | cut -d' ' -f1)"
cat >"$work/known.json" <<JSON
{
  "$hash": {
    "scans": {
      "Alpha AV": { "detected": true, "version": "1.2", "result": "Trojan.Generic", "update": "20261201" },
      "beta scan": { "detected": false, "version": "7", "result": null, "update": "20261130" }
    },
    "scan_date": "2026-12-01 10:20:30"
  }
}
JSON
cat >"$work/profile/PluginsData/{C3D1038F-B6B0-4F6F-8684-8B538D86FC0B}.json" <<'JSON'
{ "keys": {}, "values": { "ApiKey": { "string": "wine-check-key" } } }
JSON

"$here/with-service.sh" "$service" --known "$work/known.json" -- bash -c '
  set -euo pipefail
  "$VT_WINE" "$1" --gtest_filter=WinHttpTrust.* --gtest_brief=1 >/dev/null
  VT_API_URL="$VT_TEST_URL" "$VT_WINE" "$2" --plugin "Z:$3" --profile "Z:$4/profile" \
    --panel "Z:$4/panel" --current known.txt --keys Esc menu </dev/null >"$4/transcript.txt"
' check "$tests_exe" "$farhost_exe" "$win_plugin" "$work"

status=0
for expected in "Alpha AV" "Trojan.Generic" "beta scan"; do
  grep -q "$expected" "$work/transcript.txt" || { echo "missing: $expected"; status=1; }
done
[[ $status -eq 0 ]] || tr -d '\r' <"$work/transcript.txt" | tail -40
exit $status
