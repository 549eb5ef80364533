#!/usr/bin/env bash
# Builds every release artefact of the checked-out commit into a folder
# (dist/ unless named), each step's log in build-release/steps, its builds
# in a folder of its own outside the checkout:
#   tools/release.sh [OUTPUT-FOLDER]
# What each artefact holds, what it refuses and what it needs: README.md,
# "Releases". tests/release_test.sh tests what it made.
set -euo pipefail
umask 022
export LC_ALL=C
# The commit's own objects, whatever a local replace ref puts in their place.
export GIT_NO_REPLACE_OBJECTS=1
top="$(cd "$(dirname "$0")/.." && pwd -P)"
work="$top/build-release"
# The builds: a folder made outside the checkout (so that no file beside it,
# a jsconfig.json at its top say, is read as a parent folder's setting),
# named in build-release/builds for the next release to remove where this
# one could not.
builds=""

fail() {
  echo "release.sh: $*" >&2
  exit 1
}

# A step's output is kept in a log of its own, and said (its last lines)
# only when it fails. The step runs in the background and is waited for,
# so that a signal to the release is taken at once, not once it has ended;
# and in a session of its own (setsid, which a background job of a shell
# without job control enters without forking), so that everything it
# starts, whenever it starts it and in whatever process group (ninja puts
# each command in one of its own: npm ci was seen left running), ends
# with the session. A SIGKILL, which no trap sees, ends the session too:
# the release alone holds the pipe $alive open for writing (descriptor 7),
# and each session's watcher, reading it, sees its end once the release
# has gone, however it went, and kills its session.
alive=""
watched_step='
  { read -r _ <"$1"; pkill -KILL -s 0; kill -KILL 0; } &
  watcher=$!
  shift
  "$@" &
  wait "$!"
  status=$?
  kill "$watcher" 2>/dev/null
  exit "$status"'
quietly() {  # what the step is, then its command
  local what="$1" log step
  shift
  log="$work/steps/$(printf '%s' "$what" | tr -c 'A-Za-z0-9' '-').log"
  mkdir -p "$work/steps"
  # Without the locks' and the pipe's descriptors: the release alone holds
  # them, until it has seen every step end; a step's process that outlives
  # it on its own (a daemon it started) would hold the checkout's lock for
  # no release.
  setsid env -i "${sealed[@]}" bash -c "$watched_step" step "$alive" "$@" >"$log" 2>&1 \
    7>&- 8<&- 9>&- &
  step=$!
  if ! wait "$step"; then
    tail -n 40 "$log" >&2
    fail "$what failed (the whole log: $log)"
  fi
}

# Each artefact is written under its own name in a hidden folder of the
# release's own beside them (the zips name their folder after themselves),
# and all are moved to their places only once every step has passed: a
# release that fails or is killed leaves the output folder as it was.
staged=""
partial() {  # the artefact's name
  printf '%s/%s' "$staged" "$1"
}

# Every process this release started, and theirs, ends with it: the
# running step's whole group, and any other child; the release ends only
# once they have, as 128 + the signal's number. Nothing here may fail: a
# process may have gone by itself in the meantime.
descendants() {
  local child
  for child in $(pgrep -P "$1" 2>/dev/null); do
    descendants "$child"
    echo "$child"
  done
}
stop_builds() {  # the signal's number
  trap '' TERM INT HUP
  set +e
  local sessions tries
  # Each step leads a session of its own, also one started just before the
  # signal came, whose number `step` does not hold yet: every child's
  # session is ended, all its process groups (a child that leads none has
  # none to end).
  sessions="$(pgrep -P $$ | paste -sd, -)"
  [ -z "$sessions" ] || pkill -TERM -s "$sessions" 2>/dev/null
  kill $(descendants $$) 2>/dev/null
  if [ -n "$sessions" ]; then
    # A build that does not end within ten seconds is killed outright.
    for tries in $(seq 100); do
      pgrep -s "$sessions" >/dev/null 2>&1 || break
      sleep 0.1
    done
    pkill -KILL -s "$sessions" 2>/dev/null
  fi
  wait
  clean_up
  exit $((128 + $1))
}
# What the release made for itself goes with it, however it ends.
clean_up() {
  [ -z "$staged" ] || rm -rf -- "$staged"
  [ -z "$builds" ] || rm -rf -- "$builds"
}
trap 'stop_builds 15' TERM
trap 'stop_builds 2' INT
trap 'stop_builds 1' HUP

