#!/usr/bin/env bash
# A check end to end under Wine: the Windows host and DLL, with WinHTTP, against the stand-in
# service on loopback, trusted through the prefix's root store. One scenario a run:
#   known     the known file's report: rows and summary, typing filters them, F4 opens the text
#   upload    an unknown file is uploaded, waited for and polled until its report is ready
#   throttle  the service refuses for the request rate: wait and retry, then give up
#   v3        an unknown file through the v3 interface: look-up, upload, analysis polled
#   proxy     the known file's report through a named proxy (the tests' vtproxy), v2
#   proxyv3   the same with v3: Wine's WinHTTP would copy the key's header into the CONNECT, so
#             the request is refused before the proxy sees anything
#   esc       Esc typed into the console while the service holds the look-up: the abort question,
#             and the check over long before the request's own time-out (the host runs under a
#             pseudo-terminal, so that Wine gives it a console)
#   wine-check.sh SCENARIO VTSERVICE TESTS_EXE FARHOST_EXE WIN_PLUGIN_DIR ENGLISH_LNG
set -euo pipefail
scenario="$1"
service="$2"
tests_exe="$3"
farhost_exe="$4"
win_plugin="$5"
lng="$6"
: "${VT_WINE:?}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

work="$(mktemp -d)"
proxy_pid=
trap '[[ -n "$proxy_pid" ]] && kill "$proxy_pid" 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/panel" "$work/profile/PluginsData"

