#!/usr/bin/env bash
# Checks what `make install` and `make package` produce, as CI runs it: every file in its
# place, the manual page free of warnings, and the package's files and dependencies.
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "packaging/check.sh: $*" >&2; exit 1; }

make install DESTDIR="$work/stage" PREFIX=/usr/local >/dev/null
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
(cd "$work/run" && "$work/stage/usr/local/bin/brellnx" >/dev/null </dev/null) ||
  fail "the installed brellnx failed on the installed examples"
for screen in scores.txt scores.ans; do
  [ "$(tail -c 8 "$work/run/$screen" | od -An -c | tr -s ' ')" = " @ M O R E @ \r \n" ] ||
    fail "$screen does not end with @MORE@"
done

make package >/dev/null
deb=$(ls build/default/brellnx_*_amd64.deb)
contents=$(dpkg-deb -c "$deb")
for file in ./usr/bin/brellnx ./usr/share/man/man1/brellnx.1.gz ./usr/share/doc/brellnx/copyright \
  ./usr/share/doc/brellnx/changelog.gz ./usr/share/doc/brellnx/examples/brellnx.cfg \
  ./usr/share/doc/brellnx/examples/brellnx.dat ./usr/lib/systemd/system/brellnx@.service \
  ./usr/lib/systemd/system/brellnx@.path ./usr/lib/systemd/system/brellnx@.timer; do
  grep -q " $file\$" <<<"$contents" || fail "$deb lacks $file"
done
depends=$(dpkg-deb -f "$deb" Depends)
[[ "$depends" == "libc6 (>= "*")" ]] || fail "$deb depends on '$depends', not just libc6"
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/lib/systemd/system/brellnx@.service |
  grep -qx 'ExecStart=/usr/bin/brellnx' || fail "$deb's service does not start /usr/bin/brellnx"
echo "install and package: $deb, Depends: $depends"
