#!/bin/bash
# The Windows build at its floor: builds the win64 zorvane-file.exe, the
# window program and the plain Win32 floor program, and times them side by
# side under one kept wineserver on a private virtual display.
# Usage: bench/win32_floor.sh [win32_floor.py options: --runs N --count N
#        --baseline OLD.exe --no-window --calls N]
# Build folder: BENCH_WIN_BUILD; scratch: BENCH_WORK; the Wine prefix: WINEPREFIX.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
win_build="${BENCH_WIN_BUILD:-build/bench-win64}"
work="${BENCH_WORK:-build/bench-work/win32-floor}"
window=(--window "$PWD/$win_build/app/Zorvane.exe")
args=()
for arg in "$@"; do
  if [[ "$arg" == --no-window ]]; then window=(); else args+=("$arg"); fi
done
targets=(zorvane-file zorvane-floor)
((${#window[@]})) && targets+=(Zorvane)
cmake --preset win64 -B "$win_build" >/dev/null
cmake --build "$win_build" --target "${targets[@]}" -j2 >/dev/null

export WINEPREFIX="${WINEPREFIX:-$PWD/build/bench-wineprefix}"
run=(tools/wine/wine-session.sh tools/python.sh bench/win32_floor.py --windows "$win_build/cli/zorvane-file.exe"
  --floor "$win_build/bench/floor/zorvane-floor.exe" --work "$work" "${window[@]}" "${args[@]}")
if ((${#window[@]})); then exec tools/display/with-display.sh "${run[@]}"; else exec "${run[@]}"; fi
