// The memory a world's render-target textures hold together: targets past the budget are made
// smaller or not made, said once, and what a world held is free again for the next one.

#include <gtest/gtest.h>

#include <string>

#include "nodes/targets/SnCompositeTexture3D.h"
#include "player/SnScene.h"
#include "render/GglRenderTraversal.h"
#include "support/OffscreenPlayer.h"
#include "support/WarningLog.h"

namespace {

constexpr const char* kBudgetSaid = "render targets would hold more than";

class RenderTargetBudget : public OffscreenPlayerTest {
protected:
    GglRenderState* State() { return static_cast<GglRenderState*>(player->renderState); }
    SnCompositeTexture3D* Target(const std::string& name)
    {
        SnNode* node = player->getWorld()->getNode(GName(name.c_str()));
        return node && node->IsA(SnCompositeTexture3D::info)
            ? static_cast<SnCompositeTexture3D*>(node)
            : nullptr;
    }
    // A world of `count` composite textures T0, T1, ... of the given fields, defined in order
    // (nothing is drawn into them).
    void DefineTargets(int count, const std::string& fields)
    {
        std::string world = "#VRML V2.0 utf8\n";
        for (int i = 0; i < count; ++i)
            world += "Shape { appearance Appearance { texture DEF T" + std::to_string(i) +
                " CompositeTexture3D { " + fields + " } } }\n";
        Load(world.c_str());
        GglRenderTraversal t;
        t.renderState = State();
        for (int i = 0; i < count; ++i) {
            SnCompositeTexture3D* target = Target("T" + std::to_string(i));
            ASSERT_NE(nullptr, target);
            target->Define(t);
        }
    }
};

}  // namespace

TEST_F(RenderTargetBudget, TenLargeCubeTargetsStayWithinTheBudgetWithOneMessage)
{
    WarningLog log;
    // A small figure keeps the device's work small; the check comes before anything is made.
    constexpr int64_t kBudget = int64_t(4) << 20;
    State()->renderTargetBudget = kBudget;
    DefineTargets(10, "parameter \"type=cube\" pixelWidth 65536 pixelHeight 65536");
    const int64_t held = State()->RenderTargetBytes();
    EXPECT_LE(held, kBudget);
    EXPECT_GT(held, kBudget * 3 / 4) << "the first target takes what there is";
    ASSERT_TRUE(Target("T0")->Usable());
    EXPECT_EQ(GTexture::kindCubeMap, Target("T0")->getTexture()->kind);
    EXPECT_FALSE(Target("T9")->Usable()) << "nothing is left for the last";
    EXPECT_EQ(1, log.count(kBudgetSaid)) << log.all();
    // Made again, a target gives its memory back first and gets the same size.
    GglRenderTraversal t;
    t.renderState = State();
    const int side = Target("T0")->getTexture()->width;
    ASSERT_TRUE(Target("T0")->Define(t));
    EXPECT_EQ(side, Target("T0")->getTexture()->width);
    EXPECT_LE(State()->RenderTargetBytes(), kBudget);

    // The next world's targets find the whole budget again.
    DefineTargets(1, "pixelWidth 64 pixelHeight 32");
    ASSERT_TRUE(Target("T0")->Usable());
    EXPECT_EQ(64, Target("T0")->getTexture()->width);
    EXPECT_EQ(int64_t(64) * 32 * 8, State()->RenderTargetBytes());
}

TEST_F(RenderTargetBudget, ATargetPastTheBudgetIsMadeSmallerInProportion)
{
    WarningLog log;
    // Room for one 256 x 128 target (8 bytes a texel: colour and depth) and half of another.
    State()->renderTargetBudget = int64_t(256) * 128 * 8 * 3 / 2;
    DefineTargets(3, "pixelWidth 256 pixelHeight 128");
    const GTexture* whole = Target("T0")->getTexture();
    const GTexture* smaller = Target("T1")->getTexture();
    ASSERT_TRUE(Target("T0")->Usable() && Target("T1")->Usable());
    EXPECT_EQ(256, whole->width);
    EXPECT_LT(smaller->width, 256);
    EXPECT_GT(smaller->width, 128);
    EXPECT_NEAR(2.0, double(smaller->width) / smaller->height, 0.05);
    EXPECT_FALSE(Target("T2")->Usable());
    EXPECT_LE(State()->RenderTargetBytes(), State()->renderTargetBudget);
    EXPECT_EQ(1, log.count(kBudgetSaid)) << log.all();
}
