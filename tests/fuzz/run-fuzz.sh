#!/usr/bin/env bash
# Runs one libFuzzer target for VT_FUZZ_SECONDS (default 20) from the seed corpus, keeping what it
# learns in a working corpus of the build tree; fails on any finding.
set -euo pipefail
target="$1" seeds="$2" work="$3" dictionary="$4"
seconds="${VT_FUZZ_SECONDS:-20}"
mkdir -p "$work" "$work/artifacts"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
exec "$target" -max_total_time="$seconds" -print_final_stats=1 -dict="$dictionary" \
  -artifact_prefix="$work/artifacts/" -max_len=65536 -timeout=10 -rss_limit_mb=4096 \
  "$work" "$seeds"
