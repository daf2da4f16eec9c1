// Cells and portals: the viewer's cell and the cells seen through its portals are collected, and
// a cell seen through a portal draws only what shows through the opening.

#include <gtest/gtest.h>

#include <string>

#include "base/GName.h"
#include "nodes/spatial/SnCellGroup.h"
#include "player/SnScene.h"
#include "support/OffscreenPlayer.h"

namespace {

// The viewer stands at (0, 1, 5) in cell A; a door 2 wide and 2 high in the plane z = 0 leads
// into cell B, which holds a grid of lit boxes at z = -10. `portalCell` names the door's target.
std::string roomsWorld(const char* group, const char* portalCell = "B")
{
    std::string boxes;
    for (int x = -8; x <= 8; x += 2)
        for (int y = -8; y <= 8; y += 2)
            boxes += "Transform { translation " + std::to_string(x) + " " + std::to_string(y) +
                " -10 children Shape { appearance Appearance { material Material { "
                "emissiveColor 1 1 1 } } geometry Box { size 1.5 1.5 1.5 } } }\n";
    std::string text = "#VRML V2.0 utf8\nViewpoint { position 0 1 5 }\n"
                       "NavigationInfo { visibilityLimit 100 }\n";
    if (std::string(group) == "Group")
        return text + "Group { children [\n" + boxes + "] }\n";
    return text + "DEF G CellGroup { cells [ DEF B Cell { children [\n" + boxes +
        "] } DEF A Cell { portals Portal { cell USE " + portalCell +
        " coord Coordinate { point [ -1 0 0, -1 2 0, 1 2 0, 1 0 0 ] } } } ] children [ USE A ] "
        "}\n";
}

class CellPortalTest : public OffscreenPlayerTest {
protected:
    bool Lit(int x, int y)
    {
        const Rgba p = Pixel(x, y);
        return p[0] + p[1] + p[2] > 300;
    }
    int LitCount()
    {
        int n = 0;
        for (int y = 0; y < kSize; y++)
            for (int x = 0; x < kSize; x++)
                n += Lit(x, y);
        return n;
    }
};

}  // namespace

TEST_F(CellPortalTest, APortalShowsTheNextCellOnlyThroughItsOpening)
{
    Show(roomsWorld("Group").c_str());
    ASSERT_FALSE(HasFatalFailure());
    const int plain = LitCount();
    // The box at x = 4, y = 0 is in the full view but outside the door's view.
    EXPECT_TRUE(Lit(52, 27));
    EXPECT_TRUE(Lit(32, 27));

    Show(roomsWorld("CellGroup").c_str(), 2);
    ASSERT_FALSE(HasFatalFailure());
    auto* group = dynamic_cast<SnCellGroup*>(player->getWorld()->getNode(GName("G")));
    ASSERT_NE(nullptr, group);
    ASSERT_EQ(2, group->activeCells.getNum());
    EXPECT_EQ(player->getWorld()->getNode(GName("A")), group->activeCells.get1(0));
    EXPECT_EQ(player->getWorld()->getNode(GName("B")), group->activeCells.get1(1));
    EXPECT_TRUE(Lit(32, 27));
    EXPECT_FALSE(Lit(52, 27));
    const int throughDoor = LitCount();
    EXPECT_GT(throughDoor, 0);
    EXPECT_LT(throughDoor, plain / 2) << throughDoor << " of " << plain;
}

TEST_F(CellPortalTest, ACellThatIsItsOwnPortalTargetIsNotFollowed)
{
    Show(roomsWorld("CellGroup", "A").c_str(), 2);
    ASSERT_FALSE(HasFatalFailure());
    auto* group = dynamic_cast<SnCellGroup*>(player->getWorld()->getNode(GName("G")));
    ASSERT_NE(nullptr, group);
    ASSERT_EQ(1, group->activeCells.getNum());
    EXPECT_EQ(0, LitCount());
}

TEST(CellGroupLimits, PortalDepthLimit)
{
    SnCellGroup g;
    struct Case {
        int range;
        float scale;
        int limit;
    } cases[] = {{-50, 1, 50},
                 {1, 1, 1},
                 {0, 1, 0},
                 {-50, 0.5f, 25},
                 {-3, -1, 0},
                 {1 << 30, 1, SnCellGroup::kMaxPortalDepth},
                 {-(1 << 30), 1000, SnCellGroup::kMaxPortalDepth}};
    for (const Case& c : cases) {
        g.range.setValue(c.range);
        EXPECT_EQ(c.limit, g.depthLimit(c.scale)) << c.range << " " << c.scale;
    }
}
