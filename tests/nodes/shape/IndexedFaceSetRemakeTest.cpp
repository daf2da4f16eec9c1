// Face sets whose tuples come by crease group, drawn by a player, let their shells' face lists and
// tuples go and make them again from their fields for a reader: the lists come back as a shell
// that kept them holds them, picks through the scene and normals meet the same faces, later
// frames draw the same picture, and a coordinate change builds the shell again. Their pieces'
// arrays, settled once drawn, draw the same as shapes around them go and come.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "geometry/GSettledArrays.h"
#include "geometry/GShellI.h"
#include "nodes/shape/SnCoordinate.h"
#include "nodes/shape/SnIndexedFaceSet.h"
#include "player/GGlobalClock.h"
#include "player/SnScene.h"
#include "render/GTraversal.h"
#include "support/OffscreenPlayer.h"
#include "support/ScenePick.h"
#include "support/ShellListBytes.h"

namespace {

const float kHeights[16] = {0,    0.3f, 0.1f, 0.4f, 0.2f, 0,    0.5f, 0.1f,
                            0.3f, 0.1f, 0.4f, 0,    0.1f, 0.5f, 0.2f, 0.3f};

// A 4 x 4 grid of uneven heights as an IndexedFaceSet with crease normals.
std::string Grid(const char* def, const char* coordDef, int raised = -1)
{
    std::string points;
    for (int i = 0; i < 16; ++i)
        points += std::to_string(0.5f * float(i / 4) - 0.75f) + " " +
            std::to_string(0.5f * float(i % 4) - 0.75f) + " " +
            std::to_string(kHeights[i] + (i == raised ? 1.5f : 0)) + ", ";
    std::string index;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const int a = r * 4 + c;  // counter-clockwise seen from +z
            index += std::to_string(a) + " " + std::to_string(a + 4) + " " + std::to_string(a + 5) +
                " " + std::to_string(a + 1) + " -1 ";
        }
    return std::string("DEF ") + def + " IndexedFaceSet { creaseAngle 0.5 coord DEF " + coordDef +
        " Coordinate { point [" + points + "] } coordIndex [" + index + "] }";
}

// F drawn under a moved, turned and scaled Transform, then a bare Shape; K, the same fields never
// drawn, is built apart and keeps its lists.
std::string World(int raised = -1)
{
    return "#VRML V2.0 utf8\nViewpoint { position 0 0 5 }\n"
           "Transform { translation 0.3 -0.2 0 rotation 0 0 1 0.4 scale 1.2 0.9 1 children "
           "Shape { appearance Appearance { material Material { diffuseColor 0.9 0.7 0.3 } } "
           "geometry " +
        Grid("F", "C", raised) +
        " } }\n"
        "Shape { geometry Box { size 0.2 0.2 0.2 } }\n"
        "Switch { whichChoice -1 choice Shape { geometry " +
        Grid("K", "D", raised) + " } }\n";
}

class IndexedFaceSetRemake : public OffscreenPlayerTest {
protected:
    SnIndexedFaceSet* Node(const char* name)
    {
        return static_cast<SnIndexedFaceSet*>(player->getWorld()->getNode(GName(name)));
    }
    GShellI* Shell(const char* name)
    {
        SnIndexedFaceSet* node = Node(name);
        GShell* s = node ? node->getShell() : nullptr;
        return s && s->IsA(GShellI::info) ? static_cast<GShellI*>(s) : nullptr;
    }
    // K's shell, built as a walk without a player builds it: no pieces, its lists kept.
    GShellI* Kept()
    {
        GTraversal t;
        Node("K")->BuildShell(t);
        return Shell("K");
    }
    // Shown anew, two frames: F's lists let go.
    GShellI* ShownShell(int raised = -1)
    {
        Show(World(raised).c_str(), 2);
        GShellI* s = Shell("F");
        EXPECT_TRUE(s && (s->flags & GShell::TopologyLeftFlag));
        return s;
    }
};

