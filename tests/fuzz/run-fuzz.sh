#!/usr/bin/env bash
# Runs one libFuzzer target for VT_FUZZ_SECONDS (default 20), or until it has made VT_FUZZ_RUNS
# executions when that is set and comes first, from the seed corpus, keeping what it learns in a
# working corpus of the build tree; fails on any finding. Inputs are at most MAX_LEN bytes (65536).
#   run-fuzz.sh TARGET SEEDS WORK DICTIONARY [MAX_LEN]
set -euo pipefail
target="$1" seeds="$2" work="$3" dictionary="$4" max_len="${5:-65536}"
seconds="${VT_FUZZ_SECONDS:-20}"
runs=()
[[ -n "${VT_FUZZ_RUNS:-}" ]] && runs=(-runs="$VT_FUZZ_RUNS")
mkdir -p "$work" "$work/artifacts"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
exec "$target" -max_total_time="$seconds" "${runs[@]}" -print_final_stats=1 -dict="$dictionary" \
  -artifact_prefix="$work/artifacts/" -max_len="$max_len" -timeout=10 -rss_limit_mb=4096 \
  "$work" "$seeds"
