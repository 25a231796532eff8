#!/usr/bin/env bash
# Checks the systemd units as `make install` leaves them: an instance of each, on a real
# directory, must pass `systemd-analyze verify` without a word, and the service's sandbox must
# rate at most 1.5 in `systemd-analyze security`. The install goes to a real prefix of its own,
# so that the service's ExecStart names a program that exists there. Then real instances run
# where systemd starts units (packaging/check_unit_instances.sh), and where systemd is not
# running here, in a container that boots it (packaging/check_units_nspawn.sh): the service,
# and the path unit with the timer it starts, which must write a save made during a run.
# Usage: packaging/check_units.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
max_exposure=1.5
work=$(mktemp -d)
cleanup() { rm -rf "$work"; }
trap cleanup EXIT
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
service=$work/units/brellnx@$instance.service
grep -qx "ExecStart=$work/prefix/bin/brellnx" "$service" ||
  fail "the service does not start the installed program"

complaints=$(MANPATH="$work/prefix/share/man" systemd-analyze verify "$work/units/"* 2>&1) ||
  fail "systemd-analyze verify refused the units: $complaints"
[ -z "$complaints" ] || fail "systemd-analyze verify complained: $complaints"
echo "systemd units: brellnx@$instance.{service,path,timer} verified"

rating=$(systemd-analyze security --offline=true "$service" 2>&1) ||
  fail "systemd-analyze security could not rate the service: $rating"
exposure=$(sed -n 's/^.*Overall exposure level for [^ ]*: \([0-9][0-9.]*\) .*$/\1/p' <<<"$rating")
[ -n "$exposure" ] || fail "systemd-analyze security gave no overall exposure level: $rating"
awk -v e="$exposure" -v m="$max_exposure" 'BEGIN { exit !(e <= m) }' ||
  fail "systemd-analyze security rates the service $exposure, above $max_exposure: $rating"
echo "systemd units: the service's exposure level is $exposure (at most $max_exposure)"

if [ -d /run/systemd/system ]; then
  bash packaging/check_unit_instances.sh "$build"
else
  bash packaging/check_units_nspawn.sh "$build"
fi
