#!/usr/bin/env bash
# Benchmark: `./vt check` over many small files, and its own handling of a large result.
#
#   bench/run-check-many.sh [FILES] [HANDLED]   (default 2000 files checked, 10000 handled)
#
# First, FILES small files in one folder, each unknown to the stand-in service (so each is looked
# up, uploaded and polled), checked with --yes --rate 0 on a profile of its own without waits: the
# wall time, the time a file, the peak memory of the largest process (GNU time's maximum resident
# size is that of the largest child waited for), and the host's and the service's own peaks (their
# VmHWM, read twice a second while they run).
#
# Then the plugin's outcome of HANDLED files, each with the engines of the report the first part
# got, handed to tools/run-check by a stand-in for the host that only writes it: what is left of the
# time is run-check's own (starting the stand-in service, the verdict lines, the JSON document).
#
# Target: run-check's own handling of a 10,000-file result under 10 s, as lines and as JSON.
# Uses VT_BUILD (default build/) for farhost, vtservice and the plugin.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$(cd "${VT_BUILD:-$ROOT/build}" && pwd)"
FILES="${1:-2000}"
HANDLED="${2:-10000}"
SETTINGS_NAME="PluginsData/{C3D1038F-B6B0-4F6F-8684-8B538D86FC0B}.json"

WORK="$(mktemp -d "${TMPDIR:-/tmp}/vt-bench-run-check.XXXXXX")"
SAMPLER=""
trap '[[ -z "$SAMPLER" ]] || kill "$SAMPLER" 2>/dev/null; rm -rf "$WORK"' EXIT
# run-check's and the host's temporary folders are below WORK: their processes name it.
export TMPDIR="$WORK/tmp"
mkdir -p "$TMPDIR"

mkdir -p "$WORK/profile/PluginsData" "$WORK/files"
cat >"$WORK/profile/$SETTINGS_NAME" <<'JSON'
{ "keys": {}, "values": { "ApiKey": { "string": "stand-in-demo-key" },
  "InitialScanTime": { "qword": 0 }, "DelayBetweenReportChecks": { "qword": 1 } } }
JSON
for ((i = 0; i < FILES; i++)); do
  printf 'small file %d of the run-check benchmark\n' "$i" >"$WORK/files/f$i.txt"
done

# seconds KEY TIME-OUTPUT: a figure of GNU time's report.
figure() {
  sed -n "s/^[[:space:]]*$1: //p" "$2"
}
# Elapsed "h:mm:ss" or "m:ss.ss" as seconds.
seconds() {
  awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; printf "%.2f", s }' <<<"$1"
}

# The peak resident size (VmHWM) of each farhost and vtservice whose arguments name WORK, kept as
# "NAME KB" lines, the last reading of each process winning.
sample_peaks() {
  local proc name
  while true; do
    for proc in /proc/[0-9]*; do
      name="$(cat "$proc/comm" 2>/dev/null)" || continue
      [[ "$name" == farhost || "$name" == vtservice ]] || continue
      tr '\0' ' ' <"$proc/cmdline" 2>/dev/null | grep -qF "$WORK" || continue
      sed -n "s/^VmHWM:[[:space:]]*\([0-9]*\) kB/${proc##*/} $name \1/p" "$proc/status" 2>/dev/null
    done
    sleep 0.5
  done >"$WORK/peaks"
}
peak_of() { # NAME
  awk -v name="$1" '$2 == name { kb[$1] = $3 } END { m = 0; for (p in kb) if (kb[p] > m) m = kb[p]; print int(m / 1024) }' \
    "$WORK/peaks"
}

echo "== $FILES small files, each unknown to the service, --yes --rate 0"
sample_peaks &
SAMPLER=$!
status=0
(cd "$WORK" && VT_BUILD="$BUILD" VT_CHECK_PROFILE="$WORK/profile" /usr/bin/time -v -o "$WORK/time" \
  "$ROOT/tools/run-check" check --json --yes --rate 0 files >"$WORK/run.json" 2>"$WORK/run.err") ||
  status=$?
wall="$(seconds "$(figure 'Elapsed (wall clock) time (h:mm:ss or m:ss)' "$WORK/time")")"
peak="$(figure 'Maximum resident set size (kbytes)' "$WORK/time")"
checked="$(jq '[.files[] | select(.verdict == "clean")] | length' "$WORK/run.json")"
echo "status $status, $checked of $FILES clean"
echo "wall $wall s, $(awk -v w="$wall" -v n="$FILES" 'BEGIN { printf "%.1f", w * 1000 / n }') ms a file"
kill "$SAMPLER" 2>/dev/null || true
wait "$SAMPLER" 2>/dev/null || true
SAMPLER=""
echo "peak memory: largest process $((peak / 1024)) MB; host $(peak_of farhost) MB, service $(peak_of vtservice) MB"
((checked == FILES)) || { cat "$WORK/run.err" >&2; exit 1; }

echo "== run-check's own handling of a $HANDLED-file result"
fake="$WORK/fake-build"
mkdir -p "$fake/bin" "$fake/plugins"
ln -s "$BUILD/bin/vtservice" "$fake/bin/vtservice"
ln -s "$BUILD/plugins/VirusTotal" "$fake/plugins/VirusTotal"
# The host's result log as the plugin's outcome would leave it: every file with the first file's
# engines, under a name of its own.
{
  printf 'value\ts:'
  jq -c --argjson n "$HANDLED" --arg dir "$WORK/files" \
    '.files[0] as $one | {files: [range($n) | . as $i | $one | .path = "\($dir)/f\($i).txt"]}' \
    "$WORK/run.json"
} >"$WORK/outcome.log"
cat >"$fake/bin/farhost" <<HOST
#!/usr/bin/env bash
# Writes the outcome made beforehand where --result says, and ends.
while ((\$#)); do
  if [[ "\$1" == --result ]]; then cp "$WORK/outcome.log" "\$2"; fi
  shift
done
HOST
chmod +x "$fake/bin/farhost"
echo "outcome $(($(stat -c %s "$WORK/outcome.log") / 1024 / 1024)) MB"
for output in --quiet --json; do
  (cd "$WORK" && VT_BUILD="$fake" VT_CHECK_PROFILE="$WORK/profile" /usr/bin/time -f '%e %U %S' \
    -o "$WORK/took" "$ROOT/tools/run-check" check "$output" --yes files >"$WORK/handled" 2>&1) || true
  # Processor time too: on a busy machine the wall time says more about the others.
  took="$(awk '{ printf "%.2f s (processor %.2f s)", $1, $2 + $3 }' "$WORK/took")"
  if [[ "$output" == --json ]]; then
    lines="$(jq '.files | length' "$WORK/handled")"
  else
    lines="$(grep -c ': clean, ' "$WORK/handled")"
  fi
  echo "$output: $took for $lines files (target < 10 s)"
done
