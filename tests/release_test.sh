#!/usr/bin/env bash
# Tests the release artefacts as users get them, not the build tree: the web
# zip unpacked and served to headless Chromium, each Windows zip unpacked and
# its program run under Wine, the Debian source package unpacked and built
# again into the same binary package, both checked by lintian, the binary
# package unpacked into a throw-away root and run from there (by the project's
# own CTest suites, labelled shipped and shipped_windows), the manual pages
# rendered, and the whole release made again from a copy of the source in
# another folder, which must give the same SHA256SUMS.
#   tests/release_test.sh [dist-folder]
# Needs wine (with wine32 for the x86 program), lintian, debhelper, devscripts
# (hardening-check), man-db, locales, runuser (util-linux, in /usr/sbin, which
# a user's PATH may not name; as root only), qemu-user-static for the arm64
# program and what tools/release.sh needs.
# Runs as root or as a user alike.
set -uo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
dist="$(cd "${1:-$top/dist}" && pwd)"
work="$(mktemp -d)"
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT
root="$work/root"
# Lintian is run as nobody where this runs as root, as lintian itself asks;
# as a user, as that user.
lintian_as=""
if [ "$(id -u)" -eq 0 ]; then
  lintian_as="'$(PATH="$PATH:/usr/sbin:/sbin" command -v runuser)' -u nobody --"
fi
# The checkout may be another user's (root testing a user's tree): git is
# told that it is safe, for this run only.
export GIT_CONFIG_COUNT=$((${GIT_CONFIG_COUNT:-0} + 1))
export "GIT_CONFIG_KEY_$((GIT_CONFIG_COUNT - 1))=safe.directory"
export "GIT_CONFIG_VALUE_$((GIT_CONFIG_COUNT - 1))=$top"

# The project's own tests of the program's behaviour, each suite configured
# (not built) to run a shipped program: the one the package installs, each
# Windows zip's, and the web zip's site. The version is CMake's.
tests_for() {  # folder, then more cmake arguments: the program, a toolchain
  local folder="$1"
  shift
  cmake -S "$top" -B "$work/$folder" -G Ninja -DBUILD_TESTING=ON -DMIROKANTE_WINDOWS=OFF "$@" \
    >"$work/$folder.log" 2>&1 || { cat "$work/$folder.log"; exit 1; }
}
tests_for tests-deb -DMIROKANTE_TEST_PROGRAM="$root/usr/bin/mirokante"
version="$(cat "$work/tests-deb/version.txt")"
debian_version="$(dpkg-parsechangelog -l "$top/debian/changelog" -S Version)"
passed=0
failed=0

check() {  # what is checked, then the command that checks it
  local what="$1"
  shift
  if "$@" >"$work/last.log" 2>&1; then
    passed=$((passed + 1))
    echo "ok: $what"
  else
    failed=$((failed + 1))
    echo "FAILED: $what"
    # Its start, and its end, where a suite names what failed.
    if [ "$(wc -l <"$work/last.log")" -le 80 ]; then
      sed 's/^/    /' "$work/last.log"
    else
      sed 's/^/    /' "$work/last.log" | head -20
      echo "    ..."
      sed 's/^/    /' "$work/last.log" | tail -60
    fi
  fi
}

suites() {  # the test folder, the label of its tests, and how many at a time (8)
  ctest --test-dir "$1" -L "^$2\$" -j"${3:-8}" --output-on-failure --no-tests=error
}

only_these_files() {  # folder, then the file names it must hold, in order
  local folder="$1"
  shift
  [ "$(cd "$folder" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)" = \
    "$(printf '%s\n' "$@" | LC_ALL=C sort)" ]
}

windows_text() {  # a byte-order mark, then CR LF line ends only
  python3 -c '
import sys
data = open(sys.argv[1], "rb").read()
sys.exit(0 if data.startswith(b"\xef\xbb\xbf") and b"\n" not in data.replace(b"\r\n", b"")
         and data.decode("utf-8") else 1)' "$1"
}

no_output() {  # the command prints nothing at all
  local printed
  printed="$("$@" 2>&1)" || { echo "$printed"; return 1; }
  [ -z "$printed" ] || { echo "$printed"; return 1; }
}

renders() {  # a manual page, and a word its rendering must hold
  local rendered
  rendered="$(MANWIDTH=80 man -l "$1" 2>&1)" || return 1
  grep -q -- "$2" <<<"$rendered" && ! grep -q 'warning' <<<"$rendered"
}

