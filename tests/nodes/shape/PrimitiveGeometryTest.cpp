// The geometry node base's shell cache and the primitives: shells built from the tessellation
// count, analytic boxes and point tests, and which field changes drop the shell.

#include <gtest/gtest.h>

#include "geometry/GShell.h"
#include "nodes/shape/SnBox.h"
#include "nodes/shape/SnCone.h"
#include "nodes/shape/SnCylinder.h"
#include "nodes/shape/SnSphere.h"
#include "render/GBBoxTraversal.h"
#include "render/GTraversal.h"
#include "support/NodeRef.h"

namespace {

int facesBuilt(SnGeometryNode* node, int tessellation)
{
    GTraversal t;
    t.tessellation = tessellation;
    node->SetShell(nullptr);
    EXPECT_EQ(node->BuildShell(t), 1);
    return node->getShell() ? node->getShell()->GetFaceCount() : -1;
}

}  // namespace

TEST(PrimitiveGeometry, FaceCountsFollowTheTessellationCount)
{
    auto box = MakeNode<SnBox>();
    auto cone = MakeNode<SnCone>();
    auto cylinder = MakeNode<SnCylinder>();
    auto sphere = MakeNode<SnSphere>();
    struct Case {
        int tessellation, box, cone, cylinder, sphere;
    } cases[] = {
        {16, 6, 16 + 1, 16 + 2, 12 * 6},
        {0, 6, 12 + 1, 12 + 2, 12 * 6},
        {8, 6, 8 + 1, 8 + 2, 6 * 3},
        {1, 6, 1 + 1, 1 + 2, 1},  // one degenerate segment; the sphere keeps one band
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tessellation);
        EXPECT_EQ(facesBuilt(box.get(), c.tessellation), c.box);
        EXPECT_EQ(facesBuilt(cone.get(), c.tessellation), c.cone);
        EXPECT_EQ(facesBuilt(cylinder.get(), c.tessellation), c.cylinder);
        EXPECT_EQ(facesBuilt(sphere.get(), c.tessellation), c.sphere);
    }
    // The built shell is the plain expansion: every box face has corners of its own.
    EXPECT_EQ(box->getShell()->GetVertexCnt(), 24);
}

TEST(PrimitiveGeometry, PartFlagsChooseFaces)
{
    auto cylinder = MakeNode<SnCylinder>();
    cylinder->top.setValue(false);
    EXPECT_EQ(facesBuilt(cylinder.get(), 16), 16 + 1);
    cylinder->top.setValue(true);
    cylinder->side.setValue(false);
    EXPECT_EQ(facesBuilt(cylinder.get(), 16), 2);
    cylinder->side.setValue(true);
    cylinder->height.setValue(0);
    EXPECT_EQ(facesBuilt(cylinder.get(), 16), 2);  // no side without height; caps stay

    auto cone = MakeNode<SnCone>();
    cone->bottom.setValue(false);
    EXPECT_EQ(facesBuilt(cone.get(), 16), 16);
    cone->bottomRadius.setValue(0);
    EXPECT_EQ(facesBuilt(cone.get(), 16), 0);
}

