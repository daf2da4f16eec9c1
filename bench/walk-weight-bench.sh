#!/bin/bash
# The weights the walk count gives a visit (GWalkCountTraversal's kShapeWeight, kElementsWeight4),
# measured as frame times of three shared worlds drawn by the probe: a fan-out of 2^21 ways down
# through empty groups (a passed group, the unit), 2^16 ways down to a drawn Box (a drawn shape),
# and 2^10 ways down to an IndexedFaceSet of 4,000 coordIndex entries and 2,002 points (a shape's
# size). Prints the time of one of each and its weight in passed nodes.
# usage: walk-weight-bench.sh PROBE   (PROBE = path to build/bin/orvane-probe)
set -e
probe=${1:?path to orvane-probe}
work=${TMPDIR:-/tmp}/orvane-bench; mkdir -p "$work"
fan() {  # fan LEVELS LEAF: LEVELS groups each holding the one before twice, moved apart
  awk -v n="$1" -v leaf="$2" 'BEGIN { print "#VRML V2.0 utf8"
    print "DEF L0 Transform { translation 0 0 -20 children " leaf " }"
    for (i = 1; i <= n; i++)
      printf "DEF L%d Group { children [ USE L%d Transform { translation %g 0 0 children USE L%d } ] }\n",
        i, i - 1, 0.001 * 2 ^ (i % 8), i - 1 }'
}
fan 21 'Group { }' >"$work/weight-groups.wrl"
fan 16 'Shape { appearance Appearance { material Material { } } geometry Box { size 0.01 0.01 0.01 } }' \
  >"$work/weight-boxes.wrl"
ifs=$(awk 'BEGIN { printf "Shape { appearance Appearance { material Material { } } geometry IndexedFaceSet { coord Coordinate { point [ "
  for (i = 0; i <= 1000; i++) printf "%g %g 0, %g %g 0.01, ", i * 0.001, 0, i * 0.001, 0.01
  printf "] } coordIndex [ "
  for (i = 0; i < 1000; i++) printf "%d %d %d -1 ", 2 * i, 2 * i + 1, 2 * i + 3
  printf "] } }" }')
fan 10 "$ifs" >"$work/weight-faces.wrl"
frame() { "$probe" snap "$work/$1.wrl" -o "$work/$1.png" --size 320x240 --frames 3 |
  sed -n 's/.*frame_ms=\([0-9.]*\).*/\1/p'; }
g=$(frame weight-groups); b=$(frame weight-boxes); f=$(frame weight-faces)
awk -v g="$g" -v b="$b" -v f="$f" 'BEGIN {
  # ns each: the groups world makes some 2^23 visits a frame, the others 2^16 boxes, 2^10 faces
  group = g * 1e6 / 2 ^ 23; box = b * 1e6 / 2 ^ 16; face = f * 1e6 / 2 ^ 10
  printf "passed node %.0f ns (frame %s ms)\n", group, g
  printf "drawn box %.0f ns = %.0f passed nodes (frame %s ms)\n", box, box / group, b
  printf "face set of 6,002 list elements %.0f ns: %.2f passed nodes an element past a box (frame %s ms)\n",
    face, (face - box) / group / 6002, f }'
