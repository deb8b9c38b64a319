#!/usr/bin/env bash
# tools/run-check without a terminal, as scripts and CI run it: stdout holds the report's rows and
# one verdict line per file (or one JSON document) and nothing else, the exit status tells clean /
# detected / error, the verdicts are those of the report shown last, several files are one run of
# the plugin, and no temporary folder or process outlives it, however it ends.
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

# A profile of the test's own, with the given API key and waits in seconds (initial, between);
# requests are not paced unless a test asks for it (--rate).
profile() {
  local dir="$WORK/profiles/$1"
  mkdir -p "$dir/PluginsData"
  cat >"$dir/PluginsData/{C3D1038F-B6B0-4F6F-8684-8B538D86FC0B}.json" <<JSON
{ "keys": {}, "values": { "ApiKey": { "string": "$2" }, "RequestsPerMinute": { "qword": 0 },
  "InitialScanTime": { "qword": $3 }, "DelayBetweenReportChecks": { "qword": $4 } } }
JSON
  echo "$dir"
}
QUICK="$(profile quick stand-in-demo-key 0 0)"
# A rescan remembers its report for later runs over several files: it has a profile of its own.
RESCAN="$(profile rescan stand-in-demo-key 0 0)"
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

# A failure shows what the last run said on stderr and how it ended too: a check that printed
# nothing says why there.
expect() { # what, expected, actual
  [[ "$2" == "$3" ]] || fail "$1: expected
--- 
$2
--- got:
$3
--- the last run's exit status: ${STATUS:-}; its stderr:
${ERR:-}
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

# No verdict: a real-shaped v3 file object in which every engine says "type-unsupported" is not
# clean, neither in the verdict line nor in the JSON, and the check ends with status 2; under v2
# the same engines without a verdict say the same.
V3="$WORK/profiles/v3"
mkdir -p "$V3/PluginsData"
jq '.values.ApiVersion = {"qword": 3}' "$QUICK/PluginsData/{C3D1038F-B6B0-4F6F-8684-8B538D86FC0B}.json" \
  >"$V3/PluginsData/{C3D1038F-B6B0-4F6F-8684-8B538D86FC0B}.json"
printf 'A file of a kind no anti-virus engine reads: every engine says type-unsupported.\n' \
  >no-verdict.txt
for profile in "$V3" "$QUICK"; do
  what="no verdict ($(basename "$profile"))"
  run "$profile" no-verdict.txt
  expect "$what: exit status" 2 "$STATUS"
  expect "$what: verdict" "no-verdict.txt: no verdict from any of 70 engines" "$(tail -n 1 <<<"$OUT")"
  grep -q clean <<<"$OUT" && fail "$what: \"clean\" printed: $OUT"
  run "$profile" --json no-verdict.txt
  expect "$what: json" '"no verdict" 0 70 2' \
    "$(jq -r '"\(.files[0].verdict | tojson) \(.files[0].detected) \(.files[0].engines) \(.status)"' <<<"$OUT")"
  left_over "$what"
done

# Suspicious verdicts are counted apart (v3): a file four engines find malicious and three
# suspicious is "detected by 4"; one only suspicious verdicts flag is neither detected nor clean,
# and ends with status 1 as a detection does.
printf 'A file four engines find malicious and three suspicious.\n' >mixed.txt
printf 'A file only three engines find suspicious.\n' >odd.txt
run "$V3" mixed.txt
expect "some suspicious: exit status" 1 "$STATUS"
expect "some suspicious: verdict" "mixed.txt: detected by 4 of 76 engines" "$(tail -n 1 <<<"$OUT")"
expect "some suspicious: rows" 3 "$(grep -c '^? ' <<<"$OUT")"
run "$V3" odd.txt
expect "only suspicious: exit status" 1 "$STATUS"
expect "only suspicious: verdict" "odd.txt: suspicious to 3 of 76 engines" "$(tail -n 1 <<<"$OUT")"
run "$V3" --json mixed.txt odd.txt
expect "suspicious: json" '"detected" 4 3 76
"suspicious" 0 3 76' \
  "$(jq -r '.files[] | "\(.verdict | tojson) \(.detected) \(.suspicious) \(.engines)"' <<<"$OUT")"
left_over "suspicious"

# Errors: the service's failure, and files that cannot be checked; each has its verdict line.
run "$FAULTY" sample.com
expect "service error: exit status" 2 "$STATUS"
[[ "$OUT" =~ ^sample\.com:\ error:\ .*500 ]] || fail "service error: verdict is \"$OUT\""
expect "service error: lines" 1 "$(wc -l <<<"$OUT")"
left_over "service error"

run "$QUICK" missing.bin empty.txt
expect "bad files: stdout" "missing.bin: error: no such file
empty.txt: error: the file is empty: there is nothing to check" "$OUT"
expect "bad files: exit status" 2 "$STATUS"
left_over "bad files"

# The verdict is the report shown last, whatever the person pressed before: F4 shows the first
# report as text, F5 has the file uploaded again for a new one (63 of 70 engines), in either order.
for keys in "F4 Esc F5 Esc" "F5 F4 Esc Esc"; do
  VT_CHECK_KEYS="$keys" run "$RESCAN" sample.com
  expect "$keys: verdict" "sample.com: detected by 63 of 70 engines" "$(tail -n 1 <<<"$OUT")"
  expect "$keys: the new report's rows" 71 "$(wc -l <<<"$OUT")"
  expect "$keys: exit status" 1 "$STATUS"
done
left_over "rescan"

# Several files, a folder or a mask: one run of the plugin over all of them (one results list), a
# verdict line each in the order given, the worst status; --rate paces the run's requests.
head -c 3000 /dev/urandom >one.bin
head -c 3001 /dev/urandom >two.bin
head -c 3002 /dev/urandom >three.bin
SETTINGS="$QUICK/PluginsData/{C3D1038F-B6B0-4F6F-8684-8B538D86FC0B}.json"
cp "$SETTINGS" "$WORK/settings-before"
started=$SECONDS
run "$QUICK" --rate 60 --progress --transcript="$WORK/run.txt" one.bin two.bin three.bin
took=$((SECONDS - started))
expect "three files: stdout" "one.bin: clean, detected by 0 of 70 engines
two.bin: clean, detected by 0 of 70 engines
three.bin: clean, detected by 0 of 70 engines" "$OUT"
expect "three files: exit status" 0 "$STATUS"
expect "three files: plugin calls" 1 "$(grep -c '^=== macro call: ' "$WORK/run.txt")"
grep -q '^=== macro call: s:.*/one\.bin s:.*/two\.bin s:.*/three\.bin ===$' "$WORK/run.txt" ||
  fail "three files: not one call naming the three: $(grep '^=== macro call' "$WORK/run.txt")"
grep -q 'Files: 3, detected: 0, clean: 3, other: 0' "$WORK/run.txt" || fail "three files: no results list"
# Three look-ups, three uploads and the polls: well within 60 a minute, so none is held back.
! grep -q 'Next request allowed' <<<"$ERR" || fail "three files: a request held within the rate: $ERR"
grep -q '^Uploading unknown files (3 of 3)\.\.\. - three\.bin' <<<"$ERR" ||
  fail "three files: no phase and file in the progress: $ERR"
((took < 60)) || fail "three files: the run took $took s"
cmp -s "$SETTINGS" "$WORK/settings-before" || fail "three files: --rate changed the stored settings"
left_over "three files"

mkdir -p folder/sub
cp sample.com folder/
cp unknown.bin folder/sub/
run "$QUICK" folder "*.com" empty.txt
expect "folder and mask: stdout" "folder/sample.com: detected by 2 of 3 engines
folder/sub/unknown.bin: clean, detected by 0 of 70 engines
sample.com: detected by 2 of 3 engines
empty.txt: error: the file is empty: there is nothing to check" "$OUT"
expect "folder and mask: exit status" 2 "$STATUS"
left_over "folder and mask"

# Any name the system allows: a newline (also as the last character), CR, ESC, a right-to-left
# override and a backslash reach the plugin whole, given one by one, as a folder or by a mask; the
# lines show them escaped, so that none can redraw the terminal or pass for another name, and the
# JSON holds them exactly.
mkdir odd
ODD=($'new\nline.bin' $'trailing\n' $'cr\rclean.bin' $'esc\e[2K.bin' $'rlo\u202enib.exe' 'back\slash.bin')
ODD_SHOWN=('new\nline.bin' 'trailing\n' 'cr\rclean.bin' 'esc\x1b[2K.bin' 'rlo\u202enib.exe' 'back\\slash.bin')
for ((i = 0; i < ${#ODD[@]}; i++)); do head -c $((2000 + i)) /dev/urandom >"odd/${ODD[$i]}"; done
# In byte order, as the plugin lists a folder and a mask is expanded.
ODD_LINES="$(for i in 5 2 3 0 4 1; do echo "odd/${ODD_SHOWN[$i]}: clean, detected by 0 of 70 engines"; done)"
run "$QUICK" --quiet odd
expect "odd names, folder: stdout" "$ODD_LINES" "$OUT"
expect "odd names, folder: exit status" 0 "$STATUS"
run "$QUICK" --quiet 'odd/*'
expect "odd names, mask: stdout" "$ODD_LINES" "$OUT"
run "$QUICK" --json odd
expect "odd names, json: exit status" 0 "$STATUS"
expect "odd names, json: status and verdicts" "0 clean clean clean clean clean clean" \
  "$(jq -r '"\(.status) \([.files[].verdict] | join(" "))"' <<<"$OUT" 2>&1)"
jq -j '.files[].path | ., "\u0000"' <<<"$OUT" >"$WORK/odd-paths"
printf "$PWD/odd/%s\0" "${ODD[@]}" >"$WORK/odd-expected"
cmp -s <(sort -z "$WORK/odd-paths") <(sort -z "$WORK/odd-expected") ||
  fail "odd names, json: paths not exact: $(tr '\0' '|' <"$WORK/odd-paths" | od -c | head)"
run "$QUICK" "odd/${ODD[3]}" "odd/${ODD[1]}"
expect "odd names, given: stdout" "odd/${ODD_SHOWN[3]}: clean, detected by 0 of 70 engines
odd/${ODD_SHOWN[1]}: clean, detected by 0 of 70 engines" "$OUT"
run "$QUICK" --json "odd/${ODD[1]}"
expect "odd names, single json" "$PWD/odd/${ODD[1]}|clean" \
  "$(jq -j '.files[0] | .path, "|", .verdict' <<<"$OUT" 2>&1)"
# Bytes that are not UTF-8 cannot reach the host as they are: said per name, escaped, and the other
# names are checked.
mkdir latin1
printf 'not a file name in UTF-8' >"latin1/caf"$'\xe9'".txt"
run "$QUICK" --quiet latin1/* sample.com
expect "invalid UTF-8: stdout" 'latin1/caf\xe9.txt: error: the name is not valid UTF-8, which the check cannot carry on Linux yet
sample.com: detected by 2 of 3 engines' "$OUT"
expect "invalid UTF-8: exit status" 2 "$STATUS"
rm -r latin1
left_over "odd names"

# A folder of more than 50 files stops at the plugin's question, which a script cannot answer;
# --yes answers it for the run, and the stored settings stay as they were.
mkdir many
for ((i = 0; i < 51; i++)); do printf 'many %d\n' "$i" >"many/$i.txt"; done
cp "$SETTINGS" "$WORK/settings-before"
run "$QUICK" --quiet --transcript="$WORK/many.txt" many
grep -q 'The folders hold 51 files. Check them all?' "$WORK/many.txt" ||
  fail "many files: no question asked"
[[ "$STATUS" == 2 && "$OUT" != *clean* ]] || fail "many files: checked without --yes: $OUT"
run "$QUICK" --quiet --yes --transcript="$WORK/many.txt" many
! grep -q 'Check them all?' "$WORK/many.txt" || fail "many files, --yes: still asked"
expect "many files, --yes: exit status" 0 "$STATUS"
expect "many files, --yes: clean lines" 51 "$(grep -c ': clean, detected by 0 of 70 engines$' <<<"$OUT")"
cmp -s "$SETTINGS" "$WORK/settings-before" || fail "many files: --yes changed the stored settings"
rm -r many
left_over "many files"

# For programs: one JSON document with every file's facts, read back here by a JSON reader; the
# verdict lines alone with --quiet.
run "$QUICK" --json sample.com unknown.bin missing.bin
expect "json: exit status" 2 "$STATUS"
expect "json: stderr" "" "$ERR"
SAMPLE_SHA256="$(sha256sum sample.com | cut -d' ' -f1)"
UNKNOWN_SHA256="$(sha256sum unknown.bin | cut -d' ' -f1)"
PAGE=https://www.virustotal.com/gui/file
expect "json: facts" "2
3
$PWD/sample.com $SAMPLE_SHA256 detected 2 3 $PAGE/$SAMPLE_SHA256 2026-12-01 10:20:30 3 -
$PWD/unknown.bin $UNKNOWN_SHA256 clean 0 70 $PAGE/$UNKNOWN_SHA256 yes 70 -
missing.bin - error - - - - - no such file" "$(jq -r '.status, (.files | length), (.files[] |
  [.path, .sha256, .verdict, .detected, .engines, .link,
   (if .verdict == "clean" then (.scan_date | test("^[0-9]{4}-[0-9]{2}-[0-9]{2} ") | if . then "yes" else "no" end)
    else .scan_date end), (if .results then (.results | length) else null end), .error.message] | map(. // "-" | tostring) | join(" "))' \
  <<<"$OUT" 2>&1)"
expect "json: the sample's engines" "Alpha AV|1.2|malicious|Trojan.Generic
Gamma||malicious|Malware.X
beta scan|7|undetected|null" \
  "$(jq -r '.files[0].results | sort_by(.engine) | .[] |
    [.engine, .version, .category, (.result | tostring)] | join("|")' <<<"$OUT" 2>&1)"
run "$QUICK" --quiet sample.com unknown.bin
expect "quiet: stdout" "sample.com: detected by 2 of 3 engines
unknown.bin: clean, detected by 0 of 70 engines" "$OUT"
left_over "json"

# A reader that stops early: the check ends quietly with the status of what it checked, never
# 141, and still leaves nothing behind.
set +e
VT_CHECK_PROFILE="$QUICK" "$RUN_CHECK" check sample.com unknown.bin 2>"$WORK/err" </dev/null |
  head -n 1 >"$WORK/out"
statuses=("${PIPESTATUS[@]}")
set -e
expect "closed pipe: what was read" "sample.com: detected by 2 of 3 engines" "$(cat "$WORK/out")"
expect "closed pipe: exit status" 1 "${statuses[0]}"
expect "closed pipe: stderr" "" "$(cat "$WORK/err")"
left_over "closed pipe"

# A hash where a file is expected: its report when the service knows it (by SHA-256, and by the
# MD5 and SHA-1 that md5sum and sha1sum give), "not known" otherwise; F5 says why no rescan.
run "$QUICK" "$SAMPLE_SHA256"
expect "known hash: stdout" "$SAMPLE_TABLE
$SAMPLE_SHA256: detected by 2 of 3 engines" "$OUT"
expect "known hash: exit status" 1 "$STATUS"
for sum in md5sum sha1sum; do
  digest="$($sum sample.com | cut -d' ' -f1)"
  run "$QUICK" --quiet "$digest"
  expect "$sum: stdout" "$digest: detected by 2 of 3 engines" "$OUT"
done
UNKNOWN_HASH=0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef
VT_CHECK_KEYS="F5 Esc Esc" run "$QUICK" --transcript="$WORK/hash.txt" "$UNKNOWN_HASH" "$SAMPLE_SHA256"
expect "unknown hash: stdout" "$UNKNOWN_HASH: not known to the service

$SAMPLE_TABLE
$SAMPLE_SHA256: detected by 2 of 3 engines" "$OUT"
expect "unknown hash: exit status" 2 "$STATUS"
grep -q 'looked up by its hash, so there is no file here' "$WORK/hash.txt" ||
  fail "hash: F5 does not say why there is no rescan"
# F6 copies the SHA-256 and F3, with no browser to start, gives the address: both are said where a
# person at the terminal sees them, the command line's row.
VT_CHECK_KEYS="F6 F3 Esc" DISPLAY= WAYLAND_DISPLAY= \
  run "$QUICK" --quiet --transcript="$WORK/notes.txt" sample.com
grep -q "> Copied: $SAMPLE_SHA256 *\$" "$WORK/notes.txt" || fail "notes: no copy shown"
grep -q "^Open in a browser: https://www.virustotal.com/gui/file/$SAMPLE_SHA256 *\$" "$WORK/notes.txt" ||
  fail "notes: no address shown"
# A file whose name looks like a hash is a file.
cp sample.com "$UNKNOWN_HASH"
run "$QUICK" --quiet "$UNKNOWN_HASH"
expect "file named like a hash" "$UNKNOWN_HASH: detected by 2 of 3 engines" "$OUT"
rm "$UNKNOWN_HASH"
left_over "hash"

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

# Every command of ./vt answers --help with words only: with the build and package tools standing
# in as programs that leave a mark, none of them runs.
mkdir -p "$WORK/stubs"
for tool in cmake make ctest dpkg-query apt-get sudo zip; do
  printf '#!/bin/sh\ntouch "%s/ran-%s"\nexit 1\n' "$WORK" "$tool" >"$WORK/stubs/$tool"
  chmod +x "$WORK/stubs/$tool"
done
for command in setup build test fuzz check configure package bench; do
  help_status=0
  help_text="$(PATH="$WORK/stubs:$PATH" "$ROOT/vt" "$command" --help 2>&1)" || help_status=$?
  expect "vt $command --help: exit status" 0 "$help_status"
  [[ "$help_text" == Usage:* ]] || fail "vt $command --help: $help_text"
done
expect "--help ran nothing" "" "$(cd "$WORK" && ls -d ran-* 2>/dev/null || true)"

# The live profile is a profile of its own: without a key it says how to set one, and sends nothing.
VT_CHECK_LIVE_PROFILE="$WORK/profiles/live" run "$QUICK" --live sample.com
expect "live without a key: exit status" 2 "$STATUS"
[[ -z "$OUT" && "$ERR" == *"./vt configure --live"* ]] ||
  fail "live without a key: stdout \"$OUT\", stderr \"$ERR\""
left_over "live without a key"

# Ended from outside during the wait after an upload: SIGTERM to run-check alone, and SIGHUP to
# its whole process group as a closed terminal sends it.
# Two SIGHUPs a tenth of a second apart, as a closed terminal may send them, end it as cleanly.
for how in TERM HUP HUP2; do
  VT_CHECK_PROFILE="$SLOW" setsid "$RUN_CHECK" check unknown.bin >/dev/null 2>&1 </dev/null &
  pid=$!
  # As long as starting the service and the host takes on a loaded machine.
  while kill -0 "$pid" 2>/dev/null; do
    compgen -G "$TMPDIR/farhost-*" >/dev/null && break
    sleep 0.1
  done
  compgen -G "$TMPDIR/farhost-*" >/dev/null || fail "$how: the host never started"
  sleep 0.5
  case "$how" in
    TERM) kill -TERM "$pid" ;;
    HUP) kill -HUP -- "-$pid" ;;
    HUP2) kill -HUP -- "-$pid"; sleep 0.1; kill -HUP -- "-$pid" 2>/dev/null || true ;;
  esac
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

# The stand-in service keeps no limit: a profile that would pace at a public key's rate (none
# stored: the plugin's 4 a minute) is not paced unless --rate says so. What the host saves during
# the run (the upload question answered "Always upload") stays in the profile, still without a
# rate of its own.
PACED="$WORK/profiles/paced"
mkdir -p "$PACED/PluginsData"
cat >"$PACED/PluginsData/{C3D1038F-B6B0-4F6F-8684-8B538D86FC0B}.json" <<JSON
{ "keys": {}, "values": { "ApiKey": { "string": "stand-in-demo-key" },
  "UploadPolicy": { "qword": 1 }, "InitialScanTime": { "qword": 0 },
  "DelayBetweenReportChecks": { "qword": 0 } } }
JSON
head -c 3003 /dev/urandom >four.bin
head -c 3004 /dev/urandom >five.bin
VT_CHECK_KEYS="a" run "$PACED" --progress four.bin five.bin
expect "not paced: exit status" 0 "$STATUS"
((STATUS == 0)) || fail "not paced: stdout $OUT, stderr $ERR"
! grep -q 'Next request allowed' <<<"$ERR" || fail "not paced: a request was held: $ERR"
PACED_SETTINGS="$(cat "$PACED/PluginsData/{C3D1038F-B6B0-4F6F-8684-8B538D86FC0B}.json")"
expect "not paced: the answer kept" 0 "$(jq '.values.UploadPolicy.qword' <<<"$PACED_SETTINGS")"
expect "not paced: no rate stored" null "$(jq -c '.values.RequestsPerMinute' <<<"$PACED_SETTINGS")"
left_over "not paced"

((FAILED == 0)) || exit 1
echo PASSED
