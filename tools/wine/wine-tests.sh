#!/bin/bash
# Runs one Windows build's tests under Wine, in one wine session.
# Usage: wine-tests.sh BUILD_DIR [ctest arguments...]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
build_dir="$1"; shift
exec tools/wine/wine-session.sh ctest --test-dir "$build_dir" --output-on-failure "$@"