# Message N of the plugin's English language file, as the host shows it (no hot-key "&").
msg() {
  sed -n "$(($1 + 3))p" "$lng" | sed -e 's/^"//' -e 's/"$//' -e 's/&//'
}
# The screen of the first step whose heading contains TEXT (its header line included).
screen() {
  awk -v what="$1" '
    /^--- step [0-9]+: / { if (found) exit; if (index($0, what)) found = 1 }
    found' "$work/transcript.txt"
}
# How many steps' headings contain TEXT.
steps() {
  grep -c -F -- "$1" <(grep '^--- step ' "$work/transcript.txt") || true
}
# How many requests the service received for PATH.
requests() {
  local count=0 file
  for file in "$work"/capture/*.req; do
    [[ -e "$file" ]] || continue
    head -n 1 "$file" | grep -q -E " $1[ ?]" && count=$((count + 1))
  done
  echo "$count"
}

failed=0
fail() {
  echo "FAILED: $*"
  failed=1
}
# expect WHAT TEXT INPUT: fails unless INPUT contains TEXT.
expect() {
  grep -q -F -- "$2" <<<"$3" || fail "$1 should show: $2"
}
expect_not() {
  ! grep -q -F -- "$2" <<<"$3" || fail "$1 should not show: $2"
}
expect_count() {
  [[ "$2" == "$3" ]] || fail "$1: $3, expected $2"
}

api_key=wine-check-key
extra_values=
service_args=()
current=
keys=
case "$scenario" in
  known)
    # A name beyond ASCII, with a space: the host's wide command line, the panel and the
    # report's text must all carry it unchanged.
    current='известный файл.txt'
    printf 'A sample the stand-in service has scanned already.\n' >"$work/panel/$current"
    hash="$(sha256sum "$work/panel/$current" | cut -d' ' -f1)"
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
    service_args=(--known "$work/known.json")
    # "troj" keeps Alpha's row only; F4 opens the whole report as text; Esc closes the editor
    # window, then the dialog.
    keys='"troj" F4 Esc Esc'
    ;;
  upload)
    printf 'Content the stand-in service has never seen.\n' >"$work/panel/fresh.bin"
    service_args=(--queued-polls 1 --count-handshakes "$work/handshakes")
    current=fresh.bin
    keys=Esc
    ;;
  v3)
    printf 'Content the stand-in service has never seen.\n' >"$work/panel/fresh.bin"
    service_args=(--queued-polls 1)
    extra_values=', "ApiVersion": { "qword": 3 }'
    current=fresh.bin
    keys=Esc
    ;;
  proxy | proxyv3)
    printf 'A file for the proxy.\n' >"$work/panel/sample.bin"
    service_args=(--know "$work/panel/sample.bin")
    current=sample.bin
    keys='Enter Esc'
    : >"$work/proxy.out"
    "$(dirname "$service")/vtproxy" >"$work/proxy.out" &
    proxy_pid=$!
    # As long as the proxy takes to start or to end (a loaded machine is slow to start it).
    while :; do
      proxy_port="$(sed -n 's/^listening on http:\/\/127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/proxy.out")"
      [[ -n "$proxy_port" ]] && break
      kill -0 "$proxy_pid" 2>/dev/null || break
      sleep 0.1
    done
    [[ -n "$proxy_port" ]] || { echo "vtproxy did not start" >&2; exit 1; }
    extra_values=', "ApiVersion": { "qword": '"$([[ $scenario == proxy ]] && echo 2 || echo 3)"' }, "Proxy": { "string": "http://127.0.0.1:'"$proxy_port"'" }'
    ;;
  esc)
    printf 'held up\n' >"$work/panel/sample.bin"
    api_key=fault-hang@lookup
    current=sample.bin
    # Esc is typed into the console a second after the progress box of the look-up is up, the
    # request held by the service by then; Enter answers the question Yes.
    keys='~Pause ~Esc Enter'
    ;;
  throttle)
    printf 'throttled\n' >"$work/panel/sample.bin"
    api_key=fault-204
    current=sample.bin
    # Wait and retry once, then give up.
    keys='Enter Right Enter'
    ;;
  *)
    echo "unknown scenario: $scenario" >&2
    exit 2
    ;;
esac

# The key, and no waits between the steps of a check.
cat >"$work/profile/PluginsData/{C3D1038F-B6B0-4F6F-8684-8B538D86FC0B}.json" <<JSON
{ "keys": {}, "values": { "ApiKey": { "string": "$api_key" },
  "InitialScanTime": { "qword": 0 }, "DelayBetweenReportChecks": { "qword": 0 }$extra_values } }
JSON

# One check against a service of its own: the transcript and the requests it received.
run_check() {
  rm -rf "$work/capture"
  "$here/with-service.sh" "$service" "${service_args[@]}" -- bash -c '
    set -euo pipefail
    "$VT_WINE" "$1" --gtest_filter=WinHttpTrust.* --gtest_brief=1 >/dev/null
    status=0
    before="$(cat "$4/handshakes" 2>/dev/null || echo 0)"
    # Wine reads the command line in the Unix locale'"'"'s encoding.
    host=(env LC_ALL=C.UTF-8 VT_API_URL="$VT_TEST_URL" "$VT_WINE" "$2" --plugin "Z:$3"
      --profile "Z:$4/profile" --panel "Z:$4/panel" --current "$5" --keys "$6" menu)
    start=$(date +%s%N)
    if [[ "$7" == esc ]]; then
      # A console needs a terminal: the host runs under a pseudo-terminal of its own, its
      # transcript written to a file, not to the terminal.
      script -qec "$(printf "%q " "${host[@]}") >$(printf "%q" "$4/transcript.raw")" /dev/null \
        </dev/null >/dev/null || status=$?
      echo $((($(date +%s%N) - start) / 1000000)) >"$4/elapsed-ms"
    else
      "${host[@]}" </dev/null >"$4/transcript.raw" || status=$?
    fi
    echo $(($(cat "$4/handshakes" 2>/dev/null || echo 0) - before)) >"$4/check-handshakes"
    cp -r "${VT_TEST_CAPTURE#Z:}" "$4/capture"
    exit $status
  ' check "$tests_exe" "$farhost_exe" "$win_plugin" "$work" "$current" "$keys" "$scenario" ||
    status=$?
  # The Windows C runtime ends lines with CR LF.
  tr -d '\r' <"$work/transcript.raw" >"$work/transcript.txt"
}

status=0
run_check
# Wine's secure channel now and then fails a handshake on loopback when the machine is busy (the
# client gives up before the service sees a request; the box wraps WinHTTP's message, hence only
# its start is looked for): such a run says nothing of the plugin and is made once more. The
# proxy's tunnel count would not survive a second run, so those scenarios are not repeated.
if [[ "$scenario" != proxy* ]] &&
  grep -q -F "An error occurred in the secure channel" "$work/transcript.txt"; then
  echo "note: Wine's secure channel failed a handshake; the check runs once more"
  status=0
  run_check
fi
expect_count "the host's exit status" 0 "$status"

dialog_mark="$(msg 8)" # the report dialog's rescan button
case "$scenario" in
  known)
    alpha='Alpha AV 1.2  |  Trojan.Generic'
    beta='beta scan 7   |'
    dialog="$(screen ': dialog')"
    expect "the report dialog" "$alpha" "$dialog"
    expect "the report dialog" "$beta" "$dialog"
    expect "the report dialog" "Detected 1, clean 1, engines 2, scanned " "$dialog"
    filtered="$(screen ': key j')"
    expect "the dialog filtered by \"troj\"" "$alpha" "$filtered"
    expect_not "the dialog filtered by \"troj\"" "$beta" "$filtered"
    text="$(screen 'editor window "VirusTotal" opened')"
    for line in "$(msg 0)" "File: Z:\\" '\panel\известный файл.txt' "Resource: $hash" \
      'Detection ratio: 1 / 2' 'Alpha AV 1.2 | Trojan.Generic' 'beta scan 7'; do
      expect "the text report" "$line" "$text"
    done
    expect_count "look-ups" 1 "$(requests /vtapi/v2/file/report)"
    expect_count "uploads" 0 "$(requests /vtapi/v2/file/scan)"
    ;;
  upload)
    # The progress lines in order after the look-up, then the report; a wait of 0 after the
    # upload is none, so no waiting line comes between the upload and the polls (a wait's lines
    # also count its seconds down).
    order="$(grep -F -e "$(msg 13)" -e "$(msg 15)" -e "$(msg 16)" "$work/transcript.txt" |
      sed -e 's/^[^A-Za-z]*//' -e 's/ *║.*$//' -e 's/ ([0-9]* s left)$//' | uniq | tr '\n' '|')"
    expect "the steps" "$(msg 16)|$(msg 13)|$(msg 16)|" "$order"
    expect "the report dialog" "Detected " "$(screen ': dialog')"
    expect_count "uploads" 1 "$(requests /vtapi/v2/file/scan)"
    # The look-up, one poll answered "queued", the ready report, over one connection.
    expect_count "report requests" 3 "$(requests /vtapi/v2/file/report)"
    expect_count "TLS handshakes of the check" 1 "$(cat "$work/check-handshakes")"
    upload="$(cat "$work"/capture/*.req)"
    expect "the upload" 'name="file"; filename="dummy"' "$upload"
    expect "the upload" 'Content the stand-in service has never seen.' "$upload"
    ;;
  v3)
    expect "the report dialog" "Detected " "$(screen ': dialog')"
    expect_count "uploads" 1 "$(requests /api/v3/files)"
    expect_count "v2 requests" 0 "$(cat "$work"/capture/*.req | grep -c -a '^[A-Z]* /vtapi/' || true)"
    # The look-up by hash, then the analysis: one poll answered "queued", the ready one.
    expect_count "analysis polls" 2 "$(cat "$work"/capture/*.req | grep -c -a '^GET /api/v3/analyses/' || true)"
    # The key travels in its header, in every request, and nowhere else.
    expect_count "requests with the key's header" 4 \
      "$(cat "$work"/capture/*.req | grep -c -a "^x-apikey: $api_key" || true)"
    expect_count "the key's appearances" 4 "$(cat "$work"/capture/*.req | grep -c -a -F "$api_key" || true)"
    ;;
  proxy)
    kill "$proxy_pid"
    wait "$proxy_pid" || true
    proxy_pid=
    expect "the report dialog" "Detected " "$(screen ': dialog')"
    seen="$(cat "$work/proxy.out")"
    requests_sent="$(find "$work/capture" -name "*.req" | wc -l)"
    expect "the proxy" "$requests_sent tunnels, 0 refused" "$seen"
    expect "the proxy" "CONNECT localhost:" "$seen"
    expect_not "the proxy" "$api_key" "$seen"
    ;;
  proxyv3)
    kill "$proxy_pid"
    wait "$proxy_pid" || true
    proxy_pid=
    expect "the refusal" "in the clear" "$(screen 'warning box' | tr -s ' ║\n' ' ')"
    seen="$(cat "$work/proxy.out")"
    expect "the proxy" "0 tunnels, 0 refused" "$seen"
    expect_not "the proxy" "$api_key" "$seen"
    ;;
  esc)
    expect "the question" "$(msg 17)" "$(screen 'warning box' | tr -s ' ║\n' ' ')"
    expect_count "boxes" 1 "$(steps 'warning box')"
    expect_count "look-ups" 1 "$(requests /vtapi/v2/file/report)"
    expect_not "the transcript" "$dialog_mark ]" "$(cat "$work/transcript.txt")"
    # The service would hold the request for good: only the abort ends the check, long before
    # the request's 90 s wait for an answer would.
    elapsed="$(cat "$work/elapsed-ms")"
    ((elapsed < 30000)) || fail "the check took ${elapsed} ms"
    ;;
  throttle)
    question="$(msg 43)"
    expect_count "throttling questions" 2 "$(steps "warning box, focus on \"$(msg 5)\"")"
    expect "the question" "${question:0:40}" "$(screen 'warning box')"
    expect "the answers" "key Right, focus on \"$(msg 6)\"" "$(grep '^--- step ' "$work/transcript.txt")"
    expect_count "report requests" 2 "$(requests /vtapi/v2/file/report)"
    expect_not "the transcript" "$dialog_mark ]" "$(cat "$work/transcript.txt")"
    ;;
esac

if [[ $failed -ne 0 ]]; then
  tail -60 "$work/transcript.txt"
  [[ -e "$work/proxy.out" ]] && cat "$work/proxy.out"
  exit 1
fi
echo "$scenario: passed"
