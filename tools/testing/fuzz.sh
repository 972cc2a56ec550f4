#!/bin/bash
# Fuzzes the capture-date reader for a bounded time: writes the seed corpus,
# then runs libFuzzer with tight memory limits, so that a crash, a hang, a
# leak, a sanitizer report or one large allocation fails the run.
# Usage: fuzz.sh BUILD_DIR   (a build of the fuzz preset)
# ZORVANE_FUZZ_SECONDS: how long to fuzz; 60 by default, and never longer.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
build_dir="${1:?usage: fuzz.sh BUILD_DIR}"
seconds="${ZORVANE_FUZZ_SECONDS:-60}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
  echo "fuzz: ZORVANE_FUZZ_SECONDS must be a whole number of seconds" >&2
  exit 2
fi
[ "$seconds" -le 60 ] || seconds=60

out="$build_dir/fuzz"
fuzzer="$out/exif_date_fuzzer"
for program in "$fuzzer" "$out/exif_date_seeds"; do
  [ -x "$program" ] || { echo "fuzz: $program is missing; build the fuzz preset first" >&2; exit 2; }
done
rm -rf "$out/seeds"
mkdir -p "$out/seeds" "$out/corpus" "$out/artifacts"
"$out/exif_date_seeds" "$out/seeds"

# A small quarantine keeps ASan's own memory inside the RSS limit.
export ASAN_OPTIONS="${ASAN_OPTIONS:-quarantine_size_mb=4:detect_leaks=1}"
log="$out/last-run.log"
start=$(date +%s)
status=0
"$fuzzer" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=64 -malloc_limit_mb=64 \
  -max_len=4096 -dict=fuzz/exif_date.dict -artifact_prefix="$out/artifacts/" \
  -print_final_stats=1 "$out/corpus" "$out/seeds" >"$log" 2>&1 || status=$?
elapsed=$(( $(date +%s) - start ))

if [ "$status" -ne 0 ] || grep -qE '^==[0-9]+==ERROR|runtime error:' "$log"; then
  tail -n 40 "$log"
  echo "fuzz: FAILED (exit $status) after ${elapsed}s; inputs in $out/artifacts, log in $log" >&2
  exit 1
fi
execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
echo "fuzz: ${execs:-?} executions in ${elapsed}s (${rate:-?}/s), no crash, leak, hang or sanitizer report"
