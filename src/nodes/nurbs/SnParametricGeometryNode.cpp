/*
 * Turns the fields of a NURBS surface node into one shell and keeps that shell current.
 * OnFieldChanged either records a pending change or drops the shell; getNurbsShell, which
 * rendering and ray selection go through, then builds what is missing and pushes what is pending.
 * Verify guards the build, and its result is held in two flags until a field change or a failed
 * push asks for a new check. The subclasses supply points, weights and knots through virtual
 * getters, so the code here does not depend on how they are stored.
 */
#include "nodes/nurbs/SnParametricGeometryNode.h"

#include "base/GReporter.h"
#include "geometry/GNurbsShell.h"
#include "geometry/GRaySelectTraversal.h"
#include "nodes/nurbs/NurbsChecks.h"
#include "render/GBBoxTraversal.h"
#include "render/GglRenderState.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT_ABSTRACT(SnParametricGeometryNode, SnGeometryNode)
SN_NODE_IMPLEMENT_ABSTRACT(SnNurbsSurfaceGeometryNode, SnParametricGeometryNode)

SnParametricGeometryNode::SnParametricGeometryNode()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    addMetadataField(r);
}
SnNurbsSurfaceGeometryNode::SnNurbsSurfaceGeometryNode() = default;

int64_t SnNurbsSurfaceGeometryNode::gridSize() const
{
    // The factors are widened before multiplying: 65536 by 65536 is 4294967296, which a 32-bit int
    // cannot hold.
    return int64_t(uDimension.getValue()) * int64_t(vDimension.getValue());
}

bool SnNurbsSurfaceGeometryNode::Verify(GReporter* reporter)
{
    // Marking the fields as checked and invalid up front lets each failing test simply return;
    // only a full pass clears invalid.
    verified = true;
    invalid = true;
    const char* name = typeLabel();
    const int orders[2] = {uOrder.getValue(), vOrder.getValue()};
    const int dimensions[2] = {uDimension.getValue(), vDimension.getValue()};
    int count = 0;
    controlPoints(count);
    for (int d = 0; d < 2; ++d)
        if (!NurbsChecks::orderSupported(orders[d])) {
            if (reporter)
                reporter->Error("NurbsSurface: Unsupported uOrder");
            return false;
        }
    for (int d = 0; d < 2; ++d)
        if (dimensions[d] < orders[d]) {
            // An empty node is simply nothing; a surface with data but too few points is a fault.
            if (reporter && count > 0)
                reporter->Error("%s: %cDimension %d is smaller than %cOrder %d", name,
                                d == 0 ? 'u' : 'v', dimensions[d], d == 0 ? 'u' : 'v', orders[d]);
            return false;
        }
    std::vector<float> knots;
    for (int d = 0; d < 2; ++d) {
        getKnots(d, knots);
        const int expected = dimensions[d] + orders[d];
        // An empty knot list selects the default vector silently. A list of the wrong length, such
        // as 6 knots for 4 points of order 3 where 7 are expected, is reported and also falls back
        // to the default, so it does not make the surface invalid.
        ownKnots[d] = !knots.empty();
        if (ownKnots[d] && int(knots.size()) != expected) {
            if (reporter)
                reporter->Error("NurbsSurface: Bad length of knot vector");
            ownKnots[d] = false;
        }
    }
    for (int d = 0; d < 2; ++d) {
        if (!ownKnots[d])
            continue;
        getKnots(d, knots);
        const int i = NurbsChecks::firstDecreasingKnot(knots.data(), int(knots.size()));
        if (i >= 0) {
            const char c = d == 0 ? 'u' : 'v';
            if (reporter) {
                reporter->Error("NurbsSurface: not increasing elements in %cKnot!", c);
                reporter->Error("%cKnot[%i]<%cKnot[%i], %f<%f", c, i, c, i - 1,
                                double(knots[size_t(i)]), double(knots[size_t(i - 1)]));
            }
            return false;
        }
    }
    if (count < 2)
        return false;
    // The limit is 2^24 = 16777216 points: a grid of 4096 by 4096 just fits, and 5000 by 5000 is
    // refused.
    const int64_t grid = gridSize();
    if (grid > maxControlPoints) {
        if (reporter)
            reporter->Error("%s: %lld control points are more than the %lld a surface may have",
                            name, static_cast<long long>(grid),
                            static_cast<long long>(maxControlPoints));
        return false;
    }
    // Too many points are reported but tolerated, too few are not: a 3 by 3 grid builds with 10
    // points and fails with 8, since the shell would have no point for the last grid place.
    if (count != grid) {
        if (reporter)
            reporter->Error("%s: Bad number of controlPoints", name);
        if (count < grid)
            return false;
    }
    std::vector<float> weights;
    getWeights(weights);
    const int w = int(weights.size());
    // The list may be empty, hold a single weight or hold one weight per grid place. It is
    // measured against the grid and not against the point count, so surplus points need no
    // weights.
    if (w != 0 && w != 1 && w != grid) {
        if (reporter)
            reporter->Error("NurbsSurface: Bad length of weight");
        return false;
    }
    const int bad = NurbsChecks::firstBadWeight(weights.data(), w);
    if (bad >= 0) {
        if (reporter)
            reporter->Error("%s: weight[%i] is %g, weights must be above 0", name, bad,
                            double(weights[size_t(bad)]));
        return false;
    }
    invalid = false;
    return true;
}

