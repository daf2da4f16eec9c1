/*
 * Bends lists of points through a B-spline volume as part of the render walk. Rendering tests the
 * declared box, runs the pairs of input and output coordinates, then draws the children, which can
 * so use the new points in the same frame. Each pair goes through deform, which maps point by
 * point with the four-argument OnEvaluate. The flags verified and invalid carry the result of
 * Verify from frame to frame; a field change clears verified, and the next evaluation checks again
 * before it reads knots or control points.
 */
#include "nodes/nurbs/SnCoordinateDeformer.h"

#include "base/GReporter.h"
#include "geometry/NurbsBasis.h"
#include "nodes/grouping/SnTransform.h"
#include "nodes/nurbs/NurbsChecks.h"
#include "nodes/shape/SnCoordinate.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnBeforeEvents.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnCoordinateDeformer, SnGroup)

SnCoordinateDeformer::SnCoordinateDeformer()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    addMetadataField(r);
    registerBBoxFields(r);
    r.field("uDimension", uDimension, SnFieldKindExposedField);
    r.field("vDimension", vDimension, SnFieldKindExposedField);
    r.field("wDimension", wDimension, SnFieldKindExposedField);
    r.field("uKnot", uKnot, SnFieldKindExposedField);
    r.field("vKnot", vKnot, SnFieldKindExposedField);
    r.field("wKnot", wKnot, SnFieldKindExposedField);
    r.field("uOrder", uOrder, SnFieldKindExposedField);
    r.field("vOrder", vOrder, SnFieldKindExposedField);
    r.field("wOrder", wOrder, SnFieldKindExposedField);
    r.field("controlPoint", controlPoint, SnFieldKindExposedField);
    r.field("weight", weight, SnFieldKindExposedField);
    r.field("inputCoord", inputCoord, SnFieldKindExposedField);
    r.field("inputTransform", inputTransform, SnFieldKindExposedField);
    r.field("outputCoord", outputCoord, SnFieldKindExposedField);
    registerChildrenField(r);
    registerChildEvents(r);
    setStandardNode(false);
}

bool SnCoordinateDeformer::Verify(GReporter* reporter)
{
    // Set before the checks, so a volume that fails is reported once and then skipped in later
    // frames until a field changes. invalid is cleared only when the end is reached.
    verified = true;
    invalid = true;
    SnSFInt32* dimensions[3] = {&uDimension, &vDimension, &wDimension};
    SnSFInt32* orders[3] = {&uOrder, &vOrder, &wOrder};
    SnMFFloat* knots[3] = {&uKnot, &vKnot, &wKnot};
    int64_t grid = 1;
    for (int d = 0; d < 3; ++d) {
        const int D = dimensions[d]->getValue(), K = orders[d]->getValue();
        // Refused without a message, unlike the faults tested below.
        if (D < 2)
            return false;
        if (!NurbsChecks::orderSupported(K)) {
            if (reporter)
                reporter->Error("CoordinateDeformer: Unsupported order");
            return false;
        }
        if (D < K) {
            if (reporter)
                reporter->Error("CoordinateDeformer: dimension %d is smaller than order %d", D, K);
            return false;
        }
        if (knots[d]->getNum() != D + K) {
            NurbsChecks::reportKnotLength(reporter, "CoordinateDeformer", knots[d]->getNum(), D + K,
                                          true);
            // The refill sends no change notification, so verified stays true and the checks go on
            // with the new knots.
            NurbsChecks::fillDefaultKnots(*knots[d], D, K);
        }
        if (NurbsChecks::firstDecreasingKnot(knots[d]->getValues(), knots[d]->getNum()) >= 0) {
            if (reporter)
                reporter->Error("CoordinateDeformer: not increasing elements!");
            return false;
        }
        grid *= D;
        // Tested after each factor: grid is at most 2^24 when the next int is multiplied in, so
        // the 64-bit product cannot overflow.
        if (grid > maxControlPoints) {
            if (reporter)
                reporter->Error("CoordinateDeformer: more control points than the %lld a volume "
                                "may have",
                                static_cast<long long>(maxControlPoints));
            return false;
        }
    }
    // The mapping reads every grid entry: a short list would be read beyond its end.
    if (controlPoint.getNum() < grid) {
        if (reporter)
            reporter->Error("CoordinateDeformer: Bad number of controlPoints: got %d, expected "
                            "%lld",
                            controlPoint.getNum(), static_cast<long long>(grid));
        return false;
    }
    invalid = false;
    return true;
}

void SnCoordinateDeformer::OnEvaluate(const float* src, float* dst, const Point3<float>* points)
{
    OnEvaluate(src, dst, points, nullptr);
}

