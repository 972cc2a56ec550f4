#!/bin/bash
# Makes the private Wine prefix once, and keeps its settings current: the
# Japanese UI fonts map to the installed IPA Gothic so that dialog texts
# render, Arial to its metric twin, Wine draws window frames itself, and has
# the Marlett font to draw their buttons with.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/wine-env.sh"
if [ ! -f "$WINEPREFIX/.zorvane-ready" ]; then
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1 || true
  touch "$WINEPREFIX/.zorvane-ready"
fi
# Wine draws the caption buttons as letters of Marlett (Debian's fonts-wine),
# but this Wine looks for its own fonts beside, not in, /usr/share/wine/fonts:
# without a copy in the prefix the buttons show "0 2 r".
wine_fonts=/usr/share/wine/fonts
prefix_fonts="$WINEPREFIX/drive_c/windows/Fonts"
if [ -f "$wine_fonts/marlett.ttf" ] && [ ! -f "$prefix_fonts/marlett.ttf" ]; then
  mkdir -p "$prefix_fonts"
  cp "$wine_fonts/marlett.ttf" "$prefix_fonts/"
fi
# Raise this when the settings below change: existing prefixes take them up.
settings_version=3
if [ "$(cat "$WINEPREFIX/.zorvane-settings" 2>/dev/null)" != "$settings_version" ]; then
  # A UTF-8 locale, or Wine reads the full-width face names as '?'.
  export LC_ALL=C.UTF-8
  for face in "MS UI Gothic" "MS Gothic" "MS PGothic" "ＭＳ ゴシック" "ＭＳ Ｐゴシック"; do
    wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /t REG_SZ /d "IPAGothic" /f >/dev/null 2>&1
  done
  # The status line is drawn in Arial; Liberation Sans has its metrics.
  wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v Arial /t REG_SZ /d "Liberation Sans" /f >/dev/null 2>&1
  # The virtual displays run no window manager: unmanaged, Wine draws the
  # caption and frame and carries out maximizing itself.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
  wineserver -w
  echo "$settings_version" > "$WINEPREFIX/.zorvane-settings"
fi
