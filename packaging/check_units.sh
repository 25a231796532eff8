#!/usr/bin/env bash
# Checks the systemd units as `make install` leaves them: an instance of each, on a real
# directory, must pass `systemd-analyze verify` without a word. The install goes to a real
# prefix of its own, so that the service's ExecStart names a program that exists there.
# Usage: packaging/check_units.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "packaging/check_units.sh: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$work/prefix" >/dev/null
units=$work/prefix/lib/systemd/system
mkdir "$work/scores" "$work/units"
cp examples/brellnx.cfg examples/brellnx.dat "$work/scores"
instance=$(systemd-escape --path "$work/scores")
for kind in service path timer; do
  [ -f "$units/brellnx@.$kind" ] || fail "make install left out brellnx@.$kind"
  cp "$units/brellnx@.$kind" "$work/units/brellnx@$instance.$kind"
done
grep -qx "ExecStart=$work/prefix/bin/brellnx" "$work/units/brellnx@$instance.service" ||
  fail "the service does not start the installed program"

complaints=$(MANPATH="$work/prefix/share/man" systemd-analyze verify "$work/units/"* 2>&1) ||
  fail "systemd-analyze verify refused the units: $complaints"
[ -z "$complaints" ] || fail "systemd-analyze verify complained: $complaints"
echo "systemd units: brellnx@$instance.{service,path,timer} verified"
