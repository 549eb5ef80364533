#!/bin/sh
# Makes the Wine prefix the Windows tests share and starts its server:
#   tests/wine_prefix.sh PREFIX LOG WINE WINESERVER
# A prefix made by another Wine, or before its 32-bit half was installed,
# cannot load kernel32.dll for the programs that Wine would now run, so the
# prefix is keyed on `wine --version` and the architectures whose Unix side
# is installed, and made anew when the key differs.
set -u
prefix="$1" log="$2" wine="$3" wineserver="$4"
key="$("$wine" --version 2>/dev/null; ls -d /usr/lib/wine/*-unix /usr/lib/*/wine/*-unix \
  /usr/lib64/wine/*-unix /usr/local/lib/wine/*-unix 2>/dev/null)"
stamp="$prefix/mirokante-wine-key"
if [ -d "$prefix" ] && [ "$(cat "$stamp" 2>/dev/null)" != "$key" ]; then
  "$wineserver" -k >/dev/null 2>&1
  rm -rf "$prefix"
fi
{ mkdir -p "$prefix" && "$wineserver" -p && "$wine" wineboot --init && printf '%s\n' "$key" >"$stamp"; } \
  </dev/null >"$log" 2>&1 || { cat "$log"; exit 1; }
