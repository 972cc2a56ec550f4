#!/bin/bash
# Mounts (or unmounts) a 64 KiB tmpfs for the disk-full test, marked by a
# file named small-disk. Does nothing unless run as root with the right to
# mount: the test then skips.
# Usage: small_disk.sh mount|unmount DIR
set -u
action="$1" dir="$2"
[ "$(id -u)" = 0 ] || exit 0
case "$action" in
  mount)
    mkdir -p "$dir"
    mountpoint -q "$dir" && umount "$dir"
    mount -t tmpfs -o size=64k,mode=0777 zorvane-small-disk "$dir" 2>/dev/null || exit 0
    touch "$dir/small-disk"
    ;;
  unmount)
    mountpoint -q "$dir" && umount "$dir"
    ;;
esac
exit 0
