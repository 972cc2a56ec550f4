#!/bin/bash
# System calls per photo and time of a first filing of 10,000 small photos,
# beside cp -r's calls and against cp -r && sync. Builds a Release
# zorvane-file (no sanitizers) unless one is named.
# Usage: bench/syscalls.sh [--native PATH] [--baseline PATH] [--count N] [--kib K] [--runs R]
# Build and scratch folders: BENCH_BUILD, BENCH_WORK.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
work="${BENCH_WORK:-build/bench-work/syscalls}"
source bench/native_program.sh
exec /usr/bin/python3 bench/syscalls.py --native "$native" --work "$work" "${args[@]}"
