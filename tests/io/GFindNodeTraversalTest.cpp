// Finding a node's path: a direct child, a node in a Switch choice that is not shown, a node
// used twice (the later path), and a node the graph does not hold.

#include "io/GFindNodeTraversal.h"

#include <gtest/gtest.h>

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
