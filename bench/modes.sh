#!/bin/bash
# The figures of zorvane-file's reading-only modes, --dry-run and --verify,
# against reading what they must read: builds the release preset's program,
# shares bench/run.sh's corpus, and rewrites its section of docs/BENCHMARKS.md.
# Usage: bench/modes.sh [modes.py options, e.g. --size 800 --runs 5]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
cmake --preset release >/dev/null
cmake --build --preset release --target zorvane-file -j2 >/dev/null
python3 bench/modes.py --program build/release/cli/zorvane-file --work "${BENCH_WORK:-build/bench-work}" "$@"
