#!/bin/bash
# Reading and letting go of worlds where one node has many owners: N Shapes whose geometry is
# one shared Box (USE B), for N = 100,000 and 400,000. The probe reads each world and releases
# it; a list of owners that moved at every removal made the release quadratic in N. Prints the
# seconds of each run and the probe's read line.
# usage: owner-teardown-bench.sh PROBE   (PROBE = path to build/bin/orvane-probe)
set -e
probe=${1:?path to orvane-probe}
work=${TMPDIR:-/tmp}/orvane-bench; mkdir -p "$work"
for n in 100000 400000; do
  world=$work/owners-$n.wrl
  awk -v n="$n" 'BEGIN { print "#VRML V2.0 utf8"; print "Group { children [ Shape { geometry DEF B Box { } }"
    for (i = 1; i < n; i++) print "Shape { geometry USE B }"
    print "] }" }' >"$world"
  start=$(date +%s.%N)
  line=$("$probe" read "$world")
  end=$(date +%s.%N)
  printf '%d owners: %.2f s  %s\n' "$n" "$(echo "$end - $start" | bc)" "$line"
  rm -f "$world"
done
