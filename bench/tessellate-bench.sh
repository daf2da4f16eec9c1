#!/bin/bash
# Cost of non-convex faces (IndexedFaceSet convex FALSE) of many corners: spikes (many edges open
# across the tessellator's sweep, and an outline that turns back at every corner), a thin band
# (few of either, though its corners written to six decimals turn back here and there where the
# band runs across the sweep), a comb of teeth side by side along x and the same comb turned 90°
# (an outline that turns back at every tooth), a square plate of k × k square holes reached by
# zero-width bridges (one contour: a face set's faces have no holes of their own), a coastline (a
# smooth outline with a little noise), a band wound as a spiral (of 40 turns and of 400), a comb
# whose teeth vary in length, and a random face that crosses itself everywhere, at sizes about the
# bound; then faces of one node together: a comb of 15,002 corners listed 16 times (about a second
# of it is tessellated, the rest fanned) and one star of 128 corners listed 100,000 times, a mesh
# of ordinary concave faces (tessellated whole); then faces of many nodes in one world: the comb
# in 16 face sets (about two seconds of them tessellated while the world loads, the rest fanned)
# and 100 face sets of 1,000 such stars (tessellated whole). A face the tessellator takes should cost about a
# second at most, the largest below the bound included (the comb along the sweep and the band
# are the dearest classes there; stars, coastlines, plates and the turned comb stay well under);
# past it, and for faces crossing themselves past 128 corners, the face is fanned at once.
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
def plate(k):
    cell = 1.0 / k
    def hole(i, j):  # clockwise
        x, y, h = i * cell + cell / 4, j * cell + cell / 4, cell / 2
        return [(x, y), (x, y + h), (x + h, y + h), (x + h, y)]
    out = [(0, 0), (1, 0), (1, 1), (0, 1)]
    for j in reversed(range(k)):
        y = j * cell + cell / 4
        out.append((0, y))
        for i in range(k):
            out += hole(i, j) + [hole(i, j)[0]]
        out.append((0, y))
    return out
def coast(n):
    r, out = random.Random(7), []
    for a in (2 * math.pi * i / n for i in range(n)):
        rad = 1 + 0.25 * math.sin(3 * a) + 0.1 * math.sin(7 * a + 1) + 0.004 * r.uniform(-1, 1)
        out.append((rad * math.cos(a), rad * math.sin(a)))
    return out
def spiral(n, turns=40):
    h = n // 2
    arm = [turns * 2 * math.pi * k / (h - 1) for k in range(h)]
    out = [((0.1 + t / (2 * math.pi) * 0.02) * math.cos(t), (0.1 + t / (2 * math.pi) * 0.02)
            * math.sin(t)) for t in arm]
    return out + [((0.11 + t / (2 * math.pi) * 0.02) * math.cos(t), (0.11 + t / (2 * math.pi)
                   * 0.02) * math.sin(t)) for t in reversed(arm)]
def spiral400(n):
    return spiral(n, 400)
def uneven(n):
    # teeth of lengths between 0.1 and 1 (a fixed random sequence)
    r, teeth, pitch = random.Random(7), (n - 2) // 4, 0.001
    out = [(0.0, -0.05), (teeth * pitch, -0.05)]
    for k in reversed(range(teeth)):
        left, right, h = k * pitch, k * pitch + pitch / 2, r.uniform(0.1, 1)
        out += [(right, 0.0), (right, h), (left, h), (left, 0.0)]
    return out
def crossing(n):
    r = random.Random(7)
    return [(r.random(), r.random()) for _ in range(n)]
# Sizes are corners, but holes in a row for plates (4 + k (5k + 2) corners).
shapes = {"spikes": spikes, "band": band, "comb": comb, "combturned": lambda n: comb(n, True),
          "plate": plate, "coast": coast, "spiral": spiral,
          "spiral400": spiral400, "uneven": uneven, "crossing": crossing}
