#pragma once
// SnCircle: the node "Circle": a flat disc of the given radius centred at the origin, one
// polygon of 2 × the walk's tessellation count vertices from the bottom, counter-clockwise, the
// last repeating the first. The texture maps the disc's bounding square.

#include "nodes/layers/SnGeometryNode2D.h"

class SnCircle : public SnGeometryNode2D {
    SN_NODE_DECLARE(SnCircle);

public:
    SnCircle();

    // Always 1. A negative radius draws nothing and says so once; the shell is then empty.
    int BuildShell(GTraversal& t) override;

    SnSFFloat radius {1};
};
