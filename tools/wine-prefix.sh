#!/bin/bash
# Makes the private Wine prefix once, and maps the Japanese UI font to the
# installed IPA Gothic so that dialog texts render.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/wine-env.sh"
if [ ! -f "$WINEPREFIX/.zorvane-ready" ]; then
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1 || true
  for face in "MS UI Gothic" "MS Gothic" "MS PGothic" "ＭＳ ゴシック" "ＭＳ Ｐゴシック"; do
    wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /t REG_SZ /d "IPAGothic" /f >/dev/null 2>&1
  done
  wineserver -w
  touch "$WINEPREFIX/.zorvane-ready"
fi
