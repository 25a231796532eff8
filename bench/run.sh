#!/usr/bin/env bash
# `make bench`: every benchmark of brellnx in one run, printed on standard output as one
# Markdown table, each figure beside its goal, with the date, the commit and the machine;
# what it is doing meanwhile goes to standard error. Each row is measured with LANG=C and
# with a UTF-8 LANG, for the build the .deb ships and for the static tarball's program, each
# a stripped copy of its build's brellnx as the package and the tarball strip it:
# - a whole run and --check on tests/golden/full, against bench/floor.c, and the peak memory
#   of the run against the floor's;
# - each hostile shape against `dd bs=512` reading the same file;
# - how long a stop takes to end a run or a check that reads without end or waits.
# A pair of commands is timed in turn by bench_alternate, a stop by bench_stop. A run that
# fails, or a shape that brellnx refuses, ends the benchmark: it would measure nothing.
#
# Usage: bench/run.sh DEB_BUILD STATIC_BUILD [RUNS]
#   DEB_BUILD    the default preset's build, with bench_floor, bench_alternate and bench_stop
#   STATIC_BUILD the static-x86_64 preset's build
#   RUNS         pairs for a whole run and a check (1000); a shape of 100 MB takes RUNS/100
#                pairs, the largest score file RUNS/10 and a stop RUNS/50 tries, at least 5
# The table is left in DEB_BUILD/bench.md too, to paste into docs/BENCHMARKS.md.
set -euo pipefail
fail() { echo "bench/run.sh: $*" >&2; exit 1; }
say() { echo "bench: $*" >&2; }
deb=$(realpath "${1:?give the default preset\'s build directory}")
static=$(realpath "${2:?give the static-x86_64 preset\'s build directory}")
runs=${3:-1000}
[[ $runs =~ ^[1-9][0-9]*$ ]] || fail "RUNS must be a whole number above 0, not '$runs'"
at_least_5() { echo $(($1 > 5 ? $1 : 5)); }
large_pairs=$(at_least_5 $((runs / 100)))
small_pairs=$(at_least_5 $((runs / 10)))
tries=$(at_least_5 $((runs / 50)))
here=$(cd "$(dirname "$0")/.." && pwd)
golden=$here/tests/golden/full
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
started=$SECONDS
load=$(cut -d' ' -f1 /proc/loadavg)
cached() { sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt"; }

for tool in bench_floor bench_alternate bench_stop; do
  [[ -x $deb/$tool ]] || fail "no $deb/$tool: build it first (make bench does)"
done
[[ $(cached "$static" BRELLNX_STATIC) == ON ]] || fail "$static is no static build"
declare -A program=([deb]=$work/deb/brellnx [static]=$work/static/brellnx)
mkdir "$work/deb" "$work/static"
for build in deb static; do
  directory=$deb
  [[ $build == static ]] && directory=$static
  strip=$(cached "$directory" CMAKE_STRIP)
  "${strip:-strip}" -o "${program[$build]}" "$directory/brellnx"
done

# The locale comes from LANG alone: no LC_ variable may override it.
unset LANGUAGE "${!LC_@}"
locales=$(locale -a)
utf8=$(grep -i -m1 -E '^c\.utf-?8$' <<<"$locales" || grep -i -m1 -E '\.utf-?8$' <<<"$locales" ||
  true)
[[ -n $utf8 ]] || fail "no UTF-8 locale is installed (locale -a lists none)"
langs=(C "$utf8")

# The table's rows, filled as the figures come in: the figure, the build, a cell per LANG,
# the goal and whether the medians meet it.
rows=()
row() {
  local line="|" field
  for field in "$@"; do line+=" $field |"; done
  rows+=("$line")
}

# "yes" when every value given after the limit is at most the limit, else "no".
meets() {
  awk -v limit="$1" '{ for (i = 1; i <= NF; ++i) if ($i + 0 > limit + 0) over = 1 }
    END { print over ? "no" : "yes" }' <<<"${*:2}"
}

# Prints a cell from one line of bench_alternate ("time A B RATIO P10 P90" or "peak ..."):
# the median ratio, its 10th to 90th percentile, and each side's median.
cell() {
  awk '{
    if ($1 == "peak") sides = sprintf("%.0f / %.0f kB", $2, $3)
    else if ($3 >= 10000) sides = sprintf("%.1f / %.1f ms", $2 / 1000, $3 / 1000)
    else sides = sprintf("%.0f / %.0f µs", $2, $3)
    printf "%.2f (%.2f–%.2f); %s\n", $4, $5, $6, sides
  }' <<<"$1"
}
ratio() { awk '{ print $4 }' <<<"$1"; }

