#!/usr/bin/env bash
# Checks what `make install` and `make package` produce for one preset (the default unless
# named), as CI runs it: every file in its place, the manual page free of warnings, the
# installed program working on the installed examples, and the package's architecture, files
# and dependencies, with no error or warning from lintian. A cross build's program runs through
# its emulator.
#
#   packaging/check.sh [PRESET]
set -euo pipefail
cd "$(dirname "$0")/.."
# The tools' output is read here in their own words and order (readelf's in Turkish is
# another), and sorted as bytes: the C locale, whatever the caller's.
export LC_ALL=C
preset=${1:-default}
build=build/$preset
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "packaging/check.sh ($preset): $*" >&2; exit 1; }

# The Debian architecture that a program's ELF header names.
architecture_of() {
  local header
  header=$(readelf -h "$1")
  case "$header" in
    *"Machine:"*"Advanced Micro Devices X86-64"*) echo amd64 ;;
    *"Machine:"*"AArch64"*) echo arm64 ;;
    *"Machine:"*"ARM"*"hard-float ABI"*) echo armhf ;;
    *) fail "$1 is for no architecture this knows: $(grep -E 'Machine|Flags' <<<"$header")" ;;
  esac
}

make install PRESET="$preset" DESTDIR="$work/stage" PREFIX=/usr/local >/dev/null
for file in bin/brellnx share/man/man1/brellnx.1 share/doc/brellnx/examples/brellnx.cfg \
  share/doc/brellnx/examples/brellnx.dat lib/systemd/system/brellnx@.service \
  lib/systemd/system/brellnx@.path lib/systemd/system/brellnx@.timer; do
  [ -f "$work/stage/usr/local/$file" ] || fail "make install left out $file"
done

warnings=$(man --warnings -l "$work/stage/usr/local/share/man/man1/brellnx.1" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "the manual page renders with warnings: $warnings"

# The installed program on the installed sample files.
mkdir "$work/run"
cp "$work/stage/usr/local/share/doc/brellnx/examples/"* "$work/run"
(cd "$work/run" && "$OLDPWD/$build/run-target" "$work/stage/usr/local/bin/brellnx" >/dev/null \
  </dev/null) || fail "the installed brellnx failed on the installed examples"
for screen in scores.txt scores.ans; do
  [ "$(tail -c 8 "$work/run/$screen" | od -An -c | tr -s ' ')" = " @ M O R E @ \r \n" ] ||
    fail "$screen does not end with @MORE@"
done

make package PRESET="$preset" >/dev/null
architecture=$(architecture_of "$build/brellnx")
debs=("$build"/brellnx_*_"$architecture".deb)
{ [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ]; } ||
  fail "make package left ${#debs[@]} files $build/brellnx_*_$architecture.deb"
deb=${debs[0]}
[ "$(dpkg-deb -f "$deb" Architecture)" = "$architecture" ] ||
  fail "$deb says Architecture: $(dpkg-deb -f "$deb" Architecture), not $architecture"
contents=$(dpkg-deb -c "$deb")
for file in ./usr/bin/brellnx ./usr/share/man/man1/brellnx.1.gz ./usr/share/doc/brellnx/copyright \
  ./usr/share/doc/brellnx/changelog.gz ./usr/share/doc/brellnx/examples/brellnx.cfg \
  ./usr/share/doc/brellnx/examples/brellnx.dat ./usr/lib/systemd/system/brellnx@.service \
  ./usr/lib/systemd/system/brellnx@.path ./usr/lib/systemd/system/brellnx@.timer; do
  grep -q " $file\$" <<<"$contents" || fail "$deb lacks $file"
done
mkdir "$work/deb"
dpkg-deb -x "$deb" "$work/deb"
[ "$(architecture_of "$work/deb/usr/bin/brellnx")" = "$architecture" ] ||
  fail "$deb holds a brellnx for another architecture"
! readelf -S "$work/deb/usr/bin/brellnx" | grep -q '\.symtab' ||
  fail "$deb holds a brellnx that is not stripped"
tags=$(lintian --fail-on error,warning "$deb" 2>&1) || fail "lintian on $deb: $tags"
if [ "$architecture" = armhf ]; then
  # Its preinst refuses an ARMv6 board, saying why, and lets an ARMv7 one through.
  dpkg-deb -e "$deb" "$work/control"
  mkdir "$work/fake"
  preinst_on() {
    printf '#!/bin/sh\necho %s\n' "$1" >"$work/fake/uname"
    chmod +x "$work/fake/uname"
    PATH="$work/fake:$PATH" "$work/control/preinst" install 2>"$work/preinst.err"
  }
  ! preinst_on armv6l || fail "the preinst of $deb lets an ARMv6 board through"
  grep -q "needs an ARMv7 processor" "$work/preinst.err" ||
    fail "the preinst of $deb refuses an ARMv6 board without saying why"
  preinst_on armv7l || fail "the preinst of $deb refuses an ARMv7 board"
fi
depends=$(dpkg-deb -f "$deb" Depends)
[[ "$depends" == "libc6 (>= "*")" ]] || fail "$deb depends on '$depends', not just libc6"
# No newer than the C library of the oldest release that README.md says the package is for:
# Ubuntu 22.04's for amd64, Debian 12's (and Raspberry Pi OS bookworm's) for ARM.
case $architecture in
  amd64) oldest_libc=2.35 ;;
  *) oldest_libc=2.36 ;;
esac
needed=${depends#"libc6 (>= "}
needed=${needed%")"}
dpkg --compare-versions "$needed" le "$oldest_libc" ||
  fail "$deb needs libc6 $needed, newer than the $oldest_libc of the oldest release it is for"
grep -qx 'ExecStart=/usr/bin/brellnx' "$work/deb/usr/lib/systemd/system/brellnx@.service" ||
  fail "$deb's service does not start /usr/bin/brellnx"
echo "install and package: $deb, Architecture: $architecture, Depends: $depends"
