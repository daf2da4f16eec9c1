#!/bin/bash
# The weights the walk count gives a visit (GWalkCountTraversal's kGroupWeight, kShapeWeight,
# kSphereWeight, kConeWeight, kCharacterWeight, kElementsPerWeight, kPointWeight, in passed leaf
# nodes), beside frame times of shared worlds drawn by the probe: 2,000 uses of a group of 1,000
# WorldInfo (a passed leaf), a fan-out of 2^20 ways down through groups and transforms (a passed
# group), and fan-outs down to drawn boxes, spheres, cones, cylinders, texts of 3 and 20
# characters, point sets of 1,000 points, line sets of 1,000 lines and face sets of 1,000 faces.
# Each world stays under the walk bound, so it is drawn whole. Prints what one of each costs in
# passed leaves, the weight the count gives it, and their ratio (the count's prediction of a
# frame over the frame's time); then the same for the large worlds of walk-worlds.sh.
# usage: walk-weight-bench.sh PROBE   (PROBE = path to build/bin/orvane-probe)
#
# Figures on this machine (a quiet run; the machine is shared and a busy one moves each ratio by
# up to a half):
#   passed leaf 13.2 ns
#   one of each     leaves  weight  ratio      a frame of        ms  predicted  ratio
#   passed group         8       5   0.64      grid-400000      694        577   0.83
#   drawn boxes        157     104   0.66      columns-120000   625        173   0.28
#   drawn spheres      434     404   0.93      stadium-60000    400        351   0.88
#   drawn cones        210     204   0.97      forest-10000      59        459   7.74
#   drawn cylinders    248     204   0.82
#   drawn text3        896     764   0.85
#   drawn text20      4458    4504   1.01
#   drawn points      4862    4105   0.84
#   drawn lines       2444    2105   0.86
#   drawn faces       3976    3106   0.78
# A shape that changes the appearance applied and holds a geometry of its own (the columns)
# costs some three times a shared one; the forest, seen from far, draws its lightest level while
# the count weighs its heaviest.
set -e
probe=${1:?path to orvane-probe}
here=$(cd "$(dirname "$0")" && pwd)
work=${TMPDIR:-/tmp}/orvane-bench; mkdir -p "$work"
weight() {  # a constant of the count
  sed -n "s/.*constexpr int64_t $1 = \([0-9]*\);.*/\1/p" "$here/../src/player/GWalkCountTraversal.h"
}
weights="G=$(weight kGroupWeight) S=$(weight kShapeWeight) SP=$(weight kSphereWeight)
  C=$(weight kConeWeight) CH=$(weight kCharacterWeight) E=$(weight kElementsPerWeight)
  P=$(weight kPointWeight)"
fan() {  # fan LEVELS LEAF: LEVELS groups each holding the one before twice, moved apart
  awk -v n="$1" -v leaf="$2" 'BEGIN { print "#VRML V2.0 utf8"
    print "Switch { whichChoice -1 choice [ DEF L0 Transform { translation 0 0 -20 children " leaf " }"
    for (i = 1; i < n; i++)
      printf "DEF L%d Group { children [ USE L%d Transform { translation %g 0 0 children USE L%d } ] }\n",
        i, i - 1, 0.001 * 2 ^ (i % 8), i - 1
    print "] }"
    printf "Group { children [ USE L%d Transform { translation 0.1 0 0 children USE L%d } ] }\n", n - 1, n - 1 }'
}
app='appearance Appearance { material Material { } }'
lit='appearance Appearance { material Material { emissiveColor 1 1 1 } }'
awk 'BEGIN { print "#VRML V2.0 utf8"; printf "Switch { whichChoice -1 choice DEF W Group { children ["
  for (i = 0; i < 1000; i++) printf " WorldInfo { }"
  print " ] } }"; printf "Group { children ["; for (i = 0; i < 2000; i++) printf " USE W"; print " ] }" }' \
  >"$work/weight-leaves.wrl"
fan 19 'Group { }' >"$work/weight-groups.wrl"
fan 15 "Shape { $app geometry Box { size 0.01 0.01 0.01 } }" >"$work/weight-boxes.wrl"
fan 14 "Shape { $app geometry Sphere { radius 0.01 } }" >"$work/weight-spheres.wrl"
fan 14 "Shape { $app geometry Cone { bottomRadius 0.01 height 0.01 } }" >"$work/weight-cones.wrl"
fan 14 "Shape { $app geometry Cylinder { radius 0.01 height 0.01 } }" >"$work/weight-cylinders.wrl"
fan 13 "Shape { $app geometry Text { string \"abc\" fontStyle FontStyle { size 0.01 } } }" \
  >"$work/weight-text3.wrl"
fan 13 "Shape { $app geometry Text { string [ \"abcdefghij\" \"klmnopqrst\" ] fontStyle FontStyle { size 0.01 } } }" \
  >"$work/weight-text20.wrl"
