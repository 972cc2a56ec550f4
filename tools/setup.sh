#!/bin/bash
# Installs what building, testing and running need on Debian 12: as root
# directly, through sudo otherwise (tools/as-root.sh). Quick when everything
# is there already: apt is asked only for what is missing.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

PACKAGES=(
  cmake ninja-build g++ gcc clang libclang-rt-14-dev llvm
  googletest
  g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  wine wine64
  xvfb xdotool x11-utils imagemagick python3 python3-xlib
  locales fonts-ipafont-gothic fonts-liberation fonts-wine
  libc6-dev-i386 lib32gcc-12-dev
  libimage-exiftool-perl gnuplot-nox time strace groff-base
  fuse2fs fusefat dosfstools
)

missing() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
  done
}

install() {
  [ $# -gt 0 ] || return 0
  echo "setup: installing $*"
  "$here/as-root.sh" apt-get update -qq
  "$here/as-root.sh" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$@" >/dev/null
}

install $(missing "${PACKAGES[@]}")

# 32-bit Wine only where this machine can execute 32-bit code at all; some
# virtual machines cannot, and then the tests run the 64-bit build on wine64.
if [ "$("$here/wine/wine-arch.sh")" = win32 ]; then
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    "$here/as-root.sh" dpkg --add-architecture i386
  fi
  install $(missing wine32:i386)
else
  # The 32-bit build's tests then run in an emulated i386 machine instead
  # (tools/i386/).
  install $(missing qemu-system-x86 qemu-utils qemu-user-static debootstrap e2fsprogs)
fi

if ! locale -a 2>/dev/null | grep -qi '^ja_JP.utf8$'; then
  "$here/as-root.sh" sed -i 's/^# *ja_JP.UTF-8 UTF-8/ja_JP.UTF-8 UTF-8/' /etc/locale.gen
  grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen || echo 'ja_JP.UTF-8 UTF-8' | "$here/as-root.sh" tee -a /etc/locale.gen >/dev/null
  "$here/as-root.sh" locale-gen >/dev/null
fi
