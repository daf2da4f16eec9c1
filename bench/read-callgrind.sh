#!/bin/bash
# Reading work in instructions (valgrind --tool=callgrind), steadier than times on a busy machine:
# for each world, the instructions of the read itself (ReadVrmlFile, file opened to scene built)
# by `orvane-probe read`, beside those of the plain pass over the same bytes (read/plain-pass.cpp,
# its whole run) and, when BEFORE names an earlier probe, the earlier build's read.
# The worlds are read-bench.sh's, smaller (a tenth, so that a run under valgrind stays short): the
# numeric world and its X3D XML copy, the world of small nodes with DEF, USE, strings and ROUTEs,
# and the world of PROTO instances whose bodies use IS; with LOAD=1 also the load of the PROTO
# world by `orvane-probe snap` (read, scene set up and first walks), in instructions of the whole run.
# usage: [BEFORE=OTHER-PROBE] [LOAD=1] read-callgrind.sh PROBE [SHAPES] [NODES] [INSTANCES]
#        (defaults 200 shapes of 20 x 20 points, 6,000 nodes, 15,000 instances)
set -e
probe=${1:?path to orvane-probe}; shapes=${2:-200}; nodes=${3:-6000}; instances=${4:-15000}
before=${BEFORE:-}
here=$(cd "$(dirname "$0")" && pwd); shared=${ORVANE_SHARED:-$here/../../shared}
work=${TMPDIR:-/tmp}/orvane-bench; mkdir -p "$work"
world=$work/world-$shapes-20.wrl
[ -s "$world" ] || python3 "$shared/bench/genworld.py" "$world" "$shapes" 20
xml=${world%.wrl}.x3d
[ -s "$xml" ] || "$probe" write --encoding x3d "$world" -o "$xml"
names=$work/names-$nodes.wrl; protos=$work/protos-$instances.wrl
[ -s "$names" ] || python3 "$here/read/genwords.py" names "$names" "$nodes"
[ -s "$protos" ] || python3 "$here/read/genwords.py" protos "$protos" "$instances"
plain=$work/plain-pass
if [ ! -x "$plain" ] || [ "$here/read/plain-pass.cpp" -nt "$plain" ]; then
  g++ -O2 -std=c++17 "$here/read/plain-pass.cpp" -o "$plain"
fi
out=$work/callgrind.out
total() {  # COMMAND...: the instructions of the whole run
  valgrind --tool=callgrind --callgrind-out-file="$out" "$@" >/dev/null 2>&1
  callgrind_annotate "$out" 2>/dev/null | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1; exit }'
}
readpart() {  # PROBE FILE: the instructions inside ReadVrmlFile
  valgrind --tool=callgrind --callgrind-out-file="$out" "$1" read "$2" >/dev/null 2>&1
  callgrind_annotate --inclusive=yes "$out" 2>/dev/null |
    awk '/:ReadVrmlFile\(/ { gsub(",", "", $1); print $1; exit }'
}
printf "%-24s %14s %14s %14s %10s %10s\n" world plain orvane before orvane/plain before/after
for f in "$world" "$xml" "$names" "$protos"; do
  p=$(total "$plain" "$f"); o=$(readpart "$probe" "$f"); b=""
  [ -n "$before" ] && b=$(readpart "$before" "$f")
  awk -v n="$(basename "$f")" -v p="$p" -v o="$o" -v b="$b" 'BEGIN {
    printf "%-24s %14d %14d %14s %10.2f %10s\n", n, p, o, b, o / p, b == "" ? "" : sprintf("%.2f", b / o) }'
done
if [ -n "${LOAD:-}" ]; then
  o=$(total "$probe" snap "$protos" -o "$work/load.png" --size 16x16); b=""
  [ -n "$before" ] && b=$(total "$before" snap "$protos" -o "$work/load.png" --size 16x16)
  awk -v n="load $(basename "$protos")" -v o="$o" -v b="$b" 'BEGIN {
    printf "%-24s %14s %14d %14s %10s %10s\n", n, "", o, b, "", b == "" ? "" : sprintf("%.2f", b / o) }'
fi
