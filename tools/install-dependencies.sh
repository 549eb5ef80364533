#!/usr/bin/env bash
# Installs the Debian packages of the named groups of tools/debian-packages.txt
# (build, test, windows, web, fuzz, release; "build test windows" when none is
# named) that are not installed yet, asking sudo for root when not run as root
# (where every one is installed, it asks nothing).
#   tools/install-dependencies.sh [GROUP...]
set -euo pipefail
tools="$(cd "$(dirname "$0")" && pwd)"
list="$tools/debian-packages.txt"
[ "$#" -gt 0 ] || set -- build test windows

packages=()
# The tests' packages, as the Debian package's build names them.
tests_packages() {
  sed -n 's/^\(Build-Depends:\)\? *\([a-z0-9][a-z0-9.+-]*\)\( ([^)]*)\)\? <!nocheck>,\?$/\2/p' \
    "$tools/../debian/control" | tr '\n' ' '
}

for group in "$@"; do
  if [ "$group" = test ]; then
    line="test: $(tests_packages)"
  else
    line="$(grep -E "^$group:" "$list" || true)"
  fi
  if [ -z "$line" ]; then
    echo "install-dependencies.sh: no group '$group' in $list" >&2
    exit 2
  fi
  read -r -a words <<<"${line#*:}"
  for word in "${words[@]}"; do
    # A Node.js from elsewhere (NodeSource's) brings its own npm, and
    # Debian's npm would ask to replace that Node.js.
    if [ "$word" = npm ] && command -v npm >/dev/null; then
      continue
    fi
    packages+=("$word")
  done
done

missing=()
for package in "${packages[@]}"; do
  if [ "$(dpkg-query -W -f '${Status}' "$package" 2>/dev/null)" != "install ok installed" ]; then
    missing+=("$package")
  fi
done
if [ "${#missing[@]}" -eq 0 ]; then
  echo "install-dependencies.sh: the packages of $* are installed"
  exit 0
fi
if [ "$(id -u)" -ne 0 ]; then
  exec sudo -- "$0" "$@"
fi

export DEBIAN_FRONTEND=noninteractive
# A package of another architecture (wine32:i386, libc6-dev:arm64) needs
# its architecture known first.
for architecture in $(printf '%s\n' "${packages[@]}" | sed -n 's/^[^:]*:\([a-z0-9]*\)$/\1/p' |
                      sort -u); do
  dpkg --add-architecture "$architecture"
done
# Another install on this machine is waited for rather than failed on: one
# of this script's (a second suite, a release beside this one) by a lock of
# its own, as apt-get update does not wait for another's; anyone else's by
# apt's own wait for its locks.
exec 7>/var/lock/mirokante-install-dependencies.lock
flock 7
apt-get -o DPkg::Lock::Timeout=600 update
apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "${packages[@]}"
