#!/bin/bash
# Drawing cost of the spatial groups against a plain Group: 10,000 boxes in a 22x22x21 block, wrapped
# in Group, BspGroup, TreeGroup or OctTree, with the viewer at the block's centre ("in") or outside
# seeing all of it ("out"). A spatial group that can cull nothing should cost no more than the Group.
# usage: spatial-bench.sh PROBE [PROBE2] [RUNS]   (PROBE = path to build/bin/orvane-probe)
# Runs pinned to one CPU (CPU, default 3), the probes alternating; prints the median frame_ms of RUNS
# runs (default 5) of 30 frames at 640x480, and the load average. Pick a CPU no other job is pinned
# to: sharing one halves every figure at random.
set -e
a=${1:?path to orvane-probe}; b=${2:-}; runs=${3:-5}; cpu=${CPU:-3}
work=${TMPDIR:-/tmp}/orvane-bench; mkdir -p "$work"
python3 - "$work" <<'PY'
import os, sys
work = sys.argv[1]
boxes = []
for i in range(10000):
    x, y, z = i % 22, (i // 22) % 22, i // 484
    boxes.append("Transform { translation %d %d %d children Shape { appearance USE A geometry Box { size 1 1 1 } } }\n"
                 % (x * 3 - 31, y * 3 - 31, z * 3 - 30))
body = "".join(boxes)
views = {"in": "Viewpoint { position 0.5 0.5 0.5 }\n", "out": "Viewpoint { position 0 0 140 }\n"}
for kind in ("Group", "BspGroup", "TreeGroup", "OctTree"):
    for view, vp in views.items():
        path = os.path.join(work, "spatial-%s-%s.wrl" % (kind, view))
        if not os.path.exists(path):
            with open(path, "w") as f:
                f.write("#VRML V2.0 utf8\nNavigationInfo { headlight TRUE }\n" + vp)
                f.write("Shape { appearance DEF A Appearance { material Material { diffuseColor 0.8 0.5 0.2 } } }\n")
                f.write("%s { children [\n%s] }\n" % (kind, body))
PY
ms() { taskset -c "$cpu" "$1" snap "$2" -o "$work/spatial.png" --size 640x480 --frames 30 2>/dev/null | sed -n 's/.* frame_ms=\([0-9.]*\).*/\1/p'; }
median() { sort -n | awk '{v[NR]=$1} END{print (NR%2 ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2)}'; }
# Each run measures every world in turn (and both probes on each), so that the group kinds are
# compared under the same load, not under the load of different minutes.
declare -A ra rb
for r in $(seq "$runs"); do
  for kind in Group BspGroup TreeGroup OctTree; do
    for view in in out; do
      w=$work/spatial-$kind-$view.wrl
      ra[$kind-$view]+="$(ms "$a" "$w") "
      [ -n "$b" ] && rb[$kind-$view]+="$(ms "$b" "$w") "
    done
  done
done
printf "%-10s %-4s %10s %10s\n" group view "${a##*/}" "${b:+second}"
for kind in Group BspGroup TreeGroup OctTree; do
  for view in in out; do
    ma=$(printf '%s\n' ${ra[$kind-$view]} | median)
    mb=$([ -n "$b" ] && printf '%s\n' ${rb[$kind-$view]} | median || true)
    printf "%-10s %-4s %10s %10s\n" "$kind" "$view" "$ma" "$mb"
  done
done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
