// The costly faces of a world's many geometries share one bound while the world loads and until
// its first frame is shown, and one per frame after that: past it further costly faces are drawn
// as fans, said once for the world, while the other shapes of the world are drawn as ever, and
// the frames after tessellate them within their own bounds; one large spiral alone is judged as
// dear as the tessellator's walks over its loops would be.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "geometry/GShell.h"
#include "geometry/GTriangulateGLU.h"
#include "geometry/GTriangulationBudget.h"
#include "nodes/shape/SnGeometryNode.h"
#include "player/SnScene.h"
#include "support/CostlyFaces.h"
#include "support/LargeFaces.h"
#include "support/OffscreenPlayer.h"
#include "support/WarningLog.h"

namespace {

constexpr int kCombs = 6;
constexpr int kCorners = 12002;  // a comb the tessellator takes in about a third of a second

class CostlyFacesLoad : public ManualClockPlayerTest {
protected:
    bool Fanned(const std::string& name) { return costlyfaces::Fanned(player->worldScene, name); }
    int FannedCombs(int count = kCombs) { return costlyfaces::FannedOf(player->worldScene, count); }
    // Ticks as the window's timer gives them, each drawn when the world asks for it, until
    // `done` or `ticks` ticks; answers the frames drawn.
    int TickUntil(const std::function<bool()>& done, int ticks = 60)
    {
        int frames = 0;
        for (int tick = 0; tick < ticks && !done(); ++tick) {
            clock.now += 1.0 / 60;
            if (player->OnIdle()) {
                EXPECT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
                ++frames;
            }
        }
        return frames;
    }
};

}  // namespace

// Six face sets of one comb each, which the tessellator would take about two seconds for, each
// alone within its geometry's bound: the load and first frame tessellate what fits the load's
// bound and fan the rest, said once for the world; the frames after tessellate those. The world
// holds combs a sixth as long, under bounds lowered in proportion to their work, so that the
// load's and a frame's bounds hold as many of them as their defaults hold of the dear ones.
TEST_F(CostlyFacesLoad, TheCostlyFacesOfALoadShareOneBound)
{
    constexpr int kSmallCorners = 2002;
    const int64_t small = costlyfaces::CombWork(kSmallCorners);
    ASSERT_GT(small, GTriangulateGLU::cornerWork * kSmallCorners);  // still a costly face
    const double scale = double(small) / double(costlyfaces::CombWork(kCorners));
    player->world.costlyFaces.loadGives = int64_t(double(GTriangulationBudget::loadWork) * scale);
    player->world.costlyFaces.frameGives = int64_t(double(GTriangulationBudget::frameWork) * scale);
    const std::string world = costlyfaces::CombsWorld(kCombs, kSmallCorners);
    WarningLog log;
    const int64_t before = GTriangulateGLU::CountedWork();
    Load(world.c_str());
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    const int64_t loaded = GTriangulateGLU::CountedWork() - before;
    const int64_t corners = GTriangulateGLU::cornerWork * kSmallCorners;
    EXPECT_LE(loaded, player->world.costlyFaces.loadGives + kCombs * 2 * corners);
    const int fannedAtLoad = FannedCombs();
    EXPECT_GE(fannedAtLoad, 2);
    EXPECT_LT(fannedAtLoad, kCombs);
    EXPECT_FALSE(Fanned("Comb0"));
    EXPECT_EQ(1, log.count("drawn as a fan")) << (log.warnings.empty() ? "" : log.warnings[0]);
    EXPECT_EQ(1, log.count("while the world loads, or in this frame"));
    // The frames after, each within its own budget, tessellate what the first one fanned, and
    // say nothing more.
    player->world.firstFramePending = false;
    const int frames = TickUntil([&] { return FannedCombs() == 0; });
    EXPECT_EQ(0, FannedCombs());
    EXPECT_GE(frames, 1);
    EXPECT_LE(frames, fannedAtLoad);
    EXPECT_EQ(1, log.count("drawn as a fan"));
}

