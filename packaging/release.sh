#!/usr/bin/env bash
# `make release`: builds every release file, each from a clean build whose tests passed and
# whose checks pass, and collects them in dist/ with a SHA256SUMS that `sha256sum -c` accepts.
# Each file is built a second time, in a clone of the commit at another path, checked out
# under another umask, built later under another time zone and locale, and the two must be the
# same bytes. It names every missing tool before it builds anything, stops at the first
# failure or difference and names it (a difference with diffoscope's report, where diffoscope
# is installed), and then leaves no dist/.
set -euo pipefail
cd "$(dirname "$0")/.."

# The release files, one to a line: the preset it is built with, the file it leaves in
# build/<preset>/ (@VERSION@ is the project's version), and the command that makes and checks
# it once the preset's tests have passed.
release_files=(
  "default        brellnx_@VERSION@_amd64.deb             packaging/check.sh default"
  "arm64          brellnx_@VERSION@_arm64.deb             packaging/check.sh arm64"
  "armhf          brellnx_@VERSION@_armhf.deb             packaging/check.sh armhf"
  "static-x86_64  brellnx-@VERSION@-linux-x86_64.tar.gz   packaging/static_tarball.sh static-x86_64"
  "static-arm64   brellnx-@VERSION@-linux-aarch64.tar.gz  packaging/static_tarball.sh static-arm64"
  "static-armhf   brellnx-@VERSION@-linux-armv7.tar.gz    packaging/static_tarball.sh static-armhf"
  "windows        brellnx-@VERSION@-win64.zip             packaging/windows_zip.sh build/windows build/windows"
)

# What the builds, their tests and the checks run: a command (or a file) and the Debian
# package that brings it.
tools=(
  "cmake cmake" "make make" "g++ g++" "git git" "dpkg-shlibdeps dpkg-dev" "readelf binutils"
  "/usr/include/gtest/gtest.h libgtest-dev" "/usr/src/googletest/CMakeLists.txt googletest"
  "tmux tmux" "man man-db" "lintian lintian" "groff groff-base" "zip zip" "unzip unzip"
  "aarch64-linux-gnu-g++ g++-aarch64-linux-gnu" "arm-linux-gnueabihf-g++ g++-arm-linux-gnueabihf"
  "qemu-aarch64 qemu-user" "qemu-arm qemu-user"
  "x86_64-w64-mingw32-g++-posix g++-mingw-w64-x86-64" "wine wine" "/usr/lib/wine/wine64 wine64"
)

fail() { echo "make release: $*" >&2; exit 1; }

missing=() packages=()
for tool in "${tools[@]}"; do
  read -r name package <<<"$tool"
  if [[ $name == /* ]]; then [ -e "$name" ] && continue; else command -v "$name" >/dev/null && continue; fi
  missing+=("$name")
  [[ " ${packages[*]} " == *" $package "* ]] || packages+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo="sudo "
  [ "$(id -u)" -ne 0 ] || sudo=""
  fail "missing: ${missing[*]}; to install them:"$'\n'"  ${sudo}apt-get install ${packages[*]}"
fi
command -v diffoscope >/dev/null ||
  echo "make release: without diffoscope, a difference between the two builds is shown by cmp" \
    "alone (apt-get install diffoscope-minimal)"
command -v disorderfs >/dev/null ||
  echo "make release: without disorderfs, the second tree lists its directories in the same" \
    "order as the first (apt-get install disorderfs)"

# The commit is what is built, twice, and the files' dates are its date.
[ -z "$(git status --porcelain --untracked-files=no)" ] ||
  fail "the checkout has changes that are not committed; a release is made from a commit"
commit=$(git rev-parse HEAD)
export SOURCE_DATE_EPOCH
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct "$commit")
# What the tools take from the umask (the directories that an install makes, the members of a
# Debian package) is the same for every caller.
umask 022

# The second tree: a clone at another path, its files checked out rw-------, seen through
# disorderfs where that is installed, so that its directories list their files in a shuffled
# order; built under a time zone far from UTC and the other of the C and C.UTF-8 locales.
again=$(mktemp -d "${TMPDIR:-/tmp}/brellnx-again.XXXXXX")
clone=$again/clone
tree=$clone
leave() {
  [ "$tree" = "$clone" ] || fusermount -u "$tree" || return 0
  rm -rf "$again"
}
trap leave EXIT
(umask 077 && git clone --quiet --no-checkout . "$clone" &&
  git -C "$clone" checkout --quiet --detach "$commit") || fail "cannot clone $commit into $clone"
if command -v disorderfs >/dev/null && mkdir "$again/shuffled" &&
  disorderfs --shuffle-dirents=yes --multi-user=no "$clone" "$again/shuffled" >/dev/null 2>&1; then
  tree=$again/shuffled
fi
again_locale=C.UTF-8
[ "$(locale charmap 2>/dev/null)" != UTF-8 ] || again_locale=C

# Stops when a file of the second build is not the first's, with what differs.
compare() { # FILE (a path in both trees)
  cmp -s "$1" "$tree/$1" && return 0
  echo "make release: ${1##*/} differs between $PWD and $tree:" >&2
  if command -v diffoscope >/dev/null; then
    diffoscope --text - "$1" "$tree/$1" >&2 || true
  else
    cmp -l "$1" "$tree/$1" | head -n 20 >&2 || true
  fi
  trap - EXIT
  [ "$tree" = "$clone" ] || fusermount -u "$tree" || true
  fail "${1##*/} is not the same when built again; the second tree is left in $clone"
}

rm -rf dist
made=()
for entry in "${release_files[@]}"; do
  read -r preset file command <<<"$entry"
  echo "== preset $preset: a clean build, its tests, then $command"
  rm -rf "build/$preset"
  make test PRESET="$preset" || fail "${file//@VERSION@/*}: the build or the tests of preset $preset failed"
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "build/$preset/CMakeCache.txt")
  [ -n "$version" ] || fail "${file//@VERSION@/*}: no project version in build/$preset/CMakeCache.txt"
  file=build/$preset/${file//@VERSION@/$version}
  rm -f "$file"
  $command || fail "${file##*/}: $command failed"
  [ -f "$file" ] || fail "${file##*/}: $command did not leave $file"

  # Without the tests, which the first build ran (and which CPack would build one at a time).
  echo "== preset $preset again, in $tree: a clean build without the tests, then $command"
  log=$again/$preset.log
  (cd "$tree" && export TZ=Pacific/Kiritimati LC_ALL=$again_locale &&
    cmake --preset "$preset" -DBRELLNX_TESTS=OFF && make build PRESET="$preset" && $command) \
    >"$log" 2>&1 ||
    fail "${file##*/}: the second build failed:"$'\n'"$(tail -n 20 "$log")"
  compare "$file"
  made+=("$file")
done

mkdir dist
cp "${made[@]}" dist/
(cd dist && sha256sum -- "${made[@]##*/}" >SHA256SUMS && sha256sum --quiet -c SHA256SUMS) ||
  fail "SHA256SUMS: the files in dist/ do not match their sums"
echo "make release: dist/ holds, each built twice to the same bytes,"
(cd dist && ls -l -- "${made[@]##*/}" SHA256SUMS)
