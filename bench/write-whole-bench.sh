#!/bin/bash
# The scene writer on a world of many uses: a group of one WorldInfo and 14,000,000 USEs of it (an
# 84 MB file) and a DEF LAST after the group, written in each classic and XML encoding by the
# probe. Prints per encoding the exit status, the seconds, how many uses and LASTs the output
# holds (all of them, and one), and the probe's read line of the output.
# usage: write-whole-bench.sh PROBE [USES]   (PROBE = path to build/bin/orvane-probe)
set -e
probe=${1:?path to orvane-probe}
uses=${2:-14000000}
work=${TMPDIR:-/tmp}/orvane-bench; mkdir -p "$work"
world=$work/write-whole-uses.wrl
awk -v n="$uses" 'BEGIN { print "#VRML V2.0 utf8"; print "Group { children [ DEF A WorldInfo { }"
  for (i = 0; i < n; i++) print "USE A"
  print "] }"; print "DEF LAST Transform { }" }' >"$world"
for encoding in vrml97 x3dv x3d; do
  out=$work/write-whole-out.$encoding
  start=$(date +%s.%N)
  set +e
  "$probe" write --encoding "$encoding" "$world" -o "$out"
  status=$?
  set -e
  end=$(date +%s.%N)
  if [ "$encoding" = x3d ]; then
    written=$(grep -o 'USE=.A.' "$out" | wc -l); last=$(grep -c 'DEF=.LAST.' "$out" || true)
  else
    written=$(grep -c '^[[:space:]]*USE A$' "$out" || true); last=$(grep -c 'DEF LAST' "$out" || true)
  fi
  printf '%s: exit %d  %.1f s  uses %d of %d  LAST %d\n' "$encoding" "$status" \
    "$(echo "$end - $start" | bc)" "$written" "$uses" "$last"
  "$probe" read "$out" | sed 's/^/  /'
  rm -f "$out"
done
rm -f "$world"