TEST_F(IndexedFaceSetRemake, DrawnShellsHoldNoListsAndReadersFindThemAsBuilt)
{
    using Reader = std::function<std::string(GShellI&)>;
    auto pick = [this](GShellI&) {
        ScenePick p(player->getWorld(), {0.5f, 0.3f, 5}, {0.5f, 0.3f, -5});
        const GHitInfo* hit = p.t.GetHit();
        if (!hit)
            return std::string();
        return std::to_string(hit->faceIndex) + " " + std::to_string(hit->vertexIndex[0]) + " " +
            std::to_string(hit->vertexIndex[1]) + " " + std::to_string(hit->vertexIndex[2]) + " " +
            std::to_string(hit->distance);
    };
    auto normals = [](GShellI& s) {
        PointArray const& vn = *s.GetVN();
        return std::string(reinterpret_cast<const char*>(vn.getData()),
                           sizeof(vn[0]) * size_t(vn.getLength()));
    };
    std::pair<const char*, Reader> const readers[] = {
        {"lists", [](GShellI& s) { return ShellListBytes(s); }},
        {"pick through the scene", pick},
        {"vertex normals", normals},
    };
    for (auto const& [name, read] : readers) {
        SCOPED_TRACE(name);
        // What the reader finds on a shell drawn the same way whose lists were made again first.
        GShellI* held = ShownShell();
        ASSERT_NE(nullptr, held);
        held->Faces();
        ASSERT_FALSE(held->flags & GShell::TopologyLeftFlag);
        const std::string expected = read(*held);
        EXPECT_FALSE(expected.empty());

        GShellI* left = ShownShell();
        ASSERT_NE(nullptr, left);
        const std::vector<Rgba> frame = FramePixels();
        // Nothing stands in for the lists while they are let go.
        EXPECT_EQ(0u, left->TopologyBytes());
        EXPECT_EQ(0, left->HeldFaces().getLength());
        GShellI* kept = Kept();
        ASSERT_NE(nullptr, kept);
        EXPECT_GT(kept->TopologyBytes(), 0u);
        EXPECT_EQ(kept->FaceListLength(), left->FaceListLength());
        EXPECT_EQ(kept->TupleCount(), left->TupleCount());

        EXPECT_EQ(expected, read(*left));
        EXPECT_EQ(ShellListBytes(*kept), ShellListBytes(*left));
        EXPECT_EQ(normals(*kept), normals(*left));
        EXPECT_EQ(left, Shell("F"));  // made again, not built again
        DrawAsWindow();
        EXPECT_EQ(frame, FramePixels());
    }
}

TEST_F(IndexedFaceSetRemake, ACoordinateChangeBuildsTheShellAgainWhichKeepsItsListsPacked)
{
    ASSERT_NE(nullptr, ShownShell());
    // Raised far enough to change the crease groups: the lists the fields now make are not the
    // shell's, which is built again from them.
    const int raised = 5;
    auto* coordinate = static_cast<SnCoordinate*>(player->getWorld()->getNode(GName("C")));
    coordinate->point.set1(raised, Point3<float>(-0.25f, -0.25f, kHeights[raised] + 1.5f));
    EXPECT_EQ(nullptr, Shell("F"));
    DrawAsWindow();
    DrawAsWindow();
    GShellI* rebuilt = Shell("F");
    ASSERT_NE(nullptr, rebuilt);
    // Coordinates that changed once may change again: the node gives its lists away no more.
    EXPECT_FALSE(rebuilt->flags & GShell::TopologyLeftFlag);
    EXPECT_TRUE(rebuilt->flags & GShell::TopologyPackedFlag);
    const std::vector<Rgba> frame = FramePixels();
    auto* other = static_cast<SnCoordinate*>(player->getWorld()->getNode(GName("D")));
    other->point.set1(raised, coordinate->point[raised]);
    GShellI* kept = Kept();
    ASSERT_NE(nullptr, kept);
    EXPECT_EQ(ShellListBytes(*kept), ShellListBytes(*rebuilt));

    // The world read with the raised point draws the same picture.
    ShownShell(raised);
    EXPECT_EQ(frame, FramePixels());
}

