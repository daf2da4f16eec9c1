// The limits of one walk over a world drawn by the player: a world without loops is walked to its
// end however many visits it takes in proportion to its size; a world whose shared nodes (DEF/USE)
// would take its walks past the bound its count gives is said once, has those nodes left out and
// still runs what they hold and what follows them; a node made to hold itself is drawn once with
// one message, and a Script that holds a group around it is no loop.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/GString.h"
#include "io/GioTraversal.h"
#include "nodes/grouping/SnGroupingNode.h"
#include "player/SnScene.h"
#include "player/SnSceneInfo.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnSFNumber.h"
#include "support/OffscreenPlayer.h"
#include "support/WarningLog.h"
#include "view/SnWorldInfo.h"

namespace {

const char* const kRedWall = "Shape { appearance Appearance { material Material { emissiveColor "
                             "1 0 0 } } geometry Box { size 100 100 0.1 } }\n";

// A board after the world's part under test, under a moved, turned and scaled parent with a bare
// Shape after it, turned from red to blue in one second by a TimeSensor after everything.
std::string BoardAfter(const std::string& part)
{
    return "Transform { translation 1 -1 -2 rotation 0 0 1 0.2 scale 2 2 2 children [\n" + part +
        "Shape { appearance Appearance { material DEF BoardColour Material { diffuseColor 0 0 0 "
        "emissiveColor 1 0 0 } } geometry Box { size 20 20 0.1 } }\n"
        "Transform { translation 3 3 1 children Shape { geometry Box { } } }\n"
        "] }\n"
        "DEF Clock TimeSensor { cycleInterval 1 loop TRUE }\n"
        "DEF Fade ColorInterpolator { key [ 0 1 ] keyValue [ 1 0 0, 0 0 1 ] }\n"
        "ROUTE Clock.fraction_changed TO Fade.set_fraction\n"
        "ROUTE Fade.value_changed TO BoardColour.set_emissiveColor\n";
}

// A plain walk over the player's world, counting its visits.
class CountingWalk : public GTraversal {
public:
    int Do(GNode* node) override
    {
        ++visits;
        return GTraversal::Do(node);
    }
    int64_t visits = 0;
};

}  // namespace

class SceneWalkLimits : public ManualClockPlayerTest {
protected:
    // The wall, lit red (black where nothing is drawn).
    bool RedInTheMiddle()
    {
        const Rgba p = Pixel(kSize / 2, kSize / 2);
        return p[0] > 200 && p[0] - p[1] > 30 && p[0] - p[2] > 30;
    }
    bool BlueInTheMiddle()
    {
        const Rgba p = Pixel(kSize / 2, kSize / 2);
        return p[2] > 200 && p[2] - p[0] > 30 && p[2] - p[1] > 30;
    }
    // Runs the clock for the given seconds in 1/60 s ticks, then draws a frame.
    void Run(double seconds)
    {
        for (int i = 0; i < int(seconds * 60 + 0.5); ++i) {
            clock.now += 1.0 / 60;
            player->OnIdle();
        }
        ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    }
    // The board after the part is drawn red, and later blue, as its clock runs.
    void ExpectTheBoardDrawnAndRunning()
    {
        Run(0.05);
        EXPECT_TRUE(RedInTheMiddle()) << Text(Pixel(kSize / 2, kSize / 2));
        Run(0.9);
        EXPECT_TRUE(BlueInTheMiddle()) << Text(Pixel(kSize / 2, kSize / 2));
    }
    MessageLog log;
};

TEST_F(SceneWalkLimits, AWorldWithoutLoopsIsDrawnToItsLastShapePastAMillionVisits)
{
    // 110,000 uses of a group of ten nodes, then the wall: 1.1 million visits in one walk, ten
    // for each reference the world holds.
    std::string world = "#VRML V2.0 utf8\nDEF S Group { children [";
    for (int i = 0; i < 9; i++)
        world += " WorldInfo { }";
    world += " ] }\nGroup { children [\n";
    for (int i = 0; i < 110000; i++)
        world += "USE S\n";
    world += kRedWall;
    world += "] }\n";
    Show(world.c_str());
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(RedInTheMiddle()) << Text(Pixel(kSize / 2, kSize / 2));
    EXPECT_EQ(log.count("Scene walk"), 0) << log.all();
}

