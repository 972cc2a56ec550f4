#!/bin/bash
# Runs a command with one persistent wineserver in the private prefix, so
# each Windows program it starts comes up quickly; stopped at the end.
# Usage: wine-session.sh COMMAND [ARGS...]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/wine-env.sh"
"$here/wine-prefix.sh"
wineserver -p >/dev/null 2>&1 || true  # already running for this prefix
trap 'wineserver -k 2>/dev/null || true' EXIT
# Start Wine's own services now, detached from the command's output pipes: a
# service that inherited them would keep a caller such as CTest waiting.
wine cmd /c exit </dev/null >/dev/null 2>&1 || true
"$@"
