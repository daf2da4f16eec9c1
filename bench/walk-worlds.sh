#!/bin/bash
# Writes the large valid worlds and the fan-outs the walk bound is measured on into DIR:
#   grid-N        N Transforms each holding a USE of one of two shared box Shapes (the last tenth red)
#   columns-N     N boxes, each its own Shape and Box, the Appearance shared by column (two, alternating)
#   stadium-N     N seats of four boxes, seat, row and section each a shared group
#   forest-N      N trees, each an LOD of three shared levels (12 cylinders, 4 cones, one box), far away
#   parents-N     one node under N parents
#   fan-L         L levels, each two USEs of the one before, of a drawn box
#   hidden-L      the same in a Switch's hidden choice, beside a red box
# usage: walk-worlds.sh DIR
set -e
dir=${1:?folder}; mkdir -p "$dir"
green='Appearance { material Material { diffuseColor 0 0 0 emissiveColor 0 1 0 } }'
red='Appearance { material Material { diffuseColor 0 0 0 emissiveColor 1 0 0 } }'
view='Viewpoint { position 0 0 900 }'
grid() {
  awk -v n="$1" -v g="$green" -v r="$red" -v view="$view" 'BEGIN { print "#VRML V2.0 utf8"; print view
    print "Switch { whichChoice -1 choice [ DEF G Shape { appearance " g " geometry Box { size 0.8 0.8 0.8 } }"
    print "DEF R Shape { appearance " r " geometry Box { size 0.8 0.8 0.8 } } ] }"
    w = int(sqrt(n)); if (w < 1) w = 1
    for (i = 0; i < n; i++)
      printf "Transform { translation %d %d 0 children USE %s }\n", i % w - w / 2, int(i / w) - n / w / 2,
        (i >= n - n / 10 ? "R" : "G") }' >"$dir/grid-$1.wrl"
}
columns() {
  awk -v n="$1" -v g="$green" -v r="$red" -v view="$view" 'BEGIN { print "#VRML V2.0 utf8"; print view
    print "Switch { whichChoice -1 choice [ Shape { appearance DEF A " g " } Shape { appearance DEF B " r " } ] }"
    w = int(sqrt(n))
    for (i = 0; i < n; i++)
      printf "Transform { translation %d %d 0 children Shape { appearance USE %s geometry Box { size 0.8 0.8 0.8 } } }\n",
        i % w - w / 2, int(i / w) - n / w / 2, i % 2 ? "B" : "A" }' >"$dir/columns-$1.wrl"
}
stadium() {  # seats = 40 a row x 25 rows a section x sections
  awk -v n="$1" -v g="$green" -v view="$view" 'BEGIN { print "#VRML V2.0 utf8"; print view
    print "Switch { whichChoice -1 choice [ DEF Seat Group { children ["
    print "Shape { appearance DEF Look " g " geometry Box { size 0.8 0.1 0.8 } }"
    print "Transform { translation 0 0.4 -0.4 children Shape { appearance USE Look geometry Box { size 0.8 0.8 0.1 } } }"
    print "Transform { translation -0.35 -0.25 0 children Shape { appearance USE Look geometry Box { size 0.1 0.5 0.1 } } }"
    print "Transform { translation 0.35 -0.25 0 children Shape { appearance USE Look geometry Box { size 0.1 0.5 0.1 } } } ] }"
    print "DEF Row Group { children ["
    for (i = 0; i < 40; i++) printf "Transform { translation %d 0 0 children USE Seat }\n", i
    print "] } DEF Section Group { children ["
    for (i = 0; i < 25; i++) printf "Transform { translation 0 %d %d children USE Row }\n", i, -i
    print "] } ] }"
    s = n / 1000
    for (i = 0; i < s; i++) printf "Transform { translation %d %d 0 children USE Section }\n", i % 10 * 44 - 220, int(i / 10) * 28 - 100 }' \
    >"$dir/stadium-$1.wrl"
}
forest() {
  awk -v n="$1" -v g="$green" 'BEGIN { print "#VRML V2.0 utf8"; print "Viewpoint { position 0 50 2000 }"
    print "Switch { whichChoice -1 choice [ DEF Near Group { children ["
    for (i = 0; i < 12; i++) printf "Transform { translation 0 %g 0 children Shape { appearance DEF Bark " g " geometry Cylinder { radius 0.2 height 1 } } }\n", i * 0.5
    for (i = 0; i < 4; i++) printf "Transform { translation 0 %d 0 children Shape { appearance USE Bark geometry Cone { bottomRadius 2 height 2 } } }\n", 6 + i
    print "Shape { appearance USE Bark geometry Box { size 0.5 0.5 0.5 } } ] }"
    print "DEF Mid Group { children [ Shape { appearance USE Bark geometry Cylinder { radius 0.2 height 6 } }"
    print "Transform { translation 0 7 0 children Shape { appearance USE Bark geometry Cone { bottomRadius 2 height 4 } } } ] }"
    print "DEF Far Transform { translation 0 4 0 children Shape { appearance USE Bark geometry Box { size 3 8 3 } } } ] }"
    w = int(sqrt(n))
    for (i = 0; i < n; i++)
      printf "Transform { translation %d 0 %d children LOD { range [ 50 200 ] level [ USE Near USE Mid USE Far ] } }\n",
        (i % w - w / 2) * 6, -int(i / w) * 6 }' >"$dir/forest-$1.wrl"
}
parents() {
  awk -v n="$1" 'BEGIN { print "#VRML V2.0 utf8"; print "Switch { whichChoice -1 choice DEF W WorldInfo { } }"
    for (i = 0; i < n; i++) print "Group { children USE W }" }' >"$dir/parents-$1.wrl"
}
fan() {  # fan LEVELS [hidden]
  awk -v n="$1" -v hidden="$2" -v r="$red" 'BEGIN { print "#VRML V2.0 utf8"
    if (hidden) print "Switch { whichChoice -1 choice ["
    print "DEF A0 Transform { translation 0.001 0 0 children Shape { appearance " r " geometry Box { size 0.01 0.01 0.01 } } }"
    for (i = 1; i <= n; i++) printf "DEF A%d Group { children [ USE A%d USE A%d ] }\n", i, i - 1, i - 1
    if (hidden) print "] }"
    if (hidden) print "Transform { translation 0 0 -10 children Shape { appearance " r " geometry Box { } } }" }' \
    >"$dir/${2:-fan}-$1.wrl"
}
for n in 100000 400000; do grid $n; done
columns 120000
for n in 40000 60000; do stadium $n; done
forest 10000
for n in 100000 400000; do parents $n; done
fan 20; fan 60; fan 40 hidden
