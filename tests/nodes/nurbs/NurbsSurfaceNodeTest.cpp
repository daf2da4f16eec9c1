// NurbsSurface and NurbsPatchSurface: verification with its messages, the shell built once and
// fed later changes, and the control-point box before any tessellation.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "NurbsErrors.h"
#include "geometry/GNurbsShell.h"
#include "nodes/nurbs/SnNurbsPatchSurface.h"
#include "nodes/nurbs/SnNurbsSurface.h"
#include "nodes/shape/SnCoordinate.h"
#include "render/GBBoxTraversal.h"
#include "render/GTraversal.h"
#include "support/FieldValues.h"
#include "support/NodeRef.h"

namespace {

// A surface of u x v points on the grid (i, j, 0), orders 3 unless given.
Ref<SnNurbsSurface> surface(int u, int v, int points = -1)
{
    // A u or v of 0 gives a count of 0, so the loop below never divides by zero.
    Ref<SnNurbsSurface> node(new SnNurbsSurface);
    node->uDimension.setValue(u);
    node->vDimension.setValue(v);
    // A negative count means a full grid. A count of 0 or more is used as given, so a case can
    // supply too few or too many points for its dimensions.
    const int count = points < 0 ? u * v : points;
    // u runs fastest: with u = 4, point 6 lands at (2, 1, 0). A 17th point on a 4x4 grid starts a
    // fifth row at (0, 4, 0).
    for (int i = 0; i < count; ++i)
        node->controlPoint.editValues().Append(Point3<float>(float(i % u), float(i / u), 0));
    return node;
}

// Joins a list into one string, so that a failed comparison prints both lists whole. The newline
// after each entry keeps {"a", "b"} distinct from {"ab"}.
std::string joined(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& line : lines)
        all += line + "\n";
    return all;
}

}  // namespace

// Each case builds a fresh node, applies its setup and compares the result of BuildShell, the
// stored shell and the messages. A message does not imply refusal: a bad knot count or a surplus
// point is reported and the shell is still built.
TEST(NurbsSurfaceNode, VerificationMessagesAndWhatIsBuilt)
{
    const struct {
        const char* name;
        // Runs after surface() has filled the grid, so it can override the dimensions and orders
        // without changing the points. Null leaves the node as it was made.
        std::function<void(SnNurbsSurface&)> setup;
        int u, v, points;
        bool builds;
        std::vector<std::string> messages;
    } cases[] = {
        {"default node", nullptr, 0, 0, 0, false, {}},
        {"4x4 of order 3", nullptr, 4, 4, -1, true, {}},
        {"order 17",
         [](SnNurbsSurface& s) { s.uOrder.setValue(17); },
         4,
         4,
         -1,
         false,
         {"NurbsSurface: Unsupported uOrder"}},
        {"v order 0",
         [](SnNurbsSurface& s) { s.vOrder.setValue(0); },
         4,
         4,
         -1,
         false,
         {"NurbsSurface: Unsupported uOrder"}},
        {"2x4 of order 3",
         nullptr,
         2,
         4,
         -1,
         false,
         {"NurbsSurface: uDimension 2 is smaller than uOrder 3"}},
        {"2x4 of order 2", [](SnNurbsSurface& s) { s.uOrder.setValue(2); }, 2, 4, -1, true, {}},
        {"knots of the wrong length",
         [](SnNurbsSurface& s) {
             // Four points of order 3 need 4 + 3 = 7 knots; six are reported, but the surface
             // still builds.
             setFloats(s.uKnot, {0, 0, 0, 1, 1, 1});
         },
         4,
         4,
         -1,
         true,
         {"NurbsSurface: Bad length of knot vector"}},
        {"decreasing knots",
         [](SnNurbsSurface& s) {
             // Seven knots is the right length, so the order of the values is what fails here:
             // element 4 (0.5) is below element 3 (0.6). One fault gives two messages, the field
             // and then the pair.
             setFloats(s.uKnot, {0, 0, 0, 0.6f, 0.5f, 1, 1});
         },
         4,
         4,
         -1,
         false,
         {"NurbsSurface: not increasing elements in uKnot!",
          "uKnot[4]<uKnot[3], 0.500000<0.600000"}},
        {"17 points", nullptr, 4, 4, 17, true, {"NurbsSurface: Bad number of controlPoints"}},
        {"15 points", nullptr, 4, 4, 15, false, {"NurbsSurface: Bad number of controlPoints"}},
        {"one point", nullptr, 4, 4, 1, false, {}},
        {"one weight", [](SnNurbsSurface& s) { setFloats(s.weight, {2}); }, 4, 4, -1, true, {}},
        {"two weights",
         [](SnNurbsSurface& s) {
             // Neither a single shared weight nor one for each of the 16 points, so the node is
             // refused.
             setFloats(s.weight, {1, 1});
         },
         4,
         4,
         -1,
         false,
         {"NurbsSurface: Bad length of weight"}},
        {"zero weight",
         [](SnNurbsSurface& s) { setFloats(s.weight, {0}); },
         4,
         4,
         -1,
         false,
         {"NurbsSurface: weight[0] is 0, weights must be above 0"}},
        {"huge dimensions",
         [](SnNurbsSurface& s) {
             // Set here rather than through u and v, which would make surface() append 2^40
             // points. The product does not fit in 32 bits, where it would wrap to 0, so the
             // message also shows that the count is taken in a wider type.
             s.uDimension.setValue(1 << 20);
             s.vDimension.setValue(1 << 20);
         },
         2,
         2,
         -1,
         false,
         {"NurbsSurface: 1099511627776 control points are more than the 16777216 a surface may "
          "have"}},
    };
    for (const auto& c : cases) {
        // A new collector for each case keeps the messages of one case out of the count of the
        // next.
        NurbsErrors errors;
        Ref<SnNurbsSurface> node = surface(c.u, c.v, c.points);
        if (c.setup)
            c.setup(*node);
        GTraversal t;
        EXPECT_EQ(node->BuildShell(t), c.builds ? 1 : 0) << c.name;
        EXPECT_EQ(node->getShell() != nullptr, c.builds) << c.name;
        EXPECT_EQ(joined(errors.errors), joined(c.messages)) << c.name;
        // Verified once: a second build reports nothing more.
        node->BuildShell(t);
        EXPECT_EQ(errors.errors.size(), c.messages.size()) << c.name;
    }
}

