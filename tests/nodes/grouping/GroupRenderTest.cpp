// The grouping nodes' render visits: view-volume culling by the declared box, the matrix pushed
// by the transform groups and the reach of a DirectionalLight child.

#include <gtest/gtest.h>

#include <vector>

#include "nodes/grouping/SnGroup.h"
#include "nodes/grouping/SnMatrixTransform.h"
#include "nodes/grouping/SnTransform.h"
#include "nodes/shape/SnLightNode.h"
#include "render/GMatrixStack.h"
#include "render/GSnglRenderTraversal.h"
#include "render/SnElement.h"
#include "scenegraph/SnFieldRegistration.h"

namespace {

// Records what the render walk shows it: the view-culling switch, the matrix and the light.
class RenderRecorder : public SnNode {
    SN_NODE_DECLARE(RenderRecorder);

public:
    RenderRecorder() { SnFieldRegistration r(this, fieldData, &termClass, firstInstance); }

    using SnNode::Do;
    // Answers 5, a value the tests can tell from the other results they expect of Traverse: -4
    // when a box is culled and 0 when a group has nothing to visit. Since a group hands this
    // number up, a 5 at the top shows that the walk reached this node.
    int Do(GglRenderTraversal& t) override
    {
        GMatrixStack* m = GMatrixStack::Current(t);
        SnLightElement* light = SnLightElement::Current(t);
        // Both stacks may have no current element, so null is handled for each. The matrix is
        // stored by value because the walk unwinds its stack before the tests look at it.
        seen.push_back({t.viewCulling, m ? m->transformation : Matrix(),
                        light ? light->node : nullptr, t.level});
        return 5;
    }

    struct Visit {
        bool viewCulling;
        Matrix matrix;
        SnNode* light;
        int level;
    };
    // Grows by one entry per visit and is not cleared between walks, so a count that stays the
    // same after a second Traverse proves that the node was skipped.
    std::vector<Visit> seen;
};

SN_NODE_IMPLEMENT(RenderRecorder, SnNode)

// A render walk whose view volume is the cube -10..10 on every axis.
class GroupRenderTest : public ::testing::Test {
protected:
    GroupRenderTest()
    {
        t.scopedLighting = true;
        t.InitializeAttributes();
        // Each axis gets two planes with opposite normals, each ten units from the origin.
        const float planes[6][4] = {{1, 0, 0, -10},  {-1, 0, 0, -10}, {0, 1, 0, -10},
                                    {0, -1, 0, -10}, {0, 0, 1, -10},  {0, 0, -1, -10}};
        t.planes.Resize(6);
        for (int i = 0; i < 6; ++i)
            t.planes[i] = Plane3<float>(planes[i][0], planes[i][1], planes[i][2], planes[i][3]);
        // The tests count on culling being on at the start: a walk that leaves it off would let
        // later boxes through untested.
        t.viewCulling = true;
        probe = adopt(new RenderRecorder);
    }
    ~GroupRenderTest() override
    {
        for (SnNode* n : owned)
            n->Release();
    }
    // Takes one reference for the fixture, which the destructor gives back. Nodes therefore
    // outlive every walk in the test body, and a raw pointer such as probe can be read after
    // Traverse.
    template <class T> T* adopt(T* node)
    {
        node->AddRef();
        owned.push_back(node);
        return node;
    }
    // A negative size, as in the first case of CullCheckFieldForm, stands for no declared box; the
    // sizes passed here are full widths, not half widths.
    void declare(SnGroup* g, const Point3<float>& center, const Point3<float>& size)
    {
        g->bboxCenter.setValue(center);
        g->bboxSize.setValue(size);
    }

    GSnglRenderTraversal t;
    RenderRecorder* probe;
    std::vector<SnNode*> owned;
};

}  // namespace

