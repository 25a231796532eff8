#!/usr/bin/env bash
# Checks the systemd units as `make install` leaves them: an instance of each, on a real
# directory, must pass `systemd-analyze verify` without a word, and the service's sandbox must
# rate at most 1.5 in `systemd-analyze security`. The install goes to a real prefix of its own,
# so that the service's ExecStart names a program that exists there.
#
# Where systemd runs here and starts units (as root), real instances run too, in directories
# of another user's. As root, an instance must write the screens that a plain run writes,
# readable by everyone, and leave brellnx.cfg and brellnx.dat as they were; a scores.txt that
# links to a file outside its directory must be refused, with status 1, and that file stay as
# it was. With a drop-in's User=, an instance must write the screens as that user. Elsewhere
# one line says why no instance runs.
# Usage: packaging/check_units.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
max_exposure=1.5
work=$(mktemp -d)
live=
template=
unit=
own=
cleanup() {
  if [ -n "$template" ]; then
    systemctl reset-failed ${unit:+"$unit"} ${own:+"$own"} 2>/dev/null || true
    rm -rf "/run/systemd/system/$template" ${own:+"/run/systemd/system/$own.d"}
    systemctl daemon-reload || true
  fi
  rm -rf "$work" ${live:+"$live"}
}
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

if [ ! -d /run/systemd/system ]; then
  echo "systemd units: no real instance started:" \
    "systemd is not running here (no /run/systemd/system)"
  exit 0
fi
if ! why=$(systemd-run --wait --quiet --collect --no-ask-password true 2>&1); then
  echo "systemd units: no real instance started:" \
    "systemd-run --wait cannot start a unit here (${why:-it gave no reason})"
  exit 0
fi

# The screens that a run outside any sandbox writes from the sample files.
mkdir "$work/plain"
cp examples/brellnx.cfg examples/brellnx.dat "$work/plain"
(cd "$work/plain" && "$work/prefix/bin/brellnx" >/dev/null) ||
  fail "brellnx, run plainly, failed on the sample files"

# Not under /tmp or /var/tmp, which the instance has its own of. The boards' directories and
# their files belong to nobody (65534), as a sysop's belong to the sysop.
live=$(mktemp -d /var/lib/brellnx-check.XXXXXX)
chmod 755 "$live"
cmake --install "$build" --prefix "$live/prefix" >/dev/null
outside=$live/outside
mkdir "$outside"
echo "another program's screen" >"$outside/scores.txt"
cp "$outside/scores.txt" "$work/outside.txt"
board() {
  mkdir "$1"
  cp examples/brellnx.cfg examples/brellnx.dat "$1"
  chmod 600 "$1/brellnx.dat"
  chown -R 65534:65534 "$1"
}
board "$live/board"
board "$live/own"

template=brellnx-check-${live##*.}@.service
cp "$live/prefix/lib/systemd/system/brellnx@.service" "/run/systemd/system/$template"
instance() { echo "${template%@.service}@$(systemd-escape --path "$1").service"; }
unit=$(instance "$live/board")
own=$(instance "$live/own")
mkdir "/run/systemd/system/$own.d"
printf '[Service]\nUser=65534\nGroup=65534\n' >"/run/systemd/system/$own.d/user.conf"
systemctl daemon-reload

# Starts instance $1 and sets rc to how systemctl ended.
start() {
  rc=0
  timeout 300 systemctl start "$1" 2>/dev/null || rc=$?
  [ "$rc" != 124 ] || fail "$1 did not finish"
}
# What the last start of instance $1 ended with, and what it said.
ended() {
  echo "$(systemctl show --property=Result --value "$1"), status" \
    "$(systemctl show --property=ExecMainStatus --value "$1"); $(said "$1")"
}
said() {
  journalctl --unit="$1" --identifier=brellnx --output=cat --no-pager 2>/dev/null | tail -n 1
}
# Instance $1 left brellnx.cfg and brellnx.dat in directory $2 as they were.
inputs_unchanged() {
  for input in brellnx.cfg brellnx.dat; do
    cmp -s "examples/$input" "$2/$input" || fail "$1 changed $2/$input"
  done
}
# Instance $1 wrote in directory $2 the screens that a plain run writes, readable by the board.
wrote_screens() {
  for screen in scores.txt scores.ans; do
    [ -f "$2/$screen" ] && [ ! -L "$2/$screen" ] || fail "$1 wrote no $2/$screen"
    cmp -s "$work/plain/$screen" "$2/$screen" ||
      fail "$1 wrote $2/$screen other than a plain run writes it"
    [ "$(stat -c %a "$2/$screen")" = 644 ] ||
      fail "$1 wrote $2/$screen with mode $(stat -c %a "$2/$screen"), not 644"
  done
  inputs_unchanged "$1" "$2"
}

start "$unit"
[ "$rc" = 0 ] || fail "$unit, as root, failed in a directory of another user's: $(ended "$unit")"
wrote_screens "$unit" "$live/board"
echo "systemd units: $unit, as root, wrote scores.txt and scores.ans in $live/board"

rm "$live/board/scores.txt"
ln -s "$outside/scores.txt" "$live/board/scores.txt"
start "$unit"
[ "$rc" != 0 ] || fail "$unit wrote through $live/board/scores.txt to $outside/scores.txt"
[ "$(systemctl show --property=Result --value "$unit")" = exit-code ] &&
  [ "$(systemctl show --property=ExecMainStatus --value "$unit")" = 1 ] ||
  fail "$unit, refused $outside/scores.txt, did not end with status 1: $(ended "$unit")"
cmp -s "$work/outside.txt" "$outside/scores.txt" || fail "$unit changed $outside/scores.txt"
inputs_unchanged "$unit" "$live/board"
reason=$(said "$unit")
echo "systemd units: $unit refused a scores.txt that links to $outside/scores.txt," \
  "with status 1${reason:+ ($reason)}"

start "$own"
[ "$rc" = 0 ] || fail "$own, as the directory's owner, failed: $(ended "$own")"
wrote_screens "$own" "$live/own"
[ "$(stat -c %u "$live/own/scores.txt")" = 65534 ] || fail "$own did not run as User=65534"
echo "systemd units: $own, with a drop-in's User=, wrote scores.txt and scores.ans in $live/own"
