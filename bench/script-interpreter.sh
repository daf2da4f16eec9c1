#!/usr/bin/env bash
# Times the script interpreter against node's interpreter without its compilers
# (node --jitless) on the same script: a loop of 10 million additions, a recursive fib(25),
# appending to a text 100,000 and 200,000 times, filling and summing an Array of a million, and
# a recursive quicksort of 200,000 numbers in an Array.
# Usage: bench/script-interpreter.sh [BUILD_DIR]   (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cmake --build "$build" --target orvane-script-run >/dev/null
run="$build/bin/orvane-script-run"
script="$root/bench/script/arith.js"
node_run="$root/bench/script/node-run.js"

# Best of three runs of a command; prints its line with the best time.
best() {
  local best_line="" best_ms=""
  for _ in 1 2 3; do
    local line ms
    line=$("$@")
    ms=${line##*ms=}
    if [ -z "$best_ms" ] || awk "BEGIN{exit !($ms < $best_ms)}"; then
      best_ms=$ms best_line=$line
    fi
  done
  echo "$best_line"
}

printf '%-8s %-12s %12s %12s %8s\n' case arg orvane_ms node_jitless_ms ratio
for c in "loop 10000000" "fib 25" "strcat 100000" "strcat 200000" "array 1000000" "sort 200000"; do
  set -- $c
  ours=$(best "$run" "$script" "$1" "$2")
  # node writes a note on its flags to stderr: keep only its result line.
  theirs=$(best node --jitless "$node_run" "$script" "$1" "$2" 2>/dev/null)
  a=${ours##*ms=} b=${theirs##*ms=}
  if [ "${ours%% ms=*}" != "${theirs%% ms=*}" ]; then
    echo "results differ: $ours / $theirs" >&2
    exit 1
  fi
  printf '%-8s %-12s %12s %12s %8s\n' "$1" "$2" "$a" "$b" "$(awk "BEGIN{printf \"%.2f\", $a / $b}")"
  echo "  orvane: $ours" ; echo "  node:   $theirs"
done