// A refused build must not stick: the failure is remembered only until a field changes, and the
// next request then verifies the node again.
TEST(NurbsSurfaceNode, BadOrderRecoversWhenAFieldChanges)
{
    NurbsErrors errors;
    Ref<SnNurbsSurface> node = surface(4, 4);
    node->uOrder.setValue(17);
    GTraversal t;
    EXPECT_EQ(node->getNurbsShell(t), nullptr);
    node->uOrder.setValue(3);
    EXPECT_NE(node->getNurbsShell(t), nullptr);
    // The one message comes from order 17; the successful build adds none.
    EXPECT_EQ(errors.errors.size(), 1u);
}

TEST(NurbsSurfaceNode, PointWeightAndTessellationChangesReachTheSameShell)
{
    NurbsErrors errors;
    Ref<SnNurbsSurface> node = surface(4, 4);
    GTraversal t;
    // Kept to compare addresses below: an equal pointer shows that a change was fed into the
    // existing shell instead of building another.
    GNurbsShell* shell = node->getNurbsShell(t);
    ASSERT_NE(shell, nullptr);
    ASSERT_EQ(shell->ComputeShell(), 1);
    // A surface point is a weighted sum of control points, so doubling each control x must double
    // the x of this vertex, wherever it lies on the surface.
    const float before = shell->v[shell->v.getLength() - 1].x;

    // Points of the same count move the surface in the same shell.
    for (int i = 0; i < 16; ++i)
        node->controlPoint.editValues()[i].x *= 2;
    // The points were edited in place, so the change is announced by hand before the shell is
    // asked for again.
    node->controlPoint.OnChanged();
    EXPECT_EQ(node->getNurbsShell(t), shell);
    ASSERT_EQ(shell->ComputeShell(), 1);
    EXPECT_FLOAT_EQ(shell->v[shell->v.getLength() - 1].x, 2 * before);

    node->uTessellation.setValue(40);
    EXPECT_EQ(node->getNurbsShell(t), shell);
    // Read before any further ComputeShell: getNurbsShell itself hands the new tessellation to the
    // shell.
    EXPECT_EQ(shell->uBaseSteps, 43);

    // One weight serves the whole grid. The largest control x was 3, is 6 after the doubling
    // above, and the box divides it by 2.
    setFloats(node->weight, {2});
    node->weight.OnChanged();
    EXPECT_EQ(node->getNurbsShell(t), shell);
    EXPECT_FLOAT_EQ(shell->GetBBox()->max.x, 3);  // 6 / 2

    // Fewer points than the grid: the shell goes and the next build reports the count.
    node->controlPoint.editValues().Resize(15);
    node->controlPoint.OnChanged();
    EXPECT_EQ(node->getNurbsShell(t), nullptr);
    ASSERT_EQ(errors.errors.size(), 1u);
    EXPECT_EQ(errors.errors[0], "NurbsSurface: Bad number of controlPoints");

    // A structural field drops the shell and builds anew.
    Ref<SnNurbsSurface> other = surface(4, 4);
    GNurbsShell* first = other->getNurbsShell(t);
    // ccw is not structural, so the shell must survive this change.
    other->ccw.setValue(false);
    EXPECT_EQ(other->getNurbsShell(t), first);
    other->uDimension.setValue(4);
    other->uOrder.setValue(2);
    // Checks for a shell, not for a different address: a new shell may be placed where the dropped
    // one was. For the same reason first must not be used from here on.
    EXPECT_NE(other->getNurbsShell(t), nullptr);
}

