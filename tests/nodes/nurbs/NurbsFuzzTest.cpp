// Random orders, dimensions, knots and weights (NaN, negative, decreasing, huge included) fed to
// every NURBS node and to the trimmed shell: nothing may crash or read out of bounds (run under
// the sanitizers by scripts/test --asan), and whatever is built has finite, in-range data.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "NurbsErrors.h"
#include "geometry/GNurbsShell.h"
#include "geometry/GTrimmedNurbsShell.h"
#include "nodes/nurbs/SnCoordinateDeformer.h"
#include "nodes/nurbs/SnNurbsCurve.h"
#include "nodes/nurbs/SnNurbsCurve2D.h"
#include "nodes/nurbs/SnNurbsPositionInterpolator.h"
#include "nodes/nurbs/SnNurbsSurface.h"
#include "nodes/nurbs/SnTrimmedSurface.h"
#include "nodes/shape/SnCoordinate.h"
#include "render/GTraversal.h"

namespace {

// Draws all test data from one seeded generator, so a failing round comes back on the next run.
// Every draw advances the shared state: adding, removing or reordering a call changes all the data
// after it.
class Fuzz {
public:
    explicit Fuzz(unsigned seed) : random(seed) { }
    // Both ends are included, and `low` must not exceed `high`, or the distribution's behaviour is
    // undefined.
    int Int(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
    float Value()
    {
        // Each special value has a chance of 1 in 20; the other 16 in 20 are ordinary numbers from
        // -2 up to 2.
        switch (Int(0, 19)) {
        case 0:
            return std::numeric_limits<float>::quiet_NaN();
        case 1:
            return std::numeric_limits<float>::infinity();
        case 2:
            return -1e30f;
        case 3:
            return 0;
        default:
            return std::uniform_real_distribution<float>(-2, 2)(random);
        }
    }
    // Mostly non-decreasing knots, sometimes of the wrong length or out of order.
    void Knots(SnMFFloat& field, int expected)
    {
        // The smallest `expected` passed in is -3, from a surface dimension of -2 and an order of
        // -1, so the upper bound never drops below 0. A wider range of dimensions or orders needs
        // a larger margin than 3. A negative count simply leaves the field empty.
        const int count = Int(0, 3) == 0 ? Int(0, expected + 3) : expected;
        float k = Int(0, 4) == 0 ? Value() : 0;
        field.editValues().Resize(0);
        for (int i = 0; i < count; ++i) {
            field.editValues().Append(k);
            // Steps of 0 produce repeated knots. One step in ten comes from Value() and may go
            // down; after a NaN every later knot is NaN too.
            k += Int(0, 9) == 0 ? Value() : float(Int(0, 2));
        }
    }
    // Five in six values are whole numbers from 1 to 4, so that many weight lists are usable and
    // the evaluation behind the checks is reached.
    void Floats(SnMFFloat& field, int count)
    {
        field.editValues().Resize(0);
        for (int i = 0; i < count; ++i)
            field.editValues().Append(Int(0, 5) == 0 ? Value() : 1.0f + float(Int(0, 3)));
    }
    // C++ leaves the order of these three calls open, so another compiler may assign the same
    // draws to different coordinates.
    Point3<float> Point() { return Point3<float>(Value(), Value(), Value()); }
    std::mt19937 random;
};

}  // namespace

// Each round builds one new node of each kind with unrelated random fields, so no state carries
// over except the generator, the traversal and the collected messages. Those messages are expected
// and not compared; most blocks only have to finish, and the few checks concern the size of what
// was built.
TEST(NurbsFuzz, NodesSurviveRandomFields)
{
    NurbsErrors errors;
    Fuzz f(12345);
    GTraversal t;
    for (int round = 0; round < 400; ++round) {
        {
            Ref<SnNurbsSurface> s(new SnNurbsSurface);
            const int u = f.Int(-2, 7), v = f.Int(-2, 7);
            s->uDimension.setValue(u);
            s->vDimension.setValue(v);
            s->uOrder.setValue(f.Int(-1, 18));
            s->vOrder.setValue(f.Int(-1, 18));
            s->uTessellation.setValue(f.Int(-3, 40));
            s->vTessellation.setValue(f.Int(-3, 40));
            // Two negative dimensions have a positive product: -2 by -2 asks for about 4 points,
            // so the point count alone does not expose them. The offset makes the list up to 2
            // points too short or too long.
            const int points = std::max(0, u * v + f.Int(-2, 2));
            for (int i = 0; i < points; ++i)
                s->controlPoint.editValues().Append(f.Point());
            f.Knots(s->uKnot, u + s->uOrder.getValue());
            f.Knots(s->vKnot, v + s->vOrder.getValue());
            // One time in three there is a weight for each point; otherwise there are 0 to 2
            // weights.
            f.Floats(s->weight, f.Int(0, 2) == 0 ? points : f.Int(0, 2));
            // Fields that fail verification may give no shell, which is a valid outcome here.
            if (GNurbsShell* shell = s->getNurbsShell(t)) {
                shell->SetRenderQuality(float(f.Int(0, 4)));
                shell->ComputeTessellationValues(f.Int(0, 3));
                EXPECT_GE(shell->ComputeShell(), 0);
                // The vertices form a grid with one more row and column than there are steps: 8 by
                // 8 steps would need 81.
                EXPECT_EQ(shell->v.getLength(), (shell->uSteps + 1) * (shell->vSteps + 1));
            }
        }
        {
            Ref<SnNurbsCurve> c(new SnNurbsCurve);
            const int n = f.Int(0, 8);
            for (int i = 0; i < n; ++i)
                c->controlPoint.editValues().Append(f.Point());
            // Goes past both ends of the supported orders; NurbsCurve refuses 0 and 17.
            c->order.setValue(f.Int(-1, 18));
            c->tessellation.setValue(f.Int(-2, 50));
            f.Knots(c->knot, n + c->order.getValue());
            f.Floats(c->weight, f.Int(0, 1) ? n : f.Int(0, 9));
            c->BuildShell(t);
            if (GShell* line = c->getShell()) {
                // A drawn curve has at least two segments, because a tessellation below 2 falls
                // back to two per control point.
                EXPECT_GE(line->v.getLength(), 3);
            }
        }
        {
            Ref<SnNurbsCurve2D> c(new SnNurbsCurve2D);
            const int n = f.Int(0, 8);
            for (int i = 0; i < n; ++i)
                c->controlPoint.editValues().Append(Point2d<float>(f.Value(), f.Value()));
            c->order.setValue(f.Int(-1, 18));
            f.Knots(c->knot, n + c->order.getValue());
            f.Floats(c->weight, f.Int(0, 1) ? n : f.Int(0, 9));
            PointArray points;
            // The result is ignored, since both success and refusal are fine; negative segment
            // counts are part of the input.
            c->EvalPolyline(f.Int(-2, 30), points);
        }
        {
            Ref<SnNurbsPositionInterpolator> p(new SnNurbsPositionInterpolator);
            const int n = f.Int(0, 8);
            for (int i = 0; i < n; ++i)
                p->keyValue.editValues().Append(f.Point());
            p->order.setValue(f.Int(-1, 18));
            p->fractionAbsolute.setValue(f.Int(0, 1) == 1);
            f.Knots(p->knot, n + p->order.getValue());
            f.Floats(p->keyWeight, f.Int(0, 1) ? n : f.Int(0, 9));
            // Repeated evaluation also covers the calls after the first, when the fields have
            // already been verified. The fraction itself may be NaN or infinite.
            for (int i = 0; i < 4; ++i)
                p->OnEvaluate(f.Value());
        }
        {
            Ref<SnCoordinateDeformer> d(new SnCoordinateDeformer);
            // The three axes differ only in their fields, so the pointer arrays let one loop fill
            // them all.
            SnSFInt32* dims[] = {&d->uDimension, &d->vDimension, &d->wDimension};
            SnSFInt32* orders[] = {&d->uOrder, &d->vOrder, &d->wOrder};
            SnMFFloat* knots[] = {&d->uKnot, &d->vKnot, &d->wKnot};
            int grid = 1;
            for (int i = 0; i < 3; ++i) {
                dims[i]->setValue(f.Int(0, 4));
                orders[i]->setValue(f.Int(-1, 5));
                f.Knots(*knots[i], dims[i]->getValue() + orders[i]->getValue());
                // The size of the control grid, at most 4 * 4 * 4 = 64; a single dimension of 0
                // makes it 0.
                grid *= std::max(0, dims[i]->getValue());
            }
            const int points = std::max(0, grid + f.Int(-2, 1));
            for (int i = 0; i < points; ++i)
                d->controlPoint.editValues().Append(f.Point());
            f.Floats(d->weight, f.Int(0, 1) ? points : f.Int(0, 4));
            Ref<SnCoordinate> in(new SnCoordinate), out(new SnCoordinate);
            for (int i = 0; i < 6; ++i)
                in->point.editValues().Append(f.Point());
            d->inputCoord.add(in);
            // Half the rounds deform the input in place, with the same node on both sides. In the
            // others the output starts empty and is shorter than the 6 input points.
            d->outputCoord.add(f.Int(0, 1) ? out.get() : in.get());
            d->OnEvaluate();
        }
    }
}

// One flat surface is trimmed by up to three random contours per round, and the resulting faces
// are checked against the size of the surface and of the vertex array.
TEST(NurbsFuzz, TrimmedShellSurvivesRandomCurves)
{
    Fuzz f(777);
    // Four corners x y z of a flat square from -1 to 1, with x changing fastest.
    const float points[] = {-1, -1, 0, 1, -1, 0, -1, 1, 0, 1, 1, 0};
    Ref<GNurbsShell> surface(new GNurbsShell);
    surface->Init(2, 2, 2, 2, points, 0, static_cast<const float*>(nullptr), nullptr, nullptr, 8,
                  8);
    // The surface is computed once and shared by all rounds, so the loop is pointless if this
    // fails.
    ASSERT_EQ(surface->ComputeShell(), 1);
    for (int round = 0; round < 300; ++round) {
        Ref<GTrimmedNurbsShell> trimmed(new GTrimmedNurbsShell);
        trimmed->SetSurface(surface);
        // The start value is drawn once per round; 0 leaves the surface without a contour.
        for (int contour = f.Int(0, 3); contour > 0; --contour) {
            trimmed->BeginTrim();
            const int n = f.Int(0, 8), order = f.Int(-1, 18);
            std::vector<float> control, weights, knots;
            for (int i = 0; i < 2 * n; ++i)
                control.push_back(f.Value());
            // These weights come straight from Value(), so zero and negative ones are common,
            // unlike those from Floats().
            for (int i = 0, w = f.Int(0, 1) ? n : f.Int(0, 9); i < w; ++i)
                weights.push_back(f.Value());
            float k = 0;
            // The steps are as often negative as positive, so most longer vectors are out of
            // order. The count is off by one in two of three cases, and a negative count adds
            // nothing.
            for (int i = 0, count = n + order + f.Int(-1, 1); i < count; ++i, k += f.Value())
                knots.push_back(k);
            trimmed->AddNurbsTrimmingCurve2D(order, n, control.data(), int(weights.size()),
                                             weights.data(), int(knots.size()), knots.data(),
                                             f.Int(-5, 100000));
            // The same points, two floats each, also join the contour as straight lines, so it has
            // content even when the curve is refused. With n = 0 the vector is empty and data()
            // may be null.
            trimmed->AddPolyline2D(n, control.data());
            trimmed->EndTrim();
        }
        trimmed->Rebuild();
        // A cut triangle becomes at most two.
        EXPECT_LE(trimmed->GetFaceCount(), 2 * surface->GetFaceCount());
        // The faces are stored in groups of four, with the three vertex indices in places 1 to 3;
        // hence the step of 4 and k starting at 1.
        for (int i = 0; i < trimmed->HeldFaces().getLength(); i += 4)
            for (int k = 1; k < 4; ++k)
                EXPECT_LT(trimmed->HeldFaces()[i + k], trimmed->v.getLength());
    }
}
