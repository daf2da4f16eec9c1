/*
 * Draws flat curves and polylines through the 2D renderer and groups them in contours. Curve and
 * polyline work alike: apply the appearance, collect points with EvalPolyline, and pass them to
 * drawLineStrip; nothing is cached, so the points are made anew at each draw. The curve alone has
 * fields to check, and keeps the outcome in verified and invalid until a field changes. For
 * bounds, both hand a local box to addBox, while the contour passes the walk on to its children.
 */
#include "nodes/nurbs/SnNurbsCurve2D.h"

#include <algorithm>

#include "base/GReporter.h"
#include "geometry/NurbsBasis.h"
#include "nodes/nurbs/NurbsChecks.h"
#include "nodes/shape/SnMaterial.h"
#include "render/GBBoxStack.h"
#include "render/GBBoxTraversal.h"
#include "render/GMatrixStack.h"
#include "render/GNode.h"
#include "render/GRenderer2D.h"
#include "render/GglRenderState.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnFieldRegistration.h"
#include "scenegraph/SnNodeMetadata.h"

SN_NODE_IMPLEMENT(SnNurbsCurve2D, SnNode)
SN_NODE_IMPLEMENT(SnPolyline2D, SnNode)
SN_NODE_IMPLEMENT(SnContour2D, SnGroup)

namespace {

// One more contribution of a local box to the walk; an empty box adds nothing.
int addBox(GBBoxTraversal& t, const BBox3<float>& box)
{
    if (box.IsEmpty())
        return 1;
    const Matrix identity = IdentityMatrix();
    // Two boxes grow here: that of the current stack element, in local coordinates, and the world
    // box, through the current matrix. Without a matrix stack the local box counts as placed in
    // the world.
    if (GBBoxStack* element = GBBoxStack::Current(t)) {
        ++element->count;
        element->box.Union(identity, box);
    }
    GMatrixStack* placed = GMatrixStack::Current(t);
    t.worldBox.Union(placed ? placed->transformation : identity, box);
    return 1;
}

// Applies the current appearance when no shape applied it yet; false when the material hides
// what follows.
bool applyAppearance(GglRenderTraversal& t)
{
    if (!t.appearanceApplied && t.currentAppearance &&
        t.currentAppearance->IsA(SnAppearanceNode::info))
        static_cast<SnAppearanceNode*>(t.currentAppearance)->Apply(t);
    // Read after Apply, so that the test sees the flags as the appearance leaves them.
    return !(t.materialFlags & SnMaterial::invisible);
}

int drawLineStrip(GglRenderTraversal& t, const PointArray& points)
{
    // A line needs two points; this also covers an empty polyline, for which EvalPolyline still
    // answers true.
    if (points.getLength() < 2 || !t.renderState)
        return 0;
    GRenderer2D* renderer = t.renderState->getRenderer2D();
    if (!renderer)
        return 0;
    renderer->DrawPolyline(points.getLength(), points.getData());
    return 1;
}

}  // namespace

SnNurbsCurve2D::SnNurbsCurve2D()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("tessellation", tessellation, SnFieldKindExposedField);
    r.field("knot", knot, SnFieldKindExposedField);
    r.field("order", order, SnFieldKindExposedField);
    r.field("controlPoint", controlPoint, SnFieldKindExposedField);
    r.field("weight", weight, SnFieldKindExposedField);
}