check "the ten artefacts and their sums" sh -c "cd '$dist' && sha256sum --quiet -c SHA256SUMS &&
  [ \"\$(ls | LC_ALL=C sort | tr '\n' ' ')\" = 'SHA256SUMS mirokante-$version-web.zip \
mirokante-$version-windows-x64.zip mirokante-$version-windows-x86.zip mirokante-$version.tar.gz \
mirokante_${debian_version}.debian.tar.xz mirokante_${debian_version}.dsc \
mirokante_${debian_version}_amd64.deb mirokante_${debian_version}_arm64.deb \
mirokante_${version}.orig.tar.gz ' ]"

unpack_zip() {  # a zip of the release into a new folder of the work area
  mkdir "$work/$2"
  python3 -m zipfile -e "$dist/$1" "$work/$2"
}

unpack_zip "mirokante-$version-web.zip" zip-web
site="$work/zip-web/mirokante-$version-web"
check "web zip: one folder with index.html and xterm.js's licence at its top, holding the files its service worker lists, those named after their content rightly named" \
  python3 -c '
import hashlib, json, pathlib, re, sys
folder = pathlib.Path(sys.argv[1])
worker = (folder / "service-worker.js").read_text(encoding="utf-8")
# Its list of files: the array of names that holds index.html (the
# worker is minified, its names shortened).
listed = next(set(names) for names in map(json.loads, re.findall(r"\[(?:\"[^\"]*\",?)+\]", worker))
              if "index.html" in names)
found = {path.relative_to(folder).as_posix() for path in folder.rglob("*") if path.is_file()}
hashed = [m for m in map(re.compile(r"(.*)\.([0-9a-f]{12})(\.[a-z]+)").fullmatch, found) if m]
wrong = [m[0] for m in hashed
         if hashlib.sha256((folder / m[0]).read_bytes()).hexdigest()[:12] != m[2]]
sys.exit(0 if found == listed | {"service-worker.js"} and {"index.html", "xterm/LICENSE"} <= found
         and not wrong else print(sorted(found ^ (listed | {"service-worker.js"})), wrong) or 1)
' "$site"
tests_for tests-web --toolchain "$top/cmake/emscripten.cmake" -DMIROKANTE_TEST_SITE="$site"
check "web zip: the page's tests in headless Chromium, served from the unpacked folder" \
  suites "$work/tests-web" web
check "web zip: the page's tests in WebKit, served from the unpacked folder" \
  suites "$work/tests-web" webkit

for arch in x64 x86; do
  unpacked="$work/zip-$arch"
  unpack_zip "mirokante-$version-windows-$arch.zip" "zip-$arch"
  folder="$unpacked/mirokante-$version-windows-$arch"
  exe="$folder/mirokante.exe"
  check "$arch zip: only mirokante.exe, README.txt and LICENSE.txt, in one folder" \
    only_these_files "$unpacked" "mirokante-$version-windows-$arch/mirokante.exe" \
    "mirokante-$version-windows-$arch/README.txt" "mirokante-$version-windows-$arch/LICENSE.txt"
  check "$arch zip: README.txt and LICENSE.txt as Notepad reads them" \
    bash -c "$(declare -f windows_text); windows_text '$folder/README.txt' && windows_text '$folder/LICENSE.txt'"
  check "$arch zip: README.txt is the Windows users' guide" \
    cmp <(tr -d '\r' <"$folder/README.txt") <(printf '\357\273\277'; cat "$top/docs/windows-readme.ja.txt")
  tests_for "tests-$arch" -DMIROKANTE_TEST_WINDOWS_EXE="$exe"
  check "$arch zip: the behaviour tests under Wine, and its icon, version resource, DLLs, random base and data" \
    suites "$work/tests-$arch" shipped_windows
done

deb="$dist/mirokante_${debian_version}_amd64.deb"
check "source: the orig tarball is the release's tarball" \
  cmp "$dist/mirokante_${version}.orig.tar.gz" "$dist/mirokante-$version.tar.gz"
# The source package as a distribution takes it: unpacked from its .dsc and
# built again, which must give the release's binary package byte for byte.
# Lintian, as nobody (who may not enter the folder of this checkout, a home
# folder of mode 0700), then judges the source and the binary package in a
# folder of their own.
mkdir -m 755 "$work/lintian"
check "source: dpkg-source -x of the .dsc builds the same binary package" \
  sh -c "cd '$work/lintian' && dpkg-source --no-check -x '$dist/mirokante_${debian_version}.dsc' \
    source >/dev/null && cd source && env -u SOURCE_DATE_EPOCH DEB_BUILD_OPTIONS='nocheck noddebs' \
    dpkg-buildpackage -us -uc >'$work/rebuild.log' 2>&1 &&
    cmp '$work/lintian/mirokante_${debian_version}_amd64.deb' '$deb' || { tail -20 '$work/rebuild.log'; exit 1; }"
chmod -R a+rX "$work/lintian"
check "lintian --fail-on error,warning --display-info on the source and binary packages says nothing" \
  no_output sh -c "cd '$work/lintian' && exec $lintian_as lintian --fail-on error,warning \
    --display-info mirokante_${debian_version}_amd64.changes"
check "lintian --pedantic on the binary package says nothing" \
  no_output sh -c "cd '$work/lintian' && exec $lintian_as lintian --pedantic -I -E \
    mirokante_${debian_version}_amd64.deb"
dpkg-deb -x "$deb" "$root"
check "deb: the behaviour tests of the installed program (sessions, terminal, streams, pipes, command line, signals)" \
  suites "$work/tests-deb" shipped
check "deb: depends on the C library alone" \
  sh -c "dpkg-deb -f '$deb' Depends | grep -Ex 'libc6 \\(>= [0-9.~+-]+\\)'"

# The arm64 package, unpacked in a root of its own, its program run by
# qemu-user (with the arm64 C library that the release group installs).
arm64_deb="$dist/mirokante_${debian_version}_arm64.deb"
arm64_root="$work/root-arm64"
dpkg-deb -x "$arm64_deb" "$arm64_root"
tests_for tests-arm64 -DMIROKANTE_TEST_PROGRAM="$arm64_root/usr/bin/mirokante" \
  -DMIROKANTE_TEST_EMULATOR="$(command -v qemu-aarch64-static)"
check "arm64 deb: for arm64, depending on the C library alone, its program an arm64 one" \
  sh -c "[ \"\$(dpkg-deb -f '$arm64_deb' Architecture)\" = arm64 ] &&
    dpkg-deb -f '$arm64_deb' Depends | grep -Ex 'libc6 \\(>= [0-9.~+-]+\\)' &&
    LC_ALL=C readelf -h '$arm64_root/usr/bin/mirokante' | grep -q 'AArch64'"
# Emulated, each test takes the time of several: fewer side by side.
check "arm64 deb: the behaviour tests of its program under qemu-user" \
  suites "$work/tests-arm64" shipped 3
cp "$arm64_deb" "$work/lintian/arm64.deb"
chmod a+r "$work/lintian/arm64.deb"
check "lintian on the arm64 package says nothing" \
  no_output sh -c "cd '$work/lintian' && exec $lintian_as lintian --fail-on error,warning arm64.deb"
check "deb: PIE, stack protector, fortify, relro and immediate binding" \
  hardening-check --nocfprotection "$root/usr/bin/mirokante"
check "deb: the copyright file and the changelog" \
  sh -c "grep -q '^License: Expat' '$root/usr/share/doc/mirokante/copyright' &&
    zcat '$root/usr/share/doc/mirokante/changelog.Debian.gz' | grep -q '^mirokante ($debian_version)'"
check "deb: the English manual page renders" \
  renders "$root/usr/share/man/man1/mirokante.1.gz" "EXIT STATUS"
localedef --no-warnings=ascii -i ja_JP -f UTF-8 "$work/ja_JP.UTF-8" 2>/dev/null
check "deb: the Japanese manual page renders" \
  env LOCPATH="$work" LC_ALL=ja_JP.UTF-8 bash -c "$(declare -f renders); renders \
    '$root/usr/share/man/ja/man1/mirokante.1.gz' '終了ステータス'"

check "source: the commit's tree under mirokante-$version/" \
  sh -c "tar -tzf '$dist/mirokante-$version.tar.gz' | grep -qx 'mirokante-$version/CMakeLists.txt' &&
    ! tar -tzf '$dist/mirokante-$version.tar.gz' | grep -q '^mirokante-$version/build'"

# The copy sits in a folder of its own beside files whose names start like
# the artefacts': none of them is the release's to remove. The folder's name
# holds a space and Japanese: the artefacts must not depend on the path.
neighbours="$work/別の フォルダ"
mkdir -p "$neighbours/mirokante-old"
echo notes >"$neighbours/mirokante-notes.txt"
# Cloned as a Windows user's git would, turning LF into CR LF in every text
# file it checks out unless told otherwise: .gitattributes tells it.
git -c core.autocrlf=true clone --quiet --no-local "$top" "$neighbours/mirokante"
export copy="$neighbours/mirokante"
mkdir -p "$work/dist/.partial"
echo kept >"$work/dist/mirokante-notes.txt"
echo kept >"$work/dist/.partial/notes.txt"

# The release ($release, or the copy's) must fail with a line that `said`
# finds; all it printed is left in $printed.
refused() {  # what it must say, then the release's arguments
  local said="$1"
  shift
  if printed="$(bash "${release:-$copy/tools/release.sh}" "$@" 2>&1)"; then
    echo "not refused: $printed"
    return 1
  fi
  grep -q -- "$said" <<<"$printed" || { echo "$printed"; return 1; }
}
# What is still running of a release from `checkout`: processes that name
# it or its builds folder (which build-release/builds names), or work in it.
left_running() {  # the checkout
  local builds pid where
  builds="$(cat "$1/build-release/builds" 2>/dev/null)"
  for pid in $(ls /proc | grep -E '^[0-9]+$'); do
    [ "$pid" != $$ ] && [ "$pid" != "$BASHPID" ] || continue
    where="$(readlink "/proc/$pid/cwd" 2>/dev/null)" || continue
    if grep -qzF -e "$1/" ${builds:+-e "$builds"} "/proc/$pid/cmdline" 2>/dev/null ||
        case "$where/" in "$1"/build-release/* | ${builds:-/nowhere}/*) true ;; *) false ;; esac; then
      echo "$pid $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)"
    fi
  done
}
mkdir -p "$copy/build-release/keep"
echo notes >"$copy/build-release/keep/notes.txt"
check "output folders that hold the source, lie in the tree or in build-release/, and options are refused, nothing made or removed" \
  bash -c "$(declare -f refused); cd '$copy' && refused 'holds the source' .. &&
    refused 'holds the source' '$copy' && refused 'holds the source' / &&
    refused 'inside the source tree.*dist/' app && refused 'inside the source tree' '*' &&
    refused 'inside the source tree' app/new && refused 'in build-release/' build-release &&
    refused 'in build-release/' build-release/keep && refused 'no options' - &&
    refused 'no options' --help && refused 'empty' '' && refused 'at most' a b &&
    [ -d '$neighbours/mirokante-old' ] && [ -f '$neighbours/mirokante-notes.txt' ] &&
    [ -f '$copy/CMakeLists.txt' ] && [ -f '$copy/build-release/keep/notes.txt' ] &&
    [ ! -e '$copy/-' ] && [ ! -e '$copy/app/new' ] && [ ! -e '$copy/dist' ] &&
    [ -z \"\$(git -C '$copy' status --porcelain --ignored=no)\" ]"
rm -rf "$copy/build-release"
printf '\n' >>"$copy/LICENSE"
check "DEB_BUILD_OPTIONS that would build other packages (noopt, a malformed parallel=) are refused by the release's own line" \
  bash -c "$(declare -f refused); cd '$copy' &&
    DEB_BUILD_OPTIONS='nocheck noopt' refused 'not noopt' '$work/dist' &&
    DEB_BUILD_OPTIONS='parallel=x' refused 'names no number' '$work/dist'"

check "a tree with uncommitted changes is refused, the changes named" \
  bash -c "$(declare -f refused); cd '$copy' && refused 'uncommitted changes.*LICENSE' '$work/dist'"
git clone --quiet --no-local "$top" "$work/clean"
check "a changed tree is refused with GIT_DIR and GIT_WORK_TREE naming a clean clone" \
  bash -c "$(declare -f refused); cd '$copy' &&
    GIT_DIR='$work/clean/.git' GIT_WORK_TREE='$work/clean' refused 'another repository' '$work/dist' &&
    GIT_DIR='$work/clean/.git' refused 'another repository' '$work/dist' &&
    [ \"\$(ls -A '$work/dist' | tr '\\n' ' ')\" = '.partial mirokante-notes.txt ' ]"
git -C "$copy" update-index --assume-unchanged LICENSE
check "a changed file marked assume-unchanged is refused" \
  bash -c "$(declare -f refused); cd '$copy' && refused 'assume-unchanged.*LICENSE' '$work/dist'"
git -C "$copy" update-index --no-assume-unchanged LICENSE
git -C "$copy" update-index --skip-worktree LICENSE
check "a changed file marked skip-worktree is refused" \
  bash -c "$(declare -f refused); cd '$copy' && refused 'skip-worktree.*LICENSE' '$work/dist'"
git -C "$copy" update-index --no-skip-worktree LICENSE
git -C "$copy" checkout --quiet LICENSE
touch "$work/a-file"
check "a file named as the output folder is refused as such, and left as it was" \
  bash -c "$(declare -f refused); cd '$copy' && refused 'is a file, not a folder' '$work/a-file' &&
    [ -f '$work/a-file' ] && [ ! -s '$work/a-file' ]"
# The source tarball unpacked in an ignored folder of another checkout is no
# checkout of its own: git would answer for the other.
mkdir "$copy/build-unpacked"
tar -xzf "$dist/mirokante-$version.tar.gz" -C "$copy/build-unpacked"
check "a tree inside another checkout is refused, not taken for it" \
  bash -c "$(declare -f refused); release='$copy/build-unpacked/mirokante-$version/tools/release.sh' \
    refused 'not the top of a checkout' '$work/dist'"
rm -rf "$copy/build-unpacked"
# A step that fails says why, in its own words: a commit whose build cannot
# be configured.
git clone --quiet --no-local "$top" "$work/broken"
printf 'message(FATAL_ERROR "planted: this commit cannot be configured")\n' >>"$work/broken/CMakeLists.txt"
git -C "$work/broken" -c user.name=test -c user.email=test@example.invalid commit --quiet -am planted
check "a failing step prints its own error and fails, leaving no artefact" \
  bash -c "$(declare -f refused); release='$work/broken/tools/release.sh' \
    refused 'configuring linux failed' '$work/dist-broken' &&
    grep -q 'planted: this commit cannot be configured' <<<\"\$printed\" &&
    [ -z \"\$(ls -A '$work/dist-broken')\" ] || { echo \"\$printed\"; ls -A '$work/dist-broken'; exit 1; }"

# A release that fails once some artefacts are made (a commit that only the
# Windows compilers refuse) leaves the output folder as it was: the last
# release's files there as they were, the user's own, nothing more.
git clone --quiet --no-local "$top" "$work/windows-broken"
printf '#ifdef _WIN32\n#error planted: only Windows cannot build this commit\n#endif\n' \
  >>"$work/windows-broken/app/main.cpp"
git -C "$work/windows-broken" -c user.name=test -c user.email=test@example.invalid commit \
  --quiet -am planted
mkdir -p "$work/dist-kept/.own"
echo own >"$work/dist-kept/.own/notes.txt"
cp "$dist/SHA256SUMS" "$dist/mirokante-$version.tar.gz" "$work/dist-kept/"
check "a release that fails once some artefacts are made leaves the output folder as it was" \
  bash -c "$(declare -f refused); release='$work/windows-broken/tools/release.sh' \
    refused 'failed' '$work/dist-kept' &&
    grep -q 'planted: only Windows cannot build this commit' <<<\"\$printed\" &&
    cmp '$dist/SHA256SUMS' '$work/dist-kept/SHA256SUMS' &&
    cmp '$dist/mirokante-$version.tar.gz' '$work/dist-kept/mirokante-$version.tar.gz' &&
    [ \"\$(cd '$work/dist-kept' && find . | sort | tr '\\n' ' ')\" = \
      '. ./.own ./.own/notes.txt ./SHA256SUMS ./mirokante-$version.tar.gz ' ] ||
    { echo \"\$printed\"; find '$work/dist-kept'; exit 1; }"

check "the clone made with core.autocrlf=true has LF line ends" \
  sh -c "! grep -q \"\$(printf '\\r')\" '$copy/tools/release.sh' '$copy/web/index.html' '$copy/docs/mirokante.1'"

# The releaser's own settings change no byte: a private umask, a collation
# that sorts otherwise, and git told to give text files CR LF ends and
# archives another umask.
localedef --no-warnings=ascii -i en_US -f UTF-8 "$work/en_US.UTF-8" 2>/dev/null
printf '[core]\n\tautocrlf = true\n\teol = crlf\n\texcludesFile = %s\n[tar]\n\tumask = 0\n[safe]\n\tdirectory = *\n' \
  "$work/excludes" >"$work/gitconfig"
# Headers that git is told to ignore outside .gitignore (the checkout's
# .git/info/exclude, the releaser's core.excludesFile), each found before
# the one a program includes: the release builds from its tarball, so
# neither reaches an artefact, and the sums below stay the same.
mkdir -p "$copy/menu/menu" "$copy/measures/measures"
sed 's/起動させますか/起動しますか/' "$copy/menu/menu_texts.h" >"$copy/menu/menu/menu_texts.h"
printf 'menu/menu/\n' >>"$copy/.git/info/exclude"
sed 's/身長を入力/体重を入力/' "$copy/measures/measure_texts.h" \
  >"$copy/measures/measures/measure_texts.h"
printf 'measures/measures/\n' >"$work/excludes"
# A second release from the same checkout while the first runs is refused,
# and the first goes on to the end.
first_started=$(date +%s%N)
(cd "$copy" && umask 077 && LOCPATH="$work" LANG=en_US.UTF-8 LC_ALL=en_US.UTF-8 \
  GIT_CONFIG_GLOBAL="$work/gitconfig" bash tools/release.sh "$work/dist" >"$work/first.log" 2>&1) &
first=$!
# Its first build starts only once it holds the lock (trying the lock here
# would take it, for a moment, from the release itself).
for _ in $(seq 600); do [ -f "$copy/build-release/steps/configuring-linux.log" ] && break; sleep 0.1; done
check "a second release from the same checkout while one runs is refused" \
  bash -c "$(declare -f refused); cd '$copy' && refused 'another release' '$work/dist-second' &&
    [ ! -e '$work/dist-second' ]"
check "a release from another clone into the same folder while one runs is refused" \
  bash -c "$(declare -f refused); release='$work/clean/tools/release.sh' \
    refused 'another release into' '$work/dist'"
wait "$first"
first_status=$?
# How long a whole release takes here, for the kills below.
release_seconds=$(( ($(date +%s%N) - first_started) / 1000000 ))e-3
check "the same release from a clone with core.autocrlf=true in another folder, under the releaser's own settings, with headers that git ignores shadowing the program's" \
  sh -c "[ $first_status -eq 0 ] || { cat '$work/first.log'; exit 1; }
    (cd '$work/dist' && sha256sum --quiet -c SHA256SUMS) &&
    cmp '$dist/SHA256SUMS' '$work/dist/SHA256SUMS' || diff '$dist/SHA256SUMS' '$work/dist/SHA256SUMS'"
check "the release replaced its own files only, a hidden folder of the user's kept" \
  sh -c "[ \"\$(cat '$work/dist/mirokante-notes.txt')\" = kept ] &&
    [ \"\$(cat '$work/dist/.partial/notes.txt')\" = kept ] &&
    [ -z \"\$(find '$work/dist' -name '.mirokante-release.*')\" ]"
check "SHA256SUMS in byte order, every archive's folders 0755 and its files 0644 or 0755" \
  python3 "$top/tests/archive_modes.py" --dist "$dist"

# Killed while it builds, a release takes its builds with it, leaves its
# locks free and no artefact under its name that is not whole. (The
# shadowing headers go first: without the releaser's excludes file, one
# would be an untracked file, which the release refuses at once.)
rm -rf "$copy/menu/menu" "$copy/measures/measures"
(cd "$copy" && exec bash tools/release.sh "$work/dist-killed" >"$work/killed.log" 2>&1) &
killed=$!
for _ in $(seq 1200); do [ -f "$copy/build-release/steps/configuring-windows-x64.log" ] && break; sleep 0.1; done
sleep 2
kill -TERM "$killed"
wait "$killed"
killed_status=$?
check "a release killed while it builds leaves no build running, its locks free and only whole artefacts" \
  bash -c "$(declare -f left_running); [ $killed_status -eq 143 ] || { echo 'the release ended with status $killed_status'; tail -n 20 '$work/killed.log'; exit 1; }
    left=\"\$(left_running '$copy')\"; [ -z \"\$left\" ] || { echo \"\$left\"; exit 1; }
    flock -n '$copy/.git/mirokante-release.lock' true && flock -n '$work/dist-killed' true &&
    [ -z \"\$(find '$work/dist-killed' -name '.mirokante-release.*')\" ] &&
    for file in '$work/dist-killed'/*; do
      case \"\$file\" in
        *.tar.gz) gzip -t \"\$file\" ;; *.zip) python3 -m zipfile -t \"\$file\" >/dev/null ;;
        *.deb) dpkg-deb --info \"\$file\" >/dev/null ;; *) true ;;
      esac || { echo \"not whole: \$file\"; exit 1; }
    done"

# Nothing beside the commit reaches the release: a module that an exclude
# file hides beside tools/make_tarball.py (a Python that searches the
# script's folder first would take it for its gzip), a replace ref giving
# the average weight's factor another value, and malformed jsconfig.json
# and tsconfig.json at the checkout's top, which esbuild would read as a
# parent folder's settings of an unpacked tree inside the checkout. The
# artefacts are the same bytes.
git clone --quiet --no-local "$top" "$work/planted"
cat >"$work/planted/tools/gzip.py" <<'PLANTED'
import os
open(os.environ["PLANTED_MARK"], "w").close()
raise ImportError("planted: this module must not be imported")
PLANTED
printf '{ not json\n' >"$work/planted/jsconfig.json"
cp "$work/planted/jsconfig.json" "$work/planted/tsconfig.json"
printf 'tools/gzip.py\njsconfig.json\ntsconfig.json\n' >>"$work/planted/.git/info/exclude"
replaced="$(git -C "$work/planted" show HEAD:measures/body_measures.h |
  sed 's/AVERAGE_WEIGHT_FACTOR = 21/AVERAGE_WEIGHT_FACTOR = 22/' |
  git -C "$work/planted" hash-object -w --stdin)"
git -C "$work/planted" replace "$(git -C "$work/planted" rev-parse HEAD:measures/body_measures.h)" \
  "$replaced"
# And nothing of the releaser's own settings but what the README names:
# compiler and linker flags, Python's, Node's, emscripten's and dpkg's
# variables, a dpkg configuration and an .npmrc in HOME, and a jsconfig.json
# in TMPDIR, above the builds (as one left in /tmp by anyone would be).
mkdir -p "$work/planted-home/.config/dpkg" "$work/planted-python" "$work/planted-tmp"
echo "source-option=-z1" >"$work/planted-home/.config/dpkg/buildpackage.conf"
echo "registry=http://127.0.0.1:9/" >"$work/planted-home/.npmrc"
printf '[core]\n\tautocrlf = true\n' >"$work/planted-home/.gitconfig"
echo "open('$work/planted-python-mark', 'w').close()" >"$work/planted-python/sitecustomize.py"
echo "require('fs').writeFileSync('$work/planted-node-mark', '')" >"$work/planted-node.js"
echo '{"compilerOptions":{"alwaysStrict":true}}' >"$work/planted-tmp/jsconfig.json"
planted_environment=(HOME="$work/planted-home" TMPDIR="$work/planted-tmp"
  CFLAGS=-O0 CXXFLAGS=-O0 CPPFLAGS=-DPLANTED LDFLAGS=-Wl,-O0 DEB_CXXFLAGS_APPEND=-O0
  PYTHONPATH="$work/planted-python" NODE_OPTIONS="--require=$work/planted-node.js"
  EMCC_CFLAGS=-O0 DPKG_DEB_COMPRESSOR_LEVEL=1 XDG_CONFIG_HOME="$work/planted-home/.config")
check "files beside the commit (a hidden gzip.py in tools/, a replace ref, a jsconfig.json and tsconfig.json at the top) and the releaser's settings (flags, Python's, Node's, emscripten's and dpkg's variables, dpkg's, npm's and git's configuration in HOME, a jsconfig.json in TMPDIR) change no artefact" \
  sh -c "cd '$work/planted' && [ -z \"\$(git status --porcelain)\" ] &&
    git show HEAD:measures/body_measures.h | grep -q 'FACTOR = 22' &&
    PLANTED_MARK='$work/planted-mark' env ${planted_environment[*]@Q} \
      bash tools/release.sh '$work/dist-planted' >'$work/planted.log' 2>&1 ||
      { tail -n 20 '$work/planted.log'; exit 1; }
    [ ! -e '$work/planted-mark' ] || { echo 'the hidden gzip.py was imported'; exit 1; }
    [ ! -e '$work/planted-python-mark' ] || { echo 'the sitecustomize.py on PYTHONPATH ran'; exit 1; }
    [ ! -e '$work/planted-node-mark' ] || { echo 'NODE_OPTIONS reached node'; exit 1; }
    [ -z \"\$(ls -A '$work/planted-tmp' | grep -v '^jsconfig.json\$')\" ] ||
      { echo 'left in TMPDIR:'; ls -A '$work/planted-tmp'; exit 1; }
    cmp '$dist/SHA256SUMS' '$work/dist-planted/SHA256SUMS' || diff '$dist/SHA256SUMS' '$work/dist-planted/SHA256SUMS'"

# A folder or a link named like an artefact would take it in, or send it
# elsewhere: refused before anything is made there, the folder as it was.
mkdir -p "$work/dist-names/mirokante-$version.tar.gz" "$work/elsewhere"
ln -s "$work/elsewhere" "$work/dist-names/mirokante_${debian_version}.dsc"
ln -s "$work/elsewhere" "$work/dist-names/SHA256SUMS"
listing() { (cd "$1" && find . -printf '%p %y %l\n' | LC_ALL=C sort); }
names_before="$(listing "$work/dist-names")"
check "an output folder where a folder or a link has an artefact's name is refused, left as it was, nothing written elsewhere" \
  bash -c "$(declare -f refused listing); release='$work/clean/tools/release.sh' &&
    refused 'a folder or link has the name of an artefact.*mirokante-$version.tar.gz.*dsc.*SHA256SUMS' \
      '$work/dist-names' &&
    [ \"\$(listing '$work/dist-names')\" = '$names_before' ] && [ -z \"\$(ls -A '$work/elsewhere')\" ]"

# A folder the release cannot write in is refused with its own line, the
# last release's build-release/ kept. (Root writes in any folder but an
# immutable one.)
mkdir -p "$work/dist-read-only" "$work/clean/build-release"
echo kept >"$work/clean/build-release/notes.txt"
writable_again=""
if [ "$(id -u)" -eq 0 ]; then
  chattr +i "$work/dist-read-only" 2>/dev/null && writable_again="chattr -i"
else
  chmod a-w "$work/dist-read-only" && writable_again="chmod u+w"
fi
if [ -n "$writable_again" ]; then
  check "a read-only output folder is refused with the release's own line, before anything is removed" \
    bash -c "$(declare -f refused); release='$work/clean/tools/release.sh' &&
      refused 'release.sh: cannot write in the output folder' '$work/dist-read-only' &&
      [ \"\$(cat '$work/clean/build-release/notes.txt')\" = kept ]"
  # The builds folder that build-release/builds names is removed as a
  # killed release's leftover only where it says it was this checkout's:
  # a copied checkout's record names the other's, whose release may run.
  clean_top="$(cd "$work/clean" && pwd -P)"
  for owner in "$work/another-checkout" "$clean_top"; do
    leftover="$(mktemp -d "${TMPDIR:-/tmp}/mirokante-release.XXXXXX")"
    printf '%s\n' "$owner" >"$leftover/checkout"
    printf '%s\n' "$leftover" >"$work/clean/build-release/builds"
    if [ "$owner" = "$clean_top" ]; then
      check "a killed release's builds folder is removed by the next release from its checkout" \
        bash -c "$(declare -f refused); release='$work/clean/tools/release.sh' &&
          refused 'cannot write in the output folder' '$work/dist-read-only' && [ ! -e '$leftover' ]"
    else
      check "another checkout's builds folder, named by a copied build-release/builds, is left alone" \
        bash -c "$(declare -f refused); release='$work/clean/tools/release.sh' &&
          refused 'cannot write in the output folder' '$work/dist-read-only' && [ -d '$leftover' ]"
    fi
    rm -rf "$leftover"
  done
  $writable_again "$work/dist-read-only"
else
  echo "skipped: a read-only output folder (this filesystem keeps no immutable folder)"
fi

# A folder without room for the artefacts (a 300 KiB filesystem, where
# root may mount one) is refused with the release's own line too.
mkdir -p "$work/dist-full"
if [ "$(id -u)" -eq 0 ] && mount -t tmpfs -o size=300k tmpfs "$work/dist-full" 2>/dev/null; then
  check "an output folder without room for the artefacts is refused with the release's own line, and left empty" \
    bash -c "$(declare -f refused); release='$work/clean/tools/release.sh' &&
      refused 'release.sh: the output folder .* KiB free; a release needs' '$work/dist-full' &&
      [ -z \"\$(ls -A '$work/dist-full')\" ] && ! grep -q Traceback <<<\"\$printed\""
  umount "$work/dist-full"
else
  echo "skipped: an output folder without room (only root mounts a small filesystem here)"
fi

# Killed at 20 moments spread over a whole release, in turn by SIGTERM, by
# SIGINT to its whole process group (as Ctrl+C sends it: the release runs
# as a job of its own, which job control gives a group) and by SIGHUP:
# each time it ends with 128 + the signal, or had ended by itself; nothing
# it started is left (no process in its group, none naming the checkout,
# no file in the TMPDIR or HOME it was given),
# both locks are free, no staged folder is left, and the output folder
# holds only whole artefacts of a release that had ended, else none. The
# release after them all runs to the same sums.
killed_at() {  # the moment's number, of 20
  local moment="$1" signal out log release status wanted
  signal=$(printf 'TERM\nINT\nHUP' | sed -n "$(( (moment - 1) % 3 + 1 ))p")
  wanted=$((128 + $(kill -l "$signal")))
  out="$work/dist-moment-$moment"
  log="$work/moment-$moment.log"
  mkdir -p "$work/tmp-moment-$moment" "$work/home-moment-$moment"
  set -m
  (cd "$copy" && TMPDIR="$work/tmp-moment-$moment" HOME="$work/home-moment-$moment" \
    exec bash tools/release.sh "$out") >"$log" 2>&1 &
  release=$!
  set +m
  sleep "$(awk -v whole="$release_seconds" -v at="$moment" 'BEGIN { print whole * at / 21 }')"
  if [ "$signal" = INT ]; then
    kill -INT -- "-$release" 2>/dev/null
  else
    kill "-$signal" "$release" 2>/dev/null
  fi
  wait "$release"
  status=$?
  echo "moment $moment of 20, SIG$signal at $(awk -v whole="$release_seconds" -v at="$moment" \
    'BEGIN { printf "%.1f", whole * at / 21 }') s: status $status"
  if [ "$status" -eq 0 ]; then
    (cd "$out" && sha256sum --quiet -c SHA256SUMS) || return 1
  elif [ "$status" -ne "$wanted" ]; then
    echo "the release ended with status $status, not $wanted"; tail -n 20 "$log"; return 1
  elif [ -n "$(find "$out" -mindepth 1 2>/dev/null)" ]; then
    echo "killed, it left in its output folder:"; find "$out" -mindepth 1; return 1
  fi
  if pgrep -g "$release" >/dev/null || [ -n "$(left_running "$copy")" ]; then
    echo "left running:"; pgrep -a -g "$release"; left_running "$copy"; return 1
  fi
  if [ -n "$(find "$work/tmp-moment-$moment" "$work/home-moment-$moment" -mindepth 1)" ]; then
    echo "left in the caller's TMPDIR or HOME:"
    find "$work/tmp-moment-$moment" "$work/home-moment-$moment" -mindepth 1 | head; return 1
  fi
  flock -n "$copy/.git/mirokante-release.lock" true || { echo "the checkout's lock is held"; return 1; }
  [ ! -d "$out" ] || flock -n "$out" true || { echo "the output folder's lock is held"; return 1; }
}
check "a release killed at 20 moments over its whole run (SIGTERM, a group SIGINT, SIGHUP) ends with 128 + the signal each time, leaves nothing running, its locks free and no artefact, and the next release runs" \
  bash -c "$(declare -f killed_at left_running); copy='$copy' work='$work' release_seconds='$release_seconds'
    for moment in \$(seq 20); do killed_at \"\$moment\" || exit 1; done
    cd '$copy' && bash tools/release.sh '$work/dist-after-kills' >'$work/after-kills.log' 2>&1 ||
      { tail -n 20 '$work/after-kills.log'; exit 1; }
    cmp '$dist/SHA256SUMS' '$work/dist-after-kills/SHA256SUMS'"

# Killed outright (SIGKILL, which no trap sees) while it builds, while it
# packages and as it moves the artefacts to their places: 30 s later
# nothing of it is running, and the next release into the same folder
# leaves there its own ten files and nothing else, nor any build folder.
sigkilled() {  # the log of the step to kill it in, or "moves"
  local moment="$1" release
  (cd "$copy" && TMPDIR="$work/tmp-kills" exec bash tools/release.sh "$work/dist-sigkill") \
    >"$work/sigkill.log" 2>&1 &
  release=$!
  for _ in $(seq 3000); do
    case "$moment" in
      moves) [ -n "$(find "$work/dist-sigkill" -path '*/.mirokante-release.*/SHA256SUMS' 2>/dev/null)" ] &&
        break ;;
      *) [ -f "$copy/build-release/steps/$moment.log" ] && break ;;
    esac
    kill -0 "$release" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$release" 2>/dev/null
  wait "$release" 2>/dev/null
  for _ in $(seq 300); do
    [ -n "$(left_running "$copy")" ] || return 0
    sleep 0.1
  done
  echo "killed outright at $moment, 30 s later still running:"
  left_running "$copy"
  return 1
}
mkdir -p "$work/tmp-kills"
check "a release killed outright (SIGKILL) as it builds, packages or moves leaves nothing running 30 s later, and the next leaves its own files only" \
  bash -c "$(declare -f sigkilled left_running); copy='$copy' work='$work'
    for moment in configuring-linux dpkg-buildpackage moves; do sigkilled \$moment || exit 1; done
    cd '$copy' && TMPDIR='$work/tmp-kills' bash tools/release.sh '$work/dist-sigkill' \
      >'$work/after-sigkill.log' 2>&1 || { tail -n 20 '$work/after-sigkill.log'; exit 1; }
    cmp '$dist/SHA256SUMS' '$work/dist-sigkill/SHA256SUMS' &&
    [ \"\$(ls -A '$work/dist-sigkill' | LC_ALL=C sort | tr '\\n' ' ')\" = \
      \"\$(ls -A '$dist' | LC_ALL=C sort | tr '\\n' ' ')\" ] &&
    [ -z \"\$(ls -A '$work/tmp-kills')\" ] || { ls -A '$work/dist-sigkill' '$work/tmp-kills'; exit 1; }"

echo "release: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
