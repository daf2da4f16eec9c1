// The memory a world's render-target textures hold together: targets past the budget are made
// smaller, sharing what is left, said once, and what a world held is free again for the next one.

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
    constexpr int64_t kBudget = int64_t(16) << 20;
    State()->renderTargetBudget = kBudget;
    DefineTargets(10, "parameter \"type=cube\" pixelWidth 65536 pixelHeight 65536");
    const int64_t held = State()->RenderTargetBytes();
    EXPECT_LE(held, kBudget);
    EXPECT_GT(held, kBudget * 3 / 4) << "together they take nearly what there is";
    ASSERT_TRUE(Target("T0")->Usable());
    EXPECT_EQ(GTexture::kindCubeMap, Target("T0")->getTexture()->kind);
    // Each asked alone takes half of what is left, so the later ones are still made.
    for (int i = 1; i < 10; ++i) {
        ASSERT_TRUE(Target("T" + std::to_string(i))->Usable()) << i;
        EXPECT_LT(Target("T" + std::to_string(i))->getTexture()->width,
                  Target("T" + std::to_string(i - 1))->getTexture()->width)
            << i;
    }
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
    ASSERT_TRUE(Target("T0")->Usable() && Target("T1")->Usable() && Target("T2")->Usable());
    EXPECT_EQ(256, Target("T0")->getTexture()->width);
    // Half of the half that is left, then half of the rest: each a quarter of the area before.
    for (const char* name : {"T1", "T2"}) {
        const GTexture* smaller = Target(name)->getTexture();
        EXPECT_NEAR(2.0, double(smaller->width) / smaller->height, 0.05) << name;
    }
    EXPECT_LE(Target("T1")->getTexture()->width, 128);
    EXPECT_GT(Target("T1")->getTexture()->width, 64);
    EXPECT_LT(Target("T2")->getTexture()->width, Target("T1")->getTexture()->width);
    EXPECT_LE(State()->RenderTargetBytes(), State()->renderTargetBudget);
    EXPECT_EQ(1, log.count(kBudgetSaid)) << log.all();
}

// A shadow group asks for its maps together: when they do not all fit, they share what is left
// equally, every split keeps its map, and nothing past the budget is held. The budget is that of
// four maps, as four maps of 4096 x 4096 fill the real one.
TEST_F(RenderTargetBudget, ShadowMapsPastTheBudgetAreAllMadeSmaller)
{
    constexpr int kSide = 256;
    constexpr int64_t kFour = int64_t(4) * kSide * kSide * 8;
    for (int count : {4, 5, 8}) {
        SCOPED_TRACE(std::to_string(count) + " maps");
        std::string maps;
        for (int i = 0; i < count; ++i)
            maps += " DEF T" + std::to_string(i) +
                " CompositeTexture3D { pixelWidth 256 "
                "pixelHeight 256 }";
        const std::string world = "#VRML V2.0 utf8\n"
                                  "Transform { translation 1 -1 0 rotation 0 1 0 0.4 scale 0.5 "
                                  "0.5 0.5 children ShadowGroup { mode \"shadowMap\" light "
                                  "DirectionalLight { direction 0 -1 0 } shadowMap [" +
            maps +
            " ] emitter Shape { geometry Box { } } children Shape { geometry Box { } } } }\n";
        Load(world.c_str());
        State()->renderTargetBudget = kFour;
        for (int frame = 0; frame < 2; ++frame)
            ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
        for (int i = 0; i < count; ++i) {
            SnCompositeTexture3D* map = Target("T" + std::to_string(i));
            ASSERT_TRUE(map && map->Usable()) << i;
            EXPECT_EQ(Target("T0")->getTexture()->width, map->getTexture()->width) << i;
        }
        if (count == 4)
            EXPECT_EQ(kSide, Target("T0")->getTexture()->width) << "they fit whole";
        else
            EXPECT_LT(Target("T0")->getTexture()->width, kSide);
        EXPECT_GT(Target("T0")->getTexture()->width, kSide / 2);
        EXPECT_LE(State()->RenderTargetBytes(), kFour);
    }
}

