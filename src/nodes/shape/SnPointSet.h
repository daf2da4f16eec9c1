#pragma once
// SnPointSet: the PointSet node: the points of a Coordinate node, optionally coloured.

#include "nodes/shape/SnGeometryNode.h"
#include "scenegraph/SnSFNode.h"

class SnPointSet : public SnGeometryNode {
    SN_NODE_DECLARE(SnPointSet);

public:
    SnPointSet();

    SnSFNode color;
    SnSFNode coord;
};