[ "$#" -le 1 ] || fail "takes one output folder at most: tools/release.sh [OUTPUT-FOLDER]"
case "${1-x}" in
  "") fail "the output folder's name is empty" ;;
  -*) fail "takes no options; a folder whose name starts with '-' is named ./$1" ;;
esac
# Of the packager's DEB_BUILD_OPTIONS, those that leave the packages as
# they are: another build of them (noopt, nostrip, a sanitizer) is not
# this release's, and noopt did not even cross-build.
caller_options=""
read -ra given_options <<<"${DEB_BUILD_OPTIONS-}"
for option in ${given_options[@]+"${given_options[@]}"}; do
  case "$option" in
    nocheck | noddebs | terse) caller_options="$caller_options $option" ;;
    parallel=*)
      [[ "${option#parallel=}" =~ ^[1-9][0-9]*$ ]] ||
        fail "DEB_BUILD_OPTIONS: $option names no number of jobs"
      caller_options="$caller_options $option"
      ;;
    *) fail "DEB_BUILD_OPTIONS: the release takes nocheck, noddebs, terse and parallel=N, not" \
      "$option, which would build other packages than the release's" ;;
  esac
done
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
if [ -e "$dist" ] && [ ! -d "$dist" ]; then
  fail "$dist is a file, not a folder; name a folder for the artefacts"
fi

# The checkout's own repository, whatever GIT_DIR or GIT_WORK_TREE say: the
# tarball is made from it, the programs from the files here.
if [ -n "${GIT_DIR-}${GIT_WORK_TREE-}" ]; then
  own="$(env -u GIT_DIR -u GIT_WORK_TREE git -C "$top" rev-parse --absolute-git-dir 2>/dev/null)" ||
    own=""
  chosen="$(git -C "$top" rev-parse --absolute-git-dir 2>/dev/null)" || chosen=""
  if [ "$own" != "$chosen" ] || [ "$(git -C "$top" rev-parse --show-toplevel 2>/dev/null)" != "$top" ]; then
    fail "GIT_DIR or GIT_WORK_TREE name another repository than this checkout's ($top);" \
      "unset them"
  fi
fi
git -C "$top" rev-parse --git-dir >/dev/null 2>&1 || fail "$top is not a git checkout"
toplevel="$(git -C "$top" rev-parse --show-toplevel)"
if [ "$(realpath -- "$toplevel")" != "$top" ]; then
  fail "$top is not the top of a checkout of its own but lies in $toplevel, whose files" \
    "git would take for its; release from a clone of mirokante"
fi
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
mkdir -p -- "$dist" 2>/dev/null || fail "cannot make the output folder $dist"
# And one at a time into one folder, from whichever checkout.
exec 8<"$dist"
flock -n 8 || fail "another release into $dist is running; wait until it has ended"

# A release killed outright (SIGKILL) left its staged folder here, and its
# builds where build-release/builds says: no other release is using them.
remove_own_folder() {  # a folder of a release's, removed where it is one of ours
  if [ -d "$1" ] && [ ! -L "$1" ] && [ -O "$1" ]; then
    rm -rf -- "$1"
  fi
}
for old in "$dist"/.mirokante-release.*; do
  remove_own_folder "$old"
done
# (A checkout copied with its build-release/ holds the record of the one
# it was copied from, whose release may be running: only a folder that
# says it was made for this checkout is its own.)
if [ -f "$work/builds" ]; then
  old="$(cat -- "$work/builds")"
  case "$(basename -- "$old")" in
    mirokante-release.??????)
      [ "$(cat -- "$old/checkout" 2>/dev/null)" != "$top" ] || remove_own_folder "$old" ;;
  esac
fi
# A folder the release cannot write in (read-only, or full) is refused
# before anything is removed.
staged="$(mktemp -d "$dist/.mirokante-release.XXXXXX" 2>/dev/null)" ||
  fail "cannot write in the output folder $dist (read-only, or full?)"
trap clean_up EXIT
# Nor one without room for the artefacts (about 1 MiB; room is left for
# their staged copies): refused here, rather than by a step's traceback.
needed_kib=4096
room_kib="$(df -Pk -- "$staged" 2>/dev/null | awk 'NR == 2 { print $4 }')"
case "$room_kib" in
  "" | *[!0-9]*) ;;
  *)
    [ "$room_kib" -ge "$needed_kib" ] ||
      fail "the output folder $dist has $room_kib KiB free; a release needs $needed_kib KiB"
    ;;
esac

# Every date inside the artefacts is the commit's.
SOURCE_DATE_EPOCH="$(git -C "$top" log -1 --format=%ct)"
export SOURCE_DATE_EPOCH TZ=UTC

