#!/usr/bin/env python3
"""Pictures of the same worlds from two builds, pixel by pixel: how far any channel moved.

usage: snap-levels.py BEFOREDIR AFTERDIR [--allow LEVELS]

For every PNG in BEFOREDIR it prints the largest difference of any channel of any pixel against
the same name in AFTERDIR and how many pixels differ at all, then a summary: pictures identical,
within LEVELS (default 1), and beyond it (each named). Exits 1 when any picture is beyond LEVELS
or missing. PNG reading is snap-compare.py's (../shared/bench, or ORVANE_SHARED/bench).
"""
import importlib.util
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
shared = os.environ.get("ORVANE_SHARED") or next(
    (p for p in (os.path.join(here, "..", "..", "shared"), os.path.join(here, "..", "..", "..", "shared"))
     if os.path.isdir(p)), os.path.join(here, "..", "..", "shared"))
spec = importlib.util.spec_from_file_location("snap_compare", os.path.join(shared, "bench", "snap-compare.py"))
snap_compare = importlib.util.module_from_spec(spec)
spec.loader.exec_module(snap_compare)


def levels(a, b):
    (w, h, x), (w2, h2, y) = a, b
    if (w, h) != (w2, h2):
        return None, None
    largest = changed = 0
    for i in range(0, len(x), 3):
        d = max(abs(x[i] - y[i]), abs(x[i + 1] - y[i + 1]), abs(x[i + 2] - y[i + 2]))
        if d:
            changed += 1
            largest = max(largest, d)
    return largest, changed


def main(argv):
    allow = 1
    if "--allow" in argv:
        k = argv.index("--allow")
        allow = int(argv[k + 1])
        del argv[k:k + 2]
    if len(argv) != 2:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    before, after = argv
    same = within = 0
    beyond = []
    for name in sorted(n for n in os.listdir(before) if n.endswith(".png")):
        ours = os.path.join(after, name)
        if not os.path.exists(ours):
            print("%s missing" % name)
            beyond.append(name)
            continue
        largest, changed = levels(snap_compare.read_png(os.path.join(before, name)), snap_compare.read_png(ours))
        if largest is None:
            print("%s size differs" % name)
            beyond.append(name)
            continue
        print("%s max=%d changed=%d" % (name, largest, changed))
        if largest == 0:
            same += 1
        elif largest <= allow:
            within += 1
        else:
            beyond.append(name)
    print("pictures: %d identical, %d within %d level(s), %d beyond%s" % (
        same, within, allow, len(beyond), (": " + " ".join(beyond)) if beyond else ""))
    return 1 if beyond else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
