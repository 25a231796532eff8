#!/usr/bin/env bash
# Makes the static Linux tarball from a static preset's build whose tests passed:
#   packaging/static_tarball.sh [PRESET]          (static-x86_64; or static-arm64, static-armhf)
# It leaves build/PRESET/brellnx-VERSION-linux-ARCH.tar.gz (ARCH x86_64, aarch64 or armv7)
# holding, in a folder of that name, the static brellnx, its manual page, the sample files, the
# systemd units, the README, the licence and install.sh. Then it checks the archive: a program
# that loads nothing, an install.sh that installs what `make install` does and removes it all
# again, a run of what it installed, and, where the build has the tests, the whole suite on
# the tarball's program. As root, the x86-64 program runs in an empty root too, with no C
# library and no locale at all.
set -euo pipefail
cd "$(dirname "$0")/.."
# The tools' output is read here in their own words and order (readelf's in Turkish is
# another), and sorted as bytes: the C locale, whatever the caller's.
export LC_ALL=C
preset=${1:-static-x86_64}
build=build/$preset
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "packaging/static_tarball.sh ($preset): $*" >&2; exit 1; }
cached() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }

[ -f "$build/brellnx" ] || fail "no $build/brellnx: run 'make test PRESET=$preset' first"
[ "$(cached BRELLNX_STATIC)" = ON ] || fail "$build is no static build (BRELLNX_STATIC=ON)"
version=$(cached CMAKE_PROJECT_VERSION)
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"
case "$(readelf -h "$build/brellnx")" in
  *"Machine:"*"Advanced Micro Devices X86-64"*) architecture=x86_64 ;;
  *"Machine:"*"AArch64"*) architecture=aarch64 ;;
  *"Machine:"*"ARM"*"hard-float ABI"*) architecture=armv7 ;;
  *) fail "$build/brellnx is for no architecture this knows" ;;
esac
# What uname -m says on a machine that runs it, and on one that does not.
declare -A machine=([x86_64]=x86_64 [aarch64]=aarch64 [armv7]=armv7l)
declare -A foreign=([x86_64]=aarch64 [aarch64]=x86_64 [armv7]=armv6l)

# Static: no program interpreter, no library to load. A static-pie program keeps a dynamic
# section, for relocating itself, but it names no library.
! readelf -lW "$build/brellnx" | grep -q 'INTERP' || fail "$build/brellnx names a loader"
! readelf -d "$build/brellnx" | grep -q '(NEEDED)' || fail "$build/brellnx needs a library"

# The same bytes from the same build and commit: fixed modes, owners, order and dates (the
# commit's), and no name or date in the gzip header.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}
name=brellnx-$version-linux-$architecture
stage=$work/$name
install -d -m 755 "$stage" "$stage/examples" "$stage/systemd"
"$(cached CMAKE_STRIP)" -o "$stage/brellnx" "$build/brellnx"
chmod 755 "$stage/brellnx"
install -m 644 docs/brellnx.1 README.md LICENSE "$stage"
install -m 644 examples/brellnx.cfg examples/brellnx.dat "$stage/examples"
install -m 644 packaging/systemd/brellnx@.service.in packaging/systemd/brellnx@.path \
  packaging/systemd/brellnx@.timer "$stage/systemd"
sed "s/@VERSION@/$version/g; s/@ARCHITECTURE@/$architecture/g" packaging/tarball/install.sh \
  >"$stage/install.sh"
chmod 755 "$stage/install.sh"
tarball=$build/$name.tar.gz
rm -f "$tarball"
(cd "$work" && tar --create --sort=name --format=gnu --owner=0 --group=0 --numeric-owner \
  --mtime="@$SOURCE_DATE_EPOCH" "$name") | gzip -9n >"$tarball"

# What it holds, unpacked.
mkdir "$work/check"
tar -xzf "$tarball" -C "$work/check"
unpacked=$work/check/$name
for file in install.sh brellnx brellnx.1 README.md LICENSE examples/brellnx.cfg \
  examples/brellnx.dat systemd/brellnx@.service.in systemd/brellnx@.path systemd/brellnx@.timer; do
  [ -f "$unpacked/$file" ] || fail "$name.tar.gz lacks $file"
done

# The whole suite on the tarball's own program, where the build has the tests: under the
# emulator of an ARM build, which finds no library of the target's. The program's path is
# open to nobody, whom some rows run it as.
if [ -x "$build/brellnx_end_to_end" ]; then
  chmod 755 "$work" "$work/check"
  BRELLNX_TEST_PROGRAM=$unpacked/brellnx ctest --preset "$preset" >"$work/ctest.log" 2>&1 ||
    fail "the tests fail on the tarball's brellnx:"$'\n'"$(grep -E 'Failed|\*\*\*' "$work/ctest.log")"
  suite="; the whole suite passed on its brellnx"
