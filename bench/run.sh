#!/bin/bash
# One command for the benchmark figures: builds a Release zorvane-file (no
# sanitizers) and the win64 one, writes a corpus, times every tool side by
# side and rewrites the figures in docs/BENCHMARKS.md and its plot.
# Usage: bench/run.sh [run.py options, e.g. --sizes 100,200,400,800 --runs 7 --slow-runs 3]
# Build and scratch folders: BENCH_BUILD, BENCH_WIN_BUILD, BENCH_WORK;
# the Wine prefix: WINEPREFIX (default build/bench-wineprefix).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build="${BENCH_BUILD:-build/bench}"
win_build="${BENCH_WIN_BUILD:-build/bench-win64}"
work="${BENCH_WORK:-build/bench-work}"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZORVANE_SANITIZE=OFF >/dev/null
cmake --build "$build" --target zorvane-file -j2 >/dev/null
cmake --preset win64 -B "$win_build" >/dev/null
cmake --build "$win_build" --target zorvane-file -j2 >/dev/null

export WINEPREFIX="${WINEPREFIX:-$PWD/build/bench-wineprefix}"
tools/wine/wine-session.sh /usr/bin/python3 bench/run.py --native "$build/cli/zorvane-file" \
  --windows "$win_build/cli/zorvane-file.exe" --work "$work" "$@"
