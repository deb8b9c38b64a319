#!/usr/bin/env bash
# Runs a Windows test program with VT_LINK_FIXTURE naming a folder of links and a pipe made here,
# on the Linux side, as Wine shows them to Windows programs (Wine makes no links itself).
set -euo pipefail
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/real"
echo '{}' >"$dir/real/file.json"
mkfifo "$dir/real/pipe.json"
ln -s real "$dir/linked"
VT_LINK_FIXTURE="Z:${dir//\//\\}" "$@"