TEST_F(GroupRenderTest, CullCheckFieldForm)
{
    SnSFVec3f center, size;
    struct Case {
        Point3<float> center, size;
        bool mayDisable, answer, cullingAfter;
    };
    // The two near misses differ by a millionth. Centre 5 with half width 4.999999 ends at
    // 9.999999, inside the plane at 10, so culling goes off. Centre 11 with half width 0.999999
    // starts at 10.000001, so the box is rejected. The last box spans 8 to 12: it is kept, but
    // culling stays on because parts below it may still be outside.
    const Case cases[] = {
        {{50, 0, 0}, {-1, -1, -1}, true, true, true},        // no box: nothing touched
        {{50, 0, 0}, {2, 2, 2}, true, false, true},          // wholly outside
        {{0, 0, 0}, {2, 2, 2}, true, true, false},           // wholly inside: culling off
        {{0, 0, 0}, {2, 2, 2}, false, true, true},           // ... unless not allowed
        {{5, 0, 0}, {10 - 2e-6f, 2, 2}, true, true, false},  // touching from inside: inside
        {{11, 0, 0}, {2 - 2e-6f, 2, 2}, true, false, true},  // nearest corner just outside
        {{10, 0, 0}, {4, 2, 2}, true, true, true},           // crossing a plane
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.center.x);
        center.setValue(c.center);
        size.setValue(c.size);
        // An earlier case may have switched culling off, so both values are set again before each
        // check.
        t.viewCulling = true;
        t.crossing = 0;
        EXPECT_EQ(t.CullCheck(center, size, c.mayDisable), c.answer);
        EXPECT_EQ(t.viewCulling, c.cullingAfter);
        if (c.size.x < 0) {
            EXPECT_EQ(t.crossing, 0);
        }
    }
}

TEST_F(GroupRenderTest, CullCheckBoxFormNeverSwitchesCullingOff)
{
    BBox3<float> inside(Point3<float>(-1, -1, -1), Point3<float>(1, 1, 1));
    BBox3<float> outside(Point3<float>(20, 0, 0), Point3<float>(21, 1, 1));
    EXPECT_TRUE(t.CullCheck(inside));
    EXPECT_TRUE(t.viewCulling);
    EXPECT_FALSE(t.CullCheck(outside));
    // With culling already off the box is not tested at all: the one rejected just above is now
    // accepted.
    t.viewCulling = false;
    EXPECT_TRUE(t.CullCheck(outside));
}

// The box lies near x 500, far beyond the volume, yet the child is visited. The mirrored scale
// bypasses the test, sets crossing to 1 and leaves culling on.
TEST_F(GroupRenderTest, NegativeScaleIsNeverTestedAndMarksCrossing)
{
    auto* mirror = adopt(new SnTransform);
    mirror->scale.setValue(Point3<float>(-1, 1, 1));
    mirror->translation.setValue(Point3<float>(500, 0, 0));  // far outside
    declare(mirror, Point3<float>(0, 0, 0), Point3<float>(1, 1, 1));
    mirror->children.append(probe);
    t.crossing = 0;
    EXPECT_EQ(mirror->Traverse(t), 5);
    EXPECT_EQ(t.crossing, 1);
    EXPECT_TRUE(t.viewCulling);
}

TEST_F(GroupRenderTest, GroupCullsByItsDeclaredBoxAndRestoresTheSwitch)
{
    auto* group = adopt(new SnGroup);
    group->children.append(probe);
    EXPECT_EQ(group->Traverse(t), 5);  // no box: always drawn

    declare(group, Point3<float>(50, 0, 0), Point3<float>(2, 2, 2));
    EXPECT_EQ(group->Traverse(t), -4);
    EXPECT_EQ(probe->seen.size(), 1u);
    EXPECT_TRUE(t.viewCulling);

    declare(group, Point3<float>(0, 0, 0), Point3<float>(2, 2, 2));
    EXPECT_EQ(group->Traverse(t), 5);
    ASSERT_EQ(probe->seen.size(), 2u);
    // The probe saw the switch off during its visit, while the walk has it on again afterwards:
    // the group restores it so that its siblings are still tested.
    EXPECT_FALSE(probe->seen[1].viewCulling);  // wholly inside: no tests below
    EXPECT_TRUE(t.viewCulling);

    auto* empty = adopt(new SnGroup);
    // A null entry in the children is passed over and adds nothing to the result.
    empty->children.append(nullptr);
    EXPECT_EQ(empty->Traverse(t), 0);
}

