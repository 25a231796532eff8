#!/bin/sh
# Installs brellnx @VERSION@ from this folder as `make install` does from the sources: the
# program, its manual page, the sample files, the README and licence, and the systemd template
# units, whose service starts the program where this puts it.
#
#   ./install.sh [--prefix DIR]               installs under DIR, /usr/local unless given
#   ./install.sh [--prefix DIR] --uninstall   removes what that installed
#
# The program is linked statically: it needs no library of the system's, so it runs on any
# Linux for @ARCHITECTURE@, whatever its age or distribution.
set -eu
version=@VERSION@
architecture=@ARCHITECTURE@
here=$(cd "$(dirname "$0")" && pwd)
prefix=/usr/local
uninstall=false
fail() {
  echo "install.sh: $*" >&2
  exit 1
}

while [ $# -gt 0 ]; do
  case $1 in
    --prefix)
      [ $# -ge 2 ] || fail "--prefix needs a directory"
      prefix=$2
      shift 2
      ;;
    --prefix=*)
      prefix=${1#--prefix=}
      shift
      ;;
    --uninstall)
      uninstall=true
      shift
      ;;
    -h | --help)
      sed -n '2,10s/^# \{0,1\}//p' "$0"
      exit 0
      ;;
    *) fail "unexpected argument '$1' (see ./install.sh --help)" ;;
  esac
done
case $prefix in
  /*) ;;
  *) fail "the prefix must be an absolute path, not '$prefix'" ;;
esac
# The service's ExecStart= names the program, and systemd reads spaces, quotes and % there.
case $prefix in
  *[!A-Za-z0-9/._+-]*)
    fail "the prefix '$prefix' holds a character that the service cannot name a program with;" \
      "letters, digits and / . _ + - will do"
    ;;
esac
while [ "${prefix%/}" != "$prefix" ]; do prefix=${prefix%/}; done
docs=$prefix/share/doc/brellnx
units=$prefix/lib/systemd/system
installed="$prefix/bin/brellnx $prefix/share/man/man1/brellnx.1 $docs/README.md $docs/LICENSE
  $docs/examples/brellnx.cfg $docs/examples/brellnx.dat $units/brellnx@.service
  $units/brellnx@.path $units/brellnx@.timer"

if $uninstall; then
  for file in $installed; do rm -f "$file"; done
  rmdir "$docs/examples" "$docs" 2>/dev/null || true
  echo "install.sh: removed brellnx from ${prefix:-/}"
  exit 0
fi

# Only a machine that runs the program: the armv7 one needs ARMv7 (a Raspberry Pi 1, Zero or
# Zero W is ARMv6), and runs on a 64-bit ARM kernel only where that runs 32-bit programs.
machine=$(uname -m)
case $architecture:$machine in
  x86_64:x86_64 | aarch64:aarch64 | armv7:armv7* | armv7:armv8*) ;;
  armv7:aarch64)
    "$here/brellnx" --version >/dev/null 2>&1 ||
      fail "this machine ($machine) does not run 32-bit ARM programs: take the aarch64 tarball"
    ;;
  armv7:armv[2-6]*)
    fail "this brellnx needs an ARMv7 processor or later (a Raspberry Pi 2 or later)," \
      "and this machine is $machine"
    ;;
  *) fail "this brellnx is for $architecture, and this machine is $machine: take its own tarball" ;;
esac

# Each file is written beside its place and then moved there, so that a run of an older
# brellnx goes on undisturbed.
umask 022
put() { # SOURCE MODE DESTINATION
  mkdir -p "${3%/*}"
  cp "$1" "$3.new"
  chmod "$2" "$3.new"
  mv -f "$3.new" "$3"
}
put "$here/brellnx" 755 "$prefix/bin/brellnx"
put "$here/brellnx.1" 644 "$prefix/share/man/man1/brellnx.1"
put "$here/README.md" 644 "$docs/README.md"
put "$here/LICENSE" 644 "$docs/LICENSE"
put "$here/examples/brellnx.cfg" 644 "$docs/examples/brellnx.cfg"
put "$here/examples/brellnx.dat" 644 "$docs/examples/brellnx.dat"
service=$(mktemp)
trap 'rm -f "$service"' EXIT
sed "s|@BINDIR@|$prefix/bin|g" "$here/systemd/brellnx@.service.in" >"$service"
put "$service" 644 "$units/brellnx@.service"
put "$here/systemd/brellnx@.path" 644 "$units/brellnx@.path"
put "$here/systemd/brellnx@.timer" 644 "$units/brellnx@.timer"
echo "install.sh: installed brellnx $version under ${prefix:-/}"
case $prefix in
  /usr | /usr/local) ;;
  *) echo "install.sh: systemd does not look in $units; 'systemctl link' a unit from there to use it" ;;
esac
