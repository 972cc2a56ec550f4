#!/bin/bash
# Prints the Windows build that Wine can run here: win32 where this machine
# executes 32-bit x86 code, else win64 (the same sources built for x86-64).
set -u
probe_dir="${TMPDIR:-/tmp}/zorvane-arch-probe"
mkdir -p "$probe_dir"
if [ ! -x "$probe_dir/probe32" ]; then
  printf 'int main(void){return 0;}\n' > "$probe_dir/probe.c"
  gcc -m32 -o "$probe_dir/probe32" "$probe_dir/probe.c" >/dev/null 2>&1 || { echo win64; exit 0; }
fi
if "$probe_dir/probe32" >/dev/null 2>&1; then echo win32; else echo win64; fi
