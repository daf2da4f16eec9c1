// The crease normals of a world's first frame, computed ahead on worker threads while the frame
// draws: every shell is as a frame without them builds it, the workers' results are taken by
// the builds, and no more results are held at once than the bound.

#include "geometry/GCreaseNormalJobs.h"
#include "geometry/GShellI.h"
#include "nodes/shape/SnCoordinate.h"
#include "nodes/shape/SnGeometryNode.h"
#include "nodes/shape/SnShape.h"
#include "player/SnScene.h"
#include "scenegraph/SnNameSpace.h"
#include "support/OffscreenPlayer.h"
#include "support/ShellListBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

// A closed tube of `segments` quads around and two caps: neighbouring sides meet at 2 pi /
// segments, the caps at a right angle.
std::string TubeFaces(int segments)
{
    std::string index;
    for (int i = 0; i < segments; ++i) {
        const int j = (i + 1) % segments;
        index += std::to_string(i) + " " + std::to_string(j) + " " + std::to_string(segments + j) +
            " " + std::to_string(segments + i) + " -1 ";
    }
    for (int i = segments - 1; i >= 0; --i)
        index += std::to_string(i) + " ";
    index += "-1 ";
    for (int i = 0; i < segments; ++i)
        index += std::to_string(segments + i) + " ";
    return index + "-1";
}

std::string TubePoints(int segments, float height)
{
    std::string points;
    for (float y : {0.0f, height})
        for (int i = 0; i < segments; ++i) {
            const double a = 2 * M_PI * i / segments;
            points += std::to_string(std::cos(a)) + " " + std::to_string(y) + " " +
                std::to_string(std::sin(a)) + ", ";
        }
    return points;
}

// A face set of a tube of 12 sides (30 degrees apart) with its own Coordinate.
std::string Tube(const char* def, const char* more, float height = 1)
{
    return std::string("Shape { geometry DEF ") + def + " IndexedFaceSet { coord Coordinate { " +
        "point [" + TubePoints(12, height) + "] } coordIndex [" + TubeFaces(12) + "] " + more +
        " } }\n";
}

// Shells of the named face sets as bytes: positions, normals, face normals, and the tuples and
// face list where the shell keeps them.
std::string ShellBytes(SnNode* node)
{
    auto* geometry = node ? dynamic_cast<SnGeometryNode*>(node->Eval(false)) : nullptr;
    GShell* shell = geometry ? geometry->getShell() : nullptr;
    if (!shell)
        return "no shell";
    const auto bytes = [](const PointArray& a) {
        return std::string(reinterpret_cast<const char*>(a.getData()),
                           sizeof(Point3<float>) * size_t(a.getLength()));
    };
    std::string out = bytes(shell->v) + "|" + bytes(shell->vn) + "|" + bytes(shell->fn);
    if (auto* indexed = dynamic_cast<GShellI*>(shell))
        out += "|" + ShellListBytes(*indexed);
    return out + "|" + std::to_string(shell->flags);
}

class CreaseNormalsAhead : public OffscreenPlayerTest {
protected:
    SnNode* Named(const char* name)
    {
        return player->getWorld()->getNameSpace()->findNode(GName(name));
    }
    // Loads the world and draws its first frame as the window does, or with the world shown
    // before (no first frame: nothing computed ahead); answers the named shells.
    std::map<std::string, std::string> Draw(const std::string& world,
                                            const std::vector<std::string>& names, bool first)
    {
        Load(world.c_str());
        player->renderState->SetBackgroundColor(RGBAColor(0, 0, 0, 1));
        if (!first)
            player->world.firstFramePending = false;
        DrawAsWindow();
        std::map<std::string, std::string> shells;
        for (const std::string& name : names)
            shells[name] = ShellBytes(Named(name.c_str()));
        return shells;
    }
};

