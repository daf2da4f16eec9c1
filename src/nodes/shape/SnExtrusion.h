#pragma once
// SnExtrusion: the Extrusion node: a 2D cross-section swept along a 3D spine, scaled and rotated
// at each spine point, with optional caps. The set_ eventIns assign their fields directly.

#include "nodes/shape/SnGeometryNode.h"
#include "scenegraph/SnMFRotation.h"
#include "scenegraph/SnMFVec.h"

class SnExtrusion : public SnGeometryNode {
    SN_NODE_DECLARE(SnExtrusion);

public:
    SnExtrusion();

    bool getModeCCW() const override { return ccw.getValue(); }

    SnSFBool beginCap{true};
    SnSFBool ccw{true};
    SnSFBool convex{true};
    SnSFFloat creaseAngle;
    SnMFVec2f crossSection;
    SnSFBool endCap{true};
    SnMFRotation orientation;              // empty by default: no rotation at all
    SnMFVec2f scale;
    SnMFVec3f spine;
};
