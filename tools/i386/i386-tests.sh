#!/bin/bash
# Runs the 32-bit Windows build's tests in the emulated i386 machine, for a
# host that cannot execute 32-bit code: the machine's 32-bit Wine runs them
# just as tools/wine/wine-tests.sh does on a host that can, through the same
# CTest files (the build goes in at its own absolute path).
# Usage: i386-tests.sh BUILD_DIR [ctest arguments...]   (a win32 build)
# Screenshots and CTest's log come back to build/i386-results.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
build_dir=$(realpath "${1:?usage: i386-tests.sh BUILD_DIR [ctest arguments...]}")
shift
results=build/i386-results

# A test without a time limit of its own gets 300 s: a 32-bit fault that
# hangs a program fails its test instead of holding the whole machine.
per_test=300
# Two window tests drive the program through many starts and thousands of
# photos, and the kill tests copy hundreds of megabytes trial after trial:
# too long for an emulated machine; they run on the host's build. The short
# drop test (e2e_drop_smoke) carries the product there, start to exit.
# The machine's Wine prefix has no Marlett for caption buttons (the host's
# prefix is checked for it); that check stays on the host too.
too_long='^(app_window_tests|e2e_drop_window|fault_kill_tests|prefix_font_tests)$'

# CMake's files name the tools' folder through cmake/..; tests import bench/
# and read the README, the man page and the version record.
exec tools/i386/i386-run.sh --timeout 2400 --results "$results" \
  --files tools --files cmake --files tests --files bench --files res --files cli --files README.md \
  --files "$build_dir" -- \
  bash -c 'tools/display/with-display.sh tools/wine/wine-tests.sh "$@"
           status=$?
           cp -a "$1/artifacts" "$1/Testing/Temporary/LastTest.log" "$ZORVANE_RESULTS/" 2>/dev/null
           exit $status' i386-tests "$build_dir" --timeout "$per_test" -E "$too_long" "$@"
