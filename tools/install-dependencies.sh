#!/usr/bin/env bash
# Installs the Debian packages of the named groups (build, test, windows, web,
# fuzz, release; "build test windows" when none is named) that are not
# installed yet, asking sudo for root when not run as root (where every one
# is installed, it asks nothing). The groups "build" and "test" are the build
# dependencies of debian/control, "test" those it marks <!nocheck>, and apt
# reads them as the Debian package's build does (their versions, profiles
# and architectures); the others, and the compiler that debian/control
# cannot name, are in tools/debian-packages.txt.
#   tools/install-dependencies.sh [GROUP...]
set -euo pipefail
tools="$(cd "$(dirname "$0")" && pwd)"
list="$tools/debian-packages.txt"
control="$tools/../debian/control"
[ "$#" -gt 0 ] || set -- build test windows

# debian/control's Build-Depends, one relation a line, without debhelper's:
# the packaging's own, which the group "release" installs.
build_depends() {
  awk '/^Build-Depends:/ { sub(/^Build-Depends:/, ""); reading = 1 }
       reading && /^[^ \t#]/ && !/^Build-Depends:/ { reading = 0 }
       reading && !/^#/ { print }' "$control" | tr ',' '\n' |
    sed 's/^[ \t]*//; s/[ \t]*$//; /^$/d; /^debhelper-compat\b/d'
}

# The relations of a group, one a line.
relations_of() {
  local line
  line="$(grep -E "^$1:" "$list" || true)"
  if [ -z "$line" ] && [ "$1" != test ]; then
    echo "install-dependencies.sh: no group '$1' in $list" >&2
    exit 2
  fi
  tr ' ' '\n' <<<"${line#*:}" | sed '/^$/d'
  if [ "$1" = build ] || [ "$1" = test ]; then
    build_depends
  fi
}

# The build profiles a group's relations are read with: the build without
# the tests' own.
profiles_of() {
  if [ "$1" = build ]; then echo nocheck; else echo ""; fi
}

groups=()
for group in "$@"; do
  relations="$(relations_of "$group")"
  # A Node.js from elsewhere (NodeSource's) brings its own npm, and
  # Debian's npm would ask to replace that Node.js.
  if command -v npm >/dev/null; then
    relations="$(grep -vx npm <<<"$relations" || true)"
  fi
  groups+=("$(profiles_of "$group")|$(paste -sd, <<<"$relations")")
done

# Whether apt has nothing to install or upgrade for a group: it needs no
# root to say so. Its summary read in English, whatever the user's locale
# (in Japanese it says 「アップグレード: 0 個、新規インストール: 0 個」).
satisfied() {
  LC_ALL=C apt-get -s -o Debug::NoLocking=1 satisfy --build-profiles="${1%%|*}" "${1#*|}" 2>/dev/null |
    grep -q '^0 upgraded, 0 newly installed'
}

missing=()
for group in "${groups[@]}"; do
  satisfied "$group" || missing+=("$group")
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
for architecture in $(printf '%s\n' "${missing[@]#*|}" | tr ',' '\n' |
                      sed -n 's/^[^ :]*:\([a-z0-9]*\).*$/\1/p' | sort -u); do
  dpkg --add-architecture "$architecture"
done
# Another install on this machine is waited for rather than failed on: one
# of this script's (a second suite, a release beside this one) by a lock of
# its own, as apt-get update does not wait for another's; anyone else's by
# apt's own wait for its locks.
exec 7>/var/lock/mirokante-install-dependencies.lock
flock 7
apt-get -o DPkg::Lock::Timeout=600 update
for group in "${missing[@]}"; do
  apt-get -o DPkg::Lock::Timeout=600 satisfy -y --no-install-recommends \
    --build-profiles="${group%%|*}" "${group#*|}"
  # apt marks what it installs to satisfy relations as installed
  # automatically, for autoremove to take away; those named are wanted
  # (the tests' own only where the tests are).
  # shellcheck disable=SC2046
  apt-mark manual $(tr ',' '\n' <<<"${group#*|}" | grep -v "<!${group%%|*}>" |
                    sed 's/^ *//; s/[ <(\[].*//') >/dev/null
done
