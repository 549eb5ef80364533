#!/usr/bin/env bash
# Builds every release artefact of the checked-out commit into a folder
# (dist/ unless named):
#   tools/release.sh [OUTPUT-FOLDER]
#
#   mirokante-VERSION-windows-x64.zip, mirokante-VERSION-windows-x86.zip
#       the stripped, statically linked mirokante.exe with its icon,
#       README.txt (docs/windows-readme.ja.txt, UTF-8 with a byte-order mark
#       and CR LF) and LICENSE.txt, in one folder named after the zip;
#   mirokante-VERSION-web.zip
#       the web page (web/, built with emscripten): one folder with
#       index.html at its top, the program's .js and .wasm, xterm.js and its
#       licence, and README.txt (web/README.txt) on hosting it;
#   mirokante-VERSION.tar.gz
#       the commit's tree, as committed (tools/make_tarball.py);
#   mirokante_VERSION.orig.tar.gz, mirokante_DEBVERSION.debian.tar.xz,
#   mirokante_DEBVERSION.dsc
#       the Debian source package (debian/), its orig tarball the one above;
#   mirokante_DEBVERSION_amd64.deb
#       built from that source package by dpkg-buildpackage and debhelper:
#       /usr/bin/mirokante, the manual pages, the copyright file and the
#       changelog from debian/;
#   SHA256SUMS
#       the sums of the eight.
#
# The version is the one of project() in CMakeLists.txt, as CMake reads it;
# debian/changelog must have an entry for it (DEBVERSION, the version and
# its Debian revision), or configuring fails. Every date inside is the commit's
# (SOURCE_DATE_EPOCH), the Debian packages' the changelog's, folders are 0755
# and files 0644 in every archive, and no build folder is left in a binary, so
# two runs on one commit give the same bytes wherever they run and whatever
# the releaser's umask, locale or git settings. The Linux program is hardened
# as dpkg-buildflags hardens a Debian package (hardening=+all: PIE, stack
# protector, _FORTIFY_SOURCE, full RELRO); the Windows programs keep ASLR and
# DEP.
#
# Before it makes or removes anything it refuses: a tree with uncommitted
# changes or files hidden from git's view of them, which would go into the
# programs but not into the tarball; an output folder that holds the source,
# lies inside the tree (but dist/) or in build-release/; a name that starts
# with '-'; and a second release from the same checkout while one runs. Of
# the output folder it replaces only its own nine files. Builds go to
# build-release/.
#
# Needs the build, web and release groups of tools/debian-packages.txt:
# cmake, ninja, g++, both mingw-w64 cross compilers (posix), emscripten,
# gzip, dpkg-dev, debhelper, git and python3, and npm. tests/release_test.sh tests what it made.
set -euo pipefail
umask 022
export LC_ALL=C
top="$(cd "$(dirname "$0")/.." && pwd -P)"
work="$top/build-release"

fail() {
  echo "release.sh: $*" >&2
  exit 1
}

[ "$#" -le 1 ] || fail "takes one output folder at most: tools/release.sh [OUTPUT-FOLDER]"
case "${1-x}" in
  "") fail "the output folder's name is empty" ;;
  -*) fail "takes no options; a folder whose name starts with '-' is named ./$1" ;;
esac
# Where the output would go, found without making it or moving there.
dist="$(realpath -m -- "${1:-$top/dist}")"
if [ "$dist" = / ] || [ "$dist" = "$top" ] || [ "${top#"$dist"/}" != "$top" ]; then
  fail "the output folder $dist holds the source; name another"
fi
if [ "$dist" = "$work" ] || [ "${dist#"$work"/}" != "$dist" ]; then
  fail "$dist is in build-release/, which each release makes anew; name another folder"
fi
if [ "$dist" != "$top/dist" ] && [ "${dist#"$top"/}" != "$dist" ]; then
  fail "the output folder $dist is inside the source tree, where it would hide changes from" \
    "the check below; name one outside it, or dist/"
fi

git -C "$top" rev-parse --git-dir >/dev/null 2>&1 || fail "$top is not a git checkout"
# One release at a time from one checkout: both would build in build-release/.
exec 9>>"$(git -C "$top" rev-parse --absolute-git-dir)/mirokante-release.lock"
flock -n 9 || fail "another release from this checkout is running; wait until it has ended"

