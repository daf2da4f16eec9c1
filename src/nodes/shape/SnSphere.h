#pragma once
// SnSphere: the Sphere node, centred at the origin.

#include "nodes/shape/SnPrimitiveGeometry.h"

class SnSphere : public SnPrimitiveGeometry {
    SN_NODE_DECLARE(SnSphere);

public:
    SnSphere();

    using SnPrimitiveGeometry::Do;
    // The exact sphere first: only a ray that meets it has its tessellated shell tested.
    int Do(GRaySelectTraversal& t) override;

    BBox3<float> localBox() const override;  // -radius to radius, a negative radius unchanged
    // Points on the surface are inside.
    bool isOutside(const Point3<float>& p) const override;

    SnSFFloat radius;

protected:
    // count - count/4 meridian segments and half as many latitude bands.
    GShellI* tessellate(int count) const override;
};
