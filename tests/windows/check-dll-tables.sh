#!/usr/bin/env bash
# Checks the DLL's tables: exactly the host's entry points exported, only system DLLs imported;
# and its size, which grows unnoticed as features come (the C++ library's streams and locales
# come in whole with a single std::filesystem::path).
set -euo pipefail
objdump="$1"
dll="$2"
dump="$("$objdump" -p "$dll")"

grep -q 'Magic.*20b' <<<"$dump" || { echo "not a PE32+ image"; exit 1; }
grep -qi 'x86-64' <<<"$("$objdump" -f "$dll")" || { echo "not an x86-64 image"; exit 1; }

# The export name table: lines "[ordinal] Name" after "[Ordinal/Name Pointer] Table".
exports="$(awk '/\[Ordinal\/Name Pointer\] Table/ {on=1; next} on && /^[ \t]*\[/ {print $NF; next} on {on=0}' \
  <<<"$dump" | sort | tr '\n' ' ')"
expected="ConfigureW ExitFARW FreeContentDataW GetContentDataW GetContentFieldsW GetGlobalInfoW GetPluginInfoW OpenW ProcessSynchroEventW SetStartupInfoW "
if [[ "$exports" != "$expected" ]]; then
  echo "exports: '$exports'"
  echo "expected: '$expected'"
  exit 1
fi

# Windows' own DLLs and the C runtime's API sets; anything else would have to ship beside it.
# rpcrt4 is absent on purpose: its UUID functions are looked up at load, not imported.
status=0
while read -r name; do
  case "${name,,}" in
    kernel32.dll | user32.dll | shell32.dll | advapi32.dll | winhttp.dll | bcrypt.dll | crypt32.dll | \
      version.dll | msvcrt.dll | ucrtbase.dll | api-ms-win-*.dll) ;;
    *) echo "imports a non-system DLL: $name"; status=1 ;;
  esac
done < <(awk '/DLL Name:/ {print $3}' <<<"$dump")
size="$(stat -c %s "$dll")"
if ((size > 1100000)); then
  echo "the DLL is $size bytes (at most 1100000)"
  status=1
fi
exit $status