# Runs once more each command of a pair that bench_alternate gave up on (-- A... -- B...),
# with its standard error shown this time, so that the failure says why.
say_why() {
  local directory=$1 lang=$2 word command=()
  shift 3
  for word in "$@" --; do
    if [[ $word == -- ]]; then
      (cd "$directory" && LANG=$lang "${command[@]}" </dev/null >/dev/null) || true
      command=()
    else
      command+=("$word")
    fi
  done
}

# Times command A against command B (the arguments after the first --, then after the second)
# in directory $1 for $2 pairs under each LANG; sets the arrays times and peaks to
# bench_alternate's two lines for each.
alternate() {
  local directory=$1 pairs=$2 i output
  shift 2
  times=() peaks=()
  for i in 0 1; do
    output=$(cd "$directory" && LANG=${langs[i]} "$deb/bench_alternate" "$pairs" "$@") || {
      say_why "$directory" "${langs[i]}" "$@"
      fail "a run failed (above), in $directory with LANG=${langs[i]}: $*"
    }
    times[i]=$(grep '^time ' <<<"$output")
    peaks[i]=$(grep '^peak ' <<<"$output")
  done
}

# A fresh directory $work/inputs holding the golden inputs.
fresh() {
  rm -rf "$work/inputs"
  mkdir "$work/inputs"
  cp "$golden/brellnx.cfg" "$golden/brellnx.dat" "$work/inputs"
}

# Each build, under each LANG, writes exactly the golden screens.
for build in deb static; do
  for lang in "${langs[@]}"; do
    fresh
    (cd "$work/inputs" && LANG=$lang "${program[$build]}" </dev/null >/dev/null 2>&1) ||
      fail "$build's brellnx failed on $golden with LANG=$lang"
    for screen in scores.txt scores.ans; do
      cmp "$work/inputs/$screen" "$golden/$screen" >&2 ||
        fail "$build's brellnx wrote another $screen than $golden's with LANG=$lang"
    done
  done
done

declare -A run_goal=([deb]=1.10 [static]=1.05)
for build in deb static; do
  say "a whole run and a check of $build's brellnx against the floor, $runs pairs each"
  fresh
  alternate "$work/inputs" "$runs" -- "${program[$build]}" -- "$deb/bench_floor"
  run_times=("${times[@]}") run_peaks=("${peaks[@]}")
  alternate "$work/inputs" "$runs" -- "${program[$build]}" --check -- "$deb/bench_floor"
  row "whole run / C floor" "$build" "$(cell "${run_times[0]}")" "$(cell "${run_times[1]}")" \
    "at most ${run_goal[$build]}" \
    "$(meets "${run_goal[$build]}" "$(ratio "${run_times[0]}")" "$(ratio "${run_times[1]}")")"
  row "\`--check\` / C floor" "$build" "$(cell "${times[0]}")" "$(cell "${times[1]}")" none —
  if [[ $build == deb ]]; then
    row "peak memory, run / floor's" "$build" "$(cell "${run_peaks[0]}")" \
      "$(cell "${run_peaks[1]}")" "at most 1.40 with LANG=C" \
      "$(meets 1.40 "$(ratio "${run_peaks[0]}")")"
  else
    row "peak memory, run / floor's" "$build" "$(cell "${run_peaks[0]}")" \
      "$(cell "${run_peaks[1]}")" none —
  fi
done

# A hostile shape: $1 names it in the table, $2 is the input it replaces (brellnx.cfg or
# brellnx.dat), $3 the goal, $4 the pairs, and the command after them writes the file's new
# content. Both builds must accept it (status 0), and are timed against dd reading the same
# file.
hostile() {
  local name=$1 file=$2 goal=$3 pairs=$4 build
  shift 4
  fresh
  "$@" >"$work/inputs/$file"
  for build in deb static; do
    say "$name, $build's brellnx against dd bs=512, $pairs pairs"
    alternate "$work/inputs" "$pairs" -- "${program[$build]}" -- \
      dd "if=$file" of=/dev/null bs=512 status=none
    row "$name / \`dd bs=512\`" "$build" "$(cell "${times[0]}")" "$(cell "${times[1]}")" \
      "at most $goal" "$(meets "$goal" "$(ratio "${times[0]}")" "$(ratio "${times[1]}")")"
  done
}
# 100 MB (10^8 bytes) of the byte $1 before item 1 of the golden configuration, "Board".
configuration_after() {
  head -c 100000000 /dev/zero | tr '\0' "$1"
  printf 'Board\r\n'
  tail -n +2 "$golden/brellnx.cfg"
}
# A team line 1 of 100 MB of NUL bytes, then the golden score file's other lines.
nul_team_line() {
  head -c 100000000 /dev/zero
  printf '\r\n'
  tail -n +2 "$golden/brellnx.dat"
}
# The largest score file brellnx accepts: 24 team lines of the longest line a read takes,
# 32,766 characters, each followed by a score line, all ending CR LF.
largest_scores() {
  local team
  for team in {A..X}; do
    head -c 32766 /dev/zero | tr '\0' "$team"
    printf '\r\n21\r\n'
  done
}
hostile "100 MB of LF as configuration item 1" brellnx.cfg 0.80 "$large_pairs" \
  configuration_after '\n'
