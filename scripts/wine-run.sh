#!/usr/bin/env bash
# Runs a cross-built Windows program under Wine, in the project's private
# prefix, with the ANSI code page 936 (from the zh_CN.UTF-8 locale).
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEPREFIX=${WINEPREFIX:-$here/build/wine}
export WINEDEBUG=${WINEDEBUG:--all}
export LC_ALL=${VONDREL_WINE_LOCALE:-zh_CN.UTF-8}
exec wine "$@"
