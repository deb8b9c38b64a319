#!/usr/bin/env bash
# Configures (first time) and builds the Windows tree: the DLL and the programs run under Wine.
set -euo pipefail
src="$1"
out="$2"
if [[ ! -f "$out/CMakeCache.txt" ]]; then
  cmake --preset mingw64-release -S "$src" >/dev/null
fi
cmake --build "$out" -j "$(nproc 2>/dev/null || echo 2)" --target vt_windows
