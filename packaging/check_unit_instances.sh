#!/usr/bin/env bash
# Runs real instances of the service that `make install` leaves, where systemd runs here and
# starts units (as root), in directories of another user's. As root, an instance must write
# the screens that a plain run writes, readable by everyone, and leave brellnx.cfg and
# brellnx.dat as they were; a scores.txt that links to a file outside its directory must be
# refused, with status 1, and that file stay as it was. With a drop-in's User=, an instance
# must write the screens as that user. Then the path unit, started as the README says, with
# the timer that it brings: a brellnx.dat saved during a run, after the run read it, must reach
# the screens by the timer's next run (a test-only drop-in makes the run slow and the timer's
# period a few seconds), where the path unit alone misses it. Elsewhere one line says why no
# instance runs.
# Usage: packaging/check_unit_instances.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
work=
live=
template=
unit=
own=
# The units and drop-ins that this script puts under /run/systemd/system, and the units it
# starts there, to stop.
placed=()
started=()
cleanup() {
  if [ -n "$template" ]; then
    [ "${#started[@]}" = 0 ] || systemctl disable --runtime --now "${started[@]}" 2>/dev/null || true
    systemctl reset-failed ${unit:+"$unit"} ${own:+"$own"} "${started[@]}" 2>/dev/null || true
    rm -rf "/run/systemd/system/$template" "${placed[@]}"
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
placed+=("/run/systemd/system/$own.d")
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

# An edit during a run. systemd starts the path unit's service for a save of brellnx.dat, but
# not again for a save made while the service runs. The shipped path unit brings the timer,
# whose next run must write the last save. Test-only drop-ins give the timer a period of a few
# seconds, and the service a tail of a few seconds after brellnx ends (ExecStartPost=), so
# that a save there comes after the run read brellnx.dat and before the service ends. Beside
# it, a copy of the path unit that brings no timer shows what the pairing mends.
period=3
slow=2
# The screens must show the last save within one period after it, and the run it starts: a
# generous bound, as a timer may be late on a busy machine.
bound=$((period + slow + 5))
prefix=${template%@.service}
for kind in path timer; do
  placed+=("/run/systemd/system/$prefix@.$kind")
  cp "$live/prefix/lib/systemd/system/brellnx@.$kind" "/run/systemd/system/$prefix@.$kind"
done
placed+=("/run/systemd/system/$prefix@.timer.d")
mkdir "/run/systemd/system/$prefix@.timer.d"
printf '[Timer]\nOnCalendar=\nOnActiveSec=%s\nOnUnitActiveSec=%s\nAccuracySec=1s\n' \
  "$period" "$period" >"/run/systemd/system/$prefix@.timer.d/period.conf"
# The path unit alone: the shipped one without what brings the timer, starting the same service.
placed+=("/run/systemd/system/$prefix-alone@.path")
sed -e '/^Wants=/d' -e '/^PropagatesStopTo=/d' -e "s/^\[Path\]\$/&\nUnit=$prefix@%i.service/" \
  "/run/systemd/system/$prefix@.path" >"/run/systemd/system/$prefix-alone@.path"

# The two versions of brellnx.dat that the check saves, and the screens that a plain run
# writes from each.
for version in first last; do
  mkdir "$work/$version"
  cp examples/brellnx.cfg "$work/$version"
done
sed '2s/^[0-9]*/30/' examples/brellnx.dat >"$work/first/brellnx.dat"
sed '2s/^[0-9]*/33/' examples/brellnx.dat >"$work/last/brellnx.dat"
for version in first last; do
  (cd "$work/$version" && "$live/prefix/bin/brellnx" >/dev/null) ||
    fail "brellnx, run plainly, failed on the $version version of brellnx.dat"
done
cmp -s "$work/first/scores.txt" "$work/last/scores.txt" &&
  fail "the two versions of brellnx.dat give the same screens"

board "$live/paired"
board "$live/alone"
paired=$(instance "$live/paired")
alone=$(instance "$live/alone")
for service in "$paired" "$alone"; do
  placed+=("/run/systemd/system/$service.d")
  mkdir "/run/systemd/system/$service.d"
  printf '[Service]\nExecStartPost=sleep %s\n' "$slow" >"/run/systemd/system/$service.d/slow.conf"
done
paired_path=${paired%.service}.path
alone_path=$prefix-alone@${alone#"$prefix"@}
alone_path=${alone_path%.service}.path
systemctl daemon-reload
started+=("$paired_path")
systemctl enable --runtime --now --quiet "$paired_path" ||
  fail "systemctl enable --now $paired_path failed"
[ "$(systemctl is-active "${paired_path%.path}.timer")" = active ] ||
  fail "systemctl enable --now $paired_path did not start ${paired_path%.path}.timer"
started+=("$alone_path")
systemctl start "$alone_path" || fail "systemctl start $alone_path failed"

# Directory $1 shows the screens that a plain run writes from the $2 version.
shows() { cmp -s "$work/$2/scores.txt" "$1/scores.txt" && cmp -s "$work/$2/scores.ans" "$1/scores.ans"; }
# Saves the $2 version of brellnx.dat in directory $1, in place, as an editor may.
save() { cat "$work/$2/brellnx.dat" >"$1/brellnx.dat"; }
# Waits until directory $1 shows the $2 version, for at most $3 seconds; fails if it does not.
await() {
  local until=$((SECONDS + $3))
  until shows "$1" "$2"; do
    [ "$SECONDS" -lt "$until" ] || return 1
    sleep 0.1
  done
}

# The first save starts each path unit's run. Once brellnx has written its screens, the run
# is in its tail, and there the last save comes.
save "$live/paired" first
save "$live/alone" first
for which in paired alone; do
  await "$live/$which" first "$bound" ||
    fail "the $which path unit's run did not write the first save within $bound seconds"
done
saved=$EPOCHREALTIME
save "$live/paired" last
save "$live/alone" last
for service in "$paired" "$alone"; do
  [ "$(systemctl is-active "$service")" = activating ] ||
    fail "$service ended before the last save, which then came after the run: lengthen its tail"
done

await "$live/paired" last "$bound" ||
  fail "with the shipped units, a save during a run did not reach the screens within $bound" \
    "seconds (a timer period of $period seconds)"
took=$(awk -v from="$saved" -v to="$EPOCHREALTIME" 'BEGIN { printf "%.1f", to - from }')
echo "systemd units: $paired_path, with the timer it starts (a period of $period seconds" \
  "here), wrote a brellnx.dat saved during a run $took seconds after the save"

# By now the path unit alone would have shown the last save, had it not missed it.
until=$((SECONDS + bound))
until [ "$(systemctl is-active "$alone")" != activating ] &&
  awk -v from="$saved" -v to="$EPOCHREALTIME" -v p="$period" -v t="$slow" \
    'BEGIN { exit !(to - from > p + t) }'; do
  [ "$SECONDS" -lt "$until" ] || fail "$alone did not end within $bound seconds"
  sleep 0.1
done
if shows "$live/alone" first; then
  echo "systemd units: $alone_path, the path unit alone, missed the same save: its screens" \
    "still show the version before it"
else
  echo "systemd units: $alone_path, the path unit alone, wrote the same save too: this" \
    "systemd starts the service again for a save made while it runs"
fi

systemctl disable --runtime --now --quiet "$paired_path" ||
  fail "systemctl disable --now $paired_path failed"
[ "$(systemctl is-active "${paired_path%.path}.timer")" = inactive ] ||
  fail "systemctl disable --now $paired_path left ${paired_path%.path}.timer running"
