#!/usr/bin/env bash
# `make release`: builds every release file, each from a clean build whose tests passed and
# whose checks pass, and collects them in dist/ with a SHA256SUMS that `sha256sum -c` accepts.
# Each file is built a second time, in a clone of the commit at another path, checked out and
# built under another umask, later, under another time zone and locale, with its directories
# listed in a shuffled order (disorderfs), and the two must be the same bytes. It names every
# missing tool before it builds anything, stops at the first failure or difference and names
# it (a difference with diffoscope's report on the pair), and then leaves no dist/.
#
#   packaging/release.sh                       every release file, into dist/
#   packaging/release.sh --compare PRESET...   the files of these presets only, built twice
#                                              without their tests, each time in a clone,
#                                              and compared; no dist/ (what CI runs)
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS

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

# What the builds, their tests, the checks and the comparison run: a command (or a file) and
# the Debian package that brings it.
tools=(
  "cmake cmake" "make make" "g++ g++" "git git" "dpkg-shlibdeps dpkg-dev" "readelf binutils"
  "/usr/include/gtest/gtest.h libgtest-dev" "/usr/src/googletest/CMakeLists.txt googletest"
  "tmux tmux" "man man-db" "lintian lintian" "groff groff-base" "zip zip" "unzip unzip"
  "aarch64-linux-gnu-g++ g++-aarch64-linux-gnu" "arm-linux-gnueabihf-g++ g++-arm-linux-gnueabihf"
  "qemu-aarch64 qemu-user" "qemu-arm qemu-user"
  "x86_64-w64-mingw32-g++-posix g++-mingw-w64-x86-64" "wine wine" "/usr/lib/wine/wine64 wine64"
  "diffoscope diffoscope-minimal" "disorderfs disorderfs" "/usr/share/i18n/locales/tr_TR locales"
)

fail() { echo "make release: $*" >&2; exit 1; }

