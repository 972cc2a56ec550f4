#!/bin/bash
# System calls per photo and time of a first filing of 10,000 small photos,
# beside cp -r's calls and against cp -r && sync. Builds a Release
# zorvane-file (no sanitizers) unless one is named.
# Usage: bench/syscalls.sh [--native PATH] [--baseline PATH] [--count N] [--kib K] [--runs R]
# Build and scratch folders: BENCH_BUILD, BENCH_WORK.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build="${BENCH_BUILD:-build/bench}"
work="${BENCH_WORK:-build/bench-work/syscalls}"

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
exec /usr/bin/python3 bench/syscalls.py --native "$native" --work "$work" "${args[@]}"
