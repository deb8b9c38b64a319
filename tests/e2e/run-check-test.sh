#!/usr/bin/env bash
# tools/run-check without a terminal, as scripts and CI run it: stdout holds the report's rows and
# one verdict line per file and nothing else, the exit status tells clean / detected / error, and
# no temporary folder or process outlives it, however it ends.
#   run-check-test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail

ROOT="$1"
export VT_BUILD="$2"
RUN_CHECK="$ROOT/tools/run-check"

WORK="$(mktemp -d "${TMPDIR:-/tmp}/vt-run-check-test.XXXXXX")"
cleanup() { rm -rf "$WORK"; }
trap cleanup EXIT
# Everything run-check and the host make goes here, so that what is left over can be seen.
export TMPDIR="$WORK/tmp"
mkdir -p "$TMPDIR" "$WORK/files"
cd "$WORK/files"

FAILED=0
fail() {
  echo "FAILED: $*" >&2
  FAILED=1
}

# A profile of the test's own, with the given API key and waits in seconds (initial, between).
profile() {
  local dir="$WORK/profiles/$1"
  mkdir -p "$dir/PluginsData"
  cat >"$dir/PluginsData/{C3D1038F-B6B0-4F6F-8684-8B538D86FC0B}.json" <<JSON
{ "keys": {}, "values": { "ApiKey": { "string": "$2" },
  "InitialScanTime": { "qword": $3 }, "DelayBetweenReportChecks": { "qword": $4 } } }
JSON
  echo "$dir"
}
QUICK="$(profile quick stand-in-demo-key 0 0)"
FAULTY="$(profile faulty fault-500 0 0)"
SLOW="$(profile slow stand-in-demo-key 60 0)"

# run PROFILE ARGS...: run-check's stdout in $OUT, stderr in $ERR, exit status in $STATUS.
run() {
  local profile="$1"
  shift
  STATUS=0
  VT_CHECK_PROFILE="$profile" "$RUN_CHECK" check "$@" >"$WORK/out" 2>"$WORK/err" </dev/null ||
    STATUS=$?
  OUT="$(cat "$WORK/out")"
  ERR="$(cat "$WORK/err")"
}

