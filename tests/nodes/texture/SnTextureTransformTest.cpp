// Texture transform matrices: built from the fields in the VRML97 order, skipping default steps,
// and rebuilt after a change; default marks and child handling.

#include <gtest/gtest.h>

#include "nodes/texture/SnImageTexture.h"
#include "nodes/texture/SnMultiTextureTransform.h"
#include "nodes/texture/SnTextureMatrixTransform.h"
#include "nodes/texture/SnTextureTransform.h"
#include "support/NodeTestSupport.h"

namespace {

// The texture coordinate (s, t) as a row vector through m.
Point2d<float> apply(const Matrix& m, float s, float t)
{
    return Point2d<float>(s * m.m[0][0] + t * m.m[1][0] + m.m[3][0],
                          s * m.m[0][1] + t * m.m[1][1] + m.m[3][1]);
}

template <class T> T* make(const char* typeName)
{
    return static_cast<T*>(newNodeByTypeName(typeName));
}

}  // namespace

TEST(SnTextureTransform, MatrixFromTheFields)
{
    auto* t = make<SnTextureTransform>("TextureTransform");
    const Matrix* m = t->GetTransform();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(m->m[i][j], i == j ? 1.0f : 0.0f) << i << j;

    t->scale.set("2 2");
    m = t->GetTransform();
    EXPECT_EQ(apply(*m, 0.25f, 1), Point2d<float>(0.5f, 2));

    // Back to 1 1 by an event: the default mark is gone, the scale step runs, same result.
    t->scale.set("1 1");
    EXPECT_FALSE(t->scale.isDefaultValue());
    EXPECT_EQ(apply(*t->GetTransform(), 0.25f, 1), Point2d<float>(0.25f, 1));

    // Moved to the centre, rotated, moved back: the point at minus the centre stays.
    t->center.set("0.5 0.5");
    t->rotation.set("1.5708");
    const Point2d<float> fixed = apply(*t->GetTransform(), -0.5f, -0.5f);
    EXPECT_NEAR(fixed.x, -0.5f, 1e-5);
    EXPECT_NEAR(fixed.y, -0.5f, 1e-5);
    const Point2d<float> turned = apply(*t->GetTransform(), 0.5f, -0.5f);
    EXPECT_NEAR(turned.x, -0.5f, 1e-4);
    EXPECT_NEAR(turned.y, 0.5f, 1e-4);

    t->translation.set("1 0");
    const Point2d<float> moved = apply(*t->GetTransform(), -1.5f, -0.5f);
    EXPECT_NEAR(moved.x, -0.5f, 1e-5);
    EXPECT_NEAR(moved.y, -0.5f, 1e-5);
    t->Release();
}

TEST(SnTextureTransform, DefaultMarks)
{
    auto* t = make<SnTextureTransform>("TextureTransform");
    t->scale.set("1 1");
    t->rotation.set("0.5");
    t->checkForDefaultValues(0);
    EXPECT_TRUE(t->scale.isDefaultValue());
    EXPECT_FALSE(t->rotation.isDefaultValue());
    t->Release();

    auto* t3 = make<SnTextureTransform3D>("TextureTransform3D");
    t3->rotation.set("0 0 1 0");
    t3->scale.set("1 1 1");
    t3->checkForDefaultValues(0);
    EXPECT_FALSE(t3->rotation.isDefaultValue());  // not tested
    EXPECT_TRUE(t3->scale.isDefaultValue());
    t3->translation.set("1 2 3");
    EXPECT_EQ(t3->GetTransform()->m[3][0], 1);
    EXPECT_EQ(t3->GetTransform()->m[3][2], 3);
    t3->Release();
}

TEST(SnTextureTransform, GivenMatrixAndUnits)
{
    auto* given = make<SnTextureMatrixTransform>("TextureMatrixTransform");
    given->matrix.set("2 0 0 0  0 2 0 0  0 0 1 0  0.5 0 0 1");
    EXPECT_EQ(apply(*given->GetTransform(), 1, 1), Point2d<float>(2.5f, 2));
    Matrix copy;
    EXPECT_TRUE(given->getMatrix(copy));
    EXPECT_EQ(copy.m[3][0], 0.5f);

    auto* multi = make<SnMultiTextureTransform>("MultiTextureTransform");
    EXPECT_EQ(multi->GetTransform(), nullptr);
    EXPECT_EQ(multi->addChild(given), 1);
    SnNode* other = newNodeByTypeName("ImageTexture");
    EXPECT_EQ(multi->addChild(other), 0);
    ASSERT_EQ(multi->textureTransform.getNum(), 1);
    EXPECT_EQ(multi->textureTransform.get1(0), given);
    EXPECT_FALSE(multi->textureTransform.isDefaultValue());
    other->Release();
    given->Release();
    multi->Release();
}
