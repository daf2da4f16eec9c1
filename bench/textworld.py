#!/usr/bin/env python3
"""Generates a VRML97 world of outline Text shapes for memory and drawing benchmarks.
usage: textworld.py OUT.wrl [shapes] [words]  -- shapes one-line Texts (default FontStyle: serif, plain)
under Transforms on a grid, each its own string (words words and its number, default 2), sharing one
Appearance."""
import sys
out = sys.argv[1]; shapes = int(sys.argv[2]) if len(sys.argv) > 2 else 500
count = int(sys.argv[3]) if len(sys.argv) > 3 else 2
words = ["Orvane", "drawing", "outline", "letters", "quickly", "between", "frames", "shapes"]
with open(out, "w") as f:
    side = int(shapes ** 0.5) + 1
    f.write("#VRML V2.0 utf8\n# synthetic benchmark world: outline text\n")
    f.write("Viewpoint { position 0 0 %g description \"far\" }\n" % (side * 6 + 10))
    f.write("DEF APP Appearance { material Material { diffuseColor 0.8 0.7 0.2 } }\n")
    for s in range(shapes):
        x = (s % side) * 12 - side * 6; y = (s // side) * 2 - side
        text = " ".join([words[(s // 8 ** k) % 8] for k in range(count)] + [str(s)])
        f.write("Transform { translation %.1f %.1f 0 children Shape { appearance USE APP "
                "geometry Text { string \"%s\" } } }\n" % (x, y, text))
