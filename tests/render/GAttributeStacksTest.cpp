// The attribute kinds of geometric walks and the render operations held by the render traversal.

#include <gtest/gtest.h>

#include <cmath>

#include "render/GBBoxStack.h"
#include "render/GBBoxTraversal.h"
#include "render/GCamera.h"
#include "render/GMatrixStack.h"
#include "render/GRenderOpStack.h"
#include "render/GTextureMatrixStack.h"
#include "render/GglRenderTraversal.h"

namespace {

// A child element holds its parent's transformation combined with its own. The point (0.5, 0, 0)
// is first scaled by the child to (1, 0, 0) and then moved by the parent to (1, 2, 0); the
// opposite order would give y = 4.
TEST(GMatrixStackTest, NestedTransformsMultiplyInOrder)
{
    GGeometryTraversal t;
    t.InitializeAttributes();
    // The level has to be raised before the push, since the element belongs to the level current
    // at that moment. Each raise here is paired with one Unwind.
    t.level++;
    GMatrixStack* parent = GMatrixStack::Push(t, TranslationMatrix(Point3<float>(0, 2, 0)));
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(t.currentMatrix, parent);
    t.level++;
    GMatrixStack* child = GMatrixStack::Push(t, ScaleMatrix(2, 2, 2));
    Point3<float> p = child->transformation * Point3<float>(0.5f, 0, 0);
    EXPECT_FLOAT_EQ(p.x, 1);
    EXPECT_FLOAT_EQ(p.y, 2);
    EXPECT_FLOAT_EQ(p.z, 0);
    // The inverse undoes the whole accumulated transformation and not just the child's scale: (1,
    // 2, 0) goes back to (0.5, 0, 0).
    Point3<float> back = child->GetInverse() * p;
    EXPECT_NEAR(back.x, 0.5f, 1e-6);
    t.Unwind();
    t.Unwind();
    EXPECT_EQ(GMatrixStack::Current(t)->transformation.kind, MK_IDENTITY);
}

TEST(GMatrixStackTest, PooledElementHasNoValidCache)
{
    GGeometryTraversal t;
    t.InitializeAttributes();
    t.level++;
    GMatrixStack* e = GMatrixStack::Push(t, TranslationMatrix(Point3<float>(1, 0, 0)));
    // Inverse and planes are worked out on first request and marked in cacheFlags. The equality
    // below also shows that no other cache, such as the corners, is marked valid.
    e->GetInverse();
    e->GetLocalPlanes(t);
    EXPECT_EQ(e->cacheFlags, uint32_t(GMatrixStack::INVERSE_VALID | GMatrixStack::PLANES_VALID));
    t.Unwind();
    t.level++;
    // The pool hands the same element out again. If its flags survived, the inverse of the old
    // translation by 1 would be used for the new translation by 2.
    GMatrixStack* again = GMatrixStack::Push(t, TranslationMatrix(Point3<float>(2, 0, 0)));
    EXPECT_EQ(again, e);
    EXPECT_EQ(again->cacheFlags, 0u);
    t.Unwind();
}

// Planes taken into an element's object space classify object points as world planes classify
// their images.
TEST(GMatrixStackTest, LocalPlanesAndEyeFollowTheTransformation)
{
    GCamera camera;
    camera.position = Point3<float>(0, 0, 0);
    camera.target = Point3<float>(0, 0, -1);
    camera.effectiveWidth = camera.effectiveHeight = 2;
    camera.zNear = 1;
    camera.zFar = 10;
    GGeometryTraversal t;
    t.InitializeAttributes();
    t.SetPhysicalCamera(&camera, GDB_BACK);
    t.level++;
    Matrix m;
    // The scale is applied first and the translation second, so an object point p lands at 2p +
    // (0, 0, -5).
    Multiply(ScaleMatrix(2, 2, 2), TranslationMatrix(Point3<float>(0, 0, -5)), m);
    GMatrixStack* e = GMatrixStack::Push(t, m);
    const auto& local = e->GetLocalPlanes(t);
    ASSERT_EQ(local.getLength(), 6);
    // The three images are (0, 0, -5) inside the volume, (12, 0, -5) beyond a side plane, and (0,
    // 0, 1) behind the eye. A positive value means outside, so only the signs have to agree, not
    // the distances.
    for (Point3<float> p :
         {Point3<float>(0, 0, 0), Point3<float>(6, 0, 0), Point3<float>(0, 0, 3)}) {
        Point3<float> world = e->transformation * p;
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(local[i].Evaluate(p) > 0, t.planes[i].Evaluate(world) > 0) << "plane " << i;
    }
    // The world eye is the origin, so the local eye solves 2z - 5 = 0, which gives z = 2.5.
    Point3<float> eye = e->GetLocalEye(t);
    EXPECT_NEAR(eye.z, 2.5f, 1e-5);
    EXPECT_EQ(e->GetLocalCorners(t).getLength(), 4);
    t.Unwind();
}

TEST(GTextureMatrixStackTest, SameLevelCombinesInPlace)
{
    GGeometryTraversal t;
    t.InitializeAttributes();
    t.level++;
    GTextureMatrixStack* a = GTextureMatrixStack::Push(t, ScaleMatrix(2, 2, 1));
    GTextureMatrixStack* b =
        GTextureMatrixStack::Push(t, TranslationMatrix(Point3<float>(1, 0, 0)));
    // A second push at one level returns the element already there, so a single Unwind takes back
    // both matrices.
    EXPECT_EQ(a, b);
    // (1, 1, 0) moves to (2, 1, 0) and is then doubled to x = 4; scaling first would give 3.
    Point3<float> p = b->matrix * Point3<float>(1, 1, 0);
    EXPECT_FLOAT_EQ(p.x, 4);  // translation first, then the earlier scale
    t.Unwind();
    EXPECT_EQ(GTextureMatrixStack::Current(t)->matrix.kind, MK_IDENTITY);
}

TEST(GBBoxStackTest, BaseBoxStartsEmpty)
{
    GBBoxTraversal t;
    t.InitializeAttributes();
    // Nothing has been pushed, so this is the base element that InitializeAttributes put in place.
    // The box traversal gets a matrix base element in the same step.
    GBBoxStack* box = GBBoxStack::Current(t);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->box.IsEmpty());
    EXPECT_EQ(box->count, 0);
    EXPECT_NE(GMatrixStack::Current(t), nullptr);
}

