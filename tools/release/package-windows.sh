#!/bin/bash
# Builds the Windows release archive in one step: the 32-bit product and
# console program, packed with README.txt, the manual (zorvane-file.txt) and
# SHA256SUMS into build/win32/package/zorvane-VERSION-win32.zip.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
bash tools/setup.sh
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j2 --target windows-package
