// Worlds at rest cost little: once loaded and settled, a world where nothing moves asks for no
// frames on the tick, here measured over a clock the test moves in 1/60 s ticks.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "nodes/grouping/SnLOD.h"
#include "player/GPlayer.h"
#include "resources/GResourceManager.h"
#include "support/OffscreenPlayer.h"

namespace {

class StillWorld : public ManualClockPlayerTest {
protected:
    static constexpr double kTick = 1.0 / 60;

    // One tick as the window's timer gives it: the world is drawn only when the tick asks.
    void Tick()
    {
        clock.now += kTick;
        if (player->OnIdle()) {
            player->DrawScene(rect, GPlayer::kDrawNoSwap);
            ++frames;
        }
    }
    bool LoadsDone() const
    {
        GResourceManager* manager = player->GetResourceManager();
        return !manager ||
            (manager->queuedLoads() == 0 && manager->finishedCount == manager->requestedCount);
    }
    // Ticks until the world's loads have arrived and three virtual seconds have passed without
    // new ones, time for what a world does when first seen (doors that slide open in two); the
    // wait is bounded in real time, since workers read the files.
    void Settle()
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        int quiet = 0;
        while (quiet < 3 * 60 && std::chrono::steady_clock::now() < end) {
            Tick();
            quiet = LoadsDone() ? quiet + 1 : 0;
        }
    }
    // Frames drawn over the given virtual seconds.
    int FramesOver(double seconds)
    {
        const int before = frames;
        for (int i = 0; i < int(seconds / kTick + 0.5); ++i)
            Tick();
        return frames - before;
    }

    int frames = 0;
};

}  // namespace

// The Sourcebook's dungeons in walk mode, the viewer standing still: a torch LOD drawn at two
// distances under DEF/USE (its level output changes twice a frame) and Sound nodes whose clips
// never load (no sound device) asked for a frame on every tick.
TEST_F(StillWorld, DungeonsInWalkModeDrawNothingOnceTheViewerStandsStill)
{
    const std::filesystem::path corpus =
        std::filesystem::path(ORVANE_SHARED_DIR) / "corpus/sourcebook";
    if (!std::filesystem::exists(corpus))
        GTEST_SKIP() << "no corpus at " << corpus;
    const char* const worlds[] = {
        "Chapter26-Viewpoint/Figure26.5DungeonViewpoint.wrl",
        "Chapter26-Viewpoint/Figure26.7DungeonViewpointsAndFieldsOfView.wrl",
        "Chapter27-SensingVisibilityProximityCollision/"
        "Figure27.1VisibilitySensorDungeonSlidingDoors.wrl",
        "Chapter27-SensingVisibilityProximityCollision/"
        "Figure27.2ProximitySensorDungeonSlidingDoors.wrl",
        "Chapter27-SensingVisibilityProximityCollision/Figure27.3CollisionDetectionSpinningOrb.wrl",
    };
    for (const char* world : worlds) {
        SCOPED_TRACE(world);
        ASSERT_EQ(0, player->LoadUrl((corpus / world).c_str()));
        player->renderState->SetBackgroundColor(RGBAColor(0, 0, 0, 1));
        ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
        Settle();
        ASSERT_TRUE(LoadsDone());
        const int drawn = FramesOver(2.0);
        RecordProperty(std::filesystem::path(world).stem().string() + "_frames", drawn);
        EXPECT_LE(drawn, 2) << drawn << " frames in two seconds";
    }
}

// One LOD under DEF/USE, near at one place and far at the other: its level output changes twice
// in every frame, which must not ask for the next.
TEST_F(StillWorld, AnLodDrawnNearAndFarAtOnceAsksForNoFrames)
{
    const std::string path = dir + "/lod.x3dv";
    std::ofstream(path)
        << "#X3D V3.0 utf8\nPROFILE Immersive\n"
           "Transform { translation -1 0 -2 children DEF L LOD { range [ 4 ]\n"
           "  children [ Shape { geometry Box { } } Shape { geometry Sphere { } } ] } }\n"
           "Transform { translation 1 0 -9 children USE L }\n";
    ASSERT_EQ(0, player->LoadUrl(path.c_str()));
    ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    auto* lod = dynamic_cast<SnLODX3D*>(player->getWorld()->getNode(GName("L")));
    ASSERT_NE(nullptr, lod);
    EXPECT_EQ(0, FramesOver(1.0));
    // The level is still sent: the far place was drawn last.
    EXPECT_EQ(1, lod->levelChanged.getValue());
}
