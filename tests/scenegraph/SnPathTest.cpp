// Node paths: matrices to the root and to the innermost layer, and Switch tests.

#include <gtest/gtest.h>

#include "ReadTestNodes.h"
#include "render/GPathElement.h"
#include "scenegraph/SnPath.h"

namespace {

// The new node comes back with no reference taken. The path element it is put in holds one, as the
// count of 2 in FromTraversalListAndGrowth shows.
RTransform* translated(float x, float y, float z)
{
    auto* t = new RTransform;
    t->translation.setValue(Point3<float>(x, y, z));
    return t;
}

Point3<float> apply(const Matrix& m, Point3<float> p)
{
    return m * p;
}

}  // namespace

TEST(SnPath, MatrixIsTheProductInnerFirst)
{
    SnPath path;
    SnScene* root = new SnScene;
    path.Append(SnPathElement(root, nullptr, -1, 0));
    Matrix m;
    EXPECT_FALSE(path.getMatrix(m, 0, 0));  // the root alone: identity

    path.Append(SnPathElement(translated(1, 0, 0), nullptr, -1, 0));
    path.Append(SnPathElement(new RGroup, nullptr, -1, 0));
    path.Append(SnPathElement(translated(0, 2, 0), nullptr, -1, 0));
    EXPECT_TRUE(path.getMatrix(m, path.getLength() - 1, 0));
    // The group between the two translations adds nothing, so (0, 0, 5) goes to (0, 2, 5) by the
    // inner one and to (1, 2, 5) by the outer.
    const Point3<float> p = apply(m, Point3<float>(0, 0, 5));
    EXPECT_FLOAT_EQ(p.x, 1);
    EXPECT_FLOAT_EQ(p.y, 2);
    EXPECT_FLOAT_EQ(p.z, 5);
    // Four elements fill indices 0 to 3; an index past either end gives null.
    EXPECT_EQ(path[4], nullptr);
    EXPECT_NE(path[3], nullptr);
    EXPECT_EQ(path[-1], nullptr);
}

TEST(SnPath, LayerStartsTheMatrix)
{
    SnPath path;
    path.Append(SnPathElement(new SnScene, nullptr, -1, 0));
    path.Append(SnPathElement(translated(5, 0, 0), nullptr, -1, 0));
    path.Append(SnPathElement(new rtest::SnLayer3D, nullptr, -1, 0));
    path.Append(SnPathElement(translated(0, 0, 1), nullptr, -1, 0));
    // The layer is element 2, so its own scene starts at 3. The translation by 5 above the layer
    // stays out of the matrix: x ends at 0 and z at 1.
    EXPECT_EQ(path.GetSceneRootIndex(), 3);
    EXPECT_EQ(path.layerIndex, 2);
    Matrix m;
    EXPECT_TRUE(path.getMatrix(m));
    const Point3<float> p = m * Point3<float>(0, 0, 0);
    EXPECT_FLOAT_EQ(p.x, 0);
    EXPECT_FLOAT_EQ(p.z, 1);
    EXPECT_TRUE(path.getMatrixUpToLayer(m));
    path.Flush();
    EXPECT_EQ(path.layerIndex, 0);
    EXPECT_EQ(path.GetSceneRootIndex(), 0);
}

TEST(SnPath, SwitchDisables)
{
    auto* sw = new rtest::SnSwitch;
    SnNode* shown = new RGroup;
    SnNode* other = new RGroup;
    sw->choice.append(shown);
    sw->choice.append(other);
    SnPath path;
    // The path leads through the switch to choice 1, so whichChoice 0 picks the other child and -1
    // picks none; both cut the path off.
    path.Append(SnPathElement(sw, nullptr, -1, 0));
    path.Append(SnPathElement(other, nullptr, -1, 0));
    sw->whichChoice.setValue(0);
    EXPECT_TRUE(path.IsDisabledBySwitch());
    sw->whichChoice.setValue(1);
    EXPECT_FALSE(path.IsDisabledBySwitch());
    sw->whichChoice.setValue(-1);
    EXPECT_TRUE(path.IsDisabledBySwitch());
    // With the switch as the last element there is no chosen child to compare, so even -3 does not
    // disable the path.
    SnPath ending;
    ending.Append(SnPathElement(sw, nullptr, -1, 0));
    sw->whichChoice.setValue(-3);
    EXPECT_FALSE(ending.IsDisabledBySwitch());
}

TEST(SnPath, FromTraversalListAndGrowth)
{
    SnNode* outer = new RGroup;
    SnNode* inner = new RGroup;
    outer->AddRef();
    inner->AddRef();
    GPathElement top(outer, nullptr);
    GPathElement middle(nullptr, &top);  // not a scene node: left out
    GPathElement bottom(inner, &middle);
    SnPath path;
    // The list is linked from the innermost element to its parents, and the path is filled the
    // other way round, outermost first.
    path.SetByList(&bottom);
    ASSERT_EQ(path.getLength(), 2);
    EXPECT_EQ(path[0]->node, outer);
    EXPECT_EQ(path[1]->node, inner);
    EXPECT_EQ(outer->getRefCount(), 2);

    SnPath grown;
    // Setting index 5 of an empty path makes six elements; 0 to 4 are fillers with a null node and
    // index -1, which the Switch and matrix calls below must pass over.
    grown.SetAt(SnPathElement(outer, nullptr, 2, 0), 5);
    ASSERT_EQ(grown.getLength(), 6);
    EXPECT_EQ(grown[0]->node, nullptr);
    EXPECT_EQ(grown[0]->index, -1);
    EXPECT_EQ(grown[5]->index, 2);
    EXPECT_FALSE(grown.IsDisabledBySwitch());
    Matrix m;
    EXPECT_FALSE(grown.getMatrix(m, 5, 0));
    path.Flush();
    grown.Flush();
    outer->Release();
    inner->Release();
}
