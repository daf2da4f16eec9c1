/*
 * Samples a B-spline curve, with or without weights, into a polyline shell and draws it as lines.
 * Drawing rebuilds the shell when it is missing or a field has changed, and building runs Verify
 * first if the fields were not checked since that change. The flag changed asks for a new shell,
 * verified spares a repeated check, and invalid blocks building. The box walk neither builds nor
 * verifies.
 */
#include "nodes/nurbs/SnNurbsCurve.h"

#include <algorithm>

#include "base/GReporter.h"
#include "geometry/GPolyline.h"
#include "geometry/NurbsBasis.h"
#include "nodes/nurbs/NurbsChecks.h"
#include "render/GBBoxTraversal.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnNurbsCurve, SnParametricGeometryNode)

SnNurbsCurve::SnNurbsCurve()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("dimension", dimension, SnFieldKindExposedField);
    r.field("tessellation", tessellation, SnFieldKindExposedField);
    r.field("knot", knot, SnFieldKindExposedField);
    r.field("order", order, SnFieldKindExposedField);
    r.field("controlPoint", controlPoint, SnFieldKindExposedField);
    r.field("weight", weight, SnFieldKindExposedField);
    r.field("closed", closed, SnFieldKindExposedField);
}

bool SnNurbsCurve::Verify(GReporter* reporter)
{
    verified = true;
    // Assumed until the last check has passed, so each early return leaves the curve blocked.
    invalid = true;
    const int n = controlPoint.getNum();
    const int k = order.getValue();
    // An empty control point list is refused silently; a single point is reported.
    if (n < 2) {
        if (reporter && n == 1)
            reporter->Error("NurbsCurve: a curve needs at least 2 control points, got 1");
        return false;
    }
    if (!NurbsChecks::orderSupported(k)) {
        if (reporter)
            reporter->Error("NurbsCurve: Unsupported order");
        return false;
    }
    if (n < k) {
        if (reporter)
            reporter->Error("NurbsCurve: %d control points are too few for order %d", n, k);
        return false;
    }
    // 5 points of order 3 need 8 knots. The refill sends no notification, so it does not undo
    // verified.
    if (knot.getNum() != n + k) {
        NurbsChecks::reportKnotLength(reporter, "NurbsCurve", knot.getNum(), n + k, true);
        NurbsChecks::fillDefaultKnots(knot, n, k);
    }
    if (NurbsChecks::firstDecreasingKnot(knot.getValues(), knot.getNum()) >= 0) {
        if (reporter)
            reporter->Error("NurbsCurve: not increasing elements!");
        return false;
    }
    const int w = weight.getNum();
    // No weights at all is valid and gives a curve without weights; a partial list is an error.
    if (w != 0 && w != n) {
        if (reporter)
            reporter->Error("NurbsCurve: Bad length of keyWeight");
        return false;
    }
    if (const int bad = NurbsChecks::firstBadWeight(weight.getValues(), w); bad >= 0) {
        if (reporter)
            reporter->Error("NurbsCurve: weight[%i] is %g, weights must be above 0", bad,
                            double(weight[bad]));
        return false;
    }
    invalid = false;
    return true;
}

int SnNurbsCurve::BuildShell(GTraversal& t)
{
    // Dropped first, so a curve that has become invalid does not go on drawing its old shape.
    SetShell(nullptr);
    const int n = controlPoint.getNum();
    int segments = tessellation.getValue();
    // With tessellation 0 and 5 points the curve gets 10 segments and 11 samples. The product is
    // formed in 64 bits and capped before it becomes an int.
    if (segments <= 1)
        segments = int(std::min<int64_t>(2 * int64_t(n), maxSegments));
    segments = std::min(segments, maxSegments);
    if (!verified)
        Verify(NurbsChecks::reporterOf(*this));
    if (invalid)
        return 0;
    const int p = order.getValue() - 1;
    // Read after Verify, which may have refilled the knot field. The curve runs from U[p] to U[n]:
    // with 5 points of order 3, from U[2] to U[5].
    const float* U = knot.getValues();
    const float start = U[p], end = U[n];
    const float step = (end - start) / float(segments);
    const float* W = weight.getNum() > 0 ? weight.getValues() : nullptr;
    PointArray points;
    points.Resize(segments + 1, false, true);
    float u = start;
    for (int i = 0; i <= segments; ++i, u += step) {
        if (u >= end)
            u = end - 1e-7f;
        CurvePoint(n - 1, p, U, &controlPoint.getValues()[0].x, W, u, points[i]);
    }
    Ref<GPolyline> line(new GPolyline);
    line->SetV(points);
    IntArray run;
    run.Resize(segments + 2, false, true);
    // The list holds the vertex count, then the indices: 10 segments give 11, 0, 1 and so on up to
    // 10, which is 12 numbers.
    run[0] = segments + 1;
    for (int i = 0; i <= segments; ++i)
        run[i + 1] = i;
    line->SetFaceList(run.getLength(), run.getData());
    line->UpdateActions();
    SetShell(line);
    // Reached only on success. An invalid curve comes back at each draw but stops at the invalid
    // test, without a second report.
    changed = false;
    return 1;
}

int SnNurbsCurve::Do(GglRenderTraversal& t)
{
    if (!getShell() || changed)
        BuildShell(t);
    if (!getShell())
        return GDO_NOTHING;
    RenderRoadOptions options;
    options.lines = true;
    const int answer = RenderRoad(t, options);
    // Negative answers pass through unchanged; all others become 1.
    return answer >= 0 ? 1 : answer;
}

int SnNurbsCurve::Do(GBBoxTraversal& t)
{
    if (GShell* shell = getShell())
        return shell->Do(t);
    const int n = controlPoint.getNum();
    if (n == 0)
        return 0;
    const bool weighted = weight.getNum() >= n;
    BBox3<float> box;
    for (int i = 0; i < n; ++i) {
        // Control points are stored multiplied by their weight, so the division gives the true
        // position: (2, 4, 0) with weight 2 counts as (1, 2, 0). A weight of 0 counts as 1 to
        // avoid dividing by zero.
        const float w = weighted && weight[i] != 0 ? weight[i] : 1.0f;
        box.Extend(controlPoint[i] * (1.0f / w));
    }
    addLocalBox(t, box);
    return 1;
}

int SnNurbsCurve::OnFieldChanged(SnField* field)
{
    // Only marks the work; the next draw checks and rebuilds once, however many fields changed.
    changed = true;
    verified = false;
    setRedrawBBox();
    return SnNode::OnFieldChanged(field);
}