TEST_F(GroupRenderTest, TransformPushesItsMatrixAndCullsInItsOwnFrame)
{
    auto* node = adopt(new SnTransform);
    node->translation.setValue(Point3<float>(100, 0, 0));
    declare(node, Point3<float>(0, 0, 0), Point3<float>(2, 2, 2));  // tested at x 100
    node->children.append(probe);
    EXPECT_EQ(node->Traverse(t), -4);
    EXPECT_TRUE(probe->seen.empty());

    node->translation.setValue(Point3<float>(1, 2, 3));
    node->center.setValue(Point3<float>(1, 0, 0));
    node->rotation.setValue(Rotation(0, 0, 1, 1.5707963f));
    EXPECT_EQ(node->Traverse(t), 5);
    ASSERT_EQ(probe->seen.size(), 1u);
    // Traced by hand: (2,0,0) less the center is (1,0,0), the quarter turn makes it (0,1,0),
    // adding the center back gives (1,1,0), and the translation gives (2,3,3).
    const Point3<float> p = probe->seen[0].matrix * Point3<float>(2, 0, 0);
    EXPECT_NEAR(p.x, 2, 1e-5f);
    EXPECT_NEAR(p.y, 3, 1e-5f);
    EXPECT_NEAR(p.z, 3, 1e-5f);
    EXPECT_EQ(GMatrixStack::Current(t)->transformation.kind, MK_IDENTITY);  // unwound
    EXPECT_EQ(t.level, 0);
}

TEST_F(GroupRenderTest, IdentityTransformRendersAsAGroupAndMatrixTransformAlwaysPushes)
{
    const GMatrixStack* base = GMatrixStack::Current(t);
    auto* identity = adopt(new SnTransform);
    identity->children.append(probe);
    auto* matrix = adopt(new SnMatrixTransform);
    matrix->children.append(probe);

    const int before = t.level;
    EXPECT_EQ(identity->Traverse(t), 5);
    EXPECT_EQ(matrix->Traverse(t), 5);
    EXPECT_EQ(t.level, before);
    // Compares the element itself and not its matrix, so a push left on the stack would show even
    // if it held an identity.
    EXPECT_EQ(GMatrixStack::Current(t), base);
    ASSERT_EQ(probe->seen.size(), 2u);
    EXPECT_EQ(probe->seen[0].matrix.kind, MK_IDENTITY);
    EXPECT_EQ(probe->seen[0].level, before);      // the Group shortcut: nothing pushed
    EXPECT_EQ(probe->seen[1].level, before + 1);  // a matrix element of its own
}

TEST_F(GroupRenderTest, DirectionalLightReachesOnlyItsGroup)
{
    auto* light = adopt(new SnDirectionalLight);
    auto* inner = adopt(new RenderRecorder);
    auto* group = adopt(new SnGroup);
    group->children.append(inner);  // listed before the light, lit all the same
    group->children.append(light);
    auto* root = adopt(new SnGroup);
    root->children.append(group);
    root->children.append(probe);

    root->Traverse(t);
    ASSERT_EQ(inner->seen.size(), 1u);
    EXPECT_EQ(inner->seen[0].light, light);
    ASSERT_EQ(probe->seen.size(), 1u);
    EXPECT_NE(probe->seen[0].light, light);
    // The walk reorders the group's own children field, so an index taken before the first render
    // may name another child afterwards.
    EXPECT_EQ(group->children.get1(0), light);  // moved to the front once
    EXPECT_EQ(t.level, 0);
}
