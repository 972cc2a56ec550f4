#!/bin/bash
# Makes a clean Debian 12 root (debootstrap's minbase: what every Debian
# machine has, apt and dpkg), or reuses the one made before, and prints its
# folder. The package's install test works on a copy; this root is never
# changed once made.
#
# Kept in $ZORVANE_DEBIAN_ROOT_CACHE (default /var/cache/zorvane-debian-root),
# keyed by this script; roots of other keys unused for two days are removed.
# ZORVANE_DEBIAN_MIRROR: where Debian's packages come from.
# Exit status: 0 with the folder printed; 77 when no root can be made on
# this machine (not root, no debootstrap, the mirror out of reach), the
# reason on standard error; 1 when making it failed.
set -euo pipefail
cache="${ZORVANE_DEBIAN_ROOT_CACHE:-/var/cache/zorvane-debian-root}"
mirror="${ZORVANE_DEBIAN_MIRROR:-http://deb.debian.org/debian}"
suite=bookworm

say() { echo "debian-root: $*" >&2; }
cannot() { say "$*"; exit 77; }
fail() { say "$*"; exit 1; }

key=$(sha256sum <"${BASH_SOURCE[0]}" | cut -c1-16)
root="$cache/root-$key"
if [ -f "$cache/ready-$key" ]; then
  touch "$cache/ready-$key"
  echo "$root"
  exit 0
fi

[ "$(id -u)" = 0 ] || cannot "making a Debian root needs root (chroot, device nodes)"
command -v debootstrap >/dev/null || cannot "debootstrap is missing: run tools/setup.sh --tests"
# A short look first (with debootstrap's own wget), so that a machine
# without network is told so at once.
if ! wget -q --spider --tries=2 --timeout=20 "$mirror/dists/$suite/Release"; then
  cannot "Debian's mirror $mirror is out of reach (no network?)"
fi

mkdir -p "$cache/debs"
exec 9>"$cache/lock"
flock 9  # one at a time: a second caller waits and then reuses it
if [ -f "$cache/ready-$key" ]; then echo "$root"; exit 0; fi

started=$(date +%s)
log="$cache/build-$key.log"
rm -rf "$root"
say "making a Debian $suite minbase root from $mirror (log: $log)"
debootstrap --variant=minbase --cache-dir="$cache/debs" "$suite" "$root" "$mirror" >"$log" 2>&1 ||
  fail "debootstrap failed; see $log"
chroot "$root" apt-get clean >>"$log" 2>&1
touch "$cache/ready-$key"
say "ready in $(( $(date +%s) - started )) s: $root, $(du -sh "$root" | cut -f1)"

for other in "$cache"/ready-*; do
  [ "$other" = "$cache/ready-$key" ] && continue
  if [ -z "$(find "$other" -mtime -2)" ]; then
    rm -rf "$cache/root-${other##*/ready-}" "$cache/build-${other##*/ready-}.log" "$other"
  fi
done
echo "$root"