const char* const kWorldStart = "#VRML V2.0 utf8\n"
                                "PROTO Made [ field SFFloat crease 0.6 ] {\n"
                                "  IndexedFaceSet { coord Coordinate { point [";

TEST_F(CreaseNormalsAhead, ShellsAreThoseOfAFrameWithoutThem)
{
    if (GCreaseNormalJobs::WorkersForThisMachine() == 0)
        GTEST_SKIP() << "one core: no workers";
    // Face sets that differ in every input the computation takes: ccw, crease angles from
    // flat to near pi, a Coordinate two face sets share, a choice a Switch hides, both levels
    // of an LOD, one a prototype makes, and one whose points change after the first frame.
    const std::string world = std::string(kWorldStart) + TubePoints(12, 1) + "] }\n" +
        "    coordIndex [" + TubeFaces(12) + "] creaseAngle IS crease } }\n" +
        "Viewpoint { position 0 0 14 }\n"
        "Transform { translation 0.5 -0.5 -1 rotation 1 1 0 0.5 scale 0.7 0.9 0.8 children [\n" +
        "  Shape { geometry DEF SHARED_A IndexedFaceSet { coord DEF C Coordinate { point [" +
        TubePoints(12, 2) + "] } coordIndex [" + TubeFaces(12) + "] creaseAngle 0.6 } }\n" +
        "  Transform { translation 3 0 0 children Shape { geometry DEF SHARED_B IndexedFaceSet " +
        "{ coord USE C coordIndex [" + TubeFaces(12) + "] creaseAngle 0.6 ccw FALSE } } }\n" +
        "  Transform { translation -3 0 0 children [" + Tube("FLAT", "creaseAngle 0") + "] }\n" +
        "  Transform { translation 0 3 0 children [" + Tube("NEAR_PI", "creaseAngle 3.05") +
        "] }\n" + "  Transform { translation 0 -3 0 children [" +
        Tube("SHARP", "creaseAngle 0.5 ccw FALSE") + "] }\n" + "  Switch { whichChoice 1 choice [" +
        Tube("HIDDEN", "creaseAngle 0.6") + Tube("CHOSEN", "creaseAngle 0.7", 0.5f) + "] }\n" +
        "  Transform { translation 3 3 0 children LOD { range [ 1000 ] level [" +
        Tube("NEAR_LEVEL", "creaseAngle 0.6", 1.5f) + Tube("FAR_LEVEL", "creaseAngle 0.6") +
        "] } }\n" +
        "  Transform { translation -3 3 0 children DEF MADE Shape { geometry Made { } } }\n" +
        "  Transform { translation -3 -3 0 children Shape { geometry DEF CHANGED " +
        "IndexedFaceSet { coord DEF CC Coordinate { point [" + TubePoints(12, 1) +
        "] } coordIndex [" + TubeFaces(12) + "] creaseAngle 0.6 } } }\n" + "] }\n" +
        "Transform { translation 3 -3 0 children Shape { geometry Box { } } }\n";
    const std::vector<std::string> names = {"SHARED_A", "SHARED_B", "FLAT",       "NEAR_PI",
                                            "SHARP",    "CHOSEN",   "NEAR_LEVEL", "CHANGED"};
    const auto change = [&]() {
        auto* points = static_cast<SnCoordinate*>(Named("CC"));
        for (int i = 0; i < points->point.getNum(); ++i) {
            Point3<float> p = points->point[i];
            points->point.set1(i, Point3<float>(p.x * 1.5f, p.y, p.z + 0.25f * (i % 3)));
        }
        DrawAsWindow();
        DrawAsWindow();
    };

    auto plain = Draw(world, names, false);
    const std::vector<Rgba> plainPicture = FramePixels();
    plain["MADE"] = ShellBytes(static_cast<SnShape*>(Named("MADE"))->geometry.getValue());
    change();
    const std::string plainChanged = ShellBytes(Named("CHANGED"));
    const std::vector<Rgba> plainChangedPicture = FramePixels();

    auto ahead = Draw(world, names, true);
    const GCreaseNormalJobs::Counts counts = player->frame.creaseNormalCounts;
    EXPECT_EQ(plainPicture, FramePixels());
    ahead["MADE"] = ShellBytes(static_cast<SnShape*>(Named("MADE"))->geometry.getValue());
    for (const auto& [name, bytes] : plain) {
        EXPECT_NE("no shell", bytes) << name;
        EXPECT_EQ(bytes, ahead[name]) << name;
    }
    // Every face set the frame builds with crease normals (the prototype's instance is
    // expanded as the world is read), the hidden level of the LOD too, but not the flat one nor
    // the choice the Switch hides.
    EXPECT_EQ(9, counts.jobs);
    EXPECT_EQ(counts.jobs - 1, counts.taken + counts.computedHere);  // the far level is passed
    change();
    EXPECT_EQ(plainChanged, ShellBytes(Named("CHANGED")));
    EXPECT_EQ(plainChangedPicture, FramePixels());
}

