#!/bin/bash
# Runs one Windows program under Wine in the project's private prefix.
# Used as CMake's cross-compiling emulator, so CTest runs test programs here.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/wine-env.sh"
exec wine "$@"
