#pragma once
// SnElevationGrid: the ElevationGrid node: a height field of xDimension by zDimension vertices in
// the local x-z plane, vertex (x, z) at (x * xSpacing, height[x + z * xDimension], z * zSpacing),
// with optional colour, normal and texture-coordinate nodes.

#include "nodes/shape/SnGeometryNode.h"
#include "scenegraph/SnMFNumber.h"
#include "scenegraph/SnSFNode.h"

class SnElevationGrid : public SnGeometryNode {
    SN_NODE_DECLARE(SnElevationGrid);

public:
    SnElevationGrid();

    bool isSolid() const override { return solid.getValue(); }
    bool getModeCCW() const override { return ccw.getValue(); }

    // eventIn handler: sets height.
    void set_height(SnField* value);

    SnSFNode color;
    SnSFNode normal;
    SnSFNode texCoord;
    SnMFFloat height;
    SnSFBool ccw{true};
    SnSFBool colorPerVertex{true};
    SnSFFloat creaseAngle;
    SnSFBool normalPerVertex{true};
    SnSFInt32 xDimension;
    SnSFFloat xSpacing;
    SnSFInt32 zDimension;
    SnSFFloat zSpacing;
};
