#!/bin/bash
# The window program's figures (idle processor use, drop to first copy):
# builds the win64 Zorvane.exe and measures it under Wine on a private
# virtual display. Usage: bench/window.sh [--runs N]
# Build folder: BENCH_WIN_BUILD; the Wine prefix: WINEPREFIX.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
win_build="${BENCH_WIN_BUILD:-build/bench-win64}"
cmake --preset win64 -B "$win_build" >/dev/null
cmake --build "$win_build" --target Zorvane -j2 >/dev/null

export WINEPREFIX="${WINEPREFIX:-$PWD/build/bench-wineprefix}"
export ZORVANE_EXE="$PWD/$win_build/app/Zorvane.exe"
tools/display/with-display.sh tools/wine/wine-session.sh tools/python.sh bench/window.py "$@"
