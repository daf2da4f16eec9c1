// What the walks leave out of a world (the uses of shared nodes past the walk bound) still runs,
// by the road a world shown takes (load, frames, ticks; no preload): an Inline there loads and
// its scripts run, a Viewpoint there binds where it binds when nothing is left out, and a
// ProximitySensor there fires for the viewer along its path.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "input/SnProximitySensor.h"
#include "player/SnScene.h"
#include "render/GCamera.h"
#include "support/OffscreenPlayer.h"
#include "support/WarningLog.h"
#include "view/SnViewpointNode.h"

namespace {

// Levels groups each holding the one before twice (2^levels ways down), A0 holding leaf, and
// beside the two uses in level `at` the node aside.
std::string LeftOutFan(const std::string& leaf, int levels, int at = 0,
                       const std::string& aside = "")
{
    std::string text = "DEF A0 Group { children [ " + leaf + " ] }\n";
    for (int i = 1; i <= levels; i++)
        text += "DEF A" + std::to_string(i) + " Group { children [ USE A" + std::to_string(i - 1) +
            " USE A" + std::to_string(i - 1) + (i == at ? " " + aside : "") + " ] }\n";
    return text;
}

// The same, each level moving its second use one unit along x: the last way down to A0 is
// levels units along.
std::string MovingLeftOutFan(const std::string& leaf, int levels)
{
    std::string text = "DEF A0 Group { children [ " + leaf + " ] }\n";
    for (int i = 1; i <= levels; i++)
        text += "DEF A" + std::to_string(i) + " Group { children [ Transform { children USE A" +
            std::to_string(i - 1) + " } Transform { translation 1 0 0 children USE A" +
            std::to_string(i - 1) + " } ] }\n";
    return text;
}

}  // namespace

class LeftOutParts : public ManualClockPlayerTest {
protected:
    // One tick of 1/60 s and the frame it asks for, as the window and the probe run a world.
    void Tick()
    {
        clock.now += 1.0 / 60;
        player->OnIdle();
        ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
        player->world.firstFramePending = false;
    }
    SnNode* Node(const char* name) { return player->getWorld()->getNode(GName(name)); }
    MessageLog log;
};

// Inlines beside the uses in levels 40 and 50 of a 2^60 fan-out, one with a Script that says it
// ran and one with a Script that does not compile: both loaded, read in the background or by the
// walk that meets them.
TEST_F(LeftOutParts, AnInlineThereLoadsAndItsScriptRuns)
{
    {
        std::ofstream(dir + "/inner.wrl")
            << "#VRML V2.0 utf8\nScript { url \"vrmlscript: function initialize() { "
               "print('inner script ran'); }\" }\n";
        std::ofstream(dir + "/bad.wrl") << "#VRML V2.0 utf8\nScript { url \"vrmlscript: function "
                                           "initialize() { this is a syntax error ( }\" }\n";
    }
    std::string fan = LeftOutFan("Shape { geometry Box { size 0.1 0.1 0.1 } }", 60, 40,
                                 "Inline { url \"inner.wrl\" }");
    const std::string level50 = "USE A49 USE A49";
    fan.replace(fan.find(level50), level50.size(), level50 + " Inline { url \"bad.wrl\" }");
    for (const bool background : {false, true}) {
        SCOPED_TRACE(background);
        log.warnings.clear();
        host.printed.clear();
        player->loads.backgroundLoading = background;
        player->world.walkVisitBound = 100000;
        Show(("#VRML V2.0 utf8\n" + fan).c_str());
        ASSERT_FALSE(HasFatalFailure());
        // A worker reads a background Inline and says its errors: the log is read only once
        // both Inlines were taken in on this thread.
        auto bothTakenIn = [&] {
            const auto& inlines = player->leftOutParts.getInlines();
            return inlines.size() == 2 &&
                std::all_of(inlines.begin(), inlines.end(),
                            [](const Ref<SnInline>& i) { return i->isLoaded.getValue(); });
        };
        // The ticks wait on a worker, which a busy machine under a sanitizer may keep for many
        // seconds: the bound only stops a test that would never end.
        for (int i = 0; i < 20000 && (host.printed.empty() || !bothTakenIn()); i++) {
            Tick();
            ASSERT_FALSE(HasFatalFailure());
        }
        EXPECT_EQ(log.count("The scene's walks would make "), 1) << log.all();
        ASSERT_EQ(host.printed.size(), 1u) << log.all();
        EXPECT_EQ(host.printed[0], "inner script ran\n");
        EXPECT_TRUE(log.said("bad.wrl")) << log.all();
        EXPECT_EQ(player->leftOutParts.getInlines().size(), 2u);
    }
}

