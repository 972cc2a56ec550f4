#!/bin/bash
# Builds every target and runs every test: the engine natively under the
# sanitizers, the Windows build under Wine (engine, resources and the real
# window under Xvfb), and a bounded fuzz run of the reader.
set -euo pipefail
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