// A wavy n x n crease grid as the geometry of a Shape at (x, y), named when def is given.
std::string WavyTile(int n, int seed, float x, float y, const std::string& def)
{
    std::string points, index;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            points += std::to_string(float(c) / float(n - 1) * 0.9f) + " " +
                std::to_string(float(r) / float(n - 1) * 0.9f) + " " +
                std::to_string(0.08f * float((r * 7 + c * 3 + seed) % 5)) + ", ";
    for (int r = 0; r + 1 < n; ++r)
        for (int c = 0; c + 1 < n; ++c) {
            const int a = r * n + c;
            index += std::to_string(a) + " " + std::to_string(a + 1) + " " +
                std::to_string(a + n + 1) + " " + std::to_string(a + n) + " -1 ";
        }
    return (def.empty() ? "" : "DEF " + def + " ") + "Transform { translation " +
        std::to_string(x) + " " + std::to_string(y) +
        " 0 children Shape { appearance Appearance { material Material { diffuseColor 0.8 0.6 "
        "0.3 } } geometry IndexedFaceSet { creaseAngle 0.5 coord Coordinate { point [" +
        points + "] } coordIndex [" + index + "] } } }\n";
}

// 160 tiles drawn, then (a script, at a tick) three in four of them removed and 40 tiles that
// waited in a Switch shown: the drawn tiles' arrays settled in regions the removal leaves sparse,
// which the newly shown tiles empty into the newest region. Every frame after draws what a
// fresh reading of the world as it ends draws.
TEST_F(IndexedFaceSetRemake, TilesRemovedAndShownKeepTheirPicturesAsTheirArraysMove)
{
    struct SteppedClock : GGlobalClock {
        double GetGlobalTime() override { return now; }
        double now = 1000;
    };
    auto world = [](bool ended) {
        std::string tiles, gone, waiting;
        for (int i = 0; i < 160; ++i) {
            const std::string tile =
                WavyTile(18, i, float(i % 16) - 8, float(i / 16) - 5, "T" + std::to_string(i));
            if (i % 4 == 0)
                tiles += tile;
            else if (!ended)
                tiles += tile, gone += " USE T" + std::to_string(i);
        }
        for (int i = 0; i < 40; ++i)
            waiting += WavyTile(18, 7 * i, float(i % 16) - 8, float(i / 16) + 5, "");
        std::string text = "#VRML V2.0 utf8\nViewpoint { position 0 0 24 }\n"
                           "Transform { translation 0.3 -0.2 0 rotation 0 0 1 0.1 scale 1.1 0.9 1 "
                           "children [ DEF G Group { children [\n" +
            tiles + "] }\nDEF W Switch { whichChoice " + (ended ? "0" : "-1") +
            " choice Group { children [\n" + waiting +
            "] } } ] }\n"
            "Shape { geometry Box { size 0.2 0.2 0.2 } }\n";
        if (!ended)
            text += "DEF Clock TimeSensor { startTime 1000.5 cycleInterval 1 }\n"
                    "DEF S Script { eventIn SFBool go field SFNode g USE G field SFNode w USE W "
                    "field MFNode gone [" +
                gone +
                " ] url \"vrmlscript: function go(on) { if (!on) return;"
                " g.removeChildren = gone; gone = new MFNode(); w.whichChoice = 0; }\" }\n"
                "ROUTE Clock.isActive TO S.go\n";
        return text;
    };
    SteppedClock clock;
    player->SetGlobalClock(&clock);
    struct ClockBack {  // the player outlives the clock, whatever fails
        GPlayer* player;
        ~ClockBack() { player->SetGlobalClock(nullptr); }
    } clockBack {player};
    Show(world(false).c_str(), 2);
    const size_t regionsDrawn = GSettledArrays::RegionCount();
    for (int tick = 0; tick < 3; ++tick) {
        clock.now += 0.4;
        player->OnIdle();
        DrawAsWindow();
    }
    const std::vector<Rgba> frame = FramePixels();
    DrawAsWindow();
    EXPECT_EQ(frame, FramePixels());
    // The removed tiles' regions were emptied and given back.
    EXPECT_LT(GSettledArrays::RegionCount(), regionsDrawn);

    Show(world(true).c_str(), 3);
    EXPECT_EQ(frame, FramePixels());
}

}  // namespace