hostile "100 MB of spaces as configuration item 1" brellnx.cfg 0.80 "$large_pairs" \
  configuration_after ' '
hostile "100 MB of NUL bytes as configuration item 1" brellnx.cfg 0.80 "$large_pairs" \
  configuration_after '\0'
hostile "100 MB of NUL bytes as team line 1" brellnx.dat 0.80 "$large_pairs" nul_team_line
hostile "largest accepted score file (24 team lines of 32,766 characters)" brellnx.dat 1.0 \
  "$small_pairs" largest_scores

# How long a stop takes to end a run or a check of each build that reads brellnx.cfg or
# brellnx.dat without end (/dev/zero, a sparse file of 8 GB) or waits to open it (a FIFO that
# nobody writes).
for made in zero sparse fifo; do
  for file in brellnx.cfg brellnx.dat; do
    fresh
    rm "$work/inputs/$file"
    case $made in
      zero) ln -s /dev/zero "$work/inputs/$file"; input="/dev/zero as $file" ;;
      sparse) truncate -s 8G "$work/inputs/$file"; input="8 GB sparse $file" ;;
      fifo) mkfifo "$work/inputs/$file"; input="$file a FIFO nobody writes" ;;
    esac
    for build in deb static; do
      for as in run check; do
        arguments=()
        [[ $as == check ]] && arguments=(--check)
        say "stop of a $as of $build's brellnx, $input, $tries tries under each LANG"
        cells=() figures=()
        for lang in "${langs[@]}"; do
          output=$(cd "$work/inputs" &&
            LANG=$lang "$deb/bench_stop" "$tries" -- "${program[$build]}" "${arguments[@]}") ||
            fail "a stop failed (above), $input, LANG=$lang"
          read -r _ median longest <<<"$output"
          cells+=("$median / $longest ms")
          figures+=("$(awk -v m="$median" -v l="$longest" 'BEGIN { print m / 1, l / 100 }')")
        done
        row "stop latency, median / longest: $as, $input" "$build" "${cells[@]}" \
          "at most 1 ms / 100 ms" "$(meets 1 "${figures[@]}")"
      done
    done
  done
done

commit=$(git -C "$here" rev-parse --short HEAD 2>/dev/null || echo "none (no git checkout)")
git -C "$here" diff --quiet HEAD 2>/dev/null || commit+=" with uncommitted changes"
cpu=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)
{
  cat <<TABLE
\`make bench\` of $(date -u +%F) (UTC), commit $commit, BENCH_RUNS=$runs, in $((SECONDS - started)) s.
Machine: $(nproc) × $cpu, $(uname -sr), $(getconf GNU_LIBC_VERSION).
Load average: $load at the start, $(cut -d' ' -f1 /proc/loadavg) at the end.

Builds: **deb** is \`build/default/brellnx\` stripped, as the .deb installs it; **static** is
\`build/static-x86_64/brellnx\` stripped, as the tarball holds it. The floor is the default
preset's \`bench_floor\`. A whole run and a check are $runs pairs, a shape of 100 MB
$large_pairs pairs, the largest score file $small_pairs pairs, a stop row $tries tries (SIGINT,
SIGTERM, SIGHUP in turn). A ratio cell is the median of the
pairs' ratios, their 10th–90th percentile in brackets, then the medians of brellnx and of
what it is measured against. Peak memory is each child's \`ru_maxrss\`, started by fork and
exec from \`bench_alternate\`. "met" compares the medians with the goal.

| figure | build | LANG=C | LANG=$utf8 | goal | met |
|---|---|---|---|---|---|
TABLE
  printf '%s\n' "${rows[@]}"
} | tee "$deb/bench.md"