void SnCoordinateDeformer::OnEvaluate(const float* src, float* dst, const Point3<float>* points,
                                      const float* weights)
{
    const SnMFFloat* knots[3] = {&uKnot, &vKnot, &wKnot};
    const int n[3] = {uDimension.getValue(), vDimension.getValue(), wDimension.getValue()};
    const int p[3] = {uOrder.getValue() - 1, vOrder.getValue() - 1, wOrder.getValue() - 1};
    int span[3];
    float N[3][maxNurbsOrder];
    for (int d = 0; d < 3; ++d) {
        const float* U = knots[d]->getValues();
        const float x = src[d];
        // The volume spans U[p] to U[n] in each direction. For a point outside, or a NaN, the
        // function leaves before anything is written to dst.
        if (!(x >= U[p[d]] && x <= U[n[d]]))
            return;
        // x may equal the upper end U[n]. The cap holds the span at n - 1, so the p + 1 control
        // points that end at the span stay within the grid.
        span[d] = std::min(FindSpan(n[d] - 1, p[d], x, U), n[d] - 1);
        BasisFuns(span[d], x, p[d], U, N[d]);
    }
    Point3<float> S(0, 0, 0);
    float T = 0;
    for (int k = 0; k <= p[2]; ++k)
        for (int j = 0; j <= p[1]; ++j)
            for (int i = 0; i <= p[0]; ++i) {
                const float b = N[2][k] * N[1][j] * N[0][i];
                // u runs fastest, then v, then w. With dimensions 4, 3 and 2, the point at u 1, v
                // 2, w 1 has the index 1 * 12 + 2 * 4 + 1 = 21.
                const int64_t index = int64_t(span[2] - p[2] + k) * n[0] * n[1] +
                    int64_t(span[1] - p[1] + j) * n[0] + (span[0] - p[0] + i);
                S += points[index] * b;
                if (weights)
                    T += b * weights[index];
            }
    // The control points were summed without their weights, so a rational volume expects them
    // already multiplied by weight; dividing by the blended weight T brings the result back to 3D.
    if (weights)
        S *= 1.0f / T;
    // Written only after the last read of src, which lets both point to the same place.
    dst[0] = S.x;
    dst[1] = S.y;
    dst[2] = S.z;
}

void SnCoordinateDeformer::deform(SnMFVec3f& in, const Matrix* m, SnMFVec3f& out)
{
    // Written while the frame draws: whatever reads the world beside the draw stops first.
    SnBeforeEvents::Run();
    const int n = in.getNum();
    // A longer out keeps its surplus points. A shorter one starts as a copy of in before the
    // matrix is applied, so points outside the volume then hold the untransformed input.
    if (out.getNum() < n) {
        if (&in != &out) {
            out.editValues().Resize(n, false, true);
            for (int i = 0; i < n; ++i)
                out.editValues()[i] = in[i];
        }
        out.setDefault(false);
        out.OnChanged();
    }
    // A weight list shorter than the control points is ignored as a whole, and the volume is
    // evaluated without weights.
    const bool rational = weight.getNum() > 0 && weight.getNum() >= controlPoint.getNum();
    const Point3<float>* points = controlPoint.getValues();
    for (int i = 0; i < n && i < out.getNum(); ++i) {
        const Point3<float> source = m ? *m * in[i] : in[i];
        // Loaded with the present output, because OnEvaluate leaves dst alone for a point outside
        // the volume and the value is stored back either way.
        float dst[3] = {out[i].x, out[i].y, out[i].z};
        OnEvaluate(&source.x, dst, points, rational ? weight.getValues() : nullptr);
        out.editValues()[i] = Point3<float>(dst[0], dst[1], dst[2]);
    }
    // Writing through editValues notifies nobody, so this one call announces all the points
    // together.
    out.OnChanged();
}

void SnCoordinateDeformer::OnEvaluate(SnMFVec3f& in, SnMFVec3f& out)
{
    deform(in, nullptr, out);
}

void SnCoordinateDeformer::OnEvaluate(SnMFVec3f& in, const Matrix& m, SnMFVec3f& out)
{
    deform(in, &m, out);
}

void SnCoordinateDeformer::OnEvaluate()
{
    if (!verified)
        Verify(NurbsChecks::reporterOf(*this));
    if (invalid)
        return;
    // Entries without a partner are ignored, while a transform is optional. Three inputs, two
    // outputs and one transform make two pairs, of which only the first is moved by a matrix.
    const int pairs = std::min(inputCoord.getNum(), outputCoord.getNum());
    for (int i = 0; i < pairs; ++i) {
        SnNode* in = inputCoord.get1(i);
        SnNode* out = outputCoord.get1(i);
        // The node lists may hold other node types or null; the casts below are valid only after
        // this test.
        if (!in || !out || !in->IsA(SnCoordinate::info) || !out->IsA(SnCoordinate::info))
            continue;
        SnMFVec3f& source = static_cast<SnCoordinate*>(in)->point;
        SnMFVec3f& target = static_cast<SnCoordinate*>(out)->point;
        SnNode* transform = i < inputTransform.getNum() ? inputTransform.get1(i) : nullptr;
        if (transform && transform->IsA(SnTransform::info)) {
            Matrix m;
            static_cast<SnTransform*>(transform)->get(m);
            OnEvaluate(source, m, target);
        } else {
            OnEvaluate(source, target);
        }
    }
}

int SnCoordinateDeformer::Do(GglRenderTraversal& t)
{
    // The declared box test reads these flags, so they must be computed first.
    if (!(getStatusFlags() & statusComputed))
        computeStatusFlags(t);
    if ((getStatusFlags() & hasDeclaredBox) && t.viewCulling &&
        !t.CullCheck(bboxCenter, bboxSize, false))
        return GDO_CULLED;
    // Comes after the cull test, so a culled group leaves its output coordinates as they were, and
    // before the children, so they do not draw the points of the frame before.
    OnEvaluate();
    return SnGroup::Do(t);
}

int SnCoordinateDeformer::OnFieldChanged(SnField* field)
{
    // The check itself waits for the next evaluation, so several changes in a row cost one Verify.
    verified = false;
    return SnGroup::OnFieldChanged(field);
}
