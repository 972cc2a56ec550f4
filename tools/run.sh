#!/bin/bash
# Builds Zorvane.exe (the Windows build that Wine runs here) and runs a copy
# of it in build/run/, so its archive is build/run/photo.
#
# With $DISPLAY: opens its window there. Without: runs it on a private
# virtual display, drops PATHs (or a few sample photos made for the run) onto
# it, waits for the filing to end, saves a screenshot, ends it with Esc and
# prints the archive.
# Usage: tools/run.sh [PATH...]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash tools/setup.sh

preset=$(tools/wine/wine-arch.sh)
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" --target Zorvane

run_folder=build/run
mkdir -p "$run_folder"
cp "build/$preset/app/Zorvane.exe" "$run_folder/"
echo "run: Zorvane.exe runs from $run_folder; its archive is $run_folder/photo"

tools/wine/wine-prefix.sh
# The program speaks the ANSI code page, which is 932 under this locale.
export LC_ALL=ja_JP.UTF-8

if [ -n "${DISPLAY:-}" ]; then
  exec tools/wine/wine-run.sh "$run_folder/Zorvane.exe"
fi

tools/display/with-display.sh tools/wine/wine-session.sh \
  tools/python.sh tools/display/run_headless.py "$run_folder" "$@"
echo "run: the archive, $run_folder/photo:"
find "$run_folder/photo" -type f | sort | sed 's/^/  /'