else
  suite="; the suite not run on its brellnx, as $build has no tests"
fi

# install.sh on the machine it is for (uname -m faked, for an ARM tarball here), beside
# `make install` under another prefix: every file that that installs, in the same mode and
# with the same bytes, the service's path to the program aside.
mkdir "$work/fake"
install_sh() { # MACHINE ARGUMENT...
  printf '#!/bin/sh\necho %s\n' "$1" >"$work/fake/uname"
  chmod +x "$work/fake/uname"
  shift
  PATH="$work/fake:$PATH" "$unpacked/install.sh" "$@" >/dev/null 2>"$work/install.err"
}
install_sh "${machine[$architecture]}" --prefix "$work/tarball/" ||
  fail "install.sh failed: $(cat "$work/install.err")"
cmake --install "$build" --prefix "$work/cmake" --strip >/dev/null
listing() { (cd "$1" && find . -type f -printf '%m %p\n' | LC_ALL=C sort); }
missing=$(LC_ALL=C comm -23 <(listing "$work/cmake") <(listing "$work/tarball"))
[ -z "$missing" ] || fail "install.sh does not install, or not in that mode: $missing"
while read -r _ file; do
  cmp -s <(sed "s|$work/cmake/|/|" "$work/cmake/$file") <(sed "s|$work/tarball/|/|" \
    "$work/tarball/$file") || fail "install.sh installs another $file than make install"
done < <(listing "$work/cmake")
grep -qx "ExecStart=$work/tarball/bin/brellnx" "$work/tarball/lib/systemd/system/brellnx@.service" ||
  fail "install.sh's service does not start $work/tarball/bin/brellnx"

# The installed program on the installed sample files.
mkdir "$work/run"
cp "$work/tarball/share/doc/brellnx/examples/"* "$work/run"
(cd "$work/run" && "$OLDPWD/$build/run-target" "$work/tarball/bin/brellnx" >/dev/null </dev/null) ||
  fail "the installed brellnx failed on the installed examples"
for screen in scores.txt scores.ans; do
  [ "$(tail -c 8 "$work/run/$screen" | od -An -c | tr -s ' ')" = " @ M O R E @ \r \n" ] ||
    fail "$screen does not end with @MORE@"
done

# --uninstall leaves no file and no directory of brellnx's own; another machine is refused.
install_sh "${machine[$architecture]}" --prefix "$work/tarball" --uninstall ||
  fail "install.sh --uninstall failed: $(cat "$work/install.err")"
left=$(find "$work/tarball" -type f -o -name brellnx)
[ -z "$left" ] || fail "install.sh --uninstall leaves $left"
! install_sh "${foreign[$architecture]}" --prefix "$work/refused" ||
  fail "install.sh installs on a machine that says ${foreign[$architecture]}"
[ ! -e "$work/refused" ] || fail "install.sh refused ${foreign[$architecture]} after it had begun"
grep -q "this machine is ${foreign[$architecture]}" "$work/install.err" ||
  fail "install.sh refuses ${foreign[$architecture]} without saying why: $(cat "$work/install.err")"

# In a root with nothing but the program and its input: no C library, no locale files. A
# locale that cannot be loaded counts by its name.
if [ "$architecture" = x86_64 ] && [ "$(uname -m)" = x86_64 ] && [ "$(id -u)" -eq 0 ]; then
  root=$work/root
  mkdir "$root"
  cp "$unpacked/brellnx" "$unpacked/examples/"* "$root"
  chroot "$root" /brellnx >/dev/null </dev/null || fail "brellnx fails in an empty root"
  cmp -s "$root/scores.txt" "$work/run/scores.txt" || fail "brellnx writes another screen there"
  # The whole output first: grep -q ends at its first match, and a --check still writing into
  # the pipe then fails with EPIPE, which pipefail would count.
  check_in_root() { env -i LANG="$1" "$(command -v chroot)" "$root" /brellnx --check </dev/null; }
  shown=$(check_in_root C.UTF-8) || fail "--check fails in an empty root under C.UTF-8"
  LC_ALL=C grep -q $'\xE2\x95\x90' <<<"$shown" || fail "--check shows no UTF-8 there under C.UTF-8"
  shown=$(check_in_root C) || fail "--check fails in an empty root under C"
  LC_ALL=C grep -q $'\xCD' <<<"$shown" || fail "--check shows no code page 437 there under C"
  rooted="; in an empty root too"
else
  rooted="; not run in an empty root, which needs root and the x86-64 tarball"
fi
echo "static tarball: $tarball ($(wc -c <"$tarball") bytes)${suite}${rooted}"
