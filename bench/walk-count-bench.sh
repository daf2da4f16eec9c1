#!/bin/bash
# Cost of counting the walks of a world (done once per change of its structure) beside the walks
# themselves, on two grids of one USE'd box: 500 rows of one USE'd row of 1,000 (few nodes, 2.5
# million visits a walk), and 200,000 boxes each under a Transform of its own (as many nodes as
# visits, the count's worst case). Samples one snap of each with perf (call graphs from DWARF) and
# prints the share of the samples in the count, the registration, the box measures and the frames.
# usage: walk-count-bench.sh PROBE   (PROBE = path to build/bin/orvane-probe)
set -e
probe=${1:?path to orvane-probe}
command -v perf >/dev/null || { echo "walk-count-bench: needs perf" >&2; exit 2; }
work=${TMPDIR:-/tmp}/orvane-bench; mkdir -p "$work"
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