rm -rf "$work"
mkdir -p "$work"
builds="$(mktemp -d "${TMPDIR:-/tmp}/mirokante-release.XXXXXX")" ||
  fail "cannot make a folder for the builds in ${TMPDIR:-/tmp}"
printf '%s\n' "$top" >"$builds/checkout"
printf '%s\n' "$builds" >"$work/builds"
case "$(realpath -- "$builds")/" in
  "$top"/*) fail "TMPDIR ($builds) lies in the checkout, whose files the builds must not see" ;;
esac
alive="$builds/alive"
mkfifo "$alive"
exec 7<>"$alive"

# Each step sees the commit and an environment the release sets, nothing
# else of the caller's: no CFLAGS, CXXFLAGS, LDFLAGS or DEB_*FLAGS* (which
# took the place of dpkg-buildflags' hardening), no PYTHON*, NODE_OPTIONS,
# NPM_*, EMCC_*, EM_* or DPKG_*, no ~/.config/dpkg, ~/.npmrc or ~/.gitconfig:
# a HOME and a TMPDIR of its own in the builds folder (npm's cache and
# emscripten's temporary files with them, gone with it), the system's PATH,
# and the C locale in UTF-8. Of the caller's, only what the README names:
# CMAKE_BUILD_PARALLEL_LEVEL, and what reaches npm's registry (a proxy, a
# certificate authority; the packages are checked against the lockfile's
# hashes whatever answers). The Python tools of the unpacked tree, which
# import their neighbours (the tree holds the commit's files only), run
# without PYTHON* and the user's site-packages too (-E -s).
mkdir -p "$builds/home" "$builds/tmp"
sealed=(PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/sbin:/usr/sbin:/sbin
        HOME="$builds/home" TMPDIR="$builds/tmp" USER="$(id -un)" LOGNAME="$(id -un)"
        LC_ALL=C.UTF-8 TZ=UTC SOURCE_DATE_EPOCH="$SOURCE_DATE_EPOCH" GIT_NO_REPLACE_OBJECTS=1
        GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL=/dev/null
        GIT_CONFIG_COUNT=1 GIT_CONFIG_KEY_0=safe.directory GIT_CONFIG_VALUE_0="$top")
for name in CMAKE_BUILD_PARALLEL_LEVEL NODE_EXTRA_CA_CERTS http_proxy https_proxy no_proxy \
    HTTP_PROXY HTTPS_PROXY NO_PROXY; do
  [ -z "${!name-}" ] || sealed+=("$name=${!name}")
done

# The programs are built from the source the release ships, its tarball
# unpacked outside the checkout, not from the checkout: no file git does
# not hold (one that an exclude file hides, say) can reach them. The
# tarball is made by a Python that does not look in the checkout for its
# modules (-I), from the commit's objects; the version that names it is
# read from the commit's CMakeLists.txt, and checked against CMake's once
# the tarball is unpacked.
version="$(git -C "$top" show HEAD:CMakeLists.txt |
  sed -n 's/^project(mirokante VERSION \([0-9][0-9.]*\)[ )].*/\1/p')"
[ -n "$version" ] || fail "the commit's CMakeLists.txt names no version in project()"
configure() {  # folder, then more cmake arguments
  local folder="$1"
  shift
  quietly "configuring $folder" cmake -S "$source_tree" -B "$builds/$folder" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DMIROKANTE_RELEASE=ON "$@"
}

quietly "the source tarball" python3 -I "$top/tools/make_tarball.py" --repo "$top" --commit HEAD \
  --prefix "mirokante-$version/" --out "$(partial "mirokante-$version.tar.gz")"
mkdir -p "$builds/source"
quietly "unpacking the source tarball" tar -xzf "$(partial "mirokante-$version.tar.gz")" \
  -C "$builds/source"
source_tree="$builds/source/mirokante-$version"
configure linux -DMIROKANTE_WINDOWS=OFF
[ "$(cat "$builds/linux/version.txt")" = "$version" ] ||
  fail "CMake says version $(cat "$builds/linux/version.txt"), CMakeLists.txt's project() $version"
debian_version="$(dpkg-parsechangelog -l "$source_tree/debian/changelog" -S Version)"
# In byte order, as SHA256SUMS lists them.
artefacts=("mirokante-$version-web.zip" "mirokante-$version-windows-x64.zip"
           "mirokante-$version-windows-x86.zip" "mirokante-$version.tar.gz"
           "mirokante_${debian_version}.debian.tar.xz" "mirokante_${debian_version}.dsc"
           "mirokante_${debian_version}_amd64.deb" "mirokante_${debian_version}_arm64.deb"
           "mirokante_${version}.orig.tar.gz")

