#!/bin/bash
# Filing onto a share: a real sshd and Samba on 127.0.0.1 behind a delaying
# proxy, mounted through sshfs and gvfs, zorvane-file against rsync, cp
# and the flushed parallel copy (bench/shares.py). Builds a Release
# zorvane-file (no sanitizers) unless one is named. Needs root (servers and
# FUSE mounts). A quick run: --large 20 --small 100 --rtts 2 --runs 1.
# Usage: bench/share.sh [--native PATH] [--large N] [--small N] [--rtts MS,..] [--runs R] [--shares sshfs,smb] [--requests N] [--jobs file,wipe,..]
# Build and scratch folders: BENCH_BUILD, BENCH_WORK.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
work="${BENCH_WORK:-build/bench-work/share}"
source bench/native_program.sh
exec /usr/bin/python3 bench/shares.py --native "$native" --work "$work" "${args[@]}"