// A Viewpoint shared by every way down a fan-out binds at its last way down, whether the fan-out
// is walked whole (12 levels) or left out in part; at 60 levels, in part, it is 60 units along.
TEST_F(LeftOutParts, AViewpointThereBindsWhereItBindsUncut)
{
    const std::string viewpoint = "Viewpoint { position 0 0 10 description \"far\" }";
    Point3<float> seen[2];
    for (int cut = 0; cut < 2; cut++) {
        SCOPED_TRACE(cut);
        log.warnings.clear();
        player->world.walkVisitBound = cut ? 2000 : 16000000;
        Show(("#VRML V2.0 utf8\n" + MovingLeftOutFan(viewpoint, 12)).c_str());
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(log.count("The scene's walks would make "), cut) << log.all();
        seen[cut] = player->globalCamera->position;
    }
    EXPECT_FLOAT_EQ(seen[0].x, 12);
    EXPECT_FLOAT_EQ(seen[0].z, 10);
    EXPECT_FLOAT_EQ(seen[1].x, seen[0].x);
    EXPECT_FLOAT_EQ(seen[1].y, seen[0].y);
    EXPECT_FLOAT_EQ(seen[1].z, seen[0].z);

    player->world.walkVisitBound = 100000;
    Show(("#VRML V2.0 utf8\n" + MovingLeftOutFan(viewpoint, 60)).c_str());
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FLOAT_EQ(player->globalCamera->position.x, 60);
    EXPECT_FLOAT_EQ(player->globalCamera->position.z, 10);
}

// Beside the uses in level 10 of a fan-out, under a moved, turned and scaled Transform, a sensor
// around the viewer and one far from it: the one around fires with the viewer's place in its own
// coordinates, as it does when the fan-out is walked whole, and leaves once the viewer is bound
// elsewhere; the far one stays inactive.
TEST_F(LeftOutParts, AProximitySensorThereFiresForTheViewer)
{
    const std::string sensors =
        "Transform { translation 0 0 5 rotation 0 1 0 1.5707963 scale 2 2 2 children [ "
        "DEF Near ProximitySensor { center 0 0 0 size 8 8 8 } "
        "DEF Far ProximitySensor { center 0 50 0 size 2 2 2 } ] }";
    Point3<float> where[2];
    for (int cut = 0; cut < 2; cut++) {
        SCOPED_TRACE(cut);
        log.warnings.clear();
        player->world.walkVisitBound = cut ? 2000 : 16000000;
        Show(("#VRML V2.0 utf8\nViewpoint { position 0 0 10 }\n"
              "DEF Away Viewpoint { position 0 100 10 }\n" +
              LeftOutFan("Shape { geometry Box { size 0.1 0.1 0.1 } }", 14, 10, sensors))
                 .c_str());
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(log.count("The scene's walks would make "), cut) << log.all();
        for (int i = 0; i < 3; i++)
            Tick();
        ASSERT_FALSE(HasFatalFailure());
        auto* near = dynamic_cast<SnProximitySensor*>(Node("Near"));
        auto* far = dynamic_cast<SnProximitySensor*>(Node("Far"));
        ASSERT_TRUE(near && far);
        EXPECT_TRUE(near->isActive.getValue());
        EXPECT_FALSE(far->isActive.getValue());
        where[cut] = near->position.getValue();
        EXPECT_EQ(player->leftOutParts.getSensors().size(), cut ? 2u : 0u);
        // The viewer gone elsewhere, the sensor leaves.
        player->BindViewpoint(dynamic_cast<SnViewpointNode*>(Node("Away")));
        Tick();
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_FALSE(near->isActive.getValue());
        EXPECT_GT(near->exitTime.getValue(), near->enterTime.getValue());
    }
    // The viewer 5 units in front of the Transform, turned a quarter about y and halved.
    EXPECT_NEAR(where[0].x, -2.5f, 1e-4);
    EXPECT_NEAR(where[0].z, 0, 1e-4);
    EXPECT_NEAR(where[1].x, where[0].x, 1e-4);
    EXPECT_NEAR(where[1].y, where[0].y, 1e-4);
    EXPECT_NEAR(where[1].z, where[0].z, 1e-4);
}