# Git's own view of the index and the files: anything changed, added or
# untracked, and any file git was told not to look at (assume-unchanged,
# skip-worktree), would go into the programs but not into the tarball.
changes="$(git -C "$top" status --porcelain --ignored=no --untracked-files=all | cut -c4- |
  tr '\n' ' ')"
if [ -n "$changes" ]; then
  fail "uncommitted changes, which the tarball would not hold: ${changes% }"
fi
unwatched="$(git -C "$top" ls-files -v | { grep -E '^([a-z]|S) ' || true; } | cut -c3- |
  tr '\n' ' ')"
if [ -n "$unwatched" ]; then
  fail "files marked assume-unchanged or skip-worktree, whose changes git does not show:" \
    "${unwatched% }"
fi
mkdir -p "$dist"

# Every date inside the artefacts is the commit's.
SOURCE_DATE_EPOCH="$(git -C "$top" log -1 --format=%ct)"
export SOURCE_DATE_EPOCH TZ=UTC

configure() {  # folder, then more cmake arguments
  local folder="$1"
  shift
  cmake -S "$top" -B "$work/$folder" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_TESTING=OFF -DMIROKANTE_RELEASE=ON "$@" >/dev/null
}

rm -rf "$work"
configure linux -DMIROKANTE_WINDOWS=OFF
version="$(cat "$work/linux/version.txt")"
debian_version="$(dpkg-parsechangelog -l "$top/debian/changelog" -S Version)"
# In byte order, as SHA256SUMS lists them.
artefacts=("mirokante-$version-web.zip" "mirokante-$version-windows-x64.zip"
           "mirokante-$version-windows-x86.zip" "mirokante-$version.tar.gz"
           "mirokante_${debian_version}.debian.tar.xz" "mirokante_${debian_version}.dsc"
           "mirokante_${debian_version}_amd64.deb" "mirokante_${version}.orig.tar.gz")
for artefact in "${artefacts[@]}" SHA256SUMS; do
  rm -f "$dist/$artefact"
done

python3 "$top/tools/make_tarball.py" --repo "$top" --commit HEAD --prefix "mirokante-$version/" \
  --out "$dist/mirokante-$version.tar.gz"

# The Debian source package, its orig tarball the release's, and the binary
# package built from it by debhelper, as a distribution would build it: no
# tests (the release is tested as shipped), no debug symbols package, and
# every date the changelog's.
mkdir -p "$work/debian"
cp "$dist/mirokante-$version.tar.gz" "$work/debian/mirokante_${version}.orig.tar.gz"
tar -xzf "$work/debian/mirokante_${version}.orig.tar.gz" -C "$work/debian"
(cd "$work/debian/mirokante-$version" &&
  env -u SOURCE_DATE_EPOCH DEB_BUILD_OPTIONS="nocheck noddebs" dpkg-buildpackage -us -uc \
    >"$work/debian/build.log" 2>&1) || { cat "$work/debian/build.log" >&2; fail "dpkg-buildpackage failed"; }
for artefact in "mirokante_${debian_version}.debian.tar.xz" "mirokante_${debian_version}.dsc" \
                "mirokante_${debian_version}_amd64.deb" "mirokante_${version}.orig.tar.gz"; do
  cp "$work/debian/$artefact" "$dist/"
done

for pair in x64:x86_64 x86:i686; do
  arch="${pair%%:*}"
  configure "windows-$arch" --toolchain "$top/cmake/mingw-w64-${pair##*:}.cmake"
  cmake --build "$work/windows-$arch" >/dev/null
  python3 "$top/tools/make_zip.py" --exe "$work/windows-$arch/mirokante.exe" \
    --guide "$top/docs/windows-readme.ja.txt" --license "$top/LICENSE" \
    --out "$dist/mirokante-$version-windows-$arch.zip"
done

configure web --toolchain "$top/cmake/emscripten.cmake"
cmake --build "$work/web" >/dev/null
python3 "$top/tools/make_site_zip.py" --site "$work/web/site" --out "$dist/mirokante-$version-web.zip"

(cd "$dist" && sha256sum "${artefacts[@]}" >SHA256SUMS)
cat "$dist/SHA256SUMS"