TEST(NurbsSurfaceNode, BoxComesFromControlPointsWithoutTessellating)
{
    Ref<SnNurbsSurface> node = surface(3, 3);
    GBBoxTraversal t;
    t.InitializeAttributes();
    EXPECT_EQ(node->Traverse(t), 1);
    // Still null after the traversal, which shows that the box was found without building a shell.
    EXPECT_EQ(node->getShell(), nullptr);
    // The 3x3 grid runs from 0 to 2 on both axes.
    EXPECT_FLOAT_EQ(t.worldBox.max.x, 2);
    EXPECT_FLOAT_EQ(t.worldBox.max.y, 2);

    // Without control points the traversal reports 0 and must leave the box empty, not stretch it
    // to the origin.
    Ref<SnNurbsSurface> empty(new SnNurbsSurface);
    GBBoxTraversal e;
    e.InitializeAttributes();
    EXPECT_EQ(empty->Traverse(e), 0);
    EXPECT_TRUE(e.worldBox.IsEmpty());
}

TEST(NurbsPatchSurfaceNode, PointsComeFromItsCoordinateNode)
{
    NurbsErrors errors;
    Ref<SnNurbsPatchSurface> node(new SnNurbsPatchSurface);
    node->uDimension.setValue(3);
    node->vDimension.setValue(3);
    GTraversal t;
    EXPECT_EQ(node->BuildShell(t), 0);  // no Coordinate node: nothing, silently
    Ref<SnCoordinate> coord(new SnCoordinate);
    // z is 1 for each point, unlike the 0 of the grids above, so a vertex at z = 1 must come from
    // this node.
    for (int i = 0; i < 9; ++i)
        coord->point.editValues().Append(Point3<float>(float(i % 3), float(i / 3), 1));
    node->controlPoint.set(coord, true);
    node->uKnot.editValues().Append(0.0);  // wrong length: the default vector instead
    EXPECT_EQ(node->BuildShell(t), 1);
    // A count of one also shows that the earlier build, without a Coordinate node, added no
    // message.
    ASSERT_EQ(errors.errors.size(), 1u);
    EXPECT_EQ(errors.errors[0], "NurbsSurface: Bad length of knot vector");
    auto* shell = static_cast<GNurbsShell*>(node->getShell());
    ASSERT_EQ(shell->ComputeShell(), 1);
    EXPECT_FLOAT_EQ(shell->v[0].z, 1);
    // The constructor's values count as set.
    EXPECT_FALSE(Ref<SnNurbsPatchSurface>(new SnNurbsPatchSurface)->uOrder.isDefaultValue());

    // One short of the 3 x 3 = 9 points the dimensions ask for.
    coord->point.editValues().Resize(8);
    // Cleared so that the last entry below can only come from the rebuild.
    errors.errors.clear();
    node->uDimension.setValue(3);  // rebuilds and finds the short list
    EXPECT_EQ(node->BuildShell(t), 0);
    EXPECT_EQ(errors.errors.back(), "NurbsPatchSurface: Bad number of controlPoints");
}
