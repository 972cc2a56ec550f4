# Sourced: the Wine environment of builds and tests. A private prefix under
# build/ unless WINEPREFIX is set, no debug chatter, no Mono or Gecko prompts.
_zorvane_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export WINEPREFIX="${WINEPREFIX:-$_zorvane_root/build/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
unset _zorvane_root