bool SnNurbsCurve2D::Verify()
{
    verified = true;
    // Starts out valid, and each fault sets invalid, which nothing below clears. Leaving early or
    // running on therefore gives the same answer; the difference is only how many faults get
    // reported.
    invalid = false;
    GReporter* reporter = NurbsChecks::reporterOf(*this);
    const int n = controlPoint.getNum();
    const int k = order.getValue();
    if (n < 2) {
        invalid = true;
        if (reporter && n == 1)
            reporter->Error("NurbsCurve2D: a curve needs at least 2 control points, got 1");
    }
    if (!NurbsChecks::orderSupported(k)) {
        invalid = true;
        if (reporter) {
            reporter->Error("NurbsCurve: Unsupported order");
            return false;
        }
    } else if (n >= 2 && n < k) {
        invalid = true;
        if (reporter)
            reporter->Error("NurbsCurve2D: %d control points are too few for order %d", n, k);
    }
    if (knot.getNum() != n + k) {
        // Unlike the 3D curve, a knot list of the wrong length is not replaced: the curve stays
        // undrawn until the field is corrected.
        invalid = true;
        if (reporter) {
            NurbsChecks::reportKnotLength(reporter, "NurbsCurve", knot.getNum(), n + k, false);
            return false;
        }
    }
    if (NurbsChecks::firstDecreasingKnot(knot.getValues(), knot.getNum()) >= 0) {
        invalid = true;
        if (reporter) {
            reporter->Error("NurbsCurve: not increasing elements!");
            return false;
        }
    }
    const int w = weight.getNum();
    if (w != 0 && w != n) {
        invalid = true;
        if (reporter)
            reporter->Error("NurbsCurve: Bad length of keyWeight");
    } else if (const int bad = NurbsChecks::firstBadWeight(weight.getValues(), w); bad >= 0) {
        invalid = true;
        if (reporter)
            reporter->Error("NurbsCurve2D: weight[%i] is %g, weights must be above 0", bad,
                            double(weight[bad]));
    } else if (w == 0 && n > 0 && !invalid) {
        // One notification per weight: each makes the node verify once more, finding them.
        weight.editValues().Resize(n, false, true);
        // Reached only when all the checks above passed. Weights of 1 leave the shape as it was
        // without weights, and the field then holds n entries, as EvalPolyline expects of a
        // weighted curve.
        for (int i = 0; i < n; ++i)
            weight.set1(i, 1.0f);
    }
    return !invalid;
}

bool SnNurbsCurve2D::EvalPolyline(int segments, PointArray& points)
{
    const int n = controlPoint.getNum();
    // Fewer than 2 segments asks for the default of two per control point: 6 points give 12
    // segments and 13 samples. The 64-bit product is capped before it is used as a size.
    int64_t N = segments < 2 ? 2 * int64_t(n) : segments;
    N = std::min<int64_t>(N, maxSegments);
    if (!verified)
        Verify();
    // Tested again after a skipped Verify, since the flag may stem from an earlier call.
    if (invalid || n < 2)
        return false;
    const int p = order.getValue() - 1;
    // The curve is defined from U[p] to U[n]; for 6 points of order 3 that is U[2] to U[6] out of
    // 9 knots.
    const float* U = knot.getValues();
    const float end = U[n];
    float t = U[p];
    const float step = (end - t) / float(N);
    // Taken after Verify, which may have filled the weight field and so changed both its length
    // and its storage.
    const float* W = weight.getNum() == n ? weight.getValues() : nullptr;
    // Samples go behind the points already in the array, so a caller can gather several pieces in
    // one list.
    const int first = points.getLength();
    points.Resize(first + int(N) + 1, false, false);
    for (int i = 0; i <= N; ++i, t += step) {
        if (t >= end)
            t = end - 1e-7f;
        Point3<float> c(0, 0, 0);
        CurvePoint2D(n - 1, p, U, &controlPoint.getValues()[0].x, W, t, c);
        points[first + i] = c;
    }
    return true;
}

int SnNurbsCurve2D::Do(GglRenderTraversal& t)
{
    // Comes first, so a hidden curve costs no evaluation.
    if (!applyAppearance(t))
        return 0;
    PointArray points;
    if (!EvalPolyline(tessellation.getValue(), points))
        return 0;
    return drawLineStrip(t, points);
}

