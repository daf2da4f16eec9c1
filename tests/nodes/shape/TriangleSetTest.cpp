// Triangle-set shells: plain or indexed, colour numbers on corners, normals and their marks,
// repeated texture coordinates, and property changes patched in or rebuilt.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Ref.h"
#include "geometry/GShellI.h"
#include "nodes/shape/SnColor.h"
#include "nodes/shape/SnCoordinate.h"
#include "nodes/shape/SnIndexedTriangleSet.h"
#include "nodes/shape/SnTextureCoordinate.h"
#include "nodes/shape/SnTriangleSet.h"
#include "render/GTraversal.h"
#include "support/FieldValues.h"
#include "support/WarningLog.h"

namespace {

// Points (0,0), (1,1), (2,0), (3,1) and so on: y alternates, so three neighbours never lie on one
// line and each triangle of a strip has an area. No reference is taken here; the caller hands the
// node to a field.
SnCoordinate* zigzagPoints(int n)
{
    auto* c = new SnCoordinate;
    for (int i = 0; i < n; ++i)
        c->point.editValues().Append(Point3<float>(float(i), float(i % 2), 0));
    return c;
}

// Keeps the node referenced for the length of the test. With an expected result of 0, build() also
// serves the failing sets, and the caller then checks for a null shell.
template <class T> struct HeldSet {
    explicit HeldSet(int points) : node(new T) { node->coord.set(zigzagPoints(points), false); }
    T* operator->() const { return node; }
    GShell* build(int expected = 1)
    {
        GTraversal t;
        EXPECT_EQ(node->BuildShell(t), expected);
        return node->getShell();
    }
    Ref<T> node;
};

}  // namespace

TEST(TriangleSets, PlainWhenEverythingIsPerVertex)
{
    WarningLog log;
    HeldSet<SnTriangleSet> set(6);
    GShell* shell = set.build();
    ASSERT_NE(shell, nullptr);
    // With no index, colour or normal nodes, the points serve as they are, so the shell needs no
    // separate corner tuples.
    EXPECT_FALSE(shell->IsA(GShellI::info));
    EXPECT_EQ(shell->GetFaceCount(), 2);
    EXPECT_FALSE(shell->flags & GShell::NoVertexNormalsFlag);
    // Two points cannot make one triangle, so the build reports 0 and leaves no shell.
    HeldSet<SnTriangleSet> tooFew(2);
    EXPECT_EQ(tooFew.build(0), nullptr);
}

TEST(TriangleSets, StripColoursBelongToTheirStrip)
{
    WarningLog log;
    HeldSet<SnTriangleStripSet> strips(7);
    // The strip of 4 gives two triangles and the strip of 3 gives one, which makes the 9 corner
    // tuples checked below.
    setInts(strips->stripCount, {4, 3});
    strips->colorPerVertex.setValue(false);
    auto* colours = new SnColor;
    colours->color.editValues().Append(Point3<float>(1, 0, 0));
    colours->color.editValues().Append(Point3<float>(0, 1, 0));
    strips->color.set(colours, false);
    GShell* shell = strips.build();
    ASSERT_TRUE(shell && shell->IsA(GShellI::info));
    // Tuple k is corner k % 3 of triangle k / 3: tuple 3 opens the second triangle, tuple 4 is its
    // middle corner and tuple 6 opens the third.
    const Array<GVertexI>& tuples = static_cast<GShellI*>(shell)->HeldTuples();
    ASSERT_EQ(tuples.getLength(), 9);
    EXPECT_EQ(tuples[3].color, 0);  // second triangle, first strip
    EXPECT_EQ(tuples[6].color, 1);
    EXPECT_EQ(tuples[4].vertex, 3);  // (1 3 2)
    // The same address, not just equal values: the shell refers to the node's own colour array
    // instead of a copy.
    EXPECT_EQ(shell->vc.getData(), colours->color.getValues());
}

