#!/usr/bin/env bash
# Runs one stand-in host command twice, on Linux with the .so and under Wine with farhost.exe
# and the DLL, each with a fresh profile, and fails unless both transcripts are the same.
#   compare-hosts.sh FARHOST PLUGIN_DIR FARHOST_EXE WIN_PLUGIN_DIR [ARGS...]
set -euo pipefail
farhost="$1"
plugin="$2"
farhost_exe="$3"
win_plugin="$4"
shift 4
: "${VT_WINE:?}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/linux" "$work/windows" "$work/panel"

# The active panel is an empty folder of the run's own: "@PANEL@" in the arguments names it.
# Its path differs between the two systems (/tmp/... and Z:\tmp\...), so the transcripts show
# it as PANEL, and the panel's frame line, whose centring follows the path's length, as one mark.
# Under Wine the host has no console, so the console title is left out of the comparison.
linux_args=()
windows_args=()
for arg in "$@"; do
  linux_args+=("${arg//@PANEL@/$work/panel}")
  windows_args+=("${arg//@PANEL@/Z:${work//\//\\}\\panel}")
done
normalise() {
  local dir="$1"
  sed -e "s|$(printf '%s' "$dir" | sed 's/[][\.*^$|]/\\&/g')|PANEL|g" -e 's|^╔═*[^═]*PANEL[^═]*═*╗$|╔PANEL╗|' \
    -e 's/ | title: .* ---$/ ---/'
}

linux_status=0
"$farhost" --plugin "$plugin" --profile "$work/linux" "${linux_args[@]}" >"$work/linux.raw" ||
  linux_status=$?
windows_status=0
"$VT_WINE" "$farhost_exe" --plugin "Z:$win_plugin" --profile "Z:$work/windows" "${windows_args[@]}" \
  </dev/null >"$work/windows.raw" || windows_status=$?
# The Windows C runtime ends lines with CR LF.
tr -d '\r' <"$work/windows.raw" | normalise "Z:${work//\//\\}\\panel" >"$work/windows.txt"
normalise "$work/panel" <"$work/linux.raw" >"$work/linux.txt"

if [[ $linux_status -ne $windows_status ]]; then
  echo "exit status: Linux $linux_status, Windows $windows_status"
  exit 1
fi
if ! diff -u --label Linux --label Windows "$work/linux.txt" "$work/windows.txt"; then
  exit 1
fi
echo "same transcript ($(wc -l <"$work/linux.txt") lines): $*"