TEST(PrimitiveGeometry, ShellIsCachedUntilAFieldOtherThanTransparentQualityChanges)
{
    auto box = MakeNode<SnBox>();
    // Nothing answers from a shell that is not there, and nothing builds one.
    EXPECT_FALSE(box->isPlanar());
    EXPECT_FALSE(box->SnGeometryNode::isOutside(Point3<float>(5, 5, 5)));
    EXPECT_FALSE(box->SnGeometryNode::isConvex());
    EXPECT_TRUE(box->getModeCCW());
    EXPECT_EQ(box->getShell(), nullptr);

    GTraversal walk;
    EXPECT_EQ(box->Do(walk), -1);  // no shell and no building in a plain walk
    walk.buildFlag = true;
    box->Do(walk);
    GShell* built = box->getShell();
    ASSERT_NE(built, nullptr);
    EXPECT_TRUE(box->SnGeometryNode::isOutside(Point3<float>(5, 5, 5)));

    box->useTransparentQuality.setValue(1);
    EXPECT_EQ(box->getShell(), built);
    EXPECT_EQ(box->getTransparentQuality(), 1);

    // Installing the current shell again keeps its count.
    const int count = built->getRefCount();
    box->SetShell(built);
    EXPECT_EQ(built->getRefCount(), count);

    box->size.setValue(Point3<float>(4, 2, 2));
    EXPECT_EQ(box->getShell(), nullptr);
    BBox3<float> b;
    EXPECT_TRUE(box->getBBox(b));
    EXPECT_EQ(b.min, Point3<float>(-2, -1, -1));
    EXPECT_EQ(b.max, Point3<float>(2, 1, 1));
    EXPECT_EQ(box->getShell(), nullptr);  // the box is analytic
}

TEST(PrimitiveGeometry, BoxesAreAnalyticAndAbsoluteForConeAndCylinder)
{
    auto cone = MakeNode<SnCone>();
    cone->bottomRadius.setValue(-1);
    BBox3<float> b;
    EXPECT_TRUE(cone->getBBox(b));
    EXPECT_EQ(b.min, Point3<float>(-1, -1, -1));
    EXPECT_EQ(b.max, Point3<float>(1, 1, 1));

    auto sphere = MakeNode<SnSphere>();
    sphere->radius.setValue(-1);
    GBBoxTraversal t;
    t.InitializeAttributes();
    EXPECT_EQ(sphere->Traverse(t), 1);
    EXPECT_TRUE(t.worldBox.IsEmpty());  // a negative radius adds nothing
    sphere->radius.setValue(3);
    EXPECT_EQ(sphere->Traverse(t), 1);
    EXPECT_EQ(t.worldBox.max, Point3<float>(3, 3, 3));
    EXPECT_EQ(sphere->getShell(), nullptr);
}

TEST(PrimitiveGeometry, PointsOnTheSurfaceAreInside)
{
    auto box = MakeNode<SnBox>();
    auto cylinder = MakeNode<SnCylinder>();
    auto sphere = MakeNode<SnSphere>();
    const SnGeometryNode* solids[] = {box.get(), cylinder.get(), sphere.get()};
    for (const SnGeometryNode* node : solids) {
        SCOPED_TRACE(node->ClassName());
        EXPECT_FALSE(node->isOutside(Point3<float>(0, 1, 0)));
        EXPECT_TRUE(node->isOutside(Point3<float>(0, 1.01f, 0)));
        EXPECT_TRUE(node->isConvex());
        EXPECT_TRUE(node->isSolid());
    }
    EXPECT_TRUE(cylinder->isOutside(Point3<float>(0.8f, 0, 0.8f)));
    EXPECT_FALSE(box->isOutside(Point3<float>(0.8f, 0, 0.8f)));
    sphere->solid.setValue(false);
    EXPECT_FALSE(sphere->isSolid());
}

TEST(PrimitiveGeometry, BaseVisitsWithoutAShellBuilder)
{
    auto bare = MakeNode<SnGeometryNode>();
    GBBoxTraversal box;
    box.InitializeAttributes();
    EXPECT_EQ(bare->Traverse(box), -1);  // no shell: the node's generic visit
    EXPECT_TRUE(box.worldBox.IsEmpty());
    BBox3<float> b;
    EXPECT_FALSE(bare->getBBox(b));

    // Under a traverse-all walk a geometry visits its node fields instead of its shell.
    auto cube = MakeNode<SnBox>();
    GTraversal all;
    all.traverseAll = true;
    all.buildFlag = true;
    cube->Do(all);
    EXPECT_EQ(cube->getShell(), nullptr);
    all.traverseAllFields = true;  // children only: the shell again
    cube->Do(all);
    EXPECT_NE(cube->getShell(), nullptr);
}
