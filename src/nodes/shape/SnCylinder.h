#pragma once
// SnCylinder: the Cylinder node, axis +Y through the origin.

#include "nodes/shape/SnPrimitiveGeometry.h"

class SnCylinder : public SnPrimitiveGeometry {
    SN_NODE_DECLARE(SnCylinder);

public:
    SnCylinder();

    BBox3<float> localBox() const override;  // from the absolute radius and height
    // Points on the surface are inside.
    bool isOutside(const Point3<float>& p) const override;

    SnSFBool bottom {true};
    SnSFFloat height;
    SnSFFloat radius;
    SnSFBool side {true};
    SnSFBool top {true};

protected:
    GShellI* tessellate(int count) const override;
};
