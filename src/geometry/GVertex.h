#pragma once
// GVertex: one shell vertex with all its attributes. GVertexX has the same
// layout, read as a sequence of points (position, normal, colour, then one
// texture coordinate per unit).

#include "base/math/Point3.h"

enum { GShellMaxTexUnits = 8 };

struct GVertex {
    Point3<float> position;
    Point3<float> normal;
    Point3<float> color;
    Point3<float> texCoord[GShellMaxTexUnits];
};

struct GVertexX {
    enum {
        PositionSlot = 0,
        NormalSlot = 1,
        ColorSlot = 2,
        FirstTexSlot = 3,
        SlotCount = 3 + GShellMaxTexUnits
    };
    Point3<float> slot[SlotCount];
};
