#!/bin/bash
# Builds the emulated i386 machine's disk image, or reuses the one built
# before, and prints its folder. The image is Debian 12 i386 (minbase) with a
# 686 kernel, 32-bit Wine with a ready prefix, a virtual display, the X tools,
# fonts and locale that the Windows tests use, and ctest to run them.
#
# It is cached in $ZORVANE_I386_CACHE (default /var/cache/zorvane-i386),
# keyed by what shapes it: this script (the package set), the guest's init
# and the scripts that make the Wine prefix. A missing or stale image is
# built anew (about 15 minutes on 2 cores); images of other keys that have
# not been used for two days are removed. Needs root.
# ZORVANE_DEBIAN_MIRROR: where Debian's packages come from.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cache="${ZORVANE_I386_CACHE:-/var/cache/zorvane-i386}"
mirror="${ZORVANE_DEBIAN_MIRROR:-http://deb.debian.org/debian}"
suite=bookworm
# 32-bit Wine, Xvfb, real drops (python3-xlib) and keys (xdotool),
# screenshots (imagemagick), the tests' fonts and locale, and ctest (cmake).
PACKAGES=(linux-image-686 wine wine32 xvfb xdotool python3-xlib imagemagick
          fonts-ipafont-gothic fonts-liberation locales cmake)

say() { echo "i386-image: $*" >&2; }
fail() { say "$*"; exit 1; }

key=$(cat "${BASH_SOURCE[0]}" "$here/i386-guest-init.sh" "$here/../wine/wine-prefix.sh" \
          "$here/../wine/wine-env.sh" | sha256sum | cut -c1-16)
image="$cache/image-$key"
if [ -f "$image/ready" ]; then echo "$image"; exit 0; fi

[ "$(id -u)" = 0 ] || fail "building the i386 image needs root"
for tool in debootstrap qemu-system-i386 qemu-i386-static qemu-img mkfs.ext4 unshare flock; do
  command -v "$tool" >/dev/null || fail "$tool is missing: run tools/setup.sh first"
done
mkdir -p "$cache"
exec 9>"$cache/lock"
flock 9  # one build at a time: a second caller waits and then reuses it
if [ -f "$image/ready" ]; then echo "$image"; exit 0; fi

staging="$cache/building-$key"
root="$staging/root"
log="$cache/build-$key.log"
started=$(date +%s)
step() { say "$* ($(( $(date +%s) - started )) s in; log: $log)"; }
rm -rf "$staging"
mkdir -p "$staging" "$cache/debs"
: >"$log"

# The host runs no i386 code, so the root's own programs run under QEMU's
# user-mode emulation, through a binfmt_misc entry made inside a user
# namespace: nothing outside sees i386 programs become runnable (the test
# command runs one to learn whether this machine runs 32-bit code).
binfmt_rule=':zorvane-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386-static:F'
in_root() {
  unshare --user --mount --net --pid --fork --kill-child -- sh -c '
    while ! grep -q . /proc/self/gid_map; do sleep 0.05; done
    mount -t proc proc /proc &&
      mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc &&
      printf "%s\n" "$1" >/proc/sys/fs/binfmt_misc/register || exit 97
    shift
    container=lxc exec chroot "$@"' sh "$binfmt_rule" "$root" "$@" &
  local pid=$! own
  # Ended with the build, whatever ends it: the namespace's first process
  # (unshare's child) takes the rest with it.
  trap "pkill -KILL -P $pid 2>/dev/null || true" EXIT
  own=$(readlink /proc/$$/ns/user)
  while [ "$(readlink "/proc/$pid/ns/user" 2>/dev/null)" = "$own" ]; do sleep 0.05; done
  # Identity-mapped, so that files keep their real owners.
  if ! { echo "0 0 4294967295" >"/proc/$pid/uid_map" &&
         echo "0 0 4294967295" >"/proc/$pid/gid_map"; } 2>/dev/null; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" || true
    fail "no user namespace for the i386 root: needs unprivileged-capable user namespaces"
  fi
  local status=0
  wait "$pid" || status=$?
  [ "$status" -ne 97 ] ||
    fail "binfmt_misc could not be set up in a user namespace (it needs Linux 6.7 or later)"
  return "$status"
}

step "fetching Debian $suite i386 packages"
debootstrap --foreign --arch=i386 --variant=minbase --cache-dir="$cache/debs" \
  --include="$(IFS=,; echo "${PACKAGES[*]}")" "$suite" "$root" "$mirror" >>"$log" 2>&1 ||
  fail "debootstrap could not fetch the packages from $mirror; see $log"

# Before the second stage: dpkg need not sync every file (a failed build
# starts anew), and the initramfs holds only what this machine boots from;
# gathering every module under emulation would take longer than the rest.
mkdir -p "$root/etc/dpkg/dpkg.cfg.d" "$root/etc/initramfs-tools/conf.d" \
         "$root/etc/initramfs-tools/hooks"
echo force-unsafe-io >"$root/etc/dpkg/dpkg.cfg.d/zorvane-unsafe-io"
echo MODULES=list >"$root/etc/initramfs-tools/conf.d/zorvane"
cat >"$root/etc/initramfs-tools/hooks/zorvane" <<'EOF'
#!/bin/sh
[ "$1" = prereqs ] && exit 0
. /usr/share/initramfs-tools/hook-functions
for module in virtio_pci virtio_blk ext4; do force_load "$module"; done
EOF
chmod 755 "$root/etc/initramfs-tools/hooks/zorvane"

step "installing them under user-mode emulation"
in_root /debootstrap/debootstrap --second-stage >>"$log" 2>&1 ||
  fail "debootstrap's second stage failed; see $log and $root/debootstrap/debootstrap.log"

step "configuring the guest"
sed -i 's/^# *\(ja_JP.UTF-8 UTF-8\)/\1/' "$root/etc/locale.gen"
in_root locale-gen >>"$log" 2>&1 || fail "locale-gen failed; see $log"
in_root apt-get clean >>"$log" 2>&1
install -m 755 "$here/i386-guest-init.sh" "$root/usr/local/sbin/zorvane-guest-init"
mkdir -p "$root/var/lib/zorvane"
# The kernel package's version changes: take the newest 686 kernel there is.
kernel=$(find "$root/boot" -name 'vmlinuz-*-686' | sort -V | tail -n 1)
[ -n "$kernel" ] || fail "no 686 kernel in $root/boot"
initrd="$root/boot/initrd.img-${kernel##*/vmlinuz-}"
[ -f "$initrd" ] || fail "no initrd beside $kernel"
cp "$kernel" "$staging/vmlinuz"
cp "$initrd" "$staging/initrd.img"

step "making the file system"
mkfs.ext4 -q -F -L zorvane-i386 -d "$root" "$staging/root.img" 8G >>"$log" 2>&1 ||
  fail "mkfs.ext4 failed; see $log"
rm -rf "$root"

step "making the Wine prefix on a first boot"
(cd "$here/../.." && "$here/i386-run.sh" --image "$staging" --commit --timeout 900 \
   --files "$here/.." -- tools/display/with-display.sh tools/wine/wine-prefix.sh) >>"$log" 2>&1 ||
  fail "the first boot could not make the Wine prefix; see $log"

touch "$staging/ready"
mv "$staging" "$image"
for other in "$cache"/image-*; do
  [ "$other" != "$image" ] && [ -z "$(find "$other" -maxdepth 1 -name last-used -mtime -2)" ] &&
    rm -rf "$other"
done
step "the image is ready: $image, $(du -sh "$image" | cut -f1) on disk"
echo "$image"