int SnNurbsSurfaceGeometryNode::BuildShell(GTraversal& t)
{
    // A build reads the current fields, so changes still waiting are already contained in it.
    pending = 0;
    if (!verified)
        Verify(t.getReporter());
    if (invalid)
        return 0;
    int count = 0;
    const Point3<float>* points = controlPoints(count);
    std::vector<float> weights, uKnots, vKnots;
    getWeights(weights);
    getKnots(0, uKnots);
    getKnots(1, vKnots);
    Ref<GNurbsShell> shell(new GNurbsShell);
    // Verify has made sure of at least two points, so the address of the first one exists. A null
    // knot pointer stands for the default vector of that direction.
    shell->Init(uDimension.getValue(), vDimension.getValue(), uOrder.getValue(), vOrder.getValue(),
                &points[0].x, int(weights.size()), weights.empty() ? nullptr : weights.data(),
                ownKnots[0] ? uKnots.data() : nullptr, ownKnots[1] ? vKnots.data() : nullptr,
                uTessellation.getValue(), vTessellation.getValue());
    shell->GetBBox();
    if (SnNode* coords = texCoord.getValue())
        if (SnNode* node = coords->Eval(t))
            SetTexGen(t, shell, node);
    SetShell(shell);
    return 1;
}

void SnNurbsSurfaceGeometryNode::pushPending()
{
    auto* shell = static_cast<GNurbsShell*>(getShell());
    if (!shell || pending == 0)
        return;
    const int64_t grid = gridSize();
    if (pending & pendingPoints) {
        int count = 0;
        const Point3<float>* points = controlPoints(count);
        // The shell keeps its grid size, so a shorter list cannot be pushed. Dropping the shell
        // and clearing verified sends getNurbsShell into a new build, whose Verify reports the
        // shortage.
        if (count < grid) {
            SetShell(nullptr);
            verified = false;
            pending = 0;
            return;
        }
        shell->setControlPoints(count, points);
    }
    if (pending & pendingWeights) {
        std::vector<float> weights;
        getWeights(weights);
        const int w = int(weights.size());
        // These are the same conditions as in Verify, tested again because a pending change
        // bypasses it.
        if ((w != 0 && w != 1 && w != grid) ||
            NurbsChecks::firstBadWeight(weights.data(), w) >= 0) {
            SetShell(nullptr);
            verified = false;
            pending = 0;
            return;
        }
        shell->setWeight(w, weights.empty() ? nullptr : weights.data());
    }
    if (pending & pendingTessellation)
        shell->InitTessellationValues(uTessellation.getValue(), vTessellation.getValue());
    pending = 0;
}

GNurbsShell* SnNurbsSurfaceGeometryNode::getNurbsShell(GTraversal& t)
{
    // A first build leaves nothing pending, so the push matters only for a shell that existed
    // before. While the fields stay invalid, the second BuildShell returns at the flag without
    // checking or reporting again.
    if (!getShell())
        BuildShell(t);
    pushPending();
    // Values that no longer fit dropped the shell: verify them now, reporting what is wrong.
    if (!getShell())
        BuildShell(t);
    return static_cast<GNurbsShell*>(getShell());
}

int SnNurbsSurfaceGeometryNode::Do(GglRenderTraversal& t)
{
    if (NurbsChecks::surfaceSkipsPass(t))
        return 0;
    GNurbsShell* shell = getNurbsShell(t);
    if (!shell)
        return GDO_NOTHING;
    shell->SetRenderQuality(t.nurbsQuality);
    GglRenderState* rs = t.renderState;
    // The render state's counter runs on across draws, so this surface's share is the difference.
    const int before = rs ? rs->triangles : 0;
    RenderRoadOptions options;
    const int answer = RenderRoad(t, options);
    // A negative answer leaves the record of the last draw untouched and does not count the
    // surface as drawn.
    if (answer >= 0) {
        lastDrawFrame = rs ? rs->framesDrawn : 0;
        drawn = true;
        lastDrawTriangles = rs ? rs->triangles - before : 0;
        ++t.nurbsSurfacesDrawn;
    }
    return answer;
}

int SnNurbsSurfaceGeometryNode::Do(GBBoxTraversal& t)
{
    if (GShell* shell = getShell())
        return shell->Do(t);
    // Without a shell the raw control points give the box, so asking for it neither verifies nor
    // builds anything.
    int count = 0;
    const Point3<float>* points = controlPoints(count);
    if (count == 0)
        return 0;
    BBox3<float> box;
    for (int i = 0; i < count; ++i)
        box.Extend(points[i]);
    addLocalBox(t, box);
    return 1;
}

int SnNurbsSurfaceGeometryNode::Do(GRaySelectTraversal& t)
{
    // The shell must exist and hold the pending changes before the inherited selection runs on it.
    if (!getNurbsShell(t))
        return 0;
    return SnGeometryNode::Do(t);
}

int SnNurbsSurfaceGeometryNode::OnFieldChanged(SnField* field)
{
    // Only an existing shell can take a change later; without one the next build reads all fields
    // anyway. Dimensions, orders, knots and texCoord fall to the last branch, because the shell
    // receives them only while it is built.
    if (getShell()) {
        if (isPointField(field)) {
            pending |= pendingPoints;
            setRedrawBBox();
        } else if (isWeightField(field)) {
            pending |= pendingWeights;
            setRedrawBBox();
        } else if (field == &uTessellation || field == &vTessellation) {
            pending |= pendingTessellation;
            setRedraw();
        } else if (field == &solid || field == &ccw) {
            setRedraw();
        } else {
            SetShell(nullptr);
            verified = false;
            setRedrawBBox();
        }
    } else {
        // Clearing both flags gives fields that failed before another check at the next build.
        verified = invalid = false;
        setRedrawBBox();
    }
    SnNode::OnFieldChanged(field);
    return 1;
}
