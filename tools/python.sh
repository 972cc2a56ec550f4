#!/bin/bash
# Runs a Python script of the tests, the benches or the tools with the
# helpers they share importable by name: tests/support (running zorvane-file,
# Wine sessions, photo corpora, mounts), bench (the photo builder exif_jpeg)
# and tools/display (the XDND drop). The one place that path is set.
# Usage: python.sh SCRIPT [ARGUMENTS...]
# ZORVANE_PYTHON names the interpreter (default /usr/bin/python3).
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export PYTHONPATH="$root/tests/support:$root/bench:$root/tools/display${PYTHONPATH:+:$PYTHONPATH}"
exec "${ZORVANE_PYTHON:-/usr/bin/python3}" "$@"
