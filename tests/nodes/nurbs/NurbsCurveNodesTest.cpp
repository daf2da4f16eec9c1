// NurbsCurve, NurbsCurve2D and NurbsPositionInterpolator: verification with its messages, the
// default knots written back, the evaluated polylines and the interpolated positions.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "NurbsErrors.h"
#include "geometry/GPolyline.h"
#include "nodes/nurbs/SnNurbsCurve.h"
#include "nodes/nurbs/SnNurbsCurve2D.h"
#include "nodes/nurbs/SnNurbsPositionInterpolator.h"
#include "render/GBBoxTraversal.h"
#include "render/GTraversal.h"
#include "support/FieldValues.h"
#include "support/NodeRef.h"

namespace {

// Consecutive corners of the unit square in the z = 0 plane. With clamped knots a curve starts on
// the first point and ends on the last, so the tests expect the ends (0 0 0) and (0 1 0).
const Point3<float> square[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

// Copies the field into a vector so that one comparison covers both its length and its values.
template <class Field> std::vector<float> floats(const Field& field)
{
    return std::vector<float>(field.getValues(), field.getValues() + field.getNum());
}

// A curve over the first `points` corners of `square`, which has four, so `points` must stay
// within 0 .. 4. Knots and weights are left for each test to set; the order stays at its default,
// 3 going by the 7 knots expected for 4 points.
Ref<SnNurbsCurve> curve(int points = 4)
{
    Ref<SnNurbsCurve> node(new SnNurbsCurve);
    for (int i = 0; i < points; ++i)
        node->controlPoint.editValues().Append(square[i]);
    return node;
}

}  // namespace

// Four points of order 3 need 4 + 3 = 7 knots. The default vector repeats each end three times,
// which pins the curve to its end points, and leaves one inner knot halfway at 0.5.
TEST(NurbsCurveNode, MissingKnotsAreReportedAndReplacedAndThePolylineSpansTheCurve)
{
    NurbsErrors errors;
    Ref<SnNurbsCurve> node = curve();
    GTraversal t;
    ASSERT_EQ(node->BuildShell(t), 1);
    EXPECT_EQ(
        errors.errors,
        (std::vector<std::string> {"NurbsCurve: Bad length of knot vector", "Got 0, Expected 7",
                                   "take default knot vector instead!"}));
    // The defaults are written into the node's own field, so this can only be read after
    // BuildShell.
    EXPECT_EQ(floats(node->knot), (std::vector<float> {0, 0, 0, 0.5f, 1, 1, 1}));
    GShell* line = node->getShell();
    ASSERT_TRUE(line && line->IsA(GPolyline::info));
    // Without a tessellation the curve gets two segments per control point: 2 * 4 = 8 segments,
    // hence 9 points with the last at index 8.
    ASSERT_EQ(line->v.getLength(), 9);
    EXPECT_NEAR(line->v[0].x, 0, 1e-6);
    EXPECT_NEAR(line->v[8].x, 0, 1e-5);
    EXPECT_NEAR(line->v[8].y, 1, 1e-5);
}

// Each row builds a fresh curve and checks the polyline length together with the last message, so
// that a rejected curve is seen both to draw nothing and to say why.
TEST(NurbsCurveNode, SegmentCountsAndInvalidCurves)
{
    // A tessellation of 3 gives 3 segments and 4 points, while 0 and 1 both fall back to two
    // segments per control point: 9 points for 4 control points, 5 for 2. The huge count in the
    // last row is cut to maxSegments. No control points at all is an empty curve and not an error.
    const struct {
        int points, order, tessellation, weights;
        int drawn;  // polyline points, 0 for none
        const char* message;
    } cases[] = {
        {4, 3, 0, 0, 9, nullptr},
        {4, 3, 1, 0, 9, nullptr},
        {4, 3, 3, 0, 4, nullptr},
        {2, 2, 0, 0, 5, nullptr},
        {2, 3, 0, 0, 0, "NurbsCurve: 2 control points are too few for order 3"},
        {1, 1, 0, 0, 0, "NurbsCurve: a curve needs at least 2 control points, got 1"},
        {0, 3, 0, 0, 0, nullptr},
        {4, 0, 0, 0, 0, "NurbsCurve: Unsupported order"},
        {4, 17, 0, 0, 0, "NurbsCurve: Unsupported order"},
        {4, 3, 0, 3, 0, "NurbsCurve: Bad length of keyWeight"},
        {4, 3, 2000000000, 0, SnNurbsCurve::maxSegments + 1, nullptr},
    };
    for (const auto& c : cases) {
        NurbsErrors errors;
        Ref<SnNurbsCurve> node = curve(c.points);
        node->order.setValue(c.order);
        node->tessellation.setValue(c.tessellation);
        for (int i = 0; i < c.weights; ++i)
            node->weight.editValues().Append(1);
        // Valid rows get their own knots, because the message about missing ones would break the
        // expectation of no errors below. Where the order is below 1 or above the point count no
        // clamped vector exists, and the knots stay empty.
        if (c.points >= c.order && c.order >= 1) {
            std::vector<float> knots(size_t(c.points + c.order));
            // Clamps i - order + 1 to 0 .. points - order + 1. For 4 points of order 3 that turns
            // -2 .. 4 into 0 0 0 1 2 2 2; for 2 points of order 2 it gives 0 0 1 1.
            for (size_t i = 0; i < knots.size(); ++i)
                knots[i] = float(
                    std::min<int>(std::max<int>(int(i) - c.order + 1, 0), c.points - c.order + 1));
            node->knot.editValues().Resize(0);
            for (float k : knots)
                node->knot.editValues().Append(k);
        }
        GTraversal t;
        node->BuildShell(t);
        GShell* line = node->getShell();
        EXPECT_EQ(line ? line->v.getLength() : 0, c.drawn) << c.points << " " << c.order;
        if (c.message) {
            // Only the last message is compared, since rows without knots may report those as
            // well.
            ASSERT_FALSE(errors.errors.empty()) << c.message;
            EXPECT_EQ(errors.errors.back(), c.message);
        } else {
            EXPECT_TRUE(errors.errors.empty()) << c.points << " " << c.order << " "
                                               << (errors.errors.empty() ? "" : errors.errors[0]);
        }
    }
}

TEST(NurbsCurveNode, DecreasingKnotsAndTheControlPointBox)
{
    NurbsErrors errors;
    Ref<SnNurbsCurve> node = curve();
    // Seven knots is the right length, so only the step down from 0.6 to 0.5 can be rejected.
    // Unlike a missing vector, a decreasing one is not replaced and nothing is built.
    setFloats(node->knot, {0, 0, 0, 0.6f, 0.5f, 1, 1});
    GTraversal t;
    EXPECT_EQ(node->BuildShell(t), 0);
    EXPECT_EQ(errors.errors.back(), "NurbsCurve: not increasing elements!");

    Ref<SnNurbsCurve> weighted = curve();
    // The control points count as already multiplied by their weights, so the box has to divide
    // each one by its weight first.
    setFloats(weighted->weight, {1, 2, 2, 1});
    GBBoxTraversal b;
    b.InitializeAttributes();
    EXPECT_EQ(weighted->Traverse(b), 1);
    EXPECT_FLOAT_EQ(b.worldBox.max.x, 0.5f);  // (1 0 0) / 2 and (1 1 0) / 2
    EXPECT_FLOAT_EQ(b.worldBox.max.y, 1);     // (0 1 0) / 1
    Ref<SnNurbsCurve> halves = curve();
    // Without the division this point would push the box to x = 2.
    halves->controlPoint.editValues()[1] = Point3<float>(2, 0, 0);
    setFloats(halves->weight, {1, 2, 2, 1});
    GBBoxTraversal h;
    h.InitializeAttributes();
    halves->Traverse(h);
    EXPECT_FLOAT_EQ(h.worldBox.max.x, 1);  // (2 0 0) / 2
}

// The 2D curve appends its points to the caller's array and, unlike NurbsCurve, does not fill in
// default knots: the "take default" message is absent and the evaluation fails.
TEST(NurbsCurve2DNode, PolylineCountsWeightsFilledAndBadKnots)
{
    NurbsErrors errors;
    Ref<SnNurbsCurve2D> node(new SnNurbsCurve2D);
    for (const Point3<float>& p : square)
        node->controlPoint.editValues().Append(Point2d<float>(p.x, p.y));
    // Knots missing: invalid, reported, and the field keeps its value.
    PointArray none;
    EXPECT_FALSE(node->EvalPolyline(0, none));
    EXPECT_EQ(
        errors.errors,
        (std::vector<std::string> {"NurbsCurve: Bad length of knot vector", "Got 0, Expected 7"}));
    EXPECT_EQ(node->knot.getNum(), 0);

    setFloats(node->knot, {0, 0, 0, 0.5f, 1, 1, 1});
    // The node has already been evaluated once with no knots, so the edit is announced before it
    // is evaluated again.
    node->knot.OnChanged();
    const struct {
        int segments, points;
    } cases[] = {{0, 9}, {1, 9}, {3, 4}, {16, 17}};
    for (const auto& c : cases) {
        PointArray points;
        // This marker takes index 0, which shifts the curve to 1 .. c.points and makes the total
        // one more than the row says.
        points.Append(Point3<float>(9, 9, 9));  // appending keeps what is there
        ASSERT_TRUE(node->EvalPolyline(c.segments, points)) << c.segments;
        ASSERT_EQ(points.getLength(), c.points + 1) << c.segments;
        EXPECT_EQ(points[0].x, 9);
        EXPECT_NEAR(points[1].x, 0, 1e-6);
        EXPECT_NEAR(points[c.points].y, 1, 1e-5);
        EXPECT_EQ(points[c.points].z, 0);
    }
    // The first evaluation gave the curve one weight 1 per point.
    EXPECT_EQ(floats(node->weight), (std::vector<float> {1, 1, 1, 1}));
}

TEST(NurbsPositionInterpolatorNode, PositionsAlongTheCurve)
{
    NurbsErrors errors;
    Ref<SnNurbsPositionInterpolator> node(new SnNurbsPositionInterpolator);
    for (const Point3<float>& p : square)
        node->keyValue.editValues().Append(p);
    ASSERT_EQ(node->OnEvaluate(0), 1);
    EXPECT_EQ(
        errors.errors,
        (std::vector<std::string> {"NurbsPositionInterpolator: Bad length of knot vector",
                                   "Got 0, Expected 7", "take default knot vector instead!"}));
    EXPECT_EQ(floats(node->knot), (std::vector<float> {0, 0, 0, 0.5f, 1, 1, 1}));
    const struct {
        float fraction;
        Point3<float> value;
    } cases[] = {
        {0, {0, 0, 0}},       {1, {0, 1, 0}},
        {0.5f, {1, 0.5f, 0}},  // on the middle knot: half of each of the two middle points
        {-2, {0, 0, 0}},      {7, {0, 1, 0}},
    };
    // Fractions outside the knot range are held at its ends: -2 gives the first key value and 7
    // the last.
    for (const auto& c : cases) {
        ASSERT_EQ(node->OnEvaluate(c.fraction), 1);
        const Point3<float> v = node->value.getValue();
        EXPECT_NEAR(v.x, c.value.x, 1e-5) << c.fraction;
        EXPECT_NEAR(v.y, c.value.y, 1e-5) << c.fraction;
        EXPECT_NEAR(v.z, c.value.z, 1e-5) << c.fraction;
    }
    // The first evaluation stored the default knots, so the later ones find a valid vector and add
    // no messages.
    EXPECT_EQ(errors.errors.size(), 3u);  // verified once

    // Relative fractions map onto the knot range 0 .. 4; absolute ones are the parameter.
    setFloats(node->knot, {0, 0, 0, 2, 4, 4, 4});
    node->knot.OnChanged();
    node->OnEvaluate(2);
    const Point3<float> middle = node->value.getValue();
    // From here the fraction is relative: 0.5 maps to 0 + 0.5 * 4 = 2, the parameter just used, so
    // both results must agree.
    node->fractionAbsolute.setValue(false);
    node->OnEvaluate(0.5f);
    EXPECT_NEAR(node->value.getValue().x, middle.x, 1e-6);
    EXPECT_NEAR(node->value.getValue().y, middle.y, 1e-6);

    // Weights divide: sum(N P) / sum(N w).
    node->fractionAbsolute.setValue(true);
    setFloats(node->keyWeight, {1, 2, 2, 1});
    node->keyWeight.OnChanged();
    node->OnEvaluate(2);
    const float N[] = {0, 0.5f, 0.5f, 0};  // at the middle knot of 0 0 0 2 4 4 4
    // The weight sum is 0.5 * 2 + 0.5 * 2 = 2, so x becomes (0.5 + 0.5) / 2 = 0.5, where the
    // unweighted curve gives 1.
    const float w = N[1] * 2 + N[2] * 2;
    EXPECT_NEAR(node->value.getValue().x, (N[1] * 1 + N[2] * 1) / w, 1e-6);
}

// A return value of 0 means that no position was produced. An interpolator without keys is quietly
// inactive, whereas too few keys, a bad order or a wrong weight count are reported. Four keys of
// order 17 are also too few, yet the order is what the last message names.
TEST(NurbsPositionInterpolatorNode, InvalidFieldsSendNothing)
{
    const struct {
        int keys, order, weights;
        const char* message;
    } cases[] = {
        {1, 3, 0, "NurbsPositionInterpolator: 1 key values are too few for order 3"},
        {0, 3, 0, nullptr},
        {4, 17, 0, "NurbsPositionInterpolator: Unsupported order"},
        {4, 3, 3, "NurbsPositionInterpolator: Bad length of keyWeight"},
    };
    for (const auto& c : cases) {
        NurbsErrors errors;
        Ref<SnNurbsPositionInterpolator> node(new SnNurbsPositionInterpolator);
        for (int i = 0; i < c.keys; ++i)
            node->keyValue.editValues().Append(square[i]);
        node->order.setValue(c.order);
        for (int i = 0; i < c.weights; ++i)
            node->keyWeight.editValues().Append(1);
        EXPECT_EQ(node->OnEvaluate(0.5f), 0) << c.keys << " " << c.order;
        if (c.message) {
            ASSERT_FALSE(errors.errors.empty());
            EXPECT_EQ(errors.errors.back(), c.message);
        } else {
            EXPECT_TRUE(errors.errors.empty());
        }
    }
}
