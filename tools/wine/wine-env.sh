# Sourced: the Wine environment of builds and tests. A private prefix under
# build/ unless WINEPREFIX is set, no debug chatter, no Mono or Gecko prompts.
_zorvane_here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
_zorvane_root="$(cd "$_zorvane_here/../.." && pwd)"
export WINEPREFIX="${WINEPREFIX:-$_zorvane_root/build/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
# Debian's wine and wineboot take the 32-bit loader whenever wine32 is
# installed, and on a machine that cannot execute 32-bit code every program
# then fails with 126. There the 64-bit loader is run directly.
# ZORVANE_WINE_DIR: where the loaders are (Debian's place by default).
_zorvane_loaders="${ZORVANE_WINE_DIR:-/usr/lib/wine}"
if [ -x "$_zorvane_loaders/wine64" ] && [ "$("$_zorvane_here/wine-arch.sh")" = win64 ]; then
  export WINELOADER="$_zorvane_loaders/wine64"
  case ":$PATH:" in
    *":$_zorvane_here/wine64-loader:"*) ;;
    *) export PATH="$_zorvane_here/wine64-loader:$PATH" ;;
  esac
fi
unset _zorvane_here _zorvane_root _zorvane_loaders
