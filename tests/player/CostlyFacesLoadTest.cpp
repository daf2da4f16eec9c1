// The costly faces of a world's many geometries share one bound while the world loads and until
// its first frame is shown, and one per frame after that: past it further costly faces are drawn
// as fans, said once for the world, while the other shapes of the world are drawn as ever; one
// large spiral alone is judged as dear as the tessellator's walks over its loops would be.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "geometry/GShell.h"
#include "geometry/GTriangulateGLU.h"
#include "geometry/GTriangulationBudget.h"
#include "nodes/shape/SnGeometryNode.h"
#include "player/SnScene.h"
#include "support/LargeFaces.h"
#include "support/OffscreenPlayer.h"
#include "support/WarningLog.h"

namespace {

constexpr int kCombs = 6;
constexpr int kCorners = 12002;  // a comb the tessellator takes in about a third of a second

// kCombs face sets of one comb each on one Coordinate, under a moved, turned and scaled parent
// with a bare Shape after them.
std::string CombsWorld()
{
    const largefaces::Contour comb = largefaces::Comb(kCorners, false);
    std::string points, index;
    char text[64];
    for (auto const& [x, y] : comb) {
        std::snprintf(text, sizeof text, "%.4f %.4f 0,", x, y);
        points += text;
    }
    for (int i = 0; i < kCorners; ++i)
        index += std::to_string(i) + " ";
    std::string world = "#VRML V2.0 utf8\nViewpoint { position 0 0 30 }\n"
                        "Transform { translation 2 -1 -3 rotation 0 0 1 0.3 scale 1.5 1.5 1.5 "
                        "children [\n";
    for (int k = 0; k < kCombs; ++k) {
        world += "Transform { translation " + std::to_string(k * 4 - 10) +
            " 0 0 children Shape { geometry DEF Comb" + std::to_string(k) +
            " IndexedFaceSet { convex FALSE solid FALSE coord ";
        world += k == 0 ? "DEF Teeth Coordinate { point [ " + points + " ] }" : "USE Teeth";
        world += " coordIndex [ " + index + "-1 ] } } }\n";
    }
    return world + "Transform { translation 4 4 0 children Shape { geometry Box { } } }\n] }\n";
}

}  // namespace

class CostlyFacesLoad : public ManualClockPlayerTest {
protected:
    // Whether the face set's shell is its face's fan: every triangle holds one corner.
    bool Fanned(const std::string& name)
    {
        auto* node = static_cast<SnGeometryNode*>(player->worldScene->getNode(GName(name.c_str())));
        GShell* shell = node ? node->getShell() : nullptr;
        if (!shell)
            return false;
        GFaceList const& out = shell->Faces();
        std::map<int, int> uses;
        int triangles = 0;
        for (int t = 0; t + 3 < out.getLength(); t += 4, ++triangles)
            for (int c = 1; c <= 3; ++c)
                ++uses[out[t + c]];
        for (auto const& [vertex, n] : uses)
            if (n == triangles)
                return true;
        return false;
    }
    int FannedCombs()
    {
        int n = 0;
        for (int k = 0; k < kCombs; ++k)
            n += Fanned("Comb" + std::to_string(k));
        return n;
    }
};

// Six face sets of one comb each, which the tessellator would take about two seconds for, each
// alone within its geometry's bound: the load and first frame tessellate what fits the load's
// bound and fan the rest, said once for the world.
TEST_F(CostlyFacesLoad, TheCostlyFacesOfALoadShareOneBound)
{
    const std::string world = CombsWorld();
    WarningLog log;
    const int64_t before = GTriangulateGLU::CountedWork();
    Load(world.c_str());
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    const int64_t loaded = GTriangulateGLU::CountedWork() - before;
    const int64_t corners = GTriangulateGLU::cornerWork * kCorners;
    EXPECT_LE(loaded, GTriangulationBudget::loadWork + kCombs * 2 * corners);
    const int fannedAtLoad = FannedCombs();
    EXPECT_GE(fannedAtLoad, 2);
    EXPECT_LT(fannedAtLoad, kCombs);
    EXPECT_FALSE(Fanned("Comb0"));
    EXPECT_EQ(1, log.count("drawn as a fan")) << (log.warnings.empty() ? "" : log.warnings[0]);
    EXPECT_EQ(1, log.count("while the world loads, or in this frame"));
    // The next frames build nothing again and say nothing more.
    player->world.firstFramePending = false;
    for (int frame = 0; frame < 2; ++frame) {
        clock.now += 1.0 / 60;
        player->OnIdle();
        ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    }
    EXPECT_EQ(fannedAtLoad, FannedCombs());
    EXPECT_EQ(1, log.count("drawn as a fan"));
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
