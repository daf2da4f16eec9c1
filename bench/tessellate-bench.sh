#!/bin/bash
# Cost of non-convex faces (IndexedFaceSet convex FALSE) of many corners: spikes (many edges open
# across the tessellator's sweep, and an outline that turns back at every corner), a thin band
# (few of either), a comb of teeth side by side along x and the same comb turned 90° (an outline
# that turns back at every tooth), and a random face that crosses itself everywhere, at several
# sizes. A face the tessellator takes should cost about a second at most,
# the largest below the bound included; past it, and for faces crossing themselves past 128
# corners, the face is fanned at once.
# usage: tessellate-bench.sh PROBE   (PROBE = path to build/bin/orvane-probe)
# Prints the probe's load_ms and first_frame_ms per world (the face is tessellated for the first
# frame; a fanned face shows as a drop in it) and the load average.
set -e
probe=${1:?path to orvane-probe}
work=${TMPDIR:-/tmp}/orvane-bench; mkdir -p "$work"
python3 - "$work" <<'PY'
import math, os, random, sys
work = sys.argv[1]
def spikes(n):
    return [((1.0 if i % 2 == 0 else 0.6) * math.cos(2 * math.pi * i / n),
             (1.0 if i % 2 == 0 else 0.6) * math.sin(2 * math.pi * i / n)) for i in range(n)]
def band(n):
    h = n // 2
    out = [(math.cos(1.8 * math.pi * k / h), math.sin(1.8 * math.pi * k / h)) for k in range(h)]
    return out + [(0.7 * math.cos(1.8 * math.pi * k / h), 0.7 * math.sin(1.8 * math.pi * k / h))
                  for k in reversed(range(n - h))]
def comb(n, turned=False):
    teeth, pitch = (n - 2) // 4, 0.001
    out = [(0.0, -0.05), (teeth * pitch, -0.05)]
    for k in reversed(range(teeth)):
        left, right = k * pitch, k * pitch + pitch / 2
        out += [(right, 0.0), (right, 1.0), (left, 1.0), (left, 0.0)]
    return [(-y, x) for x, y in out] if turned else out
def crossing(n):
    r = random.Random(7)
    return [(r.random(), r.random()) for _ in range(n)]
shapes = {"spikes": spikes, "band": band, "comb": comb, "combturned": lambda n: comb(n, True),
          "crossing": crossing}
sizes = {"spikes": [5000, 5500, 6000, 20000, 40000], "band": [50000, 100000, 125000, 140000],
         "comb": [4002, 7802, 8202, 20002, 60002], "combturned": [4002, 7402, 7802, 60002],
         "crossing": [128, 256, 1000, 4000]}
for name, make in shapes.items():
    for n in sizes[name]:
        path = os.path.join(work, "tess-%s-%d.wrl" % (name, n))
        if os.path.exists(path):
            continue
        p = make(n)
        with open(path, "w") as f:
            f.write("#VRML V2.0 utf8\nViewpoint { position 0 0 4 }\n")
            f.write("Shape { geometry IndexedFaceSet { convex FALSE solid FALSE\n")
            f.write(" coord Coordinate { point [\n")
            f.write(",\n".join("%.6f %.6f 0" % q for q in p))
            f.write("] }\n coordIndex [ " + " ".join(map(str, range(n))) + " -1 ] } }\n")
PY
printf "%-10s %8s %10s %16s\n" face corners load_ms first_frame_ms
for name in spikes band comb combturned crossing; do
  for n in $(cd "$work" && ls tess-$name-*.wrl | sed 's/.*-\([0-9]*\)\.wrl/\1/' | sort -n); do
    line=$("$probe" snap "$work/tess-$name-$n.wrl" -o "$work/tess.png" --size 320x240 || true)
    load=$(sed -n 's/.* load_ms=\([0-9.]*\).*/\1/p' <<<"$line")
    first=$(sed -n 's/.* first_frame_ms=\([0-9.]*\).*/\1/p' <<<"$line")
    printf "%-10s %8s %10s %16s\n" "$name" "$n" "$load" "$first"
  done
done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
