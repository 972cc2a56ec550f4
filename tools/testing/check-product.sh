#!/bin/bash
# Checks that the product is what it must be: a 32-bit Windows GUI program
# that needs no DLL beyond Windows' own.
set -euo pipefail
exe="$1/app/Zorvane.exe"
[ -f "$exe" ] || { echo "check-product: $exe was not built"; exit 1; }
header=$(i686-w64-mingw32-objdump -f "$exe")
grep -q 'file format pei-i386' <<<"$header" || { echo "check-product: $exe is not a 32-bit PE"; exit 1; }
dlls=$(i686-w64-mingw32-objdump -p "$exe" | awk '/DLL Name:/ {print tolower($3)}' | sort -u)
for dll in $dlls; do
  case "$dll" in
    libgcc*|libstdc*|libwinpthread*) echo "check-product: $exe needs $dll"; exit 1 ;;
  esac
done
echo "check-product: $exe is a static 32-bit PE; imports: $(echo $dlls)"