// Twelve face sets of one comb each, with bounds of a few combs: the first frame tessellates the
// four the load's bound has room for and fans the rest; each later frame, which the ticks ask
// for while combs wait, tessellates the next three, first built first, until every comb is drawn
// as the tessellator makes it, the picture that of bounds that never run out. Then the ticks ask
// for no more frames, and nothing more is said.
TEST_F(CostlyFacesLoad, TheFramesAfterTessellateWhatTheFirstFanned)
{
    constexpr int combs = 12, corners = 2002;
    const int64_t work = costlyfaces::CombWork(corners);
    ASSERT_GT(work, GTriangulateGLU::cornerWork * corners);  // a costly face
    const std::string world = costlyfaces::CombsWorld(combs, corners);
    // The picture with every comb tessellated, and a later frame of it.
    player->world.costlyFaces.loadGives = combs * work;
    Load(world.c_str());
    ASSERT_FALSE(HasFatalFailure());
    player->renderState->SetBackgroundColor(RGBAColor(0, 0, 0, 1));
    DrawAsWindow();
    DrawAsWindow();
    ASSERT_EQ(0, FannedCombs(combs));
    const std::vector<Rgba> whole = CellPixels();

    player->world.costlyFaces.loadGives = 4 * work + work / 2;
    player->world.costlyFaces.frameGives = 3 * work + work / 2;
    WarningLog log;
    Load(world.c_str());
    ASSERT_FALSE(HasFatalFailure());
    player->renderState->SetBackgroundColor(RGBAColor(0, 0, 0, 1));
    DrawAsWindow();
    EXPECT_EQ(combs - 4, FannedCombs(combs));
    EXPECT_FALSE(Fanned("Comb3"));
    EXPECT_TRUE(Fanned("Comb4"));
    EXPECT_NE(whole, CellPixels());
    for (int left : {5, 2, 0}) {
        SCOPED_TRACE(left);
        EXPECT_EQ(1, TickUntil([] { return false; }, 1));
        EXPECT_EQ(left, FannedCombs(combs));
    }
    EXPECT_EQ(whole, CellPixels());
    EXPECT_EQ(0, TickUntil([] { return false; }, 3));
    ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    EXPECT_EQ(0, FannedCombs(combs));
    EXPECT_EQ(whole, CellPixels());
    EXPECT_EQ(1, log.count("drawn as a fan")) << (log.warnings.empty() ? "" : log.warnings[0]);
}

// A spiral of 400 turns, one face of 40,000 corners, is judged as the tessellator walks it where
// its loops outgrow the caches: fanned, for the cost of its sweep and fan, with one warning,
// under a moved, turned and scaled parent with a bare Shape after it.
TEST_F(CostlyFacesLoad, ALargeSpiralIsFannedForTheWalksItWouldCost)
{
    const largefaces::Contour spiral = largefaces::Spiral(40000, 400);
    std::string world =
        "#VRML V2.0 utf8\nViewpoint { position 0 0 30 }\n"
        "Transform { translation -2 1 -3 rotation 0 0 1 0.5 scale 3 3 3 children [\n"
        "Shape { geometry DEF Spiral IndexedFaceSet { convex FALSE solid FALSE coord "
        "Coordinate { point [ ";
    char text[64];
    for (auto const& [x, y] : spiral) {
        std::snprintf(text, sizeof text, "%.7f %.7f 0,", x, y);
        world += text;
    }
    world += " ] } coordIndex [ ";
    for (size_t i = 0; i < spiral.size(); ++i)
        world += std::to_string(i) + " ";
    world += "-1 ] } }\nTransform { translation 4 4 0 children Shape { geometry Box { } } }\n] }\n";

    WarningLog log;
    const int64_t before = GTriangulateGLU::CountedWork();
    Load(world.c_str());
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    EXPECT_LE(GTriangulateGLU::CountedWork() - before, 64 * int64_t(spiral.size()));
    EXPECT_TRUE(Fanned("Spiral"));
    EXPECT_EQ(1,
              log.count("Non-convex face of 40000 corners drawn as a fan from its first corner: "
                        "it would hold the tessellator for more than about a second"));
}