TEST(TriangleSets, IndexedNormalsAndMarks)
{
    WarningLog log;
    HeldSet<SnIndexedTriangleSet> set(5);
    setInts(set->index, {0, 1, 2, 2, 3, 4});
    GShell* shell = set.build();
    ASSERT_NE(shell, nullptr);
    EXPECT_TRUE(shell->flags & GShell::NoVertexNormalsFlag);  // no Normal node: flat

    HeldSet<SnIndexedTriangleStripSet> strip(5);
    // Five entries make three triangles, so normals per face need three vectors; the two given
    // below bring the warning.
    setInts(strip->index, {0, 1, 2, 3, 4});
    strip->normalPerVertex.setValue(false);
    auto* normals = new SnNormal;
    normals->vector.editValues().Append(Point3<float>(0, 0, 1));
    normals->vector.editValues().Append(Point3<float>(0, 0, 1));
    strip->normal.set(normals, false);
    strip.build();
    EXPECT_NE(log.all().find("IndexedTriangleSet: to few face normals 2  Required : 3"),
              std::string::npos);

    HeldSet<SnTriangleFanSet> fan(4);
    setInts(fan->fanCount, {4});
    auto* given = new SnNormal;
    for (int i = 0; i < 4; ++i)
        given->vector.editValues().Append(Point3<float>(0, 3, 0));
    fan->normal.set(given, false);
    // The given normals have length 3 and the set is clockwise, so (0, 3, 0) comes out both scaled
    // to length 1 and reversed.
    fan->ccw.setValue(false);
    shell = fan.build();
    EXPECT_EQ(shell->vn[0], Point3<float>(0, -1, 0));
}

TEST(TriangleSets, ShortTextureCoordinatesRepeat)
{
    WarningLog log;
    HeldSet<SnTriangleFanSet> fan(8);
    // The node's name is set because the warning must show it after the type name.
    fan->setName(GName("Fan"));
    setInts(fan->fanCount, {8});
    auto* tex = new SnTextureCoordinate;
    for (int i = 0; i < 3; ++i)
        tex->point.editValues().Append(Point2d<float>(float(i), 0));
    fan->texCoord.set(tex, false);
    GShell* shell = fan.build();
    const Array<Point3<float>>& coords = *shell->GetVP(0, false);
    // The three coordinates are repeated as a whole until they cover the 8 vertices, which gives
    // 9; entry 7 is then entry 7 % 3 = 1 of the originals.
    ASSERT_EQ(coords.getLength(), 9);
    EXPECT_EQ(coords[7], Point3<float>(1, 0, 0));
    EXPECT_NE(log.all().find("TriangleFanSet Fan: to few texture coordinates 3  Required : 8"),
              std::string::npos);
}

TEST(TriangleSets, ChangesPatchOrRebuild)
{
    WarningLog log;
    HeldSet<SnIndexedTriangleFanSet> fan(5);
    setInts(fan->index, {0, 1, 2, 3});
    GShell* shell = fan.build();
    ASSERT_NE(shell, nullptr);
    auto* points = static_cast<SnCoordinate*>(fan->coord.getValue());
    // A sixth point leaves the indices 0 to 3 valid, so the shell is patched and stays the same
    // object.
    points->point.editValues().Append(Point3<float>(7, 7, 7));
    points->point.OnChanged();
    EXPECT_EQ(fan->getShell(), shell);
    // With two points left, indices 2 and 3 point past the end, so the shell must be dropped.
    points->point.editValues().Resize(2);
    points->point.OnChanged();
    EXPECT_EQ(fan->getShell(), nullptr);

    points->point.editValues().Resize(5);
    // Built again so that set_index below has a shell to drop.
    ASSERT_NE(fan.build(), nullptr);
    fan->set_index(&fan->index);  // its own field: not copied, still dropped
    EXPECT_EQ(fan->getShell(), nullptr);

    auto* rgba = new SnColorRGBA;
    // The test holds its own reference, so the node outlives the refusal by addChild until
    // Release().
    rgba->AddRef();
    EXPECT_EQ(fan->addChild(rgba), 0);
    rgba->Release();
}
