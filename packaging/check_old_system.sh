#!/usr/bin/env bash
# Runs the x86-64 static tarball on a system older than any the packages are for: Debian 11
# "bullseye", whose C library (2.31) is older than the packages ask for (2.35 and 2.36).
#
#   sudo packaging/check_old_system.sh [ROOT]      (ROOT: build/old-system/bullseye)
#
# The root is made once, by debootstrap from deb.debian.org (the network is needed then), with
# tmux and locales for the tests, and kept for the next run. In it, the tarball's install.sh
# installs under /usr/local with that system's own shell, the installed brellnx writes the
# sample screens, the whole suite of the static build (build/static-x86_64, which the tarball
# is made from) runs on the installed program, and install.sh --uninstall removes it again.
# Where this is not root, or debootstrap is missing, or the root cannot be made or mounted
# into, it says so and checks nothing. `make test PRESET=static-x86_64` and packaging/static_tarball.sh first.
set -euo pipefail
cd "$(dirname "$0")/.."
export LC_ALL=C
release=bullseye
build=build/static-x86_64
root=${1:-build/old-system/$release}
name=packaging/check_old_system.sh
fail() { echo "$name: $*" >&2; exit 1; }
skip() { echo "$name: not run: $*"; exit 0; }

[ "$(id -u)" -eq 0 ] || skip "it needs root, for debootstrap, chroot and mount"
command -v debootstrap >/dev/null || skip "debootstrap is not installed (apt-get install debootstrap)"
tarballs=("$build"/brellnx-*-linux-x86_64.tar.gz)
[ -f "${tarballs[0]}" ] || fail "no $build/brellnx-*-linux-x86_64.tar.gz: run packaging/static_tarball.sh"
tarball=${tarballs[0]}
[ -x "$build/brellnx_end_to_end" ] || fail "$build has no tests: run make test PRESET=static-x86_64"

# Nothing of a run that was killed may still be mounted there: removing the root would reach
# into the sources and /dev.
mkdir -p "$root"
root=$(cd "$root" && pwd)
! grep -q " $root/" /proc/mounts ||
  fail "something is still mounted under $root: umount -R each of $(grep -o " $root/[^ ]*" /proc/mounts)"
if [ ! -f "$root.made" ]; then
  rm -rf --one-file-system "$root"
  mkdir -p "$root"
  debootstrap --variant=minbase --include=tmux,locales "$release" "$root" \
    http://deb.debian.org/debian >"$root.log" 2>&1 ||
    skip "debootstrap could not make a $release root in $root: $(tail -n 3 "$root.log")"
  touch "$root.made"
fi
libc=$(chroot "$root" /usr/bin/ldd --version | sed -n '1s/.* //p')

# The suite reads its fixtures where the sources are, so these are seen at the same path
# inside, read-only; it needs /proc and the terminals of /dev.
source_dir=$PWD
mounts=()
leave() {
  local i proc
  # What the tests left running there (a tmux pane's shell waits a minute) keeps /dev busy.
  for proc in /proc/[0-9]*; do
    [ "$(readlink "$proc/root" 2>/dev/null)" != "$root" ] || kill -KILL "${proc#/proc/}" 2>/dev/null || true
  done
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do umount -R "${mounts[i]}" || true; done
  rm -rf --one-file-system "$root/tmp/brellnx-tarball"
}
trap leave EXIT
mount_in() { # MOUNT-ARGUMENT... TARGET
  local why
  mkdir -p "${!#}"
  why=$(mount "$@" 2>&1) || skip "cannot mount ${!#} here: $why"
  mounts+=("${!#}")
}
mount_in -t proc proc "$root/proc"
mount_in --rbind /dev "$root/dev"
mount_in --bind "$source_dir" "$root$source_dir"
mount -o remount,bind,ro "$root$source_dir" || fail "cannot make $root$source_dir read-only"

rm -rf "$root/tmp/brellnx-tarball"
mkdir -p "$root/tmp/brellnx-tarball"
tar -xzf "$tarball" -C "$root/tmp/brellnx-tarball"
unpacked_dirs=("$root"/tmp/brellnx-tarball/brellnx-*)
unpacked=${unpacked_dirs[0]#"$root"}
inside() { chroot "$root" /usr/bin/env -i PATH=/usr/local/bin:/usr/bin:/bin HOME=/root "$@"; }

inside /bin/sh -c "cd $unpacked && ./install.sh" >/dev/null || fail "install.sh fails on $release"
inside /bin/sh -c 'rm -rf /tmp/brellnx-run && mkdir /tmp/brellnx-run && cd /tmp/brellnx-run &&
  cp /usr/local/share/doc/brellnx/examples/* . && brellnx </dev/null >/dev/null' ||
  fail "the installed brellnx fails on the sample files on $release"
for screen in scores.txt scores.ans; do
  [ "$(tail -c 8 "$root/tmp/brellnx-run/$screen" | od -An -c | tr -s ' ')" = " @ M O R E @ \r \n" ] ||
    fail "$screen does not end with @MORE@ on $release"
done

inside BRELLNX_TEST_PROGRAM=/usr/local/bin/brellnx "$source_dir/$build/brellnx_end_to_end" \
  --gtest_brief=1 >"$root/tmp/brellnx-tests.log" 2>&1 ||
  fail "the suite fails on $release:"$'\n'"$(grep -E '^\[  FAILED|Failure' "$root/tmp/brellnx-tests.log")"
summary=$(grep -E '^\[  (PASSED|SKIPPED) ' "$root/tmp/brellnx-tests.log" | tr -s ' ' | paste -sd ' ')

inside /bin/sh -c "cd $unpacked && ./install.sh --uninstall" >/dev/null ||
  fail "install.sh --uninstall fails on $release"
[ ! -e "$root/usr/local/bin/brellnx" ] || fail "install.sh --uninstall leaves bin/brellnx"
echo "old system: ${tarball##*/} installs, runs and passes the suite on Debian $release" \
  "(C library $libc): $summary"
