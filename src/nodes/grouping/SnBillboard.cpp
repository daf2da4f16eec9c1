/*
 * Computes the turn that makes the children face the viewer and passes their box through it.
 * getMatrix works in the node's own coordinates; the box walk refreshes the matrix, then collects
 * the children within it, while getBBox reuses the matrix kept from before.
 */
#include "nodes/grouping/SnBillboard.h"

#include <algorithm>
#include <cmath>

#include "render/GBBoxTraversal.h"
#include "render/GCamera.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnBillboard, SnGroup)

namespace {

// An axis this short has no direction: the billboard faces the screen.
constexpr float kShortestAxis = 0.001f;

}  // namespace

SnBillboard::SnBillboard() : axisOfRotation(0, 1, 0)
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    registerChildEvents(r);
    registerChildrenField(r);
    r.field("axisOfRotation", axisOfRotation, SnFieldKindExposedField);
    registerBBoxFields(r);
    addMetadataField(r);
    setStandardNode(true);
}

void SnBillboard::getMatrix(const GCamera* camera, const Matrix& inverse, Matrix& out)
{
    const Point3<float> v = (inverse * camera->position).Normalized();
    Point3<float> a = axisOfRotation.getValue();
    const float length = a.Length();
    if (length <= kShortestAxis) {
        out = screenRotation(*camera, inverse);
        return;
    }
    a /= length;
    // Both directions lose their part along the axis, so the angle between them is a pure turn
    // about it. With axis 0 1 0 and the viewer along x, p is 1 0 0, q is 0 0 1, the cosine is 0
    // and the angle a quarter turn.
    const Point3<float> p = (v - a * a.Dot(v)).Normalized();
    const Point3<float> z(0, 0, 1);
    const Point3<float> q = (z - a * a.Dot(z)).Normalized();
    double cosine = double(q.Dot(p));
    cosine = std::isnan(cosine) ? 1.0 : std::clamp(cosine, -1.0, 1.0);
    const double angle = std::acos(cosine);
    const Point3<float> n = p.Cross(q);
    const float nLength = n.Length();
    // acos gives no sign, so the cross product supplies it. In the example above n is 0 -1 0,
    // against the axis, and the turn is about a itself, carrying z onto x.
    if (nLength > 0 && (n / nLength).Dot(a) > 0)
        out = RotationAxisMatrix(-a, angle);
    else
        out = RotationAxisMatrix(a, angle);
}

int SnBillboard::Do(GBBoxTraversal& t)
{
    if (!(status & statusComputed))
        computeStatusFlags(t);
    computeMatrix(t);
    setFlags(bboxToCompute);  // the enclosing element is always marked changed
    traverseBoxInFrame(t, cachedMatrix);
    return 1;
}

bool SnBillboard::getBBox(BBox3<float>& box)
{
    // A negative x size means that no box was declared.
    if (bboxSize.getValue().x < 0)
        return measureBBox(box);
    BBox3<float> declared;
    SnBoundedObject::getBBox(declared);
    box.SetEmpty();
    box.Union(cachedMatrix, declared);
    return true;
}
