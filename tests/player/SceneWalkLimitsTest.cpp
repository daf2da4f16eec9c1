// The limits of one walk over a world drawn by the player: a world without loops is walked to its
// end however many visits it takes in proportion to its size, shared nodes nested many deep end
// each walk with one message, a node made to hold itself is drawn once with one message, and a
// Script that holds a group around it is no loop.

#include <gtest/gtest.h>

#include <string>

#include "base/GString.h"
#include "io/GioTraversal.h"
#include "nodes/grouping/SnGroupingNode.h"
#include "player/SnScene.h"
#include "support/OffscreenPlayer.h"
#include "support/WarningLog.h"

namespace {

const char* const kRedWall = "Shape { appearance Appearance { material Material { emissiveColor "
                             "1 0 0 } } geometry Box { size 100 100 0.1 } }\n";

}  // namespace

class SceneWalkLimits : public OffscreenPlayerTest {
protected:
    // The wall, lit red (black where nothing is drawn).
    bool RedInTheMiddle()
    {
        const Rgba p = Pixel(kSize / 2, kSize / 2);
        return p[0] > 200 && p[0] - p[1] > 30 && p[0] - p[2] > 30;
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

TEST_F(SceneWalkLimits, SixtyLevelsOfSharedNodesEndTheWalksWithOneMessage)
{
    // The wall first, then sixty groups each holding the one before twice: 2^60 ways down.
    std::string world = "#VRML V2.0 utf8\n";
    world += kRedWall;
    world += "DEF A0 Group { children WorldInfo { } }\n";
    for (int i = 1; i <= 60; i++)
        world += "DEF A" + std::to_string(i) + " Group { children [ USE A" + std::to_string(i - 1) +
            " USE A" + std::to_string(i - 1) + " ] }\n";
    Show(world.c_str(), 2);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(RedInTheMiddle()) << Text(Pixel(kSize / 2, kSize / 2));
    EXPECT_EQ(log.count("Scene walk stopped after "), 1) << log.all();
    EXPECT_EQ(log.count("shared nodes (DEF/USE) are reached in too many ways"), 1) << log.all();
    EXPECT_EQ(log.count("inside itself"), 0) << log.all();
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
