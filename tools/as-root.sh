#!/bin/bash
# Runs a command as root: directly when this is root already (a fresh machine
# where you are root may have no sudo at all), through sudo otherwise.
# Usage: as-root.sh COMMAND [ARGS...]
if [ "$(id -u)" -eq 0 ]; then
  exec "$@"
fi
exec sudo "$@"
