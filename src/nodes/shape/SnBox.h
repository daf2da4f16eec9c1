#pragma once
// SnBox: the Box node, an axis-aligned box of the given size centred at the origin.

#include "nodes/shape/SnPrimitiveGeometry.h"
#include "scenegraph/SnSFVec.h"

class SnBox : public SnPrimitiveGeometry {
    SN_NODE_DECLARE(SnBox);

public:
    SnBox();

    BBox3<float> localBox() const override;  // -size/2 to size/2, negative sizes unchanged
    // Points on the faces are inside.
    bool isOutside(const Point3<float>& p) const override;

    SnSFVec3f size;

protected:
    GShellI* tessellate(int count) const override;  // the count does not matter
};
