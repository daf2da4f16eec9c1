/*
 * Stores 2D points and lifts them into the plane z = 0 for code that works in 3D. The box walk
 * builds one local box from them and feeds it to both the current box element and the overall box.
 */
#include "nodes/layers/SnCoordinate2D.h"

#include "render/GBBoxStack.h"
#include "render/GBBoxTraversal.h"
#include "render/GMatrixStack.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnCoordinate2D, SnGeometryAttribute)

SnCoordinate2D::SnCoordinate2D()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("point", point, SnFieldKindExposedField);
}

PointArray SnCoordinate2D::points3D() const
{
    PointArray out;
    out.Resize(point.getNum());
    for (int i = 0; i < point.getNum(); ++i)
        out[i] = Point3<float>(point[i].x, point[i].y, 0);
    return out;
}

int SnCoordinate2D::Do(GBBoxTraversal& t)
{
    // Leaving early keeps a box that was never extended out of both results.
    if (point.getNum() == 0)
        return 0;
    BBox3<float> box;
    const PointArray points = points3D();
    for (int i = 0; i < points.getLength(); ++i)
        box.Extend(points[i]);
    // The element receives the box in local coordinates, whereas worldBox below takes it through
    // the current matrix. Points (1, 2) and (3, -1) give the local box (1, -1, 0) to (3, 2, 0).
    if (GBBoxStack* element = GBBoxStack::Current(t)) {
        ++element->count;
        element->box.Extend(box.min);
        element->box.Extend(box.max);
    }
    if (GMatrixStack* matrix = GMatrixStack::Current(t))
        t.worldBox.Union(matrix->transformation, box);
    else
        t.worldBox.Extend(box.min), t.worldBox.Extend(box.max);
    return 1;
}
