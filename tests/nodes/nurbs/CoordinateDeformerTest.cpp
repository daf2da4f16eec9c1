// CoordinateDeformer: verification, the trilinear volume over the unit cube, points outside it,
// pairing of inputs and outputs, transforms and the rational form.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NurbsErrors.h"
#include "nodes/grouping/SnGroup.h"
#include "nodes/grouping/SnTransform.h"
#include "nodes/nurbs/SnCoordinateDeformer.h"
#include "nodes/shape/SnCoordinate.h"
#include "support/NodeRef.h"

namespace {

// A 2 x 2 x 2 volume of order 2 whose control points are the unit cube's corners moved by
// `offset` (u fastest), without knots.
Ref<SnCoordinateDeformer> cube(Point3<float> offset = {0, 0, 0}, float scale = 1)
{
    Ref<SnCoordinateDeformer> node(new SnCoordinateDeformer);
    node->uDimension.setValue(2);
    node->vDimension.setValue(2);
    node->wDimension.setValue(2);
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i)
                node->controlPoint.editValues().Append(
                    Point3<float>(float(i), float(j), float(k)) * scale + offset);
    return node;
}

Ref<SnCoordinate> coordinate(std::initializer_list<Point3<float>> points)
{
    Ref<SnCoordinate> node(new SnCoordinate);
    for (const Point3<float>& p : points)
        node->point.editValues().Append(p);
    return node;
}

}  // namespace

TEST(CoordinateDeformer, DefaultKnotsAndTheTrilinearVolume)
{
    NurbsErrors errors;
    Ref<SnCoordinateDeformer> node = cube({0, 0, 0}, 2);
    EXPECT_TRUE(node->Verify(GReporter::current));
    ASSERT_EQ(errors.errors.size(), 9u);  // three groups of three
    EXPECT_EQ(errors.errors[0], "CoordinateDeformer: Bad length of knot vector");
    EXPECT_EQ(errors.errors[1], "Got 0, Expected 4");
    EXPECT_EQ(node->wKnot.getNum(), 4);
    EXPECT_EQ(node->wKnot[2], 1);

    const struct {
        Point3<float> in, out;
    } cases[] = {
        {{0.5f, 0.5f, 0.5f}, {1, 1, 1}},  // the average of the 8 control points
        {{1, 1, 1}, {2, 2, 2}},           // on the upper faces: the last span
        {{0, 0.25f, 1}, {0, 0.5f, 2}},
        {{1.01f, 0.5f, 0.5f}, {7, 7, 7}},  // outside: unchanged
        {{0.5f, -0.01f, 0.5f}, {7, 7, 7}},
    };
    for (const auto& c : cases) {
        float dst[3] = {7, 7, 7};
        node->OnEvaluate(&c.in.x, dst, node->controlPoint.getValues());
        EXPECT_FLOAT_EQ(dst[0], c.out.x) << c.in.x << " " << c.in.y << " " << c.in.z;
        EXPECT_FLOAT_EQ(dst[1], c.out.y);
        EXPECT_FLOAT_EQ(dst[2], c.out.z);
    }
}

TEST(CoordinateDeformer, InvalidVolumesDeformNothing)
{
    const struct {
        const char* name;
        void (*change)(SnCoordinateDeformer&);
        const char* message;
    } cases[] = {
        {"default", [](SnCoordinateDeformer& n) { n.uDimension.setValue(0); }, nullptr},
        {"order 0", [](SnCoordinateDeformer& n) { n.vOrder.setValue(0); },
         "CoordinateDeformer: Unsupported order"},
        {"order above dimension", [](SnCoordinateDeformer& n) { n.wOrder.setValue(3); },
         "CoordinateDeformer: dimension 2 is smaller than order 3"},
        {"short control points",
         [](SnCoordinateDeformer& n) { n.controlPoint.editValues().Resize(7); },
         "CoordinateDeformer: Bad number of controlPoints: got 7, expected 8"},
        {"huge",
         [](SnCoordinateDeformer& n) {
             n.uDimension.setValue(1 << 12);
             n.vDimension.setValue(1 << 12);
             n.wDimension.setValue(1 << 12);
         },
         "CoordinateDeformer: more control points than the 16777216 a volume may have"},
    };
    for (const auto& c : cases) {
        NurbsErrors errors;
        Ref<SnCoordinateDeformer> node = cube({5, 5, 5});
        c.change(*node);
        Ref<SnCoordinate> in = coordinate({{0.5f, 0.5f, 0.5f}});
        Ref<SnCoordinate> out = coordinate({{9, 9, 9}});
        node->inputCoord.add(in);
        node->outputCoord.add(out);
        node->OnEvaluate();
        EXPECT_EQ(out->point[0].x, 9) << c.name;
        if (c.message) {
            ASSERT_FALSE(errors.errors.empty()) << c.name;
            EXPECT_EQ(errors.errors.back(), c.message) << c.name;
        }
    }
}

TEST(CoordinateDeformer, PairsTransformsShortOutputsAndWeights)
{
    NurbsErrors errors;
    Ref<SnCoordinateDeformer> node = cube({10, 0, 0});  // moves the unit cube by 10 in x
    Ref<SnCoordinate> a = coordinate({{0.5f, 0.5f, 0.5f}, {2, 2, 2}});
    Ref<SnCoordinate> b = coordinate({{0, 0, 0}});
    Ref<SnCoordinate> c = coordinate({{0, 0, 0}});
    Ref<SnCoordinate> outA = coordinate({});
    Ref<SnCoordinate> outB = coordinate({{0, 0, 0}, {3, 3, 3}});
    Ref<SnTransform> shift(new SnTransform);
    shift->translation.setValue(Point3<float>(0.25f, 0, 0));
    Ref<SnGroup> notATransform(new SnGroup);
    for (SnCoordinate* in : {a.get(), b.get(), c.get()})
        node->inputCoord.add(in);
    node->outputCoord.add(outA);
    node->outputCoord.add(outB);
    node->inputTransform.add(notATransform);
    node->inputTransform.add(shift);
    node->OnEvaluate();
    // The short output first took a copy of its input: the outside point stays as it was.
    ASSERT_EQ(outA->point.getNum(), 2);
    EXPECT_FLOAT_EQ(outA->point[0].x, 10.5f);
    EXPECT_FLOAT_EQ(outA->point[1].x, 2);
    // The second pair is moved by its Transform first; values beyond the input stay.
    EXPECT_FLOAT_EQ(outB->point[0].x, 10.25f);
    EXPECT_FLOAT_EQ(outB->point[1].x, 3);
    EXPECT_EQ(c->point[0].x, 0);  // a third input without an output is left alone

    // As many weights as points: rational. A uniform weight of 2 halves the point.
    for (int i = 0; i < 8; ++i)
        node->weight.editValues().Append(2);
    node->weight.OnChanged();
    node->OnEvaluate();
    EXPECT_FLOAT_EQ(outA->point[0].x, 5.25f);
    // Fewer weights than points: the plain form.
    node->weight.editValues().Resize(7);
    node->weight.OnChanged();
    node->OnEvaluate();
    EXPECT_FLOAT_EQ(outA->point[0].x, 10.5f);
}
