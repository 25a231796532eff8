#!/usr/bin/env bash
# The benchmarks behind `make bench`: a whole run against the floor (bench/floor.c), the
# reader's scan of a long configuration item against dd, and the peak memory of each as the
# input grows. Each pair of commands is timed in turn by bench_alternate.
# Usage: bench/run.sh BUILD_DIR [RUNS]
set -euo pipefail
build=$(realpath "${1:?give the build directory}")
runs=${2:-1000}
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
alternate=$build/bench_alternate
rest=$'spare\r\nscores.txt\r\nscores.ans\r\nWeek 14\r\n'

# Prints the field after "median" or "peak" of line A or B of bench_alternate's output.
field() { awk -v row="$2" -v name="$3" '$1 == row { for (i = 1; i < NF; ++i) if ($i == name) print $(i + 1) }' "$1"; }
ratio() { awk '/median ratio/ { print $NF }' "$1"; }

echo "== a whole run against the floor, $runs pairs"
mkdir "$work/run"
cp "$here/tests/golden/full/brellnx.cfg" "$here/tests/golden/full/brellnx.dat" "$work/run"
(cd "$work/run" && "$alternate" "$runs" -- "$build/brellnx" -- "$build/bench_floor") |
  tee "$work/whole"
cmp -s "$work/run/scores.ans" "$here/tests/golden/full/scores.ans"

scan() {  # a configuration item of $1 MB of line feeds, against dd on the same file
  mkdir "$work/scan$1"
  { head -c "$(($1 * 1000000))" /dev/zero | tr '\0' '\n'; printf 'Board,%s' "$rest"; } \
    >"$work/scan$1/brellnx.cfg"
  cp "$here/tests/golden/full/brellnx.dat" "$work/scan$1"
  echo "== the reader's scan of $1 MB of line feeds against dd bs=512, $2 pairs"
  (cd "$work/scan$1" && "$alternate" "$2" -- "$build/brellnx" -- \
    dd if=brellnx.cfg of=/dev/null bs=512 status=none) | tee "$work/scan$1.out"
}
scan 10 20
scan 100 20

cat <<REPORT

== summary
whole run:   brellnx $(field "$work/whole" A median) us, floor $(field "$work/whole" B median) us, median ratio $(ratio "$work/whole") (goal: at most 1.10)
reader scan: brellnx $(field "$work/scan100.out" A median) us, dd $(field "$work/scan100.out" B median) us, median ratio $(ratio "$work/scan100.out") (goal: at most 1.20)
peak memory: whole run brellnx $(field "$work/whole" A peak) kB, floor $(field "$work/whole" B peak) kB
             scan of 10 MB brellnx $(field "$work/scan10.out" A peak) kB, dd $(field "$work/scan10.out" B peak) kB
             scan of 100 MB brellnx $(field "$work/scan100.out" A peak) kB, dd $(field "$work/scan100.out" B peak) kB
REPORT
