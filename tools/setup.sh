#!/bin/bash
# Installs what building and running need on Debian 12, and with --tests
# what the tests need besides: as root directly, through sudo otherwise
# (tools/as-root.sh). Quick when everything is there already: apt is asked
# only for what is missing.
# Usage: setup.sh [--tests]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

case "${1:-}" in
  "") tests=false ;;
  --tests) tests=true ;;
  *) echo "usage: setup.sh [--tests]" >&2; exit 2 ;;
esac

# Building (googletest: every build of the sources configures the tests;
# groff: the release archive's manual; zlib for PNG's compressed text
# chunks, and MinGW's static zlib for the Windows programs; libssl-dev:
# libcrypto's SHA-256), the Debian package (dpkg-shlibdeps),
# Wine's build test (32-bit libraries: tools/wine/wine-arch.sh), Wine, the
# private display, the drop and keys, the screenshot, and the fonts.
RUN_PACKAGES=(
  cmake ninja-build g++ gcc googletest groff-base dpkg-dev zlib1g-dev libz-mingw-w64-dev libssl-dev
  g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  libc6-dev-i386 lib32gcc-12-dev
  wine wine64
  xvfb xdotool imagemagick python3 python3-xlib
  locales fonts-ipafont-gothic fonts-liberation fonts-wine
)
# The fuzzer, the benchmarks' tools, the fault tests' traces and file
# systems (and the share they serve themselves: an sshd and sshfs), the
# progress line's terminal, the Debian package's check and
# clean root, and the shells whose completion is tested.
TEST_PACKAGES=(
  clang libclang-rt-14-dev llvm
  x11-utils
  libimage-exiftool-perl gnuplot-nox time strace tmux rsync
  libheif-examples ffmpeg golang-github-rwcarlsen-goexif-dev
  fuse2fs fusefat dosfstools exfat-fuse exfatprogs ntfs-3g
  openssh-server openssh-client sshfs
  samba smbnetfs gvfs-backends gvfs-fuse rclone dbus
  lintian debootstrap bash-completion zsh
)
# Where this machine runs no 32-bit code, the tests run the 32-bit build in
# an emulated i386 machine (tools/i386/).
I386_MACHINE_PACKAGES=(qemu-system-x86 qemu-utils qemu-user-static debootstrap e2fsprogs)

# Installs those of the given packages that are not installed yet.
install_missing() {
  local p missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  echo "setup: installing ${missing[*]}"
  "$here/as-root.sh" apt-get update -qq
  "$here/as-root.sh" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

packages=("${RUN_PACKAGES[@]}")
$tests && packages+=("${TEST_PACKAGES[@]}")
install_missing "${packages[@]}"

# 32-bit Wine only where this machine can execute 32-bit code at all; some
# virtual machines cannot, and then Wine runs the 64-bit build on wine64.
if [ "$("$here/wine/wine-arch.sh")" = win32 ]; then
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    "$here/as-root.sh" dpkg --add-architecture i386
  fi
  install_missing wine32:i386
elif $tests; then
  install_missing "${I386_MACHINE_PACKAGES[@]}"
fi

if ! locale -a 2>/dev/null | grep -qi '^ja_JP.utf8$'; then
  "$here/as-root.sh" sed -i 's/^# *ja_JP.UTF-8 UTF-8/ja_JP.UTF-8 UTF-8/' /etc/locale.gen
  grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen || echo 'ja_JP.UTF-8 UTF-8' | "$here/as-root.sh" tee -a /etc/locale.gen >/dev/null
  "$here/as-root.sh" locale-gen >/dev/null
fi