// Gives each test a render traversal whose attributes are set up before any camera is attached.
// The camera is declared before the traversal, so it is destroyed after it and the pointers handed
// over stay valid to the end.
class RenderOpsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This far distance is the visibility limit that VisibilityLimitIsSavedAndRestored expects
        // to get back.
        camera.zFar = 100;
        t.InitializeAttributes();
        t.SetCamera(&camera);
        t.SetPhysicalCamera(&camera, GDB_BACK);
    }
    GCamera camera;
    GglRenderTraversal t;
};

TEST_F(RenderOpsTest, InitialValues)
{
    EXPECT_TRUE(t.viewCulling);
    EXPECT_EQ(t.op38Value, 128);
    EXPECT_EQ(t.lightCounter, -1);
    EXPECT_EQ(t.loadModes[0], 2);
    // The OpenGL elements replaced the generic ones in their slots.
    EXPECT_TRUE(t.GetAttribute(GMatrixStack::attrId)->IsA(GglMatrixStack::info));
    EXPECT_TRUE(t.GetAttribute(GTextureMatrixStack::attrId)->IsA(GglTextureMatrixStack::info));
    auto* base = static_cast<GRenderOpStack*>(t.GetAttribute(GRenderOpStack::attrId));
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->op, GROP_BASE);
}

TEST_F(RenderOpsTest, PoppingRestoresCulling)
{
    t.level++;
    // The push saves the present value and leaves it in force; SetRenderOp then changes it, and
    // popping writes the saved value back.
    EXPECT_EQ(t.PushRenderOp(GROP_VIEWCULLING), 1);
    t.SetRenderOp(GROP_VIEWCULLING, 0);
    EXPECT_FALSE(t.viewCulling);
    EXPECT_EQ(t.PopRenderOps(), 0);
    EXPECT_TRUE(t.viewCulling);
}

