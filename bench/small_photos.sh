#!/bin/bash
# Many small photos natively: first filing then sync against cp -r && sync,
# with user and system time per photo and peak memory. Builds a Release
# zorvane-file (no sanitizers) unless one is named.
# Usage: bench/small_photos.sh [--native PATH] [--baseline PATH] [--sets SPECS] [--runs R] [--steps]
# Build and scratch folders: BENCH_BUILD, BENCH_WORK.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build="${BENCH_BUILD:-build/bench}"
work="${BENCH_WORK:-build/bench-work/small-photos}"

native=""
args=()
while (($#)); do
  if [[ "$1" == --native ]]; then native="$2"; shift 2; else args+=("$1"); shift; fi
done
if [[ -z "$native" ]]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZORVANE_SANITIZE=OFF >/dev/null
  cmake --build "$build" --target zorvane-file -j2 >/dev/null
  native="$build/cli/zorvane-file"
fi
exec /usr/bin/python3 bench/small_photos.py --native "$native" --work "$work" "${args[@]}"
