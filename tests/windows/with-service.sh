#!/usr/bin/env bash
# Runs a command (a Windows program under Wine) against a stand-in service of its own:
#   with-service.sh VTSERVICE [SERVICE ARGS...] -- COMMAND [ARGS...]
# The command finds the service through VT_TEST_URL (https://localhost:PORT: Wine checks only
# a certificate's DNS names), VT_TEST_CA and VT_TEST_CAPTURE (Wine paths), VT_TEST_PORT.
set -euo pipefail
service="$1"
shift
args=()
while [[ $# -gt 0 && "$1" != "--" ]]; do
  args+=("$1")
  shift
done
shift

work="$(mktemp -d)"
pid=
cleanup() {
  if [[ -n "$pid" ]]; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/capture"
"$service" --port 0 --tls-dir "$work/tls" --capture-dir "$work/capture" "${args[@]}" \
  >"$work/out" 2>"$work/err" &
pid=$!

# As long as the service takes to start or to end: a loaded machine can take well over ten
# seconds, and a service that fails says why at once.
port=
while :; do
  port="$(sed -n 's/^listening on https:\/\/127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/out")"
  [[ -n "$port" ]] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if [[ -z "$port" ]]; then
  echo "the stand-in service did not start:" >&2
  cat "$work/err" >&2
  exit 1
fi

export VT_TEST_PORT="$port"
export VT_TEST_URL="https://localhost:$port"
export VT_TEST_CA="Z:$work/tls/ca.pem"
export VT_TEST_CAPTURE="Z:$work/capture"
"$@"
