#!/bin/bash
# Runs one Windows build's tests under Wine: one persistent wineserver for the
# whole run, so each test program starts quickly, stopped at the end.
# Usage: wine-tests.sh BUILD_DIR [ctest arguments...]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build_dir="$1"; shift
export WINEPREFIX="${WINEPREFIX:-$PWD/build/wineprefix}"
source tools/wine-env.sh
tools/wine-prefix.sh
wineserver -p >/dev/null 2>&1
trap 'wineserver -k 2>/dev/null || true' EXIT
# Start Wine's own services now, detached from CTest's output pipes: a
# service that inherited them would keep CTest waiting for ever.
wine cmd /c exit </dev/null >/dev/null 2>&1 || true
ctest --test-dir "$build_dir" --output-on-failure "$@"
