#!/bin/bash
# Fuzzes the capture-date readers and the media structure checks for a
# bounded time: writes the seed corpora, then runs libFuzzer with tight
# memory limits, so that a crash, a hang, a leak, a sanitizer report or one
# large allocation fails the run.
# Usage: fuzz.sh BUILD_DIR   (a build of the fuzz preset)
# ZORVANE_FUZZ_SECONDS: how long to fuzz the window's reader; 60 by default,
# and never longer. ZORVANE_FUZZ_MEDIA_SECONDS: how long to fuzz each media
# reader and the structure checks; 20 by default, and never longer than 60.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
build_dir="${1:?usage: fuzz.sh BUILD_DIR}"

seconds_from() {  # NAME DEFAULT
  local value="${!1:-$2}"
  if ! [[ "$value" =~ ^[0-9]+$ ]] || [ "$value" -lt 1 ]; then
    echo "fuzz: $1 must be a whole number of seconds" >&2
    exit 2
  fi
  [ "$value" -le 60 ] || value=60
  echo "$value"
}
seconds=$(seconds_from ZORVANE_FUZZ_SECONDS 60)
media_seconds=$(seconds_from ZORVANE_FUZZ_MEDIA_SECONDS 20)

out="$build_dir/fuzz"
fuzzers=(exif_date jpeg_date bmff_date png_date tiff_date raw_date riff_date mpeg_ts_date media_structure takeout_json
         live_photo_id zone_clues camera_identity)
for program in "${fuzzers[@]/%/_fuzzer}" exif_date_seeds media_seeds; do
  [ -x "$out/$program" ] || { echo "fuzz: $out/$program is missing; build the fuzz preset first" >&2; exit 2; }
done
rm -rf "$out/seeds" "$out/media-seeds"
mkdir -p "$out/seeds" "$out/artifacts"
"$out/exif_date_seeds" "$out/seeds"
"$out/media_seeds" "$out/media-seeds"
mkdir -p "$out/media-seeds/json"
printf '{"title": "IMG_1.jpg", "creationTime": {"timestamp": "1600000000"}, "photoTakenTime": {"timestamp": "1486139025", "formatted": "3 Feb 2017"}, "geoData": {"latitude": 0.0}, "people": [{"name": "A"}]}' \
  >"$out/media-seeds/json/takeout.json"

# A small quarantine keeps ASan's own memory inside the RSS limit.
export ASAN_OPTIONS="${ASAN_OPTIONS:-quarantine_size_mb=4:detect_leaks=1}"

run() {  # NAME SECONDS DICT SEEDS...
  local name="$1" log="$out/last-run-$1.log" corpus="$out/corpus-$1" start elapsed status=0
  [ "$name" != exif_date ] || { log="$out/last-run.log"; corpus="$out/corpus"; }
  mkdir -p "$corpus"
  start=$(date +%s)
  "$out/${name}_fuzzer" -max_total_time="$2" -timeout=5 -rss_limit_mb=64 -malloc_limit_mb=64 \
    -max_len=4096 -dict="$3" -artifact_prefix="$out/artifacts/$name-" \
    -print_final_stats=1 "$corpus" "${@:4}" >"$log" 2>&1 || status=$?
  elapsed=$(( $(date +%s) - start ))
  if [ "$status" -ne 0 ] || grep -qE '^==[0-9]+==ERROR|runtime error:' "$log"; then
    tail -n 40 "$log"
    echo "fuzz: $name FAILED (exit $status) after ${elapsed}s; inputs in $out/artifacts, log in $log" >&2
    exit 1
  fi
  local execs rate
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  echo "fuzz: $name: ${execs:-?} executions in ${elapsed}s (${rate:-?}/s), no crash, leak, hang or sanitizer report"
}

run exif_date "$seconds" fuzz/exif_date.dict "$out/seeds"
run jpeg_date "$media_seconds" fuzz/exif_date.dict "$out/media-seeds/jpeg"
run tiff_date "$media_seconds" fuzz/exif_date.dict "$out/media-seeds/tiff"
run png_date "$media_seconds" fuzz/media_png.dict "$out/media-seeds/png"
run bmff_date "$media_seconds" fuzz/media_bmff.dict "$out/media-seeds/bmff"
run raw_date "$media_seconds" fuzz/media_raw.dict "$out/media-seeds/raw"
run riff_date "$media_seconds" fuzz/media_riff.dict "$out/media-seeds/riff"
run mpeg_ts_date "$media_seconds" fuzz/media_ts.dict "$out/media-seeds/ts"
run media_structure "$media_seconds" fuzz/media_structure.dict "$out"/media-seeds/{jpeg,bmff,png,tiff,raw,riff,ts}
run takeout_json "$media_seconds" fuzz/takeout_json.dict "$out/media-seeds/json"
run live_photo_id "$media_seconds" fuzz/media_bmff.dict "$out"/media-seeds/{jpeg,bmff}
run zone_clues "$media_seconds" fuzz/media_bmff.dict "$out"/media-seeds/{jpeg,bmff}
run camera_identity "$media_seconds" fuzz/exif_date.dict "$out"/media-seeds/{jpeg,bmff,tiff}
