#!/usr/bin/env bash
# A person's check in a terminal: tools/run-check on a file the stand-in service knows, inside a
# tmux pane, typed at and read back as text. The report dialog shows its sorted rows and summary,
# typing filters them, F4 opens the text report in the viewer, a resize lays the dialog out
# again, Esc closes everything, and the terminal is left as it was found (also after Ctrl+C).
#   check-in-tmux.sh SOURCE_DIR BUILD_DIR
set -euo pipefail

ROOT="$1"
BUILD="$2"
command -v tmux >/dev/null || { echo "tmux is not installed; skipped"; exit 77; }

WORK="$(mktemp -d "${TMPDIR:-/tmp}/vt-tty.XXXXXX")"
SOCKET="vt-tty-$$"
tmuxc() { tmux -L "$SOCKET" -f /dev/null "$@"; }
cleanup() {
  tmuxc kill-server 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAILED: $*" >&2
  echo "--- the pane:" >&2
  tmuxc capture-pane -p -t check >&2 || true
  exit 1
}

pane() { tmuxc capture-pane -p -t check; }

# Polls the pane until the command (given the pane's text on stdin) succeeds, or fails the test
# after the deadline.
wait_until() {
  local what="$1" seconds="$2"
  shift 2
  local deadline=$((SECONDS + seconds))
  while ((SECONDS < deadline)); do
    if pane | "$@" >/dev/null 2>&1; then
      return 0
    fi
    sleep 0.1
  done
  fail "waited ${seconds}s for $what"
}

has() { grep -qF -- "$1"; }
lacks() { ! grep -qF -- "$1"; }

# Starting a check (the stand-in service, the host) can take long on a loaded machine: TEXT is
# waited for as long as the check runs, and its "exit=" line ends the wait and the test at once.
# Two minutes bound only a check that hangs.
shown_or_ended() {
  local screen
  screen="$(cat)"
  grep -qF -- "$1" <<<"$screen" || grep -q 'exit=[0-9]' <<<"$screen"
}
wait_for_check() {
  local what="$1" text="$2"
  wait_until "$what" 120 shown_or_ended "$text"
  pane | has "$text" || fail "the check ended before $what"
}

# The file the stand-in service knows with three engines (see tools/run-check): the industry's
# anti-virus test string, put together here so that no file of the repository holds it whole.
printf '%s%s%s' 'X5O!P%@AP[4\PZX54(P^)7CC)7}$' 'EICAR-STANDARD-ANTIVIRUS-' 'TEST-FILE!$H+H*' \
  >"$WORK/sample.com"

# A shell of our own in a 100x30 pane: no user configuration, a prompt to recognise.
cat >"$WORK/rc" <<RC
PS1='ready\$ '
export LC_ALL=C.UTF-8 TERM=xterm-256color VT_BUILD='$BUILD' VT_CHECK_PROFILE='$WORK/profile'
cd '$WORK'
RC
LC_ALL=C.UTF-8 tmuxc new-session -d -x 100 -y 30 -s check "bash --noprofile --rcfile '$WORK/rc' -i"
wait_until "the shell prompt" 120 has 'ready$'

tmuxc send-keys -t check "stty -a >before.txt; '$ROOT/tools/run-check' check sample.com; echo \"exit=\$?\"; stty -a >after.txt" Enter

# The report dialog: detections first, then by name, and the summary line.
wait_for_check "the report dialog" 'Detected 2, clean 1, engines 3'
screen="$(pane)"
rows="$(grep -nE 'Alpha AV|Gamma|beta scan' <<<"$screen" | cut -d: -f1 | tr '\n' ' ')"
alpha="$(grep -n 'Alpha AV' <<<"$screen" | cut -d: -f1)"
gamma="$(grep -n 'Gamma' <<<"$screen" | cut -d: -f1)"
beta="$(grep -n 'beta scan' <<<"$screen" | cut -d: -f1)"
[[ -n "$alpha" && -n "$gamma" && -n "$beta" ]] || fail "a row is missing (rows at $rows)"
((alpha < gamma && gamma < beta)) || fail "rows out of order: Alpha AV $alpha, Gamma $gamma, beta scan $beta"
grep -q 'Alpha AV.*Trojan.Generic' <<<"$screen" || fail "Alpha AV's verdict is missing"
grep -q 'Gamma.*Malware.X' <<<"$screen" || fail "Gamma's verdict is missing"
# The capture for the README.
printf '%s\n' "$screen" >"$BUILD/tty-report-dialog.txt"