TEST_F(CreaseNormalsAhead, WorkersComputeTheFirstFrameWithinTheBound)
{
    if (GCreaseNormalJobs::WorkersForThisMachine() == 0)
        GTEST_SKIP() << "one core: no workers";
    // Many more face sets than results may be held at once.
    const int shapes = 6 * GCreaseNormalJobs::kAhead;
    std::string world = "#VRML V2.0 utf8\nViewpoint { position 0 0 60 }\n"
                        "Transform { translation 1 -1 -2 rotation 0 1 1 0.3 scale 0.5 0.5 0.5 "
                        "children [\n";
    for (int i = 0; i < shapes; ++i)
        world += "Transform { translation " + std::to_string(i % 14 * 3 - 20) + " " +
            std::to_string(i / 14 * 3 - 20) + " 0 children [" +
            Tube(("T" + std::to_string(i)).c_str(), "creaseAngle 0.6", 1 + 0.01f * i) + "] }\n";
    world += "] }\nShape { geometry Box { } }\n";
    std::vector<std::string> names;
    for (int i = 0; i < shapes; i += 37)
        names.push_back("T" + std::to_string(i));

    const auto plain = Draw(world, names, false);
    const auto ahead = Draw(world, names, true);
    EXPECT_EQ(plain, ahead);
    const GCreaseNormalJobs::Counts counts = player->frame.creaseNormalCounts;
    EXPECT_EQ(shapes, counts.jobs);
    EXPECT_EQ(shapes, counts.taken + counts.computedHere);
    EXPECT_GT(counts.taken, 0);
    EXPECT_GE(counts.workerJobs, counts.taken);
    EXPECT_LE(counts.peakHeld, GCreaseNormalJobs::kAhead);
    EXPECT_GT(counts.workers, 0);

    // The frames after compute nothing ahead.
    player->frame.creaseNormalCounts = {};
    DrawAsWindow();
    EXPECT_EQ(0, player->frame.creaseNormalCounts.jobs);
}

