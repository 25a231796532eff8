#!/usr/bin/env bash
# Runs packaging/check_unit_instances.sh where systemd is not running here: boots this
# machine's own systemd in a container of systemd-nspawn, runs the checks there as root, and
# ends as they end. The container's root is a tmpfs, with this machine's /usr and /etc
# read-only and the source tree bound at its own path (the build directory's install script
# names files by their full paths); it has a network of its own and is not registered with
# systemd-machined. What the run leaves on this machine, directories under /run/systemd and
# control groups, goes when this script ends.
#
# Where this script is not root, systemd-nspawn is missing, or the container does not boot so
# far as to start the checks, one line says why no instance runs, and it ends with status 0.
# Usage: packaging/check_units_nspawn.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
# Here the boot, the checks and the power-off take about two seconds. After this many,
# systemd-nspawn is sent SIGTERM, on which it kills the container; if it has not ended 10
# seconds later, it is killed, and the container with it when this script ends.
limit=120
name=packaging/check_units_nspawn.sh
skip() {
  echo "systemd units: no real instance started: systemd is not running here" \
    "(no /run/systemd/system), $*"
  exit 0
}
fail() { echo "$name: $*" >&2; exit 1; }

[ "$(id -u)" = 0 ] || skip "and only root may boot it in a container"
command -v systemd-nspawn >/dev/null ||
  skip "and systemd-nspawn (Debian's systemd-container) is not installed to boot it in a container"

# The source tree and the build directory, at their own paths (for --bind=, where a colon
# would end a path).
escape() { local path=${1//\\/\\\\}; echo "${path//:/\\:}"; }
binds=(--bind="$(escape "$PWD")")
built=$(cd "$build" && pwd) || fail "no build directory $build"
case $built/ in
  "$PWD"/*) ;;
  *) binds+=(--bind="$(escape "$built")") ;;
esac

machine=brellnx-check-$$
runner=
stray=
box=
made=()
cgroups_before=
# Waits for timeout, which runs systemd-nspawn, and sets rc to how it ended. Where it killed
# systemd-nspawn, the container may run on.
finish() {
  rc=0
  wait "$runner" || rc=$?
  runner=
  [ "$rc" != 137 ] || stray=yes
}
cgroups() {
  { find /sys/fs/cgroup -type d \( -name payload -o -name supervisor \) -prune 2>/dev/null || true; } |
    sort
}
cleanup() {
  set +e
  # A signal here ends the run at once: timeout passes SIGTERM on to systemd-nspawn.
  if [ -n "$runner" ]; then
    kill -TERM "$runner" 2>/dev/null
    finish
  fi
  # The control groups that systemd-nspawn made for itself and the container; and if it was
  # killed, what still runs in them, its container, is killed first.
  if [ -n "$cgroups_before" ]; then
    comm -13 "$cgroups_before" <(cgroups) | while read -r cgroup; do
      for _ in {1..20}; do
        [ -n "$stray" ] || break
        pids=$(find "$cgroup" -name cgroup.procs -exec cat {} + 2>/dev/null)
        [ -n "$pids" ] || break
        # shellcheck disable=SC2086 # one process id a word
        kill -KILL $pids 2>/dev/null
        sleep 0.5
      done
      find "$cgroup" -depth -type d -exec rmdir {} + 2>/dev/null ||
        echo "$name: could not remove the control group $cgroup" >&2
    done
    rm -f "$cgroups_before"
  fi
  [ -z "$box" ] || rm -rf --one-file-system "$box"
  rm -rf --one-file-system "/run/systemd/nspawn/propagate/$machine"
  for dir in "${made[@]}"; do rmdir "$dir" 2>/dev/null; done
}
trap cleanup EXIT
trap 'fail "stopped by a signal"' INT TERM HUP

# systemd-nspawn makes /run/systemd/nspawn/propagate/MACHINE, and where /run is no tmpfs, leaves
# it, and it leaves /run/systemd/nspawn-root; those above it and that one go too if they were
# not here before.
for dir in /run/systemd/nspawn/propagate /run/systemd/nspawn /run/systemd/nspawn-root \
  /run/systemd; do
  [ -e "$dir" ] || made+=("$dir")
done
cgroups_before=$(mktemp)
cgroups >"$cgroups_before"

# The container's systemd runs $box/run, which writes into $box what the checks said, on
# standard output and error, and how they ended. It starts with the checks, before
# sockets.target, so it starts the D-Bus socket that systemd-run --wait needs.
box=$(mktemp -d /tmp/brellnx-nspawn.XXXXXX)
q() { printf %q "$1"; }
{
  echo "cd $(q "$PWD")"
  echo 'systemctl start dbus.socket'
  echo "bash packaging/check_unit_instances.sh $(q "$built")" \
    ">$(q "$box/said") 2>$(q "$box/errors") && status=0 || status=\$?"
  echo "echo \"\$status\" >$(q "$box/status")"
} >"$box/run"

# fstab=no and luks=no keep the container from waiting for this machine's disks.
timeout --kill-after=10 "$limit" systemd-nspawn --quiet --directory=/ --volatile=yes \
  --bind-ro=/etc "${binds[@]}" --bind="$box" --private-network \
  --register=no --keep-unit --machine="$machine" --kill-signal=SIGKILL \
  --boot systemd.firstboot=off fstab=no luks=no systemd.run="\"/bin/bash $box/run\"" \
  </dev/null >"$box/console" 2>&1 &
runner=$!
finish
# What the container's console said last.
console() {
  sed -e 's/\x1b\[[0-9;]*[A-Za-z]//g' -e 's/\r//g' "$box/console" | grep -v '^[[:space:]]*$' |
    tail -n "$1"
}

if [ ! -e "$box/said" ]; then
  case $rc in
    124 | 137) why="it did not start the checks within $limit seconds" ;;
    *) why="systemd-nspawn ended with status $rc: $(console 1)" ;;
  esac
  skip "and it could not be booted in a container of systemd-nspawn ($why)"
fi
echo "systemd units: systemd is not running here (no /run/systemd/system): real instances" \
  "start in a container of systemd-nspawn that boots this machine's systemd"
cat "$box/said"
cat "$box/errors" >&2
if [ ! -s "$box/status" ]; then
  case $rc in
    124 | 137) why="did not end within $limit seconds" ;;
    *) why="ended with no status, as systemd-nspawn ended with status $rc" ;;
  esac
  fail "the checks in the container $why; its console last said:
$(console 20)"
fi
status=$(cat "$box/status")
[ "$status" = 0 ] || fail "packaging/check_unit_instances.sh failed in the container (status $status)"
case $rc in
  0) ;;
  124 | 137) echo "$name: the container did not power off within $limit seconds and was killed" >&2 ;;
  *) echo "$name: the container ended with status $rc after the checks passed" >&2 ;;
esac
