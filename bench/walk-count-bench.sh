#!/bin/bash
# Cost of counting the walks of a world (done once per change of its structure) beside the walks
# themselves, on two grids of one USE'd box: 500 rows of one USE'd row of 1,000 (few nodes, 2.5
# million visits a walk), and 200,000 boxes each under a Transform of its own (as many nodes as
# visits, the count's worst case). Samples one snap of each with perf (call graphs from DWARF) and
# prints the share of the samples in the count, the registration, the box measures and the frames.
# Then the loads of the large valid worlds of bench/walk-worlds.sh (one node under 400,000
# parents, the 400,000-box grid, 120,000 boxes in columns, the stadium, the forest) and of the
# fan-outs it cuts, the median of three snaps each, beside an earlier build when BEFORE names its
# probe.
# usage: walk-count-bench.sh PROBE [BEFORE]   (PROBE = path to build/bin/orvane-probe)
#
# Figures on this machine (shared, busy: load 4-10 on 15 cores), median of three, beside
# 2725778 (before the walk guard's table) as BEFORE:
#                          load now / before    first frame now / before
#   parents-400000          1369 / 1172 ms         117 / 111 ms
#   grid-400000             2687 / 3176 ms        1440 / 1403 ms
#   columns-120000          1636 / 1569 ms        1719 / 1935 ms
#   stadium-60000           1173 / 1094 ms         781 / 755 ms
#   forest-10000            1022 / 988 ms          146 / 136 ms
#   fan-20 (cut now)         380 / 8550 ms         814 / 5968 ms
#   hidden-40 (cut)          937 / 973 ms           13 / 12 ms
#   fan-60-million.wrl.gz   3613 / 6952 ms         746 / 10023 ms
# In CPU time (perf stat -r 3, snap --size 16x16): parents-400000 2165 / 1804 ms, grid-400000
# 9218 / 9058 ms; the table holds some 150 bytes for each node counted.
set -e
probe=${1:?path to orvane-probe}
before=$2
here=$(cd "$(dirname "$0")" && pwd)
work=${TMPDIR:-/tmp}/orvane-bench; mkdir -p "$work"
"$here/walk-worlds.sh" "$work/worlds"
# The 2^60 fan-outs gzipped beside a million more nodes each held once.
awk 'BEGIN { print "#VRML V2.0 utf8"; print "Switch { whichChoice -1 choice [ Group { children ["
  for (i = 0; i < 1000000; i++) print "WorldInfo { }"
  print "] } ] }"
  print "DEF A0 Transform { translation 0.001 0 0 children Shape { geometry Box { size 0.01 0.01 0.01 } } }"
  for (i = 1; i <= 60; i++) printf "DEF A%d Group { children [ USE A%d USE A%d ] }\n", i, i - 1, i - 1 }' |
  gzip >"$work/worlds/fan-60-million.wrl.gz"
load() {  # load PROBE WORLD: the median load_ms and first_frame_ms of three snaps, and the errors
  for i in 1 2 3; do
    timeout 120 "$1" snap "$work/worlds/$2" -o "$work/load.png" --size 200x150 2>/dev/null | grep '^OK\|^FAIL' ||
      echo "KILLED"
  done | awk '{ for (i = 1; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] }
              l[NR] = v["load_ms"] + 0; f[NR] = v["first_frame_ms"] + 0; e = v["errors"]; k = k || /KILLED/ }
              function mid(a) { return a[1] > a[2] ? (a[2] > a[3] ? a[2] : (a[1] > a[3] ? a[3] : a[1])) \
                                                   : (a[1] > a[3] ? a[1] : (a[2] > a[3] ? a[3] : a[2])) }
              END { if (k) print "killed at 120 s"
                    else printf "load %5d ms  first frame %5d ms  errors %s", mid(l), mid(f), e }'
}
echo "loads (median of three):"
for world in parents-400000.wrl grid-400000.wrl columns-120000.wrl stadium-60000.wrl forest-10000.wrl \
    fan-20.wrl hidden-40.wrl fan-60-million.wrl.gz; do
  printf "  %-22s now    %s\n" "$world" "$(load "$probe" "$world")"
  [ -n "$before" ] && printf "  %-22s before %s\n" "" "$(load "$before" "$world")"
done
command -v perf >/dev/null || { echo "walk-count-bench: the count's share needs perf" >&2; exit 0; }
box='DEF B Shape { appearance Appearance { material Material { } } geometry Box { size 0.5 0.5 0.5 } }'
awk -v box="$box" 'BEGIN { print "#VRML V2.0 utf8"; print "Switch { whichChoice -1 choice [ " box
  print "DEF Row Group { children ["
  for (i = 0; i < 1000; i++) printf "Transform { translation %d 0 0 children USE B }\n", i
  print "] } ] }"
  for (j = 0; j < 500; j++) printf "Transform { translation -500 %d -800 children USE Row }\n", j - 250 }' \
  >"$work/walk-grid-rows.wrl"
awk -v box="$box" 'BEGIN { print "#VRML V2.0 utf8"; print "Switch { whichChoice -1 choice [ " box " ] }"
  for (j = 0; j < 200000; j++)
    printf "Transform { translation %d %d -800 children USE B }\n", j % 500 - 250, int(j / 500) - 200 }' \
  >"$work/walk-grid-flat.wrl"
for world in walk-grid-rows walk-grid-flat; do
  perf record -q --call-graph dwarf -F 1000 -o "$work/$world.perf" \
    "$probe" snap "$work/$world.wrl" -o "$work/$world.png" --size 16x16 >/dev/null 2>&1
  echo "$world:"
  perf report -i "$work/$world.perf" --children --stdio -g none --percent-limit 0 2>/dev/null |
    awk '/GWorldLoading::CountWalks$/ { c = $1 } /GWorldLoading::CollectSceneInfo$/ { r = $1 }
         /GPlayer::UpdateBoundingBox$/ { b = $1 } /GFrameDrawing::Draw$/ { d = $1 }
         END { printf "  count %s  registration %s  box measures %s  frames %s\n",
               c ? c : "0%", r ? r : "0%", b ? b : "0%", d ? d : "0%" }'
done
