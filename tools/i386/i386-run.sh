#!/bin/bash
# Runs a command in an emulated i386 machine (QEMU, no KVM needed) booted
# from the image that tools/i386/i386-image.sh builds or reuses. The machine
# boots from a copy-on-write overlay, so the cached image never changes.
#
# Usage: i386-run.sh [--timeout SECONDS] [--results DIR] [--files PATH]...
#                    [--image DIR [--commit]] -- COMMAND [ARG...]
#   --files PATH   a file or folder copied into the machine at the same
#                  absolute path (repeatable); build files that name
#                  absolute paths stay right.
#   --results DIR  where the files the command leaves in $ZORVANE_RESULTS
#                  come back to (emptied first); otherwise they are dropped.
#   --timeout S    the command's time limit (default 1800); the machine is
#                  killed if it has not powered off 120 s after that.
#   --image DIR    an image folder to boot instead of the cached one;
#   --commit       then keep what the command changed in it (image builds).
# COMMAND runs as root in the current folder's absolute path, with the
# image's Wine prefix as WINEPREFIX. Its output streams here; the exit status
# is the command's, or 125 when the machine failed (hung, crashed, or no
# result came back).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
seconds=1800
results=""
image=""
commit=false
files=()
while [ $# -gt 0 ]; do
  case "$1" in
    --timeout) seconds="$2"; shift 2 ;;
    --results) results="$2"; shift 2 ;;
    --files) files+=("$(realpath "$2")"); shift 2 ;;
    --image) image="$2"; shift 2 ;;
    --commit) commit=true; shift ;;
    --) shift; break ;;
    *) echo "i386-run: unknown option $1" >&2; exit 2 ;;
  esac
done
[ $# -gt 0 ] || { echo "i386-run: no command given" >&2; exit 2; }
[[ "$seconds" =~ ^[0-9]+$ ]] || { echo "i386-run: --timeout takes whole seconds" >&2; exit 2; }
machine_failed() { echo "i386-run: $*" >&2; exit 125; }

[ -n "$image" ] || image=$("$here/i386-image.sh") || machine_failed "no i386 image"
touch "$image/last-used" 2>/dev/null || true  # an image in use is not removed as stale
for part in root.img vmlinuz initrd.img; do
  [ -f "$image/$part" ] || machine_failed "$image/$part is missing"
done

work=$(mktemp -d "${TMPDIR:-/tmp}/zorvane-i386-run.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The job: the files at their absolute paths, and how to run the command.
mkdir -p "$work/control/zorvane-job"
echo "$seconds" >"$work/control/zorvane-job/seconds"
{
  printf 'mkdir -p %q && cd %q || exit 125\n' "$PWD" "$PWD"
  printf 'exec'
  printf ' %q' "$@"
  printf '\n'
} >"$work/control/zorvane-job/run"
relative=()
for path in ${files[@]+"${files[@]}"}; do relative+=("${path#/}"); done
tar -cf "$work/job.tar" -C "$work/control" zorvane-job \
  ${relative[@]+-C / "${relative[@]}"}
truncate -s 1G "$work/results.img"

# What the machine writes goes to an overlay; --commit folds it into the
# image afterwards, and only when the command succeeded.
qemu-img create -q -f qcow2 -F raw -b "$(realpath "$image/root.img")" "$work/root.qcow2"

drives=()
add_disk() {  # add_disk FILE FORMAT SERIAL [,readonly=on]: in this order, vda, vdb, ...
  drives+=(-drive "file=$1,format=$2,if=none,id=$3${4:-}" -device "virtio-blk-pci,drive=$3,serial=$3")
}
add_disk "$work/root.qcow2" qcow2 zorvane-root
add_disk "$work/job.tar" raw zorvane-job ,readonly=on
add_disk "$work/results.img" raw zorvane-results
started=$(date +%s)
set +e
# Without SMAP: the guest kernel dies as soon as Wine starts on a CPU with it.
timeout --kill-after=10 $((seconds + 120)) \
  qemu-system-i386 -M pc -accel tcg,thread=multi -cpu max,-smap -smp 2 -m 2048 \
    -display none -monitor none -serial stdio -nic none -no-reboot \
    -kernel "$image/vmlinuz" -initrd "$image/initrd.img" \
    -append "root=/dev/vda rw console=ttyS0 quiet loglevel=3 panic=1 init=/usr/local/sbin/zorvane-guest-init" \
    "${drives[@]}" </dev/null | sed -u 's/\r$//'
qemu_status=${PIPESTATUS[0]}
set -e
elapsed=$(( $(date +%s) - started ))
[ "$qemu_status" -ne 124 ] && [ "$qemu_status" -ne 137 ] ||
  machine_failed "the machine did not power off within $((seconds + 120)) s and was killed"
[ "$qemu_status" -eq 0 ] || machine_failed "QEMU failed with exit status $qemu_status"

mkdir "$work/out"
tar -xf "$work/results.img" -C "$work/out" 2>/dev/null || true
[ -f "$work/out/exit-code" ] || machine_failed "the machine powered off without a result (after ${elapsed} s)"
status=$(cat "$work/out/exit-code")
if [ -n "$results" ]; then
  rm -rf "$results"
  mkdir -p "$results"
  cp -a "$work/out/files/." "$results/"
fi
if $commit && [ "$status" -eq 0 ]; then
  qemu-img commit -q "$work/root.qcow2"
fi
echo "i386-run: the command ended with exit status $status; the machine ran ${elapsed} s" >&2
exit "$status"
