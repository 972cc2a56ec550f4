#!/bin/bash
# Reading and hashing on one core: the seam's SHA-256 over the files a copy
# reads, against sha256sum over the same files, both from the page cache
# and both pinned to one core; then zorvane-file --verify of an archive
# filed from them against sha256sum, on one core and on several
# (hash_speed.py). Builds a Release program (no sanitizers).
# Usage: bench/hash_speed.sh [--corpus DIR] [--count N] [--runs R] [--core C] [--cores N]
# Build and scratch folders: BENCH_BUILD, BENCH_WORK.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build="${BENCH_BUILD:-build/bench}"
work="${BENCH_WORK:-build/bench-work/hash-speed}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZORVANE_SANITIZE=OFF >/dev/null
cmake --build "$build" --target zorvane-hash-files zorvane-file -j2 >/dev/null
exec /usr/bin/python3 bench/hash_speed.py --program "$build/bench/sums/zorvane-hash-files" \
  --zorvane-file "$build/cli/zorvane-file" --work "$work" "$@"
