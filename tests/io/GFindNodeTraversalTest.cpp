// Finding a node's path: a direct child, a node in a Switch choice that is not shown, a node
// used twice (the later path), and a node the graph does not hold.

#include "io/GFindNodeTraversal.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/math/Matrix.h"
#include "nodes/grouping/SnGroup.h"
#include "nodes/grouping/SnSwitch.h"
#include "nodes/grouping/SnTransform.h"
#include "support/NodeRef.h"

namespace {

bool Find(SnNode* root, SnNode* sought, SnPath& path)
{
    GFindNodeTraversal t(sought);
    t.InitializeAttributes();
    root->Traverse(t);
    path = t.path;
    // The walk's done flag follows the match.
    EXPECT_EQ(t.done, t.found);
    return t.found != 0;
}

}  // namespace

TEST(GFindNodeTraversal, PathsThroughGroupsSwitchesAndSharedNodes)
{
    auto root = MakeNode<SnGroup>();
    auto leaf = MakeNode<SnGroup>();
    root->children.append(leaf.get());
    SnPath path;
    ASSERT_TRUE(Find(root.get(), leaf.get(), path));
    ASSERT_EQ(path.getLength(), 2);
    EXPECT_EQ(path[0]->node.get(), root.get());
    EXPECT_EQ(path[1]->node.get(), leaf.get());

    // Behind a Switch that shows nothing, under a moved Transform.
    auto hidden = MakeNode<SnSwitch>();
    auto moved = MakeNode<SnTransform>();
    auto inner = MakeNode<SnGroup>();
    moved->translation.setValue(Point3<float>(1, 2, 3));
    moved->children.append(inner.get());
    hidden->choice.append(moved.get());
    root->children.append(hidden.get());
    ASSERT_TRUE(Find(root.get(), inner.get(), path));
    EXPECT_EQ(path.getLength(), 4);
    EXPECT_TRUE(path.IsDisabledBySwitch());
    Matrix m;
    EXPECT_TRUE(path.getMatrix(m, path.getLength() - 1, 0));
    const Point3<float> at = m * Point3<float>(0, 0, 0);
    EXPECT_FLOAT_EQ(at.x, 1);
    EXPECT_FLOAT_EQ(at.z, 3);

    // Used again at the top: the later path is the one found.
    root->children.append(inner.get());
    ASSERT_TRUE(Find(root.get(), inner.get(), path));
    EXPECT_EQ(path.getLength(), 2);

    auto stranger = MakeNode<SnGroup>();
    EXPECT_FALSE(Find(root.get(), stranger.get(), path));
    EXPECT_EQ(path.getLength(), 0);
}

// Sixty levels each holding the one before twice, the second time moved one unit along x: the
// node below them all is found along its last path, 60 units along, entering each node once.
TEST(GFindNodeTraversal, ANodeReachedInMoreWaysThanCanBeWalkedIsFoundAlongItsLastPath)
{
    auto leaf = MakeNode<SnGroup>();
    SnNode* below = leaf.get();
    std::vector<Ref<SnGroup>> levels;
    for (int i = 0; i < 60; i++) {
        auto level = MakeNode<SnGroup>();
        for (int use = 0; use < 2; use++) {
            auto step = MakeNode<SnTransform>();
            step->translation.setValue(Point3<float>(float(use), 0, 0));
            step->children.append(below);
            level->children.append(step.get());
        }
        below = level.get();
        levels.push_back(level);
    }
    GFindNodeTraversal t(leaf.get());
    t.InitializeAttributes();
    below->Traverse(t);
    ASSERT_TRUE(t.found);
    EXPECT_EQ(t.path.getLength(), 121);
    Matrix m;
    ASSERT_TRUE(t.path.getMatrix(m, t.path.getLength() - 1, 0));
    EXPECT_FLOAT_EQ((m * Point3<float>(0, 0, 0)).x, 60);
    EXPECT_LE(t.nodeVisits, 60 * 4 + 1);
}
