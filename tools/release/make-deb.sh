#!/bin/bash
# Builds the Debian package of zorvane-file in one step: the release build
# (optimised, no sanitizers) packed as
# build/release/package/zorvane-file_VERSION-1_ARCH.deb, VERSION from the
# version record. Prints the package's path.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
bash tools/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target deb-package >&2
ls build/release/package/zorvane-file_*.deb
