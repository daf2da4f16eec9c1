#!/bin/bash
# Costly faces of many geometries in one world, which share the tessellator's budget of the
# world's first frame (about two seconds) and then a frame's (about a second): 100 face sets of
# one star of 4,000 corners each (their own points, 10.7 MB), 200 of one comb of 2,002 corners and
# 6 of one comb of 12,002. The first frame tessellates what fits its share and fans the rest; the
# frames after tessellate what was fanned, so that a few seconds of world time later every face
# is drawn as the tessellator makes it.
# usage: costly-faces-bench.sh PROBE [REFPROBE]   (PROBE = path to build/bin/orvane-probe)
# Prints the probe's load_ms and first_frame_ms per world, for the first frame (--time 0) and
# after 5 s of world time (--time 5), and how many pixels of the two pictures differ. With
# REFPROBE (a probe whose budgets never run out), how many pixels of each differ from its picture
# at --time 0, in which every face is tessellated.
set -e
probe=${1:?path to orvane-probe}
ref=${2:-}
work=${TMPDIR:-/tmp}/orvane-bench; mkdir -p "$work"
python3 - "$work" <<'PY'
import math, os, sys
work = sys.argv[1]
def star(n):
    return [((1.0 if i % 2 == 0 else 0.6) * math.cos(2 * math.pi * i / n),
             (1.0 if i % 2 == 0 else 0.6) * math.sin(2 * math.pi * i / n)) for i in range(n)]
def comb(n):
    teeth, pitch = (n - 2) // 4, 1.0 / ((n - 2) // 4)
    out = [(0.0, -0.05), (teeth * pitch, -0.05)]
    for k in reversed(range(teeth)):
        left, right = k * pitch, k * pitch + pitch / 2
        out += [(right, 0.0), (right, 1.0), (left, 1.0), (left, 0.0)]
    return [(x - 0.5, y - 0.5) for x, y in out]
def grid(path, contour, count, size):
    # count face sets in a square grid of cells of 2.2 units, each with its own points.
    if os.path.exists(path):
        return
    side = math.ceil(math.sqrt(count))
    points = ",\n".join("%.6f %.6f 0" % (size * x, size * y) for x, y in contour)
    index = " ".join(str(i) for i in range(len(contour))) + " -1"
    with open(path, "w") as f:
        f.write("#VRML V2.0 utf8\nViewpoint { position 0 0 %.1f }\n" % (2.8 * side))
        for k in range(count):
            x, y = (k % side - (side - 1) / 2) * 2.2, ((side - 1) / 2 - k // side) * 2.2
            f.write("Transform { translation %.2f %.2f 0 children Shape { appearance Appearance"
                    " { material Material { } } geometry IndexedFaceSet { convex FALSE solid FALSE"
                    "\n coord Coordinate { point [\n%s] }\n coordIndex [ %s ] } } }\n"
                    % (x, y, points, index))
grid(os.path.join(work, "costly-stars100-4000.wrl"), star(4000), 100, 1.0)
grid(os.path.join(work, "costly-combs200-2002.wrl"), comb(2002), 200, 2.0)
grid(os.path.join(work, "costly-combs6-12002.wrl"), comb(12002), 6, 2.0)
PY
differ() {
    python3 - "$1" "$2" <<'PY'
import importlib.util, os, sys
here = os.path.dirname(os.path.abspath(sys.argv[0])) if sys.argv[0] != "-" else "."
for shared in (os.environ.get("ORVANE_SHARED", ""), "../shared", "../../shared", "/work/shared"):
    if shared and os.path.isfile(os.path.join(shared, "bench", "snap-compare.py")):
        break
spec = importlib.util.spec_from_file_location("sc", os.path.join(shared, "bench", "snap-compare.py"))
sc = importlib.util.module_from_spec(spec); spec.loader.exec_module(sc)
(w, h, a), (_, _, b) = sc.read_png(sys.argv[1]), sc.read_png(sys.argv[2])
print(sum(1 for i in range(0, len(a), 3) if a[i:i + 3] != b[i:i + 3]))
PY
}
for world in "$work"/costly-*.wrl; do
    name=$(basename "$world" .wrl)
    echo "$name time 0: $("$probe" snap "$world" -o "$work/$name-0.png" --size 320x240)"
    echo "$name time 5: $("$probe" snap "$world" -o "$work/$name-5.png" --size 320x240 --time 5)"
    echo "$name pixels differing between time 0 and time 5: $(differ "$work/$name-0.png" "$work/$name-5.png")"
    if [ -n "$ref" ]; then
        "$ref" snap "$world" -o "$work/$name-ref.png" --size 320x240 > /dev/null
        echo "$name pixels differing from every face tessellated: time 0 $(differ "$work/$name-0.png" "$work/$name-ref.png"), time 5 $(differ "$work/$name-5.png" "$work/$name-ref.png")"
    fi
done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