left_over() {
  local left
  left="$(ls -A "$TMPDIR")"
  [[ -z "$left" ]] || fail "$1: left behind in the temporary folder: $left"
  rm -rf "${TMPDIR:?}"/*
}

expect() { # what, expected, actual
  [[ "$2" == "$3" ]] || fail "$1: expected
--- 
$2
--- got:
$3
---"
}

# The anti-virus test string, which the stand-in service knows with three engines; put together
# here so that no file of the repository holds it whole.
printf '%s%s%s' 'X5O!P%@AP[4\PZX54(P^)7CC)7}$' 'EICAR-STANDARD-ANTIVIRUS-' 'TEST-FILE!$H+H*' \
  >sample.com
head -c 5000 /dev/urandom >unknown.bin
: >empty.txt

# A detection is marked "!", a clean engine says so (in the plugin's language).
SAMPLE_TABLE='! Alpha AV 1.2  |  Trojan.Generic
! Gamma         |  Malware.X
  beta scan 7   |  clean'
SAMPLE_TABLE_RU='! Alpha AV 1.2  |  Trojan.Generic
! Gamma         |  Malware.X
  beta scan 7   |  чисто'

# Detected: the sample's every row, sorted as the dialog has them, then the verdict.
run "$QUICK" sample.com
expect "detected: stdout" "$SAMPLE_TABLE
sample.com: detected by 2 of 3 engines" "$OUT"
expect "detected: exit status" 1 "$STATUS"
expect "detected: stderr" "" "$ERR"
left_over "detected"

# Clean: an unknown file is uploaded and its report has all 70 engines, not only the rows the
# dialog has room for.
run "$QUICK" unknown.bin
expect "clean: exit status" 0 "$STATUS"
expect "clean: verdict" "unknown.bin: clean, detected by 0 of 70 engines" "$(tail -n 1 <<<"$OUT")"
expect "clean: lines" 71 "$(wc -l <<<"$OUT")"
expect "clean: engine rows" 70 "$(head -n 70 <<<"$OUT" | grep -cE '^  [A-Za-z].*  \|  clean$')"
for engine in 'Acronis 1.2.0.121' 'Bkav 2.0.0.1' 'TrendMicro-HouseCall 10.0.0.1040' 'Zoner 2.2.2.0'; do
  grep -q "^  $engine  *|  clean$" <<<"$OUT" || fail "clean: no row for $engine"
done
left_over "clean"

# Errors: the service's failure, and files that cannot be checked; each has its verdict line.
run "$FAULTY" sample.com
expect "service error: exit status" 2 "$STATUS"
[[ "$OUT" =~ ^sample\.com:\ error:\ .*500 ]] || fail "service error: verdict is \"$OUT\""
expect "service error: lines" 1 "$(wc -l <<<"$OUT")"
left_over "service error"

run "$QUICK" missing.bin empty.txt .
expect "bad files: stdout" "missing.bin: error: no such file

empty.txt: error: the file is empty: there is nothing to check

.: error: a folder, not a file" "$OUT"
expect "bad files: exit status" 2 "$STATUS"
left_over "bad files"

# Several files: one block each, the worst status wins.
run "$QUICK" sample.com unknown.bin
expect "two files: exit status" 1 "$STATUS"
expect "two files: first block" "$SAMPLE_TABLE
sample.com: detected by 2 of 3 engines
-" "$(head -n 5 <<<"$OUT" | sed '5s/^$/-/')"
expect "two files: last line" "unknown.bin: clean, detected by 0 of 70 engines" "$(tail -n 1 <<<"$OUT")"
left_over "two files"

# The screens only when asked for, here in Russian into a file; stdout stays the same.
run "$QUICK" --lang Russian --transcript="$WORK/transcript.txt" sample.com
expect "transcript: stdout" "$SAMPLE_TABLE_RU
sample.com: detected by 2 of 3 engines" "$OUT"
grep -q 'Alpha AV' "$WORK/transcript.txt" || fail "transcript: no report dialog in it"
LC_ALL=C.UTF-8 grep -qP '[\x{0410}-\x{044F}]' "$WORK/transcript.txt" || fail "transcript: no Russian text in it"
run "$QUICK" --lang Klingon sample.com
expect "unknown language: exit status" 2 "$STATUS"
[[ -z "$OUT" && "$ERR" == *Klingon* ]] || fail "unknown language: stdout \"$OUT\", stderr \"$ERR\""
left_over "transcript"

# The live profile is a profile of its own: without a key it says how to set one, and sends nothing.
VT_CHECK_LIVE_PROFILE="$WORK/profiles/live" run "$QUICK" --live sample.com
expect "live without a key: exit status" 2 "$STATUS"
[[ -z "$OUT" && "$ERR" == *"./vt configure --live"* ]] ||
  fail "live without a key: stdout \"$OUT\", stderr \"$ERR\""
left_over "live without a key"

# Ended from outside during the wait after an upload: SIGTERM to run-check alone, and SIGHUP to
# its whole process group as a closed terminal sends it.
for how in TERM HUP; do
  VT_CHECK_PROFILE="$SLOW" setsid "$RUN_CHECK" check unknown.bin >/dev/null 2>&1 </dev/null &
  pid=$!
  for ((i = 0; i < 100; i++)); do
    compgen -G "$TMPDIR/farhost-*" >/dev/null && break
    sleep 0.1
  done
  compgen -G "$TMPDIR/farhost-*" >/dev/null || fail "$how: the host never started"
  sleep 0.5
  if [[ "$how" == TERM ]]; then kill -TERM "$pid"; else kill -HUP -- "-$pid"; fi
  status=0
  wait "$pid" || status=$?
  ((status > 128)) || fail "$how: run-check ended with status $status"
  for ((i = 0; i < 50; i++)); do
    pgrep -g "$pid" >/dev/null || break
    sleep 0.1
  done
  pgrep -g "$pid" >/dev/null && fail "$how: still running: $(pgrep -a -g "$pid")"
  left_over "$how"
done

((FAILED == 0)) || exit 1
echo PASSED
