#!/usr/bin/env bash
# Runs real instances of the service that `make install` leaves, where systemd runs here and
# starts units (as root), in directories of another user's. As root, an instance must write
# the screens that a plain run writes, readable by everyone, and leave brellnx.cfg and
# brellnx.dat as they were; a scores.txt that links to a file outside its directory must be
# refused, with status 1, and that file stay as it was. With a drop-in's User=, an instance
# must write the screens as that user. Elsewhere one line says why no instance runs.
# Usage: packaging/check_unit_instances.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
work=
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
  rm -rf ${work:+"$work"} ${live:+"$live"}
}
trap cleanup EXIT
fail() { echo "packaging/check_unit_instances.sh: $*" >&2; exit 1; }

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

# Not under /tmp or /var/tmp, which the instance has its own of. The boards' directories and
# their files belong to nobody (65534), as a sysop's belong to the sysop.
live=$(mktemp -d /var/lib/brellnx-check.XXXXXX)
chmod 755 "$live"
cmake --install "$build" --prefix "$live/prefix" >/dev/null

# The screens that a run outside any sandbox writes from the sample files.
work=$(mktemp -d)
mkdir "$work/plain"
cp examples/brellnx.cfg examples/brellnx.dat "$work/plain"
(cd "$work/plain" && "$live/prefix/bin/brellnx" >/dev/null) ||
  fail "brellnx, run plainly, failed on the sample files"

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
    { [ -f "$2/$screen" ] && [ ! -L "$2/$screen" ]; } || fail "$1 wrote no $2/$screen"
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
{ [ "$(systemctl show --property=Result --value "$unit")" = exit-code ] &&
  [ "$(systemctl show --property=ExecMainStatus --value "$unit")" = 1 ]; } ||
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