// Worlds built of shared nodes three and two levels deep: 50,000 seats, and 8,000 trees of one
// model of 100 branches, each a few million visits.
TEST_F(SceneWalkLimits, SharedWorldsAreDrawnWholeWithTheClockAfterThemRunning)
{
    std::string stadium = "Transform { translation 0 0 -50 children [\n"
                          "Switch { whichChoice -1 choice [\n"
                          "DEF Leg Shape { appearance DEF Look Appearance { material Material { "
                          "diffuseColor 0 0 1 } } }\n"
                          "DEF Seat Transform { children [ Shape { appearance USE Look geometry "
                          "Box { size 0.5 0.1 0.5 } }\n";
    for (int i = 0; i < 6; i++)
        stadium += "Transform { translation " + std::to_string(i % 2) + " 0 " +
            std::to_string(i / 2) + " children USE Leg }\n";
    stadium += "] }\nDEF Row Group { children [\n";
    for (int i = 0; i < 50; i++)
        stadium += "Transform { translation " + std::to_string(i) + " 0 0 children USE Seat }\n";
    stadium += "] }\nDEF Section Group { children [\n";
    for (int i = 0; i < 20; i++)
        stadium += "Transform { translation 0 " + std::to_string(i) + " " + std::to_string(i) +
            " children USE Row }\n";
    stadium += "] } ] }\n";
    for (int i = 0; i < 50; i++)
        stadium += "Transform { translation " + std::to_string(i % 10 * 55 - 275) + " " +
            std::to_string(i / 10 * 25 - 60) + " 0 children USE Section }\n";
    stadium += "] }\n";

    std::string forest = "Transform { translation 0 0 -50 children [\n"
                         "Switch { whichChoice -1 choice [ DEF Tree Group { children [\n";
    for (int i = 0; i < 100; i++)
        forest += "Transform { translation 0 " + std::to_string(i) +
            " 0 children Group { children Shape { appearance Appearance { material Material { "
            "} textureTransform TextureTransform { } } } } }\n";
    forest += "] } ] }\n";
    for (int i = 0; i < 8000; i++)
        forest += "Transform { translation " + std::to_string(i % 100 * 2 - 100) + " 0 " +
            std::to_string(-i / 100 * 2) + " children USE Tree }\n";
    forest += "] }\n";

    const struct {
        const char* name;
        std::string part;
        int64_t visits;  // at least
    } cases[] = {{"stadium", stadium, 1500000}, {"forest", forest, 4800000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.warnings.clear();
        clock.now = std::ceil(clock.now) + 1;  // the board's cycle starts on a whole second
        Show(("#VRML V2.0 utf8\n" + BoardAfter(c.part)).c_str());
        ASSERT_FALSE(HasFatalFailure());
        ExpectTheBoardDrawnAndRunning();
        EXPECT_GE(player->world.walkVisits, c.visits);
        EXPECT_EQ(log.count("Scene walk"), 0) << log.all();
        EXPECT_EQ(log.count("The scene's walks"), 0) << log.all();
    }
}

TEST_F(SceneWalkLimits, SixtyLevelsOfSharedNodesAreLeftOutWithOneMessageWhateverElseIsHeld)
{
    // A million references held elsewhere in the process change nothing.
    SnMFNode elsewhere;
    const Ref<SnNode> held = new SnWorldInfo;
    for (int i = 0; i < 1000000; i++)
        elsewhere.append(held);
    // Sixty groups each holding the one before twice: 2^60 ways down. A TimeSensor inside the
    // fortieth, the board after them.
    std::string levels = "DEF A0 Group { children WorldInfo { } }\n";
    for (int i = 1; i <= 60; i++)
        levels += "DEF A" + std::to_string(i) + " Group { children [ USE A" +
            std::to_string(i - 1) + " USE A" + std::to_string(i - 1) +
            (i == 40 ? " DEF Deep TimeSensor { loop TRUE }" : "") + " ] }\n";
    constexpr int64_t kBound = 100000;
    player->world.walkVisitBound = kBound;
    Show(("#VRML V2.0 utf8\n" + BoardAfter(levels)).c_str());
    ASSERT_FALSE(HasFatalFailure());
    ExpectTheBoardDrawnAndRunning();

    EXPECT_EQ(log.count("The scene's walks would make "), 1) << log.all();
    EXPECT_EQ(log.count("2305843009213693951 or more node visits, more than 100000"), 1)
        << log.all();
    EXPECT_EQ(log.count("Scene walk"), 0) << log.all();
    // Work, not time: a whole walk stays within the bound (and a visit for each node held once).
    CountingWalk walk;
    player->Traverse(walk);
    EXPECT_LE(walk.visits, kBound + 100);
    EXPECT_GT(walk.visits, kBound / 2);
    // The sensor inside the part left out is filed, and runs.
    SnNode* deep = player->getWorld()->getNode(GName("Deep"));
    ASSERT_NE(nullptr, deep);
    ASSERT_NE(nullptr, player->sceneInfo);
    EXPECT_GE(player->sceneInfo->timeSensors.find(deep), 0);
    auto* fraction = dynamic_cast<SnSFFloat*>(deep->getEventOut("fraction_changed"));
    ASSERT_NE(nullptr, fraction);
    const float before = fraction->getValue();
    Run(0.25);
    EXPECT_NE(before, fraction->getValue());

    // Counted once per change of the structure, and said once.
    const int counts = player->world.walkCounts;
    Run(0.1);
    Run(0.1);
    EXPECT_EQ(player->world.walkCounts, counts);
    auto* a3 = dynamic_cast<SnGroupingNode*>(player->getWorld()->getNode(GName("A3")));
    ASSERT_NE(nullptr, a3);
    a3->children.append(new SnWorldInfo);
    Run(0.1);
    EXPECT_EQ(player->world.walkCounts, counts + 1);
    EXPECT_EQ(log.count("The scene's walks would make "), 1) << log.all();
}

TEST_F(SceneWalkLimits, AGroupMadeToHoldItselfIsDrawnOnceWithOneMessage)
{
    std::string world = "#VRML V2.0 utf8\nDEF G Group { children ";
    world += kRedWall;
    world += "}\n";
    Show(world.c_str());
    ASSERT_FALSE(HasFatalFailure());
    auto* group = dynamic_cast<SnGroupingNode*>(player->getWorld()->getNode(GName("G")));
    ASSERT_NE(nullptr, group);
    // Past every refusal, as a fault elsewhere might do it.
    group->children.append(group);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    EXPECT_TRUE(RedInTheMiddle()) << Text(Pixel(kSize / 2, kSize / 2));
    EXPECT_EQ(log.count("Scene walk met Group G inside itself (a loop of nodes)"), 1) << log.all();
    EXPECT_EQ(log.count("Scene walk stopped"), 0) << log.all();
    group->children.deleteAll();
}

TEST_F(SceneWalkLimits, AScriptHoldingTheGroupAroundItIsNoLoop)
{
    std::string world = "#VRML V2.0 utf8\nDEF G Group { children [ ";
    world += kRedWall;
    world += "DEF S Script { field SFNode g USE G url \"javascript: function initialize() { }\" } "
             "] }\n";
    Show(world.c_str(), 2);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(RedInTheMiddle()) << Text(Pixel(kSize / 2, kSize / 2));
    EXPECT_EQ(log.count("Scene walk"), 0) << log.all();
    // The writer, inside G when it reaches the Script, still writes the Script's hold on it.
    GString text;
    ASSERT_TRUE(GioTraversal::WriteString(player->getWorld(), kFormatVrml, nullptr, text));
    EXPECT_NE(std::string(text.getString()).find("field SFNode g USE G"), std::string::npos)
        << text.getString();
    EXPECT_EQ(log.count("Scene walk"), 0) << log.all();
}