TEST_F(RenderOpsTest, VisibilityLimitIsSavedAndRestored)
{
    t.level++;
    // The op pushed differs from the op set below: saving under GROP_VISIBILITYLIMIT2 also covers
    // a change made through GROP_VISIBILITYLIMIT.
    EXPECT_EQ(t.PushRenderOp(GROP_VISIBILITYLIMIT2), 1);
    float limit = 40;
    t.SetRenderOp(GROP_VISIBILITYLIMIT, &limit);
    EXPECT_FLOAT_EQ(t.GetVisibilityLimit(), 40);
    t.PopRenderOps();
    EXPECT_FLOAT_EQ(t.GetVisibilityLimit(), 100);
}

TEST_F(RenderOpsTest, DistanceScaleFlag)
{
    // Scale 1 clears the flag and 0.5 sets it. The flag is still set when NaN arrives, so the last
    // check shows that NaN does not clear it.
    float one = 1.0f, half = 0.5f, nan = std::nanf("");
    t.SetRenderOp(GROP_LODSCALE, &one);
    EXPECT_FALSE(t.distanceScaled);
    t.SetRenderOp(GROP_LODSCALE, &half);
    EXPECT_TRUE(t.distanceScaled);
    t.SetRenderOp(GROP_LODSCALE, &nan);
    EXPECT_TRUE(t.distanceScaled);
}

TEST_F(RenderOpsTest, HeldIntegerOpsAndUnknownOps)
{
    t.SetRenderOp(GROP_OCCLUSIONSAMPLES, 12);
    t.SetRenderOp(GROP_PARTITION, 3);
    EXPECT_EQ(t.occlusionSamples, 12);
    EXPECT_EQ(t.partitionValue, 3);
    t.level++;
    EXPECT_EQ(t.PushRenderOp(GROP_OCCLUSIONSAMPLES), 1);
    // The push above saved 12, so this 99 lasts only until the pop.
    t.SetRenderOp(GROP_OCCLUSIONSAMPLES, 99);
    t.PopRenderOps();
    EXPECT_EQ(t.occlusionSamples, 12);
    // Without a render state nobody knows op 14.
    EXPECT_EQ(t.PushRenderOp(GROP_LIGHTING), 0);
}

TEST(RenderOpsWithoutBaseTest, PushSavesNothingButAnswersOne)
{
    GglRenderTraversal t;
    // The qualified call runs the base class version and bypasses the one in GglRenderTraversal,
    // so the render-op slot stays without its base element.
    t.GGeometryTraversal::InitializeAttributes();  // no render-op base element
    t.level++;
    // The answer 1 says that the op is known, not that a value was saved; the null top element
    // shows that nothing was pushed. The pop at the end must cope with that.
    EXPECT_EQ(t.PushRenderOp(GROP_VIEWCULLING), 1);
    EXPECT_EQ(t.TopElement(), nullptr);
    t.PopRenderOps();
}

}  // namespace

namespace {

TEST(GClassFreeAttributeClassesTest, EmptiesEveryPool)
{
    {
        // The inner scope ends the traversals before the pools are looked at, because their
        // elements return to the pools only when they are destroyed. Without it the check for a
        // filled pool could fail.
        GglRenderTraversal t;
        t.InitializeAttributes();
        GBBoxTraversal b;
        b.InitializeAttributes();
    }
    EXPECT_GT(GglMatrixStack::PoolSize(), 0);
    GClassFreeAttributeClasses();
    EXPECT_EQ(GMatrixStack::PoolSize(), 0);
    EXPECT_EQ(GglMatrixStack::PoolSize(), 0);
    EXPECT_EQ(GTextureMatrixStack::PoolSize(), 0);
    EXPECT_EQ(GglTextureMatrixStack::PoolSize(), 0);
    EXPECT_EQ(GBBoxStack::PoolSize(), 0);
    EXPECT_EQ(GRenderOpStack::PoolSize(), 0);
}

}  // namespace
