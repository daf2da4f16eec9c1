// Transform and MatrixTransform: the local matrix from the fields, its cache, setMatrix and the
// default marks.

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "base/Ref.h"
#include "nodes/grouping/SnMatrixTransform.h"
#include "nodes/grouping/SnTransform.h"
#include "render/GMatrixStack.h"
#include "render/GPathElement.h"
#include "render/GPathTraversal.h"

namespace {

class TransformTest : public ::testing::Test {
protected:
    TransformTest() : node(new SnTransform) { }

    // Asks the node for its matrix on every call, so a test can change a field between two calls
    // and see whether the cached matrix was dropped.
    Point3<float> map(const Point3<float>& p)
    {
        Matrix m;
        EXPECT_TRUE(node->getMatrix(m));
        return m * p;
    }
    Ref<SnTransform> node;
};

// Compares with a tolerance, because matrices built from angles carry float rounding.
void expectNear(const Point3<float>& a, const Point3<float>& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

}  // namespace

TEST_F(TransformTest, DefaultsGiveTheIdentity)
{
    Matrix m;
    node->getMatrix(m);
    EXPECT_EQ(m.kind, MK_IDENTITY);
    // The value equals the default but the field now counts as set, so the scale takes part in the
    // product. Only the mapped point is checked after this, not the matrix kind.
    node->scale.setValue(Point3<float>(1, 1, 1));  // set by an event: still multiplied
    node->getMatrix(m);
    expectNear(m * Point3<float>(1, 2, 3), Point3<float>(1, 2, 3));
}

TEST_F(TransformTest, CenterRotationAndTranslationCompose)
{
    node->translation.setValue(Point3<float>(1, 2, 3));
    node->center.setValue(Point3<float>(1, 0, 0));
    node->rotation.setValue(Rotation(0, 0, 1, 1.5707963f));
    // The point is taken relative to the center, (1, 0, 0), then turned a quarter about z to (0,
    // 1, 0). Adding the center back gives (1, 1, 0), and the translation gives (2, 3, 3).
    expectNear(map(Point3<float>(2, 0, 0)), Point3<float>(2, 3, 3));
}

TEST_F(TransformTest, ScaleOrientationStretchesAlongTheTurnedAxis)
{
    node->scale.setValue(Point3<float>(2, 1, 1));
    // An eighth of a turn about z carries the x axis onto (h, h, 0), so the factor 2 acts along
    // that diagonal. The y axis lands on (-h, h, 0) and keeps its factor 1.
    node->scaleOrientation.setValue(Rotation(0, 0, 1, 0.785398f));
    const float h = std::sqrt(0.5f);
    // The diagonal of the xy plane doubles; its perpendicular keeps its length.
    expectNear(map(Point3<float>(h, h, 0)), Point3<float>(2 * h, 2 * h, 0));
    expectNear(map(Point3<float>(-h, h, 0)), Point3<float>(-h, h, 0));
}

TEST_F(TransformTest, AnyFieldChangeDropsTheCache)
{
    // This first call fills the cache. Without it the later check could pass even if a field
    // change left an old matrix in place.
    expectNear(map(Point3<float>(0, 0, 0)), Point3<float>(0, 0, 0));
    node->translation.setValue(Point3<float>(5, 0, 0));
    // The bounding box depends on the same fields, so the change must mark it for computing again
    // as well.
    EXPECT_NE(node->getFlags() & SnNode::bboxToCompute, 0u);
    expectNear(map(Point3<float>(0, 0, 0)), Point3<float>(5, 0, 0));
}

TEST_F(TransformTest, SetMatrixResetsOnlyFieldsThatWereSet)
{
    // Set beforehand so that setMatrix has a field to reset. The center's value goes back to zero
    // but it still counts as set, while scaleOrientation, never touched, keeps its default mark.
    node->center.setValue(Point3<float>(1, 1, 1));
    node->setMatrix(Matrix::TranslationMatrix(Point3<float>(3, 4, 5)));
    EXPECT_EQ(node->translation.getValue(), Point3<float>(3, 4, 5));
    EXPECT_EQ(node->center.getValue(), Point3<float>(0, 0, 0));
    EXPECT_FALSE(node->center.isDefaultValue());
    EXPECT_TRUE(node->scaleOrientation.isDefaultValue());
    expectNear(map(Point3<float>(1, 0, 0)), Point3<float>(4, 4, 5));
}

TEST_F(TransformTest, CheckForDefaultValuesComparesExactly)
{
    // setValue takes away the default mark even when the value equals the default.
    // checkForDefaultValues restores the mark where the values match, and returns 1 here because
    // no field differs.
    node->translation.setValue(Point3<float>(0, 0, 0));
    node->scale.setValue(Point3<float>(1, 1, 1));
    EXPECT_EQ(node->checkForDefaultValues(0), 1);
    EXPECT_TRUE(node->translation.isDefaultValue());
    EXPECT_TRUE(node->scale.isDefaultValue());

    // An angle of 0 turns nothing about any axis, but the comparison is by stored numbers and not
    // by effect. The field keeps its value, and the result becomes 0.
    node->rotation.setValue(Rotation(1, 0, 0, 0));  // no turn, but not the default axis
    EXPECT_EQ(node->checkForDefaultValues(0), 0);
    EXPECT_FALSE(node->rotation.isDefaultValue());
}

TEST(SnMatrixTransform, AnswersItsMatrixAndIgnoresChanges)
{
    SnMatrixTransform* node = new SnMatrixTransform;
    node->AddRef();
    Matrix m;
    ASSERT_TRUE(node->getMatrix(m));
    EXPECT_EQ(m.kind, MK_IDENTITY);
    // Cleared first, so that the flag tested below could only have been raised by matrix.set.
    node->clearFlags(SnNode::changedFlag);
    // The last row holds the translation. The point (1, 1, 1) is doubled to (2, 2, 2) and moved by
    // (1, 2, 3) to (3, 4, 5).
    ASSERT_TRUE(node->matrix.set("2 0 0 0  0 2 0 0  0 0 2 0  1 2 3 1"));
    EXPECT_EQ(node->getFlags() & SnNode::changedFlag, 0u);
    node->getMatrix(m);
    expectNear(m * Point3<float>(1, 1, 1), Point3<float>(3, 4, 5));
    node->Release();
}

namespace {

// Records the matrix current at each visit of a node below the root.
class MatrixAtVisit : public GPathTraversal {
public:
    // The attributes are initialized before the walk starts, since Do reads the current matrix
    // stack from the traversal.
    MatrixAtVisit() { InitializeAttributes(); }
    int Do(GNode* node) override
    {
        if (depth++ > 0) {
            const GPathElement* above = currentPath;
            // Mapping the origin leaves just the accumulated translation. It is read before the
            // base class enters the node, so a transform node is recorded in its parent's frame
            // and not in its own.
            seen.push_back({GMatrixStack::Current(*this)->transformation * Point3<float>(0, 0, 0),
                            above ? above->index : -2});
        }
        const int result = GPathTraversal::Do(node);
        depth--;
        return result;
    }
    int depth = 0;
    std::vector<std::pair<Point3<float>, int>> seen;
};

}  // namespace

TEST(TransformPaths, ChildrenSeeTheLocalFrameUntilTheTransformEnds)
{
    // Only the root is referenced by the test. The other nodes are held through the child lists.
    SnGroup* root = new SnGroup;
    root->AddRef();
    auto* outer = new SnTransform;
    outer->translation.setValue(Point3<float>(1, 0, 0));
    auto* inner = new SnMatrixTransform;
    inner->matrix.set("1 0 0 0  0 1 0 0  0 0 1 0  0 2 0 1");
    root->addChild(outer);
    root->addChild(new SnGroup);             // after the Transform: back in the root frame
    // Placing the node at entry 1 makes its path index differ from a count of visited children: a
    // walk that skipped the null entry without counting it would report 0.
    outer->children.SetAt(1, inner, false);  // entry 0 stays null
    inner->addChild(new SnGroup);

    MatrixAtVisit t;
    root->Traverse(t);
    const std::vector<std::pair<Point3<float>, int>> expected = {
        {Point3<float>(0, 0, 0), 0},  // the Transform itself, in the root frame
        {Point3<float>(1, 0, 0), 1},  // the MatrixTransform, under the translation
        {Point3<float>(1, 2, 0), 0},  // its child, under both
        {Point3<float>(0, 0, 0), 1}};
    // The fourth entry proves that the frame is restored: the group after the Transform sees the
    // origin at (0, 0, 0) again, not at (1, 2, 0).
    EXPECT_EQ(t.seen, expected);
    // The level, the path and the matrix must all be back at their starting state, or the next
    // walk with this traversal would begin inside a stale frame.
    EXPECT_EQ(t.level, 0);
    EXPECT_EQ(t.currentPath, nullptr);
    EXPECT_EQ(GMatrixStack::Current(t)->transformation.kind, MK_IDENTITY);
    root->Release();
}

TEST(SnGroupEvalAs, AnchorOrTransformHoldingTheSameChildren)
{
    SnGroup* group = new SnGroup;
    group->AddRef();
    SnGroup* child = new SnGroup;
    group->addChild(child);
    // Asking for the node's own class gives the node itself, and a class it cannot become gives
    // null. For SnTransform a new node is built that shares the child pointers instead of copying
    // the children.
    EXPECT_EQ(group->EvalAs(SnGroup::info, 0), group);
    EXPECT_EQ(group->EvalAs(SnMatrixTransform::info, 0), nullptr);
    SnNode* made = group->EvalAs(SnTransform::info, 0);
    ASSERT_NE(made, nullptr);
    // The test takes its own reference before using the new node, and drops it below while the
    // group still holds the child.
    made->AddRef();
    EXPECT_STREQ(made->ClassName(), "SnTransform");
    EXPECT_EQ(static_cast<SnTransform*>(made)->children.get1(0), child);
    made->Release();
    group->Release();
}
