#!/usr/bin/env python3
"""Generates classic-encoding worlds whose reading is names and words rather than numbers.
usage: genwords.py names OUT.wrl [nodes]   -- small nodes (default 60000, about 9.8 MB), each
           under a DEF name, with USE of earlier ones, string fields and ROUTEs between them;
       genwords.py protos OUT.wrl [instances] -- instances (default 150000) of a few PROTOs
           whose bodies connect their fields by IS, each instance with a field value or two."""
import random, sys

kind, out = sys.argv[1], sys.argv[2]
rnd = random.Random(11)
words = ["alpha", "beta", "gamma", "delta", "epsilon", "zeta", "theta", "kappa", "lambda", "sigma"]


def names(f, count):
    f.write("#VRML V2.0 utf8\n# synthetic world of names: DEF, USE, strings and ROUTEs\n")
    phrase = lambda n: " ".join(rnd.choice(words) for _ in range(n))
    f.write("Shape { geometry DEF UnitBoxGeometry Box { } }\n")
    for g in range(count * 2 // 13):  # 13 nodes in two groups
        f.write("DEF GroupOfThings_%d Group { children [\n" % g)
        f.write("  DEF InformationNode_%d WorldInfo {\n    title \"%s %d\"\n    info [\n"
                % (g, phrase(3), g))
        for k in range(10):
            f.write("      \"%s\"\n" % phrase(3 + k % 4))
        f.write("    ]\n  }\n")
        f.write("  DEF MovingTransform_%d Transform {\n    translation %d %d 0\n    children [\n" % (g, g % 100, g // 100))
        if g % 2:
            f.write("      USE ShapeOfTheGroup_%d\n" % (g - 1))
        else:
            f.write("      DEF ShapeOfTheGroup_%d Shape {\n        appearance DEF LookOfTheShape_%d Appearance {\n"
                    "          material DEF PaintOfTheLook_%d Material { }\n        }\n"
                    "        geometry USE UnitBoxGeometry\n      }\n" % (g, g, g))
        f.write("    ]\n  }\n")
        f.write("  DEF TouchOfTheGroup_%d TouchSensor { enabled TRUE }\n" % g)
        f.write("  DEF AnchorOfTheGroup_%d Anchor {\n    description \"%s\"\n    url \"#view_%d\"\n"
                "    parameter [ \"target=_self\" \"%s\" ]\n  }\n" % (g, phrase(3), g, phrase(3)))
        f.write("] }\n")
        f.write("ROUTE TouchOfTheGroup_%d.hitPoint_changed TO MovingTransform_%d.set_translation\n" % (g, g))


def protos(f, count):
    f.write("#VRML V2.0 utf8\n# synthetic world of PROTO instances whose bodies use IS\n")
    f.write("PROTO Tile [ field SFVec3f at 0 0 0 field SFColor tint 1 1 1 field SFString tag \"\" ]\n"
            "{ Transform { translation IS at children Shape { appearance Appearance { "
            "material Material { diffuseColor IS tint } } geometry Box { size 1 1 0.1 } } } }\n")
    f.write("PROTO Label [ exposedField SFString text \"\" eventIn SFBool set_on "
            "field SFBool on FALSE ]\n"
            "{ Group { children [ WorldInfo { title IS text } DEF Switch_ TouchSensor { "
            "enabled IS on } ] } }\n")
    f.write("PROTO Pair [ field MFNode first [ ] field MFNode second [ ] ]\n"
            "{ Group { children [ Group { children IS first } Group { children IS second } ] } }\n")
    side = int(count ** 0.5) + 1
    i = 0
    while i < count:
        x, y = i % side, i // side
        r = i % 4
        if r == 0:
            f.write("Tile { at %d %d 0 }\n" % (x, y)); i += 1
        elif r == 1:
            f.write("Tile { at %d %d 0 tint 0.5 0.5 1 tag \"t%d\" }\n" % (x, y, i)); i += 1
        elif r == 2:
            f.write("Label { text \"%s\" }\n" % rnd.choice(words)); i += 1
        else:
            f.write("Pair { first Label { on TRUE } second Tile { } }\n"); i += 3


with open(out, "w") as f:
    if kind == "names":
        names(f, int(sys.argv[3]) if len(sys.argv) > 3 else 60000)
    elif kind == "protos":
        protos(f, int(sys.argv[3]) if len(sys.argv) > 3 else 150000)
    else:
        sys.exit("usage: genwords.py names|protos OUT.wrl [count]")
