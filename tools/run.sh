#!/bin/bash
# Builds Zorvane.exe and runs it under Wine.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash tools/setup.sh
echo "run: the window program is not built yet" >&2
exit 1
