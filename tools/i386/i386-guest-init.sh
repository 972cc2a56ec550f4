#!/bin/bash
# The emulated i386 machine's first process (the kernel's init=): runs one
# job and powers the machine off. tools/i386/i386-run.sh makes the job.
#
# Disks, found by their serial numbers:
#   zorvane-job      read-only, a tar: the job's files at their absolute
#                    paths, and zorvane-job/{run,seconds}
#   zorvane-results  a blank disk that gets a tar: exit-code and files/
# The job's output goes to the console (the first serial port), its exit code
# and the files it leaves in $ZORVANE_RESULTS onto the results disk.
export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
export HOME=/root LANG=C.UTF-8 TERM=dumb
# The Wine prefix made when the image was built: jobs start with it ready.
export WINEPREFIX=/var/lib/zorvane/wineprefix

power_off() {
  sync
  echo o >/proc/sysrq-trigger
  sleep 30
  exit 1  # init ends: the kernel panics, and QEMU (-no-reboot) stops
}
say() { echo "guest: $*" >/dev/console; }

# The initramfs hands over /sys and /dev already mounted.
mountpoint -q /proc || mount -t proc proc /proc
mountpoint -q /sys || mount -t sysfs sys /sys
mountpoint -q /dev || mount -t devtmpfs dev /dev
mkdir -p /dev/pts /dev/shm
mount -t devpts -o gid=5,mode=620,ptmxmode=666 devpts /dev/pts
mount -t tmpfs tmpfs /dev/shm
mount -t tmpfs tmpfs /run
mount -t tmpfs -o mode=1777 tmpfs /tmp
hostname zorvane-i386

disk_with_serial() {
  local block
  for block in /sys/block/vd*; do
    [ "$(cat "$block/serial" 2>/dev/null)" = "$1" ] && { echo "/dev/${block##*/}"; return 0; }
  done
  return 1
}
job_disk=$(disk_with_serial zorvane-job) || { say "no job disk"; power_off; }
results_disk=$(disk_with_serial zorvane-results) || { say "no results disk"; power_off; }

out=/run/zorvane-out
mkdir -p "$out/files"
if ! tar -xf "$job_disk" -C / 2>"$out/unpack.log"; then
  say "the job's tar did not unpack: $(head -c 2000 "$out/unpack.log")"
  power_off
fi
seconds=$(cat /zorvane-job/seconds)
say "job unpacked; running it (at most ${seconds} s)"

export ZORVANE_RESULTS="$out/files"
# Its own session and process group, so that the time limit ends all of it.
timeout --kill-after=10 "$seconds" setsid --wait bash /zorvane-job/run \
  </dev/null >/dev/console 2>&1
status=$?
[ "$status" -eq 124 ] && say "the job ran out of its ${seconds} s and was stopped"
echo "$status" >"$out/exit-code"
say "job ended with exit code $status"

if ! tar -cf "$results_disk" -C "$out" exit-code files 2>"$out/pack.log"; then
  say "the results did not fit on their disk: $(head -c 2000 "$out/pack.log")"
fi
power_off