compare_only=false
selected=("${release_files[@]}")
if [ "${1:-}" = --compare ]; then
  compare_only=true
  shift
  [ $# -gt 0 ] || fail "--compare needs the presets whose files it builds twice"
  selected=()
  for preset in "$@"; do
    entry=$(printf '%s\n' "${release_files[@]}" | awk -v p="$preset" '$1 == p')
    [ -n "$entry" ] || fail "no release file is built with preset '$preset'; the presets:" \
      "$(printf '%s\n' "${release_files[@]}" | awk '{print $1}' | paste -sd ' ')"
    selected+=("$entry")
  done
elif [ $# -gt 0 ]; then
  fail "unexpected argument '$1' (packaging/release.sh [--compare PRESET...])"
fi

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

# The commit is what is built, twice, and the files' dates are its date.
[ -z "$(git status --porcelain --untracked-files=no)" ] ||
  fail "the checkout has changes that are not committed; a release is made from a commit"
commit=$(git rev-parse HEAD)
export SOURCE_DATE_EPOCH
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct "$commit")
# The first build's umask: its tests run brellnx as nobody, who must reach what it built.
umask 022

# The second tree: a clone at another path, checked out and built under umask 077, seen
# through disorderfs so that its directories, and those of its temporary files, list their
# files in a shuffled order; built under a time zone far from UTC and a Turkish locale, whose
# sort order and lower case are not C's.
again=$(mktemp -d "${TMPDIR:-/tmp}/brellnx-again.XXXXXX")
shuffled=$again/shuffled
mounted=false
# Ends the Wine servers of the builds' prefixes, which linger after their last program, and
# takes disorderfs's view away; false if it stays.
unmount() {
  local prefix
  for prefix in "$again"/first/build/*/wine-prefix "$again"/plain/clone/build/*/wine-prefix; do
    [ ! -d "$prefix" ] || WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  done
  $mounted || return 0
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    fusermount -u "$shuffled" 2>/dev/null && mounted=false && return 0
    sleep 1
  done
  echo "make release: cannot unmount $shuffled; fusermount -u it" >&2
  return 1
}
leave() { unmount && rm -rf "$again"; }
trap leave EXIT
clone() { # DIRECTORY UMASK
  (umask "$2" && git clone --quiet --no-checkout . "$1" &&
    git -C "$1" checkout --quiet --detach "$commit") || fail "cannot clone $commit into $1"
}
mkdir -p "$again/plain/tmp" "$shuffled" "$again/locales"
clone "$again/plain/clone" 077
if disorderfs --shuffle-dirents=yes --multi-user=no "$again/plain" "$shuffled" \
  >"$again/disorderfs.log" 2>&1; then
  mounted=true
  tree=$shuffled/clone
  scratch=$shuffled/tmp
elif $compare_only; then
  # CI's machine may have no FUSE: the other path, umask, time zone and locale still differ.
  echo "make release --compare: disorderfs cannot mount here, so the second tree lists in its" \
    "own order: $(cat "$again/disorderfs.log")"
  tree=$again/plain/clone
  scratch=$again/plain/tmp
else
  fail "disorderfs cannot show $again/plain shuffled at $shuffled: $(cat "$again/disorderfs.log")"
fi
localedef -i tr_TR -f UTF-8 "$again/locales/tr_TR.UTF-8" >"$again/localedef.log" 2>&1 ||
  fail "cannot make the locale tr_TR.UTF-8: $(cat "$again/localedef.log")"
# --compare's first tree: a plain clone, built as CI's checkout is, leaving that alone.
first=.
if $compare_only; then
  first=$again/first
  clone "$first" 022
fi

# Stops when a file of the second build is not the first's, with what differs.
compare() { # FILE (a path in both trees)
  cmp -s "$first/$1" "$tree/$1" && return 0
  echo "make release: ${1##*/} differs between $first and $tree; diffoscope's report:" >&2
  diffoscope --text - "$first/$1" "$tree/$1" >&2 || true
  trap - EXIT
  unmount || true
  left="the second tree is left in $again/plain/clone"
  ! $compare_only || left="the trees are left in $first and $again/plain/clone"
  fail "${1##*/} is not the same when built again; $left"
}

# Builds a preset without its tests in a tree and makes its file there, under a umask and the
# environment's SETTING=VALUE words in the array `with` (given to a new shell, so that its
# locale is made with LOCPATH already set); the log goes to LOG.
build_without_tests() { # TREE LOG UMASK PRESET COMMAND...
  local tree=$1 log=$2 mask=$3 preset=$4
  shift 4
  # The inner script's $1, $2 and $@ are its own arguments, expanded by that shell.
  # shellcheck disable=SC2016
  (cd "$tree" && env "${with[@]}" bash -c 'umask "$1" && cmake --preset "$2" -DBRELLNX_TESTS=OFF &&
    make build PRESET="$2" && shift 2 && exec "$@"' bash "$mask" "$preset" "$@") >"$log" 2>&1 ||
    fail "$preset: the build in $tree failed:"$'\n'"$(tail -n 20 "$log")"
}

$compare_only || rm -rf dist
made=()
for entry in "${selected[@]}"; do
  read -r preset file command <<<"$entry"
  read -ra command_words <<<"$command"
  file_started=$SECONDS
  if $compare_only; then
    echo "== preset $preset, in $first: a clean build without the tests, then $command"
    with=(TZ=UTC LC_ALL=C)
    build_without_tests "$first" "$again/$preset.first.log" 022 "$preset" "${command_words[@]}"
  else
    echo "== preset $preset: a clean build, its tests, then $command"
    rm -rf "build/$preset"
    make test PRESET="$preset" || fail "${file//@VERSION@/*}: the build or the tests of preset $preset failed"
  fi
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$first/build/$preset/CMakeCache.txt")
  [ -n "$version" ] || fail "${file//@VERSION@/*}: no project version in build/$preset/CMakeCache.txt"
  file=build/$preset/${file//@VERSION@/$version}
  if ! $compare_only; then
    rm -f "$file"
    "${command_words[@]}" || fail "${file##*/}: $command failed"
  fi
  [ -f "$first/$file" ] || fail "${file##*/}: $command did not leave $first/$file"

  # Without the tests, which the first build ran (and which CPack would build one at a time).
  echo "== preset $preset again, in $tree: a clean build without the tests, then $command"
  with=(TZ=Pacific/Kiritimati LOCPATH="$again/locales" LC_ALL=tr_TR.UTF-8 TMPDIR="$scratch")
  build_without_tests "$tree" "$again/$preset.log" 077 "$preset" "${command_words[@]}"
  compare "$file"
  echo "== ${file##*/}: the same bytes from both builds ($((SECONDS - file_started)) s)"
  made+=("$file")
done

elapsed="$(((SECONDS - started) / 60)) min $(((SECONDS - started) % 60)) s"
if $compare_only; then
  echo "make release --compare: each built twice to the same bytes, in $elapsed:"
  (cd "$first" && sha256sum -- "${made[@]}")
  exit 0
fi
mkdir dist
cp "${made[@]}" dist/
(cd dist && sha256sum -- "${made[@]##*/}" >SHA256SUMS && sha256sum --quiet -c SHA256SUMS) ||
  fail "SHA256SUMS: the files in dist/ do not match their sums"
echo "make release: dist/ holds, each built twice to the same bytes, in $elapsed:"
(cd dist && ls -l -- "${made[@]##*/}" SHA256SUMS)