int SnNurbsCurve2D::Do(GBBoxTraversal& t)
{
    const int n = controlPoint.getNum();
    if (n == 0)
        return 0;
    const bool weighted = weight.getNum() >= n;
    BBox3<float> box;
    for (int i = 0; i < n; ++i) {
        // The control points carry their weight as a factor: (3, 6) with weight 3 counts as (1,
        // 2). A weight of 0 is taken as 1, which avoids a division by zero. No check has to run
        // before this, so the box does not depend on verified.
        const float w = weighted && weight[i] != 0 ? weight[i] : 1.0f;
        box.Extend(Point3<float>(controlPoint[i].x / w, controlPoint[i].y / w, 0));
    }
    return addBox(t, box);
}

int SnNurbsCurve2D::OnFieldChanged(SnField* field)
{
    // Without this the next draw would trust the old verdict, and could index the knots with a
    // changed order or point count.
    verified = false;
    setRedrawBBox();
    return SnNode::OnFieldChanged(field);
}

SnPolyline2D::SnPolyline2D()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("point", point, SnFieldKindExposedField);
}

bool SnPolyline2D::EvalPolyline(int, PointArray& points)
{
    // The segment count has no meaning for given points and is ignored. Like the curve's version,
    // this appends to the array.
    for (int i = 0; i < point.getNum(); ++i)
        points.Append(Point3<float>(point[i].x, point[i].y, 0));
    return true;
}

int SnPolyline2D::Do(GglRenderTraversal& t)
{
    if (!applyAppearance(t))
        return 0;
    PointArray points;
    EvalPolyline(0, points);
    return drawLineStrip(t, points);
}

int SnPolyline2D::Do(GBBoxTraversal& t)
{
    // An empty polyline answers 0 and leaves the walk's boxes untouched.
    if (point.getNum() == 0)
        return 0;
    BBox3<float> box;
    for (int i = 0; i < point.getNum(); ++i)
        box.Extend(Point3<float>(point[i].x, point[i].y, 0));
    return addBox(t, box);
}

int SnPolyline2D::OnFieldChanged(SnField* field)
{
    setRedraw();
    return SnNode::OnFieldChanged(field);
}

SnContour2D::SnContour2D()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    registerBBoxFields(r);
    r.field("fill", fill, SnFieldKindExposedField);
    registerChildrenField(r);
    registerChildEvents(r);
    setStandardNode(false);
}

int SnContour2D::Do(GglRenderTraversal& t)
{
    if (!applyAppearance(t))
        return 0;
    GglRenderState* rs = t.renderState;
    // Without a 2D renderer the curves inside could draw nothing, so the walk ends before any
    // state is changed.
    if (!rs || !rs->getRenderer2D())
        return 0;
    t.currentSolid = false;
    t.currentClockwise = true;
    if (t.flag80)
        rs->SetCulling(false, true);
    // SetLighting runs only when the flag really changes; a contour reached with lighting already
    // off skips the call. This must precede the children, which draw with the state set here.
    if (rs->lighting) {
        rs->lighting = false;
        rs->SetLighting();
    }
    // Empty slots are skipped and the children's answers are not used: the contour answers 1 even
    // when it has no children.
    for (int i = 0; i < children.getNum(); ++i)
        if (SnNode* child = children.get1(i))
            static_cast<GNode*>(child)->Do(t);
    return 1;
}

int SnContour2D::Do(GBBoxTraversal& t)
{
    // The children add their boxes to t themselves. The answer is only that of the last child
    // present, or 0 without any.
    int answer = 0;
    for (int i = 0; i < children.getNum(); ++i)
        if (SnNode* child = children.get1(i))
            answer = child->Traverse(t);
    return answer;
}

int SnContour2D::OnFieldChanged(SnField* field)
{
    setRedraw();
    return SnGroup::OnFieldChanged(field);
}

int SnContour2D::OnChildChanged(SnNode*)
{
    // A changed child alters no field of the contour, so the redraw has to be requested here as
    // well.
    setRedraw();
    return 0;
}
