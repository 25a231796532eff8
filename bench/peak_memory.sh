#!/usr/bin/env bash
# Peak memory of brellnx on hostile inputs, each at a small and a large size: the two figures
# should be the same, since no read keeps more than 32,766 characters. Needs GNU time
# (/usr/bin/time, Debian's package "time"). Usage: bench/peak_memory.sh [path/to/brellnx]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
brellnx=$(realpath "${1:-$here/build/default/brellnx}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rest=$'spare\r\nscores.txt\r\nscores.ans\r\nWeek 14\r\n'
data=$'Lions\r\n21\r\nTigers\r\n14\r\n'

# Runs brellnx in $work/run; prints the peak resident set size in kB and the exit status.
measure() {
  local label=$1 size=$2
  local status
  status=$(cd "$work/run" || exit
    /usr/bin/time -f '%M' -o "$work/rss" "$brellnx" >/dev/null 2>"$work/err" </dev/null
    echo $?)
  printf '%-40s %12s  peak %6s kB  status %s\n' "$label" "$size" "$(tail -1 "$work/rss")" "$status"
}

fresh() { rm -rf "$work/run"; mkdir "$work/run"; }

line_feeds() {  # a configuration item of $1 MB of line feeds, fed through a FIFO
  fresh
  printf '%s' "$data" >"$work/run/brellnx.dat"
  mkfifo "$work/run/brellnx.cfg"
  { head -c "$(($1 * 1048576))" /dev/zero | tr '\0' '\n'; printf 'Board,%s' "$rest"; } \
    >"$work/run/brellnx.cfg" &
  measure "item of line feeds" "$1 MB"
  wait
}

nuls() {  # $1 million NUL bytes in an item
  fresh
  { printf 'Bo'; head -c "$(($1 * 1000000))" /dev/zero; printf 'ard\r\n%s' "$rest"; } \
    >"$work/run/brellnx.cfg"
  printf '%s' "$data" >"$work/run/brellnx.dat"
  measure "NUL bytes in an item" "$1 M"
}

long_line() {  # a data line of $1 MB
  fresh
  printf 'Board\r\n%s' "$rest" >"$work/run/brellnx.cfg"
  { head -c "$(($1 * 1000000))" /dev/zero | tr '\0' 'x'; printf '\r\n%s' "$data"; } \
    >"$work/run/brellnx.dat"
  measure "data line" "$1 MB"
}

many_lines() {  # a data file of $1 thousand lines
  fresh
  printf 'Board\r\n%s' "$rest" >"$work/run/brellnx.cfg"
  seq -f 'Team %g' "$(($1 * 1000))" | sed 's/$/\r/' >"$work/run/brellnx.dat"
  measure "data lines" "$1 k lines"
}

echo "brellnx: $brellnx"
line_feeds 100; line_feeds 1024
nuls 1; nuls 10
long_line 1; long_line 10
many_lines 100; many_lines 1000