# Typing part of a malware name keeps only the rows whose verdict contains it.
tmuxc send-keys -t check -l 'troj'
wait_until "the filtered list" 30 lacks 'Gamma'
pane | has 'Alpha AV' || fail "the matching row went away"
pane | has 'beta scan' && fail "an undetected row stayed"
# A non-ASCII letter arrives as itself (no verdict has it), and Backspace takes it away again.
tmuxc send-keys -t check -l 'ж'
wait_until "the letter in the search line" 30 has 'trojж'
pane | has 'Alpha AV' && fail "a row matched a text no verdict has"
tmuxc send-keys -t check BSpace
wait_until "the row after Backspace" 30 has 'Alpha AV'

# F4: the whole report as text in the viewer, with every engine (the filter is the dialog's).
tmuxc send-keys -t check F4
wait_until "the text report" 30 has 'Detection ratio: 2 / 3'
pane | has 'Malware.X' || fail "the text report lacks an engine"
# The viewer scrolls: End then Home come back to the first line.
tmuxc send-keys -t check End
tmuxc send-keys -t check Home
wait_until "the viewer at its top" 30 has 'Detection ratio: 2 / 3'

# Esc closes the viewer: the filtered dialog is back.
tmuxc send-keys -t check Escape
wait_until "the dialog after the viewer" 30 has 'Detected 2, clean 1, engines 3'
pane | has 'Gamma' && fail "the dialog lost its filter"

# A larger terminal: the dialog is laid out again, centred in the new size.
before_col="$(pane | grep 'Detected 2' | awk '{ print index($0, "Detected") }')"
tmuxc resize-window -t check -x 120 -y 36
wait_until "the dialog to move after the resize" 30 \
  awk -v old="$before_col" '/Detected 2/ { if (index($0, "Detected") != old) found = 1 } END { exit !found }'

# Esc closes the dialog; the check ends with its verdict (detected: status 1) and the shell is
# back on the main screen.
tmuxc send-keys -t check Escape
wait_until "the shell after the check" 30 has 'exit=1'
pane | has 'sample.com: detected by 2 of 3 engines' || fail "no verdict line after the check"
wait_until "the prompt after the check" 30 has 'ready$'
pane | has 'Detected 2, clean' && fail "the dialog is still on the screen after the check"
# The pane's size is the one thing that may differ: the test resized it.
same_settings() {
  diff <(sed 's/rows [0-9]*; columns [0-9]*;//' "$WORK/before.txt") \
    <(sed 's/rows [0-9]*; columns [0-9]*;//' "$WORK/after.txt")
}
same_settings || fail "stty -a differs after the check"

# Ctrl+C in the middle of the dialog: the check ends by the signal, the terminal is restored.
tmuxc send-keys -t check "clear; stty -a >before.txt; '$ROOT/tools/run-check' check sample.com; echo \"exit=\$?\"; stty -a >after.txt" Enter
wait_for_check "the report dialog again" 'Detected 2, clean 1, engines 3'
tmuxc send-keys -t check C-c
wait_until "the shell after Ctrl+C" 30 has 'exit=130'
pane | has 'Detected 2, clean' && fail "the dialog is still on the screen after Ctrl+C"
cmp -s "$WORK/before.txt" "$WORK/after.txt" || fail "stty -a differs after Ctrl+C: $(same_settings)"

# Esc typed during the wait after an upload reaches the progress box through the console queue:
# the plugin asks whether to abort, and Enter (Yes) ends the check.
head -c 4096 /dev/urandom >"$WORK/unknown.bin"
tmuxc send-keys -t check "clear; '$ROOT/tools/run-check' check unknown.bin; echo \"exit=\$?\"" Enter
wait_for_check "the wait after the upload" 'Waiting for the file to be scanned'
tmuxc send-keys -t check Escape
wait_until "the question whether to abort" 30 has 'Do you want to abort the operation?'
tmuxc send-keys -t check Enter
wait_until "the shell after the abort" 30 has 'exit=2'
pane | has 'unknown.bin: stopped at the question' || fail "no verdict line after the abort"
pane | grep -q '║.*Do you want to abort' && fail "the question is still on the screen"

echo "--- the report dialog as the pane showed it:"
cat "$BUILD/tty-report-dialog.txt"
echo "PASSED"
