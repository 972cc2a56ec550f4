#!/bin/bash
# Many small photos natively: first filing then sync against cp -r && sync,
# with user and system time per photo and peak memory. Builds a Release
# zorvane-file (no sanitizers) unless one is named.
# Usage: bench/small_photos.sh [--native PATH] [--baseline PATH] [--sets LAYOUTS] [--runs R] [--steps]
# Build and scratch folders: BENCH_BUILD, BENCH_WORK.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
work="${BENCH_WORK:-build/bench-work/small-photos}"
source bench/native_program.sh
exec /usr/bin/python3 bench/small_photos.py --native "$native" --work "$work" "${args[@]}"
