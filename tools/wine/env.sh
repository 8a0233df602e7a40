# Sourced by the scripts beside it: the Wine settings for running the cross
# build's programs. Expects $prefix (the Wine prefix folder, absolute).
#   WINE        the loader (default: Debian's wine64, else wine64 or wine on PATH)
#   WINESERVER  its server (default: the one beside the loader)
export WINEPREFIX="$prefix"
export WINEARCH=win64
export WINEDEBUG=-all
# No desktop menu entries, no .NET or browser engine installers at first start.
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
if [ -z "${WINE:-}" ]; then
  if [ -x /usr/lib/wine/wine64 ]; then
    WINE=/usr/lib/wine/wine64
  elif command -v wine64 >/dev/null 2>&1; then
    WINE=wine64
  else
    WINE=wine
  fi
fi
export WINELOADER="$WINE"
if [ -z "${WINESERVER:-}" ]; then
  if [ -x /usr/lib/wine/wineserver64 ]; then
    WINESERVER=/usr/lib/wine/wineserver64
  else
    WINESERVER=wineserver
  fi
fi
export WINESERVER
