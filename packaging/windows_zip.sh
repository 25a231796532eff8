#!/usr/bin/env bash
# Makes the Windows release archive from a windows preset build whose tests passed:
#   packaging/windows_zip.sh [BUILD_DIR [DIST_DIR]]    (build/windows, dist)
# It leaves DIST_DIR/brellnx-VERSION-win64.zip holding, in a folder of that name, brellnx.exe,
# the sample files, the README and the manual page as plain text, all text with CR LF ends.
# Then it checks the archive: what brellnx.exe imports, and a run of it on the samples in it.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/windows}
dist=${2:-dist}
fail() { echo "packaging/windows_zip.sh: $*" >&2; exit 1; }

[ -f "$build/brellnx.exe" ] || fail "no $build/brellnx.exe: run 'make test PRESET=windows' first"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"
name=brellnx-$version-win64
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Text with CR LF ends, whatever it had before.
crlf() { sed 's/\r*$/\r/' "$1" >"$2"; }

# The same bytes from the same build and commit: the program's header and every file dated by
# the commit, and the files stored in one order.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}
stage=$work/$name
mkdir -p "$stage/examples"
x86_64-w64-mingw32-strip -o "$stage/brellnx.exe" "$build/brellnx.exe"
crlf examples/brellnx.cfg "$stage/examples/brellnx.cfg"
crlf examples/brellnx.dat "$stage/examples/brellnx.dat"
crlf README.md "$stage/README.txt"
groff -t -man -Tascii -P-c -P-b -P-u docs/brellnx.1 2>"$work/groff" >"$work/brellnx.txt"
[ ! -s "$work/groff" ] || fail "the manual page renders with warnings: $(cat "$work/groff")"
crlf "$work/brellnx.txt" "$stage/brellnx.txt"

find "$stage" -exec touch -d "@$SOURCE_DATE_EPOCH" {} +
mkdir -p "$dist"
rm -f "$dist/$name.zip"
(cd "$work" && find "$name" | LC_ALL=C sort | zip -X -q -D "$OLDPWD/$dist/$name.zip" -@)

# brellnx.exe needs nothing but Windows' own DLLs.
imports=$(x86_64-w64-mingw32-objdump -p "$stage/brellnx.exe" | sed -n 's/^\tDLL Name: //p' | sort)
for dll in $imports; do
  case ${dll,,} in
    kernel32.dll | advapi32.dll | msvcrt.dll) ;;
    *) fail "brellnx.exe imports $dll, which Windows does not have" ;;
  esac
done

# The archive's program on the archive's samples, under Wine when it is here.
mkdir "$work/check"
(cd "$work/check" && unzip -q "$OLDPWD/$dist/$name.zip")
run=$work/check/$name/examples
for file in brellnx.exe examples/brellnx.cfg examples/brellnx.dat README.txt brellnx.txt; do
  [ -f "$work/check/$name/$file" ] || fail "$name.zip lacks $file"
done
if command -v wine >/dev/null; then
  (cd "$run" && tests_wine="$OLDPWD/tests/wine/wine.sh" &&
    "$tests_wine" "$OLDPWD/$build/wine-prefix" ../brellnx.exe >/dev/null </dev/null) ||
    fail "the archive's brellnx.exe failed on its samples"
  for screen in scores.txt scores.ans; do
    [ "$(tail -c 8 "$run/$screen" | od -An -c | tr -s ' ')" = " @ M O R E @ \r \n" ] ||
      fail "$screen does not end with @MORE@"
  done
fi
echo "windows archive: $dist/$name.zip ($(wc -c <"$dist/$name.zip") bytes), imports:" $imports