# The release replaces files of its own names only: a folder of one of
# them would take the artefact in, a link send it elsewhere.
refuse_names_taken() {
  local name taken=""
  for name in "${artefacts[@]}" SHA256SUMS; do
    if [ -L "$dist/$name" ] || [ -d "$dist/$name" ]; then
      taken="$taken $name"
    fi
  done
  [ -z "$taken" ] || fail "in $dist, a folder or link has the name of an artefact, which the" \
    "release would move into it or through it:$taken; move it away"
}
refuse_names_taken

# The Debian source package, its orig tarball the release's, and the binary
# package built from it by debhelper, as a distribution would build it: no
# tests (the release is tested as shipped), no debug symbols package, and
# every date the changelog's.
mkdir -p "$builds/debian"
quietly "copying the orig tarball" cp "$(partial "mirokante-$version.tar.gz")" \
  "$builds/debian/mirokante_${version}.orig.tar.gz"
quietly "unpacking the orig tarball" tar -xzf "$builds/debian/mirokante_${version}.orig.tar.gz" \
  -C "$builds/debian"
# The packager's own DEB_BUILD_OPTIONS that it takes are kept, with the
# release's added; CMAKE_BUILD_PARALLEL_LEVEL, which the other builds
# honour, sets the package builds' jobs where the options name none.
options="${caller_options# } nocheck noddebs"
case " $options " in
  *" parallel="*) ;;
  *) [ -z "${CMAKE_BUILD_PARALLEL_LEVEL-}" ] ||
    options="$options parallel=$CMAKE_BUILD_PARALLEL_LEVEL" ;;
esac
options="${options# }"
package() {  # what is built, then dpkg-buildpackage's own arguments
  local what="$1"
  shift
  quietly "$what" env -u SOURCE_DATE_EPOCH DEB_BUILD_OPTIONS="$options" \
    sh -c 'cd "$1" && shift && exec dpkg-buildpackage -us -uc "$@"' sh \
    "$builds/debian/mirokante-$version" "$@"
}
package "dpkg-buildpackage"
# The same source package cross-built for arm64, binaries only, as a cross
# build is made: the cross profile, and no tests (nocheck), which could not
# run the program here.
package "dpkg-buildpackage for arm64" -aarm64 -Pcross,nocheck -b
# The Debian artefacts are those named mirokante_ in the list above.
for artefact in "${artefacts[@]}"; do
  case "$artefact" in
    mirokante_*) quietly "copying $artefact" cp "$builds/debian/$artefact" "$(partial "$artefact")" ;;
  esac
done

for pair in x64:x86_64 x86:i686; do
  arch="${pair%%:*}"
  configure "windows-$arch" --toolchain "$source_tree/cmake/mingw-w64-${pair##*:}.cmake"
  quietly "building the $arch Windows program" cmake --build "$builds/windows-$arch"
  quietly "the $arch Windows zip" python3 -E -s "$source_tree/tools/make_zip.py" \
    --exe "$builds/windows-$arch/mirokante.exe" --guide "$source_tree/docs/windows-readme.ja.txt" \
    --license "$source_tree/LICENSE" --out "$(partial "mirokante-$version-windows-$arch.zip")"
done

configure web --toolchain "$source_tree/cmake/emscripten.cmake"
quietly "building the web page" cmake --build "$builds/web"
quietly "the web zip" python3 -E -s "$source_tree/tools/make_site_zip.py" --site "$builds/web/site" \
  --out "$(partial "mirokante-$version-web.zip")"

quietly "the sums" sh -c 'cd "$1" && shift && sha256sum "$@" >SHA256SUMS' sh "$staged" \
  "${artefacts[@]}"
# Every step has passed: the artefacts to their places, the sums last. A
# signal now would leave some moved and others not: the release, all but
# done, ends as it would have a moment later.
trap '' TERM INT HUP
refuse_names_taken
for artefact in "${artefacts[@]}" SHA256SUMS; do
  mv -T -f -- "$(partial "$artefact")" "$dist/$artefact"
done
rmdir "$staged"
staged=""
# What the folder holds now is what was made.
(cd "$dist" && sha256sum --quiet --strict -c SHA256SUMS) >&2 ||
  fail "the artefacts in $dist do not match the SHA256SUMS just written there"
cat "$dist/SHA256SUMS"
