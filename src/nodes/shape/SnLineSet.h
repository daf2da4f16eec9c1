#pragma once
// SnLineSet: the X3D LineSet node: polylines of consecutive Coordinate points, vertexCount
// points each.

#include "nodes/shape/SnGeometryNode.h"
#include "scenegraph/SnMFNumber.h"
#include "scenegraph/SnSFNode.h"

class SnLineSet : public SnGeometryNode {
    SN_NODE_DECLARE(SnLineSet);

public:
    SnLineSet();

    SnSFNode color;
    SnSFNode coord;
    SnMFInt32 vertexCount;
};