// Targets asked for one at a time, as composite textures are: with a budget that four of them
// fill, as four of 4096 x 4096 fill the real one, five, six and eight are all made, the later
// ones smaller, and a small target after them is made too.
TEST_F(RenderTargetBudget, TargetsAskedOneByOneAreAllMadeWhenFourFillTheBudget)
{
    constexpr int kSide = 256;
    constexpr int64_t kFour = int64_t(4) * kSide * kSide * 8;
    for (int count : {5, 6, 8}) {
        SCOPED_TRACE(std::to_string(count) + " targets");
        MessageLog log;
        State()->renderTargetBudget = kFour;
        std::string world = "#VRML V2.0 utf8\n";
        for (int i = 0; i <= count; ++i)
            world += "Shape { appearance Appearance { texture DEF T" + std::to_string(i) +
                " CompositeTexture3D { pixelWidth " +
                (i < count ? "256 pixelHeight 256" : "64 pixelHeight 64") + " } } }\n";
        Load(world.c_str());
        GglRenderTraversal t;
        t.renderState = State();
        for (int i = 0; i <= count; ++i) {
            SnCompositeTexture3D* target = Target("T" + std::to_string(i));
            ASSERT_NE(nullptr, target);
            target->Define(t);
            ASSERT_TRUE(target->Usable()) << i;
        }
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(kSide, Target("T" + std::to_string(i))->getTexture()->width) << i;
        for (int i = 3; i < count; ++i)
            EXPECT_LT(Target("T" + std::to_string(i))->getTexture()->width,
                      Target("T" + std::to_string(i - 1))->getTexture()->width)
                << i;
        // Eight fill the scaled budget down to a 32nd, where the small one is halved too.
        EXPECT_EQ(count < 8 ? 64 : 32, Target("T" + std::to_string(count))->getTexture()->width);
        EXPECT_LE(State()->RenderTargetBytes(), kFour);
        EXPECT_EQ(1, log.count(kBudgetSaid)) << log.all();
        EXPECT_FALSE(log.said("not made")) << log.all();
    }
}

// Only a target that would get less than the smallest side is left out: said once, as an error.
TEST_F(RenderTargetBudget, ATargetLeftOutIsSaidOnceAsAnError)
{
    MessageLog log;
    // Room for one 64 x 64 target, then for halves down to the smallest side.
    State()->renderTargetBudget = int64_t(64) * 64 * 8 + 2 * 16 * 16 * 8;
    DefineTargets(8, "pixelWidth 64 pixelHeight 64");
    EXPECT_EQ(64, Target("T0")->getTexture()->width);
    int made = 0;
    for (int i = 0; i < 8; ++i)
        made += Target("T" + std::to_string(i))->Usable();
    EXPECT_GT(made, 1);
    EXPECT_LT(made, 8) << "the last ones find less than 16 texels a side";
    for (int i = 1; i < 8; ++i)
        if (const GTexture* texture = Target("T" + std::to_string(i))->getTexture();
            Target("T" + std::to_string(i))->Usable()) {
            EXPECT_GE(texture->width, 16) << i;
        }
    EXPECT_EQ(1, log.count("no room is left for a render target of 64 x 64")) << log.all();
}

// A render-to-texture group whose output is made again near the budget: only the targets about
// to be made share what is left, each once, so an output beside a defined one, or listed twice,
// is made whole when what is left holds it.
TEST_F(RenderTargetBudget, AGroupOutputMadeAgainIsCountedOnce)
{
    constexpr int64_t kWhole = int64_t(256) * 256 * 8;  // colour and depth
    struct Case {
        const char* name;
        const char* outputs;
        int64_t budget;  // what stays defined plus a little more than the grown output
    } cases[] = {
        {"beside a defined output",
         "[ DEF A CompositeTexture3D { pixelWidth 256 pixelHeight 256 } DEF B "
         "CompositeTexture3D { pixelWidth 64 pixelHeight 64 } ]",
         2 * kWhole + kWhole / 8},
        {"listed twice", "[ DEF B CompositeTexture3D { pixelWidth 64 pixelHeight 64 } USE B ]",
         kWhole + kWhole / 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string world = std::string("#VRML V2.0 utf8\n"
                                              "Transform { translation 1 -1 0 rotation 0 1 0 0.4 "
                                              "scale 0.5 0.5 0.5 children [ GroupRenderToTexture "
                                              "{ outputTexture ") +
            c.outputs + " children Shape { geometry Box { } } } Shape { geometry Box { } } ] }\n";
        Load(world.c_str());
        State()->renderTargetBudget = c.budget;
        ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
        SnCompositeTexture3D* grown = Target("B");
        ASSERT_TRUE(grown && grown->Usable());
        ASSERT_EQ(64, grown->getTexture()->width);
        grown->pixelWidth.setValue(256);
        grown->pixelHeight.setValue(256);
        for (int frame = 0; frame < 3; ++frame)
            ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
        ASSERT_TRUE(grown->Usable());
        EXPECT_EQ(256, grown->getTexture()->width);
        if (SnCompositeTexture3D* kept = Target("A")) {
            ASSERT_TRUE(kept->Usable());
            EXPECT_EQ(256, kept->getTexture()->width);
        }
        EXPECT_LE(State()->RenderTargetBytes(), c.budget);
    }
}
