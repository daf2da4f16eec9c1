/*
 * Turns a list of 2D points and type codes into a cached shell of faces or line strips. BuildShell
 * walks the codes with a pen position, flattens cubics through SubdivideSpline and records each
 * subpath as a run of vertex indexes. Do chooses between the two kinds of shell from the current
 * material, sets filledShell and only then builds, because BuildShell reads that flag. A changed
 * child drops the shell, and the next drawing makes a new one.
 */
#include "nodes/layers/SnCurve2D.h"

#include "base/GReporter.h"
#include "geometry/GPolyline.h"
#include "geometry/PrimitiveBuilders.h"
#include "nodes/layers/SnCoordinate2D.h"
#include "nodes/layers/SnMaterial2D.h"
#include "render/GTraversal.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnCurve2D, SnGeometryNode)

SnCurve2D::SnCurve2D()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("point", point, SnFieldKindExposedField);
    r.field("fineness", fineness, SnFieldKindExposedField);
    r.field("type", type, SnFieldKindExposedField);
}

int SnCurve2D::SubdivideSpline(const Point2d<float>& p0, const Point2d<float>& p1,
                               const Point2d<float>& p2, const Point2d<float>& p3, int depth,
                               PointArray& out)
{
    // p0 is left out because the caller already has it as the pen. Depth 0 or 1 appends 3 points,
    // while depth 2 splits once and appends 6.
    if (depth <= 1) {
        for (const Point2d<float>* p : {&p1, &p2, &p3})
            out.Append(Point3<float>(p->x, p->y, 0));
        return 3;
    }
    auto mid = [](const Point2d<float>& a, const Point2d<float>& b) {
        return Point2d<float>((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
    };
    // Repeated midpoints split the cubic at its middle: (0,0), (0,4), (4,4), (4,0) give m012 =
    // (1,3), m123 = (3,3) and the shared point m = (2,3), which lies on the curve.
    const Point2d<float> m01 = mid(p0, p1), m12 = mid(p1, p2), m23 = mid(p2, p3);
    const Point2d<float> m012 = mid(m01, m12), m123 = mid(m12, m23), m = mid(m012, m123);
    return SubdivideSpline(p0, m01, m012, m, depth - 1, out) +
        SubdivideSpline(m, m123, m23, p3, depth - 1, out);
}

int SnCurve2D::BuildShell(GTraversal& t)
{
    // Dropped first, so that a failed build leaves no shell and the next drawing tries again.
    SetShell(nullptr);
    auto* coord = static_cast<SnCoordinate2D*>(propertyNode(point, &t, {SnCoordinate2D::info}));
    const int n = coord ? coord->point.getNum() : 0;
    if (n < 2) {
        if (coord)
            if (GReporter* reporter = t.getReporter())
                reporter->Warning("Curve2D: %d points, at least 2 are needed; nothing is drawn", n);
        return 0;
    }
    const Point2d<float>* p = coord->point.getValues();
    const int depth = fineness.getValue() > 0 ? kMaxSubdivisionDepth : 0;

    PointArray v;
    GFaceList runs;
    // Each run is a count followed by that many vertex indexes. The count is unknown at first, so
    // -1 holds its place at runStart until the run is closed. Three points without type codes end
    // as {3, 0, 1, 2}.
    runs.Append(-1);
    int runStart = 0;
    Point2d<float> pen = p[0], ctrl = p[0];
    auto emit = [&](const Point2d<float>& q) {
        runs.Append(v.getLength());
        v.Append(Point3<float>(q.x, q.y, 0));
    };
    auto startRun = [&]() {
        // Emits the pen only while the run is still empty, which makes p[0] the start of a path
        // that does not begin with a move-to.
        if (runs.getLength() - 1 == runStart)
            emit(pen);
    };
    auto appendFrom = [&](int first, int count) {
        for (int k = 0; k < count; ++k)
            runs.Append(first + k);
    };
    int i = 1, ti = 0;
    while (i < n) {
        // A code other than 0 to 3 uses up its entry but no point. The loop still ends, because
        // codes past the end of the list count as 1 and each of those consumes a point.
        const int code = ti < type.getNum() ? type[ti++] : 1;
        if (code == 0) {
            // An empty run is reused, so a leading move-to simply starts the path at p[1] and p[0]
            // is not drawn.
            if (runs.getLength() - 1 > runStart) {
                runs[runStart] = runs.getLength() - runStart - 1;
                runStart = runs.getLength();
                runs.Append(-1);
            }
            emit(p[i]);
            pen = p[i++];
        } else if (code == 1) {
            startRun();
            emit(p[i]);
            pen = p[i++];
        } else if (code == 2) {
            // A cubic needs three more points: with n = 4 and i = 1 they just fit. If they are
            // missing, the path ends here and keeps what was built so far.
            if (i + 3 > n)
                break;
            startRun();
            const int first = v.getLength();
            appendFrom(first, SubdivideSpline(pen, p[i], p[i + 1], p[i + 2], depth, v));
            pen = p[i + 2];
            ctrl = p[i + 1];
            i += 3;
        } else if (code == 3) {
            if (i + 2 > n)
                break;
            // Reflects the last control point through the pen so that the curve continues in the
            // same direction: pen (2, 0) and control (1, 1) give (3, -1).
            const Point2d<float> mirrored(2 * pen.x - ctrl.x, 2 * pen.y - ctrl.y);
            const int first = v.getLength();
            appendFrom(first, SubdivideSpline(pen, mirrored, p[i], p[i + 1], depth, v));
            pen = p[i + 1];
            ctrl = p[i];
            i += 2;
        }
    }
    // Closes the last run, which no later move-to has done.
    runs[runStart] = runs.getLength() - runStart - 1;

    Ref<GShell> s;
    if (filledShell) {
        s = new GShell;
        s->SetV(v);
        s->SetFaceList(runs);
    } else {
        s = new GPolyline(v.getLength(), v.getData(), runs.getLength(), runs.getData());
    }
    s->SetVP(0, v, 2);
    s->flags |= GShell::NoVertexNormalsFlag | GShell::PlanarFlag;
    s->UpdateActions();
    if (filledShell) {
        s->ComputeEdgeList(true);
        PointArray params;
        ComputeBoxParams(*s->GetBBox(), v, params);
        // Replaces the plain coordinates set in slot 0 above with parameters derived from the
        // shell's box.
        s->SetVP(0, params, 2);
        s->Triangulate();
    }
    SetShell(s.get());
    return 1;
}

int SnCurve2D::Do(GglRenderTraversal& t)
{
    applyAppearance(t);
    SnNode* m = t.currentMaterial;
    // Anything but an applied Material2D counts as filled. The short circuit keeps the cast from
    // running on another kind of node, and the NotApplied marker is ruled out before IsA is called
    // on it.
    const bool fill = !(m && m != GglRenderTraversal::NotApplied() && m->IsA(SnMaterial2D::info)) ||
        static_cast<SnMaterial2D*>(m)->filled.getValue();
    // A filled shell serves an outline too; a line shell cannot be filled.
    if (!getShell() || (fill && !filledShell)) {
        filledShell = fill;
        if (!BuildShell(t))
            return 0;
    }
    return drawPasses(t);
}

int SnCurve2D::OnChildChanged(SnNode* child)
{
    SetShell(nullptr);
    return SnGeometryNode2D::OnChildChanged(child);
}
