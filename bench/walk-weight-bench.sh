#!/bin/bash
# The weights the walk count gives a visit (GWalkCountTraversal's kGroupWeight, kShapeWeight,
# kElementWeight, in passed leaf nodes), measured as frame times of four shared worlds drawn by
# the probe: 2,000 uses of a group of 1,000 WorldInfo (a passed leaf), a fan-out of 2^20 ways
# down through groups and transforms (a passed group), 2^15 ways down to a drawn Box (a drawn
# shape), and 2^10 ways down to an IndexedFaceSet of 4,000 coordIndex entries and 2,002 points
# (an element of a geometry's lists). Each world stays under the walk bound, so it is drawn
# whole. Prints the time of one of each and its weight.
# usage: walk-weight-bench.sh PROBE   (PROBE = path to build/bin/orvane-probe)
set -e
probe=${1:?path to orvane-probe}
work=${TMPDIR:-/tmp}/orvane-bench; mkdir -p "$work"
fan() {  # fan LEVELS LEAF: LEVELS groups each holding the one before twice, moved apart
  awk -v n="$1" -v leaf="$2" 'BEGIN { print "#VRML V2.0 utf8"
    print "Switch { whichChoice -1 choice [ DEF L0 Transform { translation 0 0 -20 children " leaf " }"
    for (i = 1; i < n; i++)
      printf "DEF L%d Group { children [ USE L%d Transform { translation %g 0 0 children USE L%d } ] }\n",
        i, i - 1, 0.001 * 2 ^ (i % 8), i - 1
    print "] }"
    printf "Group { children [ USE L%d Transform { translation 0.1 0 0 children USE L%d } ] }\n", n - 1, n - 1 }'
}
awk 'BEGIN { print "#VRML V2.0 utf8"; printf "Switch { whichChoice -1 choice DEF W Group { children ["
  for (i = 0; i < 1000; i++) printf " WorldInfo { }"
  print " ] } }"; printf "Group { children ["; for (i = 0; i < 2000; i++) printf " USE W"; print " ] }" }' \
  >"$work/weight-leaves.wrl"
fan 19 'Group { }' >"$work/weight-groups.wrl"
fan 15 'Shape { appearance Appearance { material Material { } } geometry Box { size 0.01 0.01 0.01 } }' \
  >"$work/weight-boxes.wrl"
ifs=$(awk 'BEGIN { printf "Shape { appearance Appearance { material Material { } } geometry IndexedFaceSet { coord Coordinate { point [ "
  for (i = 0; i <= 1000; i++) printf "%g %g 0, %g %g 0.01, ", i * 0.001, 0, i * 0.001, 0.01
  printf "] } coordIndex [ "
  for (i = 0; i < 1000; i++) printf "%d %d %d -1 ", 2 * i, 2 * i + 1, 2 * i + 3
  printf "] } }" }')
fan 10 "$ifs" >"$work/weight-faces.wrl"
frame() {
  out=$("$probe" snap "$work/$1.wrl" -o "$work/$1.png" --size 320x240 --frames 3)
  case "$out" in *errors=0*) ;; *) echo "walk-weight-bench: $1 was cut: $out" >&2; exit 1 ;; esac
  echo "$out" | sed -n 's/.*frame_ms=\([0-9.]*\).*/\1/p'
}
l=$(frame weight-leaves); g=$(frame weight-groups); b=$(frame weight-boxes); f=$(frame weight-faces)
awk -v l="$l" -v g="$g" -v b="$b" -v f="$f" 'BEGIN {
  # ns each. Leaves: 2,000,000 a frame. Groups: 2^20 ways down, each through a group and a
  # transform per level on average (2^21 visits). Boxes 2^15, faces 2^10 (less a box each).
  leaf = l * 1e6 / 2000000; group = g * 1e6 / 2 ^ 21; box = b * 1e6 / 2 ^ 15
  elem = (f * 1e6 / 2 ^ 10 - box) / 6002
  printf "passed leaf %.0f ns (frame %s ms)\n", leaf, l
  printf "passed group %.0f ns = %.1f leaves (frame %s ms)\n", group, group / leaf, g
  printf "drawn box %.0f ns = %.0f leaves (frame %s ms)\n", box, box / leaf, b
  printf "geometry list element %.1f ns = %.1f leaves (frame %s ms)\n", elem, elem / leaf, f }'