sizes = {"spikes": [9998, 14000, 18000, 19000, 40000],
         "band": [80000, 90000, 100000, 520000],
         "comb": [8002, 12002, 16002, 17002, 60002],
         "combturned": [14002, 30002, 31002, 43002, 60002],
         "plate": [50, 64, 65, 77, 90], "coast": [10000, 18000, 21000, 22000],
         "spiral": [20000, 110000, 120000, 310000], "spiral400": [32000, 34000, 64000, 80000],
         "uneven": [16002], "crossing": [128, 256, 1000, 4000]}
for name, make in shapes.items():
    for n in sizes[name]:
        path = os.path.join(work, "tess2-%s-%d.wrl" % (name, n))
        if os.path.exists(path):
            continue
        points = make(n)
        index = [str(i) for i in range(len(points))] + ["-1"]
        with open(path, "w") as f:
            f.write("#VRML V2.0 utf8\nViewpoint { position 0 0 4 }\n")
            f.write("Shape { geometry IndexedFaceSet { convex FALSE solid FALSE\n")
            f.write(" coord Coordinate { point [\n")
            f.write(",\n".join("%.6f %.6f 0" % q for q in points))
            f.write("] }\n coordIndex [ " + " ".join(index) + " ] } }\n")
# Many faces in one node: one comb of 15,002 corners listed 16 times, and a mesh of 100,000
# concave faces of 128 corners (stars) side by side.
def many(path, contours, copies=1):
    if os.path.exists(path):
        return
    with open(path, "w") as f:
        f.write("#VRML V2.0 utf8\nViewpoint { position 0 0 4 }\n")
        f.write("Shape { geometry IndexedFaceSet { convex FALSE solid FALSE\n")
        f.write(" coord Coordinate { point [\n")
        f.write(",\n".join("%.6f %.6f 0" % q for c in contours for q in c))
        f.write("] }\n coordIndex [\n")
        first = 0
        for c in contours:
            line = " ".join(str(first + i) for i in range(len(c))) + " -1\n"
            f.write(line * copies)
            first += len(c)
        f.write("] } }\n")
many(os.path.join(work, "tess2-combs16-15002.wrl"), [comb(15002)], 16)
# The same comb in 16 face sets of its own, side by side (one load shares one bound), and 100
# face sets of 1,000 concave faces of 128 corners (never fanned).
def nodes(path, contour, count, copies=1):
    if os.path.exists(path):
        return
    with open(path, "w") as f:
        f.write("#VRML V2.0 utf8\nViewpoint { position 0 0 %d }\n" % (4 * count))
        index = (" ".join(str(i) for i in range(len(contour))) + " -1\n") * copies
        for k in range(count):
            f.write("Transform { translation %d 0 0 children Shape { geometry IndexedFaceSet {"
                    " convex FALSE solid FALSE\n coord " % (2 * k - count))
            if k == 0:
                f.write("DEF P Coordinate { point [\n")
                f.write(",\n".join("%.6f %.6f 0" % q for q in contour))
                f.write("] }\n")
            else:
                f.write("USE P\n")
            f.write(" coordIndex [\n" + index + "] } } }\n")
nodes(os.path.join(work, "tess2-combnodes-16.wrl"), comb(15002), 16)
nodes(os.path.join(work, "tess2-meshnodes-100.wrl"), spikes(128), 100, 1000)
many(os.path.join(work, "tess2-mesh128-100000.wrl"), [spikes(128)], 100000)
PY
printf "%-10s %8s %10s %16s\n" face corners load_ms first_frame_ms
for name in spikes band comb combturned plate coast spiral spiral400 uneven crossing combs16 \
  mesh128 combnodes meshnodes; do
  for n in $(cd "$work" && ls tess2-$name-*.wrl | sed 's/.*-\([0-9]*\)\.wrl/\1/' | sort -n); do
    line=$("$probe" snap "$work/tess2-$name-$n.wrl" -o "$work/tess.png" --size 320x240 || true)
    load=$(sed -n 's/.* load_ms=\([0-9.]*\).*/\1/p' <<<"$line")
    first=$(sed -n 's/.* first_frame_ms=\([0-9.]*\).*/\1/p' <<<"$line")
    printf "%-10s %8s %10s %16s\n" "$name" "$n" "$load" "$first"
  done
done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
