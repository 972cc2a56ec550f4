#!/bin/bash
# Runs a command on a private virtual X display, made for it and removed after.
# The server picks its own free display number (-displayfd), so two runs at
# once never race for one, and -noreset keeps it from resetting (and dropping
# a client that is just connecting) each time its last client leaves.
set -euo pipefail
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null || true; rm -f "$fifo"' EXIT
display=""
read -r -t 30 display <"$fifo" || true
if [ -z "$display" ]; then
  echo "with-display: Xvfb did not start" >&2
  exit 1
fi
DISPLAY=":$display" "$@"
