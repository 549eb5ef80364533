#!/usr/bin/env bash
# Builds every release artefact of the checked-out commit into a folder
# (dist/ unless named):
#   mirokante-VERSION-windows-x64.zip, mirokante-VERSION-windows-x86.zip,
#   mirokante_VERSION_amd64.deb, mirokante-VERSION.tar.gz and SHA256SUMS.
# The version is the one of project() in CMakeLists.txt. Builds go to
# build-release/. Two runs on one commit, in any folders, give the same bytes.
# Needs cmake, ninja, g++, both mingw-w64 cross compilers (posix), gzip,
# dpkg-dev, git and python3.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
dist="$(mkdir -p "${1:-$top/dist}" && cd "${1:-$top/dist}" && pwd)"
work="$top/build-release"

version="$(sed -n 's/^project(mirokante VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")"
changelog_version="$(sed -n '1s/^mirokante (\([^)]*\)).*/\1/p' "$top/packaging/changelog")"
if [ -z "$version" ] || [ "$version" != "$changelog_version" ]; then
  echo "release.sh: version '$version' of CMakeLists.txt has no entry in packaging/changelog" >&2
  exit 1
fi
# Every date inside the artefacts is the commit's.
SOURCE_DATE_EPOCH="$(git -C "$top" log -1 --format=%ct)"
export SOURCE_DATE_EPOCH TZ=UTC

rm -rf "$work" "$dist"/mirokante* "$dist/SHA256SUMS"
configure() {  # folder, then more cmake arguments
  local folder="$1"
  shift
  cmake -S "$top" -B "$work/$folder" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DMIROKANTE_TESTS=OFF -DMIROKANTE_RELEASE=ON "$@" >/dev/null
  cmake --build "$work/$folder" >/dev/null
}

configure linux -DMIROKANTE_WINDOWS=OFF
(cd "$work/linux" && cpack -G DEB >/dev/null)
cp "$work/linux/mirokante_${version}_amd64.deb" "$dist/"

for pair in x64:x86_64 x86:i686; do
  arch="${pair%%:*}"
  configure "windows-$arch" --toolchain "$top/cmake/mingw-w64-${pair##*:}.cmake"
  python3 "$top/tools/make_zip.py" --exe "$work/windows-$arch/mirokante.exe" \
    --guide "$top/README.ja.md" --license "$top/LICENSE" \
    --out "$dist/mirokante-$version-windows-$arch.zip"
done

git -C "$top" archive --format=tar.gz --prefix="mirokante-$version/" \
  -o "$dist/mirokante-$version.tar.gz" HEAD

(cd "$dist" && sha256sum mirokante* >SHA256SUMS)
cat "$dist/SHA256SUMS"
