#!/usr/bin/env bash
# How long a stop takes to end a run and a check, from the signal to the process's end, for
# inputs that never make the run wait (/dev/zero, a huge sparse file) and for one that always
# does (a FIFO that nobody writes). Prints the median and the longest of RUNS tries, in ms.
# Usage: bench/stop_latency.sh BUILD_DIR [RUNS]
set -euo pipefail
build=$(realpath "${1:?give the build directory}")
runs=${2:-20}
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

now() { date +%s%N; }

# Sets up $work/dir with input $1 (brellnx.cfg or brellnx.dat) made into $2.
prepare() {
  rm -rf "$work/dir"
  mkdir "$work/dir"
  cp "$here/tests/golden/full/brellnx.cfg" "$here/tests/golden/full/brellnx.dat" "$work/dir"
  rm "$work/dir/$1"
  case $2 in
    zero) ln -s /dev/zero "$work/dir/$1" ;;
    sparse) truncate -s 8G "$work/dir/$1" ;;
    fifo) mkfifo "$work/dir/$1" ;;
  esac
}

# One try: the milliseconds from signal $1 to the end of a run with arguments $2...
once() {
  local signal=$1 pid start
  shift
  # A background job of a script starts with SIGINT ignored: the program gets it back.
  (cd "$work/dir" && exec env --default-signal=INT,TERM,HUP "$build/brellnx" "$@" \
    </dev/null >/dev/null 2>&1) &
  pid=$!
  sleep 0.3
  start=$(now)
  kill "-$signal" "$pid"
  wait "$pid" 2>/dev/null || true
  echo $((($(now) - start) / 1000000))
}

printf '%-12s %-6s %-5s %-8s %s\n' input as signal "median" "longest (ms)"
for made in zero sparse fifo; do
  for file in brellnx.cfg brellnx.dat; do
    prepare "$file" "$made"
    for as in run check; do
      arguments=()
      [[ $as == check ]] && arguments=(--check)
      for signal in INT TERM HUP; do
        times=$(for ((i = 0; i < runs; ++i)); do once "$signal" "${arguments[@]}"; done | sort -n)
        median=$(sed -n "$(((runs + 1) / 2))p" <<<"$times")
        printf '%-12s %-6s %-5s %-8s %s\n' "$made:${file#brellnx.}" "$as" "$signal" "$median" \
          "$(tail -n1 <<<"$times")"
      done
    done
  done
done
