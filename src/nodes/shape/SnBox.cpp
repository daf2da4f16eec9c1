/*
 * Keeps an origin-centred box as a single size field, from which the bounds, the point test and
 * the shell are worked out on request.
 */
#include "nodes/shape/SnBox.h"

#include "geometry/PrimitiveBuilders.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnBox, SnGeometryNode)

SnBox::SnBox()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    size.editValue() = Point3<float>(2, 2, 2);
    r.field("size", size, SnFieldKindField, kVrml97Field);
    registerBaseFields(r);
}

BBox3<float> SnBox::localBox() const
{
    const Point3<float> half = size.getValue() * 0.5f;
    return BBox3<float>(half * -1.0f, half);
}

bool SnBox::isOutside(const Point3<float>& p) const
{
    const Point3<float> half = size.getValue() * 0.5f;
    for (int i = 0; i < 3; ++i)
        if (p[i] < -half[i] || p[i] > half[i])
            return true;
    return false;
}

GShellI* SnBox::tessellate(int) const
{
    const Point3<float>& s = size.getValue();
    // The builder takes the low corner and full edge lengths: size 2 2 2 gives corner -1 -1 -1.
    return NewBox(-s.x / 2, -s.y / 2, -s.z / 2, s.x, s.y, s.z, nullptr);
}
