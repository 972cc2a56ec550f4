#!/bin/bash
# Builds every target and runs every test: what it does is its usage, below.
set -euo pipefail

usage() {
  cat <<'EOF'
Usage: tools/test.sh
Installs what is missing (tools/setup.sh --tests), builds every preset and
runs every test: the native engine tests under ASan and UBSan, the win32
product and its release archive, the release build with its man page, the
Windows tests under Wine and Xvfb (and, where this machine runs no 32-bit
code, the win32 build in an emulated i386 machine), and a bounded fuzz run.
A whole run takes about 25 minutes on 2 cores. See docs/TESTING.md.
EOF
}
case "${1:-}" in
  "") ;;
  -h | --help) usage; exit 0 ;;
  *) echo "test.sh: no argument $1" >&2; usage >&2; exit 2 ;;
esac
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash tools/setup.sh --tests

jobs=$(nproc)
configure_and_build() {
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" -j "$jobs"
}

echo "== native build: engine tests under ASan and UBSan"
configure_and_build native
ctest --preset native
cat build/native/fault-figures/*.txt 2>/dev/null || true

echo "== win32 build: the product"
configure_and_build win32
tools/testing/check-product.sh build/win32
cmake --build --preset win32 --target windows-package
tools/python.sh tests/release/test_windows_zip.py build/win32

echo "== release build: zorvane-file installed with its man page and completion"
configure_and_build release
tools/python.sh tests/release/test_install.py build/release

echo "== the Debian package: lintian, then installed, run and removed in a clean Debian 12 root"
cmake --build --preset release --target deb-package
tools/python.sh tests/release/test_deb.py build/release/package/zorvane-file_*.deb

wine_preset=$(tools/wine/wine-arch.sh)
if [ "$wine_preset" != win32 ]; then
  echo "== this machine runs no 32-bit code: the Windows tests run the win64 build"
  configure_and_build "$wine_preset"
fi

echo "== $wine_preset build under Wine"
tools/display/with-display.sh tools/wine/wine-tests.sh "build/$wine_preset"
cat "build/$wine_preset/fault-figures/"*.txt 2>/dev/null || true

if [ "$wine_preset" != win32 ]; then
  echo "== win32 build under 32-bit Wine in an emulated i386 machine"
  tools/i386/i386-tests.sh build/win32
fi

echo "== fuzzing the reader"
configure_and_build fuzz
tools/testing/fuzz.sh build/fuzz
