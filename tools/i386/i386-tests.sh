#!/bin/bash
# Runs the 32-bit Windows build's tests in the emulated i386 machine, for a
# host that cannot execute 32-bit code: the machine's 32-bit Wine runs them
# just as tools/wine/wine-tests.sh does on a host that can, through the same
# CTest files (the build goes in at its own absolute path).
# Usage: i386-tests.sh BUILD_DIR [ctest arguments...]   (a win32 build;
#        a -R among them picks other tests than those below)
# Screenshots and CTest's log come back to build/i386-results.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
build_dir=$(realpath "${1:?usage: i386-tests.sh BUILD_DIR [ctest arguments...]}")
shift
results=build/i386-results

# Only what can differ in 32-bit code runs here: the engine, names in code
# page 932, the resources, the framework, the drop and the product's smoke
# run, start to exit. The rest (zorvane-file's tests, the long window tests,
# the kill tests, the prefix's fonts) runs on the host's 64-bit build, where
# it takes a fraction of the time an emulated machine does.
on_32_bit='^(engine_tests|engine_cp932_tests|ansi_names_tests|ansi_names_tests_cp932'
on_32_bit+='|app_resource_tests|framework_tests|drop_xdnd|e2e_drop_smoke)$'
# A test without a time limit of its own gets 600 s, eight times the longest
# of those (the engine's) on a busy machine: a 32-bit fault that hangs a
# program fails its test instead of holding the whole machine.
per_test=600

# CMake's files name the tools' folder through cmake/..; tests import bench/.
# The README, the man page and the version record go along for zorvane-file's
# tests, which a -R of one's own can still run here.
exec tools/i386/i386-run.sh --timeout 2400 --results "$results" \
  --files tools --files cmake --files tests --files bench --files res --files cli --files README.md \
  --files "$build_dir" -- \
  bash -c 'tools/display/with-display.sh tools/wine/wine-tests.sh "$@"
           status=$?
           cp -a "$1/artifacts" "$1/Testing/Temporary/LastTest.log" "$ZORVANE_RESULTS/" 2>/dev/null
           exit $status' i386-tests "$build_dir" --timeout "$per_test" -R "$on_32_bit" "$@"
