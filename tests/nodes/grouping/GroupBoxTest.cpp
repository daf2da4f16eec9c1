// Bounding-box walks through groups and transforms: declared boxes when asked for, children's
// boxes handed up through the local matrices, and the depth limit.

#include <gtest/gtest.h>

#include "base/Ref.h"
#include "nodes/grouping/SnGroup.h"
#include "nodes/grouping/SnSwitch.h"
#include "nodes/grouping/SnTransform.h"
#include "nodes/shape/SnBox.h"
#include "nodes/shape/SnShape.h"
#include "render/GBBoxStack.h"
#include "render/GBBoxTraversal.h"

namespace {

class GroupBox : public ::testing::Test {
protected:
    GroupBox() : root(new SnGroup)
    {
        auto* moved = new SnTransform;
        moved->translation.setValue(Point3<float>(10, 0, 0));
        auto* boxed = new SnGroup;
        boxed->bboxSize.setValue(Point3<float>(2, 2, 2));
        moved->addChild(boxed);
        auto* point = new SnGroup;
        point->bboxSize.setValue(Point3<float>(0, 0, 0));  // x not below 0: a point box
        point->bboxCenter.setValue(Point3<float>(0, 5, 0));
        root->addChild(moved);
        root->addChild(point);
        t.InitializeAttributes();
    }

    Ref<SnGroup> root;
    GBBoxTraversal t;
};

}  // namespace

TEST_F(GroupBox, DeclaredBoxesThroughTheTransform)
{
    t.useDeclaredBoxes = true;
    root->Traverse(t);
    const BBox3<float> expected(Point3<float>(0, -1, -1), Point3<float>(11, 5, 1));
    EXPECT_EQ(t.worldBox.min, expected.min);
    EXPECT_EQ(t.worldBox.max, expected.max);
    const GBBoxStack* base = GBBoxStack::Current(t);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->box.min, expected.min);
    EXPECT_EQ(base->box.max, expected.max);
    EXPECT_EQ(base->count, 1);  // the root's element, counted once
    EXPECT_TRUE(base->flag);    // the nodes' boxes were still to be computed
    EXPECT_EQ(t.level, 0);
    EXPECT_EQ(root->getFlags() & SnNode::bboxToCompute, 0u);
}

TEST_F(GroupBox, WithoutDeclaredBoxesEmptyGroupsAddNothing)
{
    EXPECT_EQ(root->Traverse(t), 0);
    EXPECT_TRUE(t.worldBox.IsEmpty());
    EXPECT_TRUE(GBBoxStack::Current(t)->box.IsEmpty());
    EXPECT_EQ(t.level, 0);
}

TEST_F(GroupBox, TooDeepAnswersNothing)
{
    t.level = t.levelLimit + 1;
    EXPECT_EQ(root->Traverse(t), -1);
    EXPECT_EQ(t.level, t.levelLimit + 1);
    t.level = 0;
}

TEST(TransformBox, DeclaredBoxIsInTheLocalFrame)
{
    SnGroup* root = new SnGroup;
    root->AddRef();
    auto* turned = new SnTransform;
    turned->rotation.setValue(Rotation(0, 0, 1, 0.785398f));
    turned->bboxSize.setValue(Point3<float>(2, 2, 2));
    root->addChild(turned);
    GBBoxTraversal t;
    t.InitializeAttributes();
    t.useDeclaredBoxes = true;
    root->Traverse(t);
    EXPECT_NEAR(t.worldBox.max.x, 1.41421f, 1e-4f);
    EXPECT_NEAR(t.worldBox.max.z, 1.0f, 1e-6f);
    EXPECT_NEAR(GBBoxStack::Current(t)->box.min.y, -1.41421f, 1e-4f);
    root->Release();
}

TEST(TransformBox, GetBBoxIsInTheParentFrameAndCachedInItsOwn)
{
    auto* node = new SnTransform;
    node->AddRef();
    node->bboxSize.setValue(Point3<float>(2, 2, 2));
    node->rotation.setValue(Rotation(0, 0, 1, 0.785398f));
    BBox3<float> box;
    ASSERT_TRUE(node->getBBox(box));
    EXPECT_NEAR(box.max.x - box.min.x, 2.8284f, 1e-3f);
    EXPECT_NEAR(box.max.y - box.min.y, 2.8284f, 1e-3f);
    EXPECT_NEAR(box.max.z - box.min.z, 2.0f, 1e-5f);
    ASSERT_TRUE(node->getBBoxCached(box));
    EXPECT_EQ(box.max, Point3<float>(1, 1, 1));

    node->bboxSize.setValue(Point3<float>(-1, -1, -1));  // measured: nothing below it
    EXPECT_FALSE(node->getBBox(box));
    EXPECT_TRUE(box.IsEmpty());
    node->Release();
}

// The box of a node list (layers, shadow groups and composite textures measure their children
// with it) counts every choice of a Switch, whichever is chosen; an empty list has none.
TEST(NodeListBox, EveryChoiceOfASwitchCounts)
{
    Ref<SnSwitch> choices(new SnSwitch);
    auto* shape = new SnShape;
    auto* box = new SnBox;
    box->size.setValue(Point3<float>(2, 4, 6));
    shape->geometry.set(box, true);
    choices->addChild(shape);
    ASSERT_EQ(choices->whichChoice.getValue(), -1);
    SnMFNode list;
    BBox3<float> measured;
    EXPECT_FALSE(list.getBBox(measured));
    list.append(choices.get());
    ASSERT_TRUE(list.getBBox(measured));
    EXPECT_EQ(measured.min, Point3<float>(-1, -2, -3));
    EXPECT_EQ(measured.max, Point3<float>(1, 2, 3));
}
