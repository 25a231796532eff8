#!/bin/sh
# Runs a Windows program under Wine, quietly, in a prefix of the build's own that the first
# call makes and every later one shares: wine.sh PREFIX PROGRAM.exe [ARGUMENT...]
set -eu
prefix=$1
shift
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$prefix.made" ]; then
  mkdir -p "$(dirname "$prefix")"
  # Two tests starting at once must not both make the prefix. The inner shell expands
  # $WINEPREFIX, which is exported.
  # shellcheck disable=SC2016
  flock "$prefix.lock" sh -c '[ -f "$WINEPREFIX.made" ] ||
    { wineboot --init >/dev/null 2>&1 && touch "$WINEPREFIX.made"; }'
fi
exec wine "$@"
