// Occlusion and inclusion zones in the player: drawn only while the viewer is inside (or, for an
// inclusion zone, while a portal is in view), their activity events, and the player's pass that
// deactivates zones no longer drawn.

#include <gtest/gtest.h>

#include <string>

#include "base/GName.h"
#include "nodes/grouping/SnSwitch.h"
#include "nodes/grouping/SnTransform.h"
#include "nodes/spatial/SnZone.h"
#include "player/SnScene.h"
#include "support/OffscreenPlayer.h"

namespace {

// A wide lit wall at z = 0 inside a zone whose proxy box is 2 wide around the zone's origin and
// reaches the viewer at z = 12; the zone stands in a Transform ZT inside a Switch S.
std::string zoneWorld(const char* zone, const char* extra = "", int x = 0)
{
    return std::string("#VRML V2.0 utf8\nViewpoint { position 0 0 12 }\n") +
        "DEF S Switch { whichChoice 0 choice [ DEF ZT Transform { translation " +
        std::to_string(x) + " 0 0 children DEF Z " + zone + " { proxy Box { size 2 2 40 } " +
        extra +
        " children Shape { appearance Appearance { material Material { emissiveColor 1 0 0 } }"
        " geometry Box { size 40 40 1 } } } } ] }\n";
}

class ZoneTest : public ManualClockPlayerTest {
protected:
    template <class T> T* Node(const char* name)
    {
        return dynamic_cast<T*>(player->getWorld()->getNode(GName(name)));
    }
    void Frame()
    {
        clock.now += 0.5;
        player->OnIdle();
        ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    }
    bool CentreLit()
    {
        const Rgba p = Pixel(kSize / 2, kSize / 2);
        return p[0] > 128;
    }
    void MoveZone(float x)
    {
        Node<SnTransform>("ZT")->translation.setValue(Point3<float>(x, 0, 0));
    }
};

}  // namespace

TEST_F(ZoneTest, OcclusionDrawsOnlyWhileTheViewerIsInside)
{
    Show(zoneWorld("Occlusion").c_str());
    ASSERT_FALSE(HasFatalFailure());
    auto* zone = Node<SnOcclusion>("Z");
    ASSERT_NE(nullptr, zone);
    EXPECT_TRUE(CentreLit());
    EXPECT_TRUE(zone->isActive.getValue());
    const double entered = zone->enterTime.getValue();
    EXPECT_GT(entered, 0);
    EXPECT_GE(player->activeZones.find(zone), 0);

    // Viewer at local x = -0.9: still inside; at -1.1 outside.
    MoveZone(0.9f);
    Frame();
    EXPECT_TRUE(zone->isActive.getValue());
    EXPECT_TRUE(CentreLit());
    EXPECT_EQ(entered, zone->enterTime.getValue());
    MoveZone(1.1f);
    Frame();
    EXPECT_FALSE(zone->isActive.getValue());
    EXPECT_FALSE(CentreLit());
    const double exited = zone->exitTime.getValue();
    EXPECT_GT(exited, entered);
    // Unmoved: no new test and no new event.
    Frame();
    EXPECT_EQ(exited, zone->exitTime.getValue());
    EXPECT_LT(player->activeZones.find(zone), 0);

    // Disabled, the zone draws as a plain group and keeps its last activity.
    zone->enabled.setValue(false);
    Frame();
    EXPECT_TRUE(CentreLit());
    EXPECT_FALSE(zone->isActive.getValue());
}

TEST_F(ZoneTest, TheViewerInsideATranslatedProxy)
{
    // The proxy moved by 10 along x in the zone's frame; the viewer stands at x = 10.
    Show(("#VRML V2.0 utf8\nViewpoint { position 10 0 12 }\n"
          "DEF Z Occlusion { proxy Transform { translation 10 0 0 children Box { size 2 2 40 } }"
          " children Shape { appearance Appearance { material Material { emissiveColor 1 0 0 } }"
          " geometry Box { size 80 40 1 } } }\n"));
    ASSERT_FALSE(HasFatalFailure());
    auto* zone = Node<SnOcclusion>("Z");
    ASSERT_NE(nullptr, zone);
    EXPECT_TRUE(zone->isActive.getValue());
    EXPECT_TRUE(CentreLit());
}

TEST_F(ZoneTest, PlayerDeactivatesAZoneThatIsNoLongerDrawn)
{
    Show(zoneWorld("Occlusion").c_str());
    ASSERT_FALSE(HasFatalFailure());
    auto* zone = Node<SnOcclusion>("Z");
    ASSERT_NE(nullptr, zone);
    ASSERT_TRUE(zone->isActive.getValue());
    Frame();
    EXPECT_GE(player->activeZones.find(zone), 0);
    // The Switch stops drawing the zone: the render never reaches it, the player's pass does.
    Node<SnSwitch>("S")->whichChoice.setValue(-1);
    Frame();
    EXPECT_FALSE(zone->isActive.getValue());
    EXPECT_GT(zone->exitTime.getValue(), zone->enterTime.getValue());
    EXPECT_LT(player->activeZones.find(zone), 0);
}

TEST_F(ZoneTest, InclusionDrawsWhileInsideOrThroughAPortal)
{
    Show(zoneWorld("Inclusion").c_str());
    ASSERT_FALSE(HasFatalFailure());
    auto* zone = Node<SnInclusion>("Z");
    ASSERT_NE(nullptr, zone);
    EXPECT_TRUE(zone->isActive.getValue());
    EXPECT_TRUE(zone->isInside.getValue());
    EXPECT_TRUE(CentreLit());
    EXPECT_GE(player->activeZones.find(zone), 0);

    // Outside, with a portal in view: drawn, active, but not entered.
    Show(zoneWorld("Inclusion", "portals Box { size 1 1 1 }", 3).c_str());
    ASSERT_FALSE(HasFatalFailure());
    zone = Node<SnInclusion>("Z");
    ASSERT_NE(nullptr, zone);
    EXPECT_TRUE(zone->isActive.getValue());
    EXPECT_EQ(-1, zone->enterTime.getValue());
    EXPECT_LT(player->activeZones.find(zone), 0);
    EXPECT_FALSE(zone->isInside.getValue());
    EXPECT_TRUE(CentreLit());
}
