#!/usr/bin/env bash
# Makes the Windows release archive from a windows preset build whose tests passed:
#   packaging/windows_zip.sh [BUILD_DIR [DIST_DIR]]    (build/windows, dist)
# It leaves DIST_DIR/brellnx-VERSION-win64.zip holding, in a folder of that name, brellnx.exe,
# the sample files, README.txt (packaging/windows/README.txt, with the commands that README.md
# gives and the tests run), README.md itself, the manual page as plain UTF-8 text
# (brellnx.txt) and LICENSE, all text with CR LF ends.
# Then it checks the archive: what brellnx.exe imports, and a run of it on the samples in it.
set -euo pipefail
cd "$(dirname "$0")/.."
# The tools' output is read here in their own words and order (readelf's in Turkish is
# another), and sorted as bytes: the C locale, whatever the caller's.
export LC_ALL=C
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
# The link leaves the header's date at 0; strip writes a date of its own there, the time of
# the strip or SOURCE_DATE_EPOCH where that is set.
x86_64-w64-mingw32-strip -o "$stage/brellnx.exe" "$build/brellnx.exe"
stamp=$(x86_64-w64-mingw32-objdump -p "$stage/brellnx.exe" | sed -n 's/^Time\/Date\t*//p')
[ "$stamp" = "$(date -d "@$SOURCE_DATE_EPOCH" '+%a %b %e %H:%M:%S %Y')" ] ||
  fail "brellnx.exe's header is dated $stamp, not by SOURCE_DATE_EPOCH"
crlf examples/brellnx.cfg "$stage/examples/brellnx.cfg"
crlf examples/brellnx.dat "$stage/examples/brellnx.dat"
crlf README.md "$stage/README.md"
crlf LICENSE "$stage/LICENSE"

# README.txt is written for Windows, in plain ASCII, and every command it gives is README.md's
# own, so that the two never differ: a line @FIRST_RUN@ there is the lines between README.md's
# markers <!-- first run begins --> and <!-- first run ends -->, and so for every name.
awk -v version="$version" '
  FNR == NR {
    if ($0 ~ /^<!-- [a-z0-9 ]+ ends -->$/) inside = ""
    if (inside != "" && $0 != "") block[inside] = block[inside] $0 "\n"
    if ($0 ~ /^<!-- [a-z0-9 ]+ begins -->$/) {
      inside = toupper(substr($0, 6, length($0) - 16))
      gsub(/ /, "_", inside)
    }
    next
  }
  /^@[A-Z0-9_]+@$/ && $0 != "@MORE@" {
    name = substr($0, 2, length($0) - 2)
    if (block[name] == "") {
      print "README.md has no lines between its markers for " $0 > "/dev/stderr"
      failed = 1
    }
    printf "%s", block[name]
    next
  }
  { gsub(/@VERSION@/, version); print }
  END { exit failed }
' README.md packaging/windows/README.txt >"$work/README.txt" ||
  fail "README.txt lacks a command that README.md should give"
! grep -n '@[A-Z_]*@' "$work/README.txt" | grep -v '@MORE@' || fail "README.txt has a placeholder left"
! LC_ALL=C grep -n '[^ -~]' "$work/README.txt" || fail "README.txt has the characters above, not ASCII"
crlf "$work/README.txt" "$stage/README.txt"

# The manual page as it reads in a terminal, in UTF-8 (for é and the bullets), without the
# backspaces that embolden and underline, and without hyphenation.
groff -t -man -Tutf8 -rHY=0 -P-c -P-b -P-u docs/brellnx.1 2>"$work/groff" >"$work/brellnx.txt"
[ ! -s "$work/groff" ] || fail "the manual page renders with warnings: $(cat "$work/groff")"
! LC_ALL=C grep -n $'[\b\e]' "$work/brellnx.txt" || fail "brellnx.txt has the backspaces or escapes above"
crlf "$work/brellnx.txt" "$stage/brellnx.txt"

find "$stage" -exec touch -d "@$SOURCE_DATE_EPOCH" {} +
# Modes that no umask changes, and dates in UTC: a zip stores the local time.
find "$stage" -type d -exec chmod 755 {} +
find "$stage" -type f -exec chmod 644 {} +
chmod 755 "$stage/brellnx.exe"
mkdir -p "$dist"
rm -f "$dist/$name.zip"
(cd "$work" && find "$name" | LC_ALL=C sort | TZ=UTC zip -X -q -D "$OLDPWD/$dist/$name.zip" -@)

# brellnx.exe needs nothing but Windows' own DLLs. Their names are compared in lower case as
# ASCII has it: the locale's lower case of ADVAPI32 is another name in Turkish.
imports=$(x86_64-w64-mingw32-objdump -p "$stage/brellnx.exe" | sed -n 's/^\tDLL Name: //p' | sort)
for dll in $imports; do
  case $(LC_ALL=C tr '[:upper:]' '[:lower:]' <<<"$dll") in
    kernel32.dll | advapi32.dll | msvcrt.dll) ;;
    *) fail "brellnx.exe imports $dll, which Windows does not have" ;;
  esac
done

# The archive's program on the archive's samples, under Wine when it is here.
mkdir "$work/check"
(cd "$work/check" && unzip -q "$OLDPWD/$dist/$name.zip")
run=$work/check/$name/examples
for file in brellnx.exe examples/brellnx.cfg examples/brellnx.dat README.txt README.md brellnx.txt \
  LICENSE; do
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
echo "windows archive: $dist/$name.zip ($(wc -c <"$dist/$name.zip") bytes), imports: ${imports//$'\n'/ }"