fan 10 "$(awk -v lit="$lit" 'BEGIN { printf "Shape { " lit " geometry PointSet { coord Coordinate { point [ "
  for (i = 0; i < 1000; i++) printf "%g 0 0, ", i * 0.00001; printf "] } } }" }')" >"$work/weight-points.wrl"
fan 10 "$(awk -v lit="$lit" 'BEGIN { printf "Shape { " lit " geometry IndexedLineSet { coord Coordinate { point [ "
  for (i = 0; i <= 1000; i++) printf "%g 0 0, ", i * 0.00001; printf "] } coordIndex [ "
  for (i = 0; i < 1000; i++) printf "%d %d -1 ", i, i + 1; printf "] } }" }')" >"$work/weight-lines.wrl"
fan 10 "$(awk -v app="$app" 'BEGIN { printf "Shape { " app " geometry IndexedFaceSet { coord Coordinate { point [ "
  for (i = 0; i <= 1000; i++) printf "%g %g 0, %g %g 0.01, ", i * 0.001, 0, i * 0.001, 0.01
  printf "] } coordIndex [ "
  for (i = 0; i < 1000; i++) printf "%d %d %d -1 ", 2 * i, 2 * i + 1, 2 * i + 3
  printf "] } }" }')" >"$work/weight-faces.wrl"
"$here/walk-worlds.sh" "$work/worlds" >/dev/null
frame() {  # frame WORLD SIZE: the median frame of three
  out=$("$probe" snap "$1" -o "$work/weight.png" --size "$2" --frames 3)
  case "$out" in *errors=0*) ;; *) echo "walk-weight-bench: $1 was cut: $out" >&2; exit 1 ;; esac
  echo "$out" | sed -n 's/.*frame_ms=\([0-9.]*\).*/\1/p'
}
results=""
for w in leaves groups boxes spheres cones cylinders text3 text20 points lines faces; do
  results="$results $w=$(frame "$work/weight-$w.wrl" 320x240)"
done
for w in grid-400000 columns-120000 stadium-60000 forest-10000; do
  results="$results $w=$(frame "$work/worlds/$w.wrl" 200x150)"
done
echo "$weights $results" | tr ' ' '\n' | awk -F= '
  NF == 2 { t[$1] = $2 }
  END {
    G = t["G"]; S = t["S"]; SP = t["SP"]; C = t["C"]; CH = t["CH"]; E = t["E"]; P = t["P"]
    leaf = t["leaves"] * 1e6 / 2000000  # ns
    # 2^L ways down to a leaf, through a group and (on half the ways) a transform per level.
    group = t["groups"] * 1e6 / 2 ^ 21 / leaf
    way = group * 1.5  # what the levels above one leaf cost, in leaves
    printf "passed leaf %.1f ns (frame %s ms)\n", leaf, t["leaves"]
    printf "%-22s %9s %9s %6s\n", "one of each", "leaves", "weight", "ratio"
    row("passed group", group, G)
    # Shapes: a Shape, an Appearance and a Material passed, and the geometry drawn.
    n = split("boxes 15 0 spheres 14 1 cones 14 2 cylinders 14 2 text3 13 3 text20 13 4 points 10 5 lines 10 6 faces 10 7", a, " ")
    for (i = 1; i <= n; i += 3) {
      cost = t[a[i]] * 1e6 / 2 ^ a[i + 1] / leaf - way
      k = a[i + 2]
      w = 1 + S + 3 + (k == 1 ? SP : k == 2 ? C : k == 3 ? 3 * CH : k == 4 ? 20 * CH : 0)
      if (k == 5) w += 1000 * P + 1
      if (k == 6) w += int(1001 / E) + int(3000 / E) + 1
      if (k == 7) w += int(2002 / E) + int(4000 / E) + 1
      row("drawn " a[i], cost, w)
    }
    # The large worlds, per frame (the count weighs an LOD by its heaviest level: the forest,
    # seen from far, draws its lightest).
    box = G + 1 + S + 3
    printf "%-22s %9s %9s %6s\n", "a frame of", "ms", "predicted", "ratio"
    big("grid-400000", 400000 * box)
    big("columns-120000", 120000 * box)
    big("stadium-60000", 60 * (G + 25 * (G + G + 40 * (G + G + 4 * (1 + S + 3) + 3 * G))))
    big("forest-10000", 10000 * (3 * G + 16 * (G + 1 + S + 3 + C) + 1 + S + 3 + G))
  }
  function row(name, cost, w) { printf "%-22s %9.0f %9d %6.2f\n", name, cost, w, w / cost }
  function big(name, work) { ms = work * leaf / 1e6; printf "%-22s %9.0f %9.0f %6.2f\n", name, t[name], ms, ms / t[name] }'
