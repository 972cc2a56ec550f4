#!/bin/bash
# Builds Zorvane.exe (the Windows build that Wine runs here) and runs a copy
# of it in build/run/: what it does is its usage, below.
set -euo pipefail

usage() {
  cat <<'EOF'
Usage: tools/run.sh [PATH...]
Builds Zorvane.exe (the Windows build that Wine runs here) and runs it
under Wine from build/run/, so its archive is build/run/photo. With a
display, opens its window there. Without one, runs it on a private virtual
display, drops each PATH (or a few sample photos) onto the window, waits
for the filing to end, saves build/run/zorvane.png, ends the program with
Esc and lists the archive.
A path that begins with a dash is given as ./-name.
EOF
}
# Every argument is a path to drop, but none that looks like an option.
for arg in "$@"; do
  case "$arg" in
    -h | --help) usage; exit 0 ;;
    -*) echo "run.sh: no option $arg" >&2; usage >&2; exit 2 ;;
  esac
done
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
