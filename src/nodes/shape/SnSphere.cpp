#include "nodes/shape/SnSphere.h"

#include <algorithm>

#include "geometry/PrimitiveBuilders.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnSphere, SnGeometryNode)

SnSphere::SnSphere()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    radius.editValue() = 1;
    r.field("radius", radius, SnFieldKindField, kVrml97Field);
    registerBaseFields(r);
}

BBox3<float> SnSphere::localBox() const
{
    const float r = radius.getValue();
    return BBox3<float>(Point3<float>(-r, -r, -r), Point3<float>(r, r, r));
}

bool SnSphere::isOutside(const Point3<float>& p) const
{
    const float r = radius.getValue();
    // A negative radius leaves no point inside.
    return r < 0 || p.x * p.x + p.y * p.y + p.z * p.z > r * r;
}

GShellI* SnSphere::tessellate(int count) const
{
    const int meridians = count - count / 4;
    // A count of 1 leaves half a meridian: keep one band rather than none (0 takes the default).
    const int bands = meridians > 0 ? std::max(1, meridians / 2) : 0;
    return NewSphereVrml(0, 0, 0, radius.getValue(), meridians, bands, nullptr, nullptr);
}