// A sensor the draw passes sends an event that a script turns into new points for a face set
// the workers may be reading: they are stopped first, and the rest is built as without them.
TEST_F(CreaseNormalsAhead, AnEventDuringTheDrawStopsTheWorkers)
{
    if (GCreaseNormalJobs::WorkersForThisMachine() == 0)
        GTEST_SKIP() << "one core: no workers";
    const int shapes = 3 * GCreaseNormalJobs::kAhead;
    std::string world = "#VRML V2.0 utf8\nViewpoint { position 0 0 60 }\n"
                        "DEF NEAR ProximitySensor { size 1000 1000 1000 }\n"
                        "Transform { translation 1 -1 -2 rotation 0 1 1 0.3 scale 0.5 0.5 0.5 "
                        "children [\n";
    for (int i = 0; i < shapes; ++i) {
        const std::string name = "T" + std::to_string(i);
        world += "Transform { translation " + std::to_string(i % 10 * 3 - 15) + " " +
            std::to_string(i / 10 * 3 - 15) + " 0 children Shape { geometry DEF " + name +
            " IndexedFaceSet { coord DEF C" + name + " Coordinate { point [" + TubePoints(12, 1) +
            "] } coordIndex [" + TubeFaces(12) + "] creaseAngle 0.6 } } }\n";
    }
    world += "] }\nShape { geometry Box { } }\n"
             "DEF MOVE Script { directOutput TRUE field SFNode points USE CT" +
        std::to_string(shapes - 1) +
        " eventIn SFBool entered url \"javascript: function entered(v) { "
        "points.point[0] = new SFVec3f(0, 3, 0); points.point[13] = new SFVec3f(1, 2, 1); }\" }\n"
        "ROUTE NEAR.isActive TO MOVE.entered\n";
    const std::vector<std::string> names = {"T0", "T1", "T" + std::to_string(shapes - 1)};

    const auto plain = Draw(world, names, false);
    const auto ahead = Draw(world, names, true);
    EXPECT_EQ(plain, ahead);
    const GCreaseNormalJobs::Counts counts = player->frame.creaseNormalCounts;
    EXPECT_EQ(shapes, counts.jobs);
    // The sensor is drawn before the face sets: none of their results is taken after it.
    EXPECT_EQ(0, counts.taken + counts.computedHere);
    // The point moved is in the last shell.
    auto* last = static_cast<SnCoordinate*>(Named(("CT" + std::to_string(shapes - 1)).c_str()));
    EXPECT_EQ(3.0f, last->point[0].y);
}

// A node that writes points while the frame draws them (a humanoid's skin) stops the workers
// before it writes: the skin's shell takes the normals of the points drawn, not those of its rest
// pose.
TEST_F(CreaseNormalsAhead, PointsTheDrawWritesStopTheWorkersFirst)
{
    if (GCreaseNormalJobs::WorkersForThisMachine() == 0)
        GTEST_SKIP() << "one core: no workers";
    // Tubes before the skin keep the workers busy; the shoulder turns the tube's upper ring.
    std::string world = "#VRML V2.0 utf8\nViewpoint { position 0 0 40 }\n"
                        "Transform { translation 1 -1 -2 rotation 0 1 1 0.3 scale 0.5 0.5 0.5 "
                        "children [\n";
    for (int i = 0; i < 2 * GCreaseNormalJobs::kAhead; ++i)
        world += "Transform { translation " + std::to_string(i % 8 * 3 - 12) + " 6 0 children [" +
            Tube(("T" + std::to_string(i)).c_str(), "creaseAngle 0.6", 1 + 0.01f * i) + "] }\n";
    std::string upper;
    for (int i = 12; i < 24; ++i)
        upper += std::to_string(i) + " ";
    world += "Humanoid { skin [ Shape { geometry DEF SKIN IndexedFaceSet { coord DEF SKIN_POINTS "
             "Coordinate { point [" +
        TubePoints(12, 2) + "] } coordIndex [" + TubeFaces(12) +
        "] creaseAngle 0.6 } } ] skinCoord USE SKIN_POINTS skeleton [ Joint { name "
        "\"HumanoidRoot\" skinCoordIndex [ 0 1 2 3 4 5 6 7 8 9 10 11 ] children [ Joint { name "
        "\"l_shoulder\" center 0 2 0 rotation 0 0 1 0.8 skinCoordIndex [ " +
        upper + "] } ] } ] }\n] }\nShape { geometry Box { } }\n";
    const std::vector<std::string> names = {"T0", "SKIN"};

    const auto plain = Draw(world, names, false);
    const auto ahead = Draw(world, names, true);
    EXPECT_EQ(plain, ahead);
    EXPECT_EQ(2 * GCreaseNormalJobs::kAhead + 1, player->frame.creaseNormalCounts.jobs);
}

}  // namespace
