#pragma once
// SnPointSet2D: the node "PointSet2D": its coord and color are kept; it builds no shell and so
// draws, bounds and picks nothing.

#include "nodes/layers/SnIndexedGeometry2D.h"

class SnPointSet2D : public SnIndexedGeometry2D {
    SN_NODE_DECLARE(SnPointSet2D);

public:
    SnPointSet2D();

    int BuildShell(GTraversal&) override { return 0; }
    using SnIndexedGeometry2D::Do;
    int Do(GBBoxTraversal&) override { return 0; }
};
