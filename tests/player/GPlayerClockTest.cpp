// The world clock on a fake global clock, and the tick driving time sensors and routes.

#include "player/GPlayer.h"

#include "TickNode.h"
#include "player/SnScene.h"
#include "player/SnSceneInfo.h"
#include "resources/StreamTestUtil.h"
#include "scenegraph/SnConnectionBase.h"
#include "scenegraph/SnDB.h"
#include "support/NodeRef.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <strings.h>
#include <vector>

namespace {

// Checks how the player keeps world time and what one tick does, by giving it a global clock that
// moves only when a test adds to now. The usual round is to install the clock with SetGlobalClock,
// set options or load a small world, advance now, call OnIdle and compare the outcome. The table
// cases compare the time read after each tick with the values a listener on time_changed
// collected. The later tests load VRML text from a temporary folder and look at routes, frame
// requests, navigation and scheduled nodes.
class FakeClock : public GGlobalClock {
public:
    double GetGlobalTime() override { return now; }
    // Starts away from zero so that real time (1000.5 after half a second) cannot be mistaken for
    // relative time, which counts from the reset.
    double now = 1000;
};

// Collects every value time_changed publishes.
class TimeLog : public SnConnectionBase {
public:
    explicit TimeLog(std::vector<double>& log) : log(log) { }
    int OnTrigger(SnField* source) override
    {
        // The cast is unchecked, so this listener may be attached only to an SnSFTime field such
        // as time_changed.
        log.push_back(static_cast<SnSFTime*>(source)->getValue());
        return 0;
    }
    // Held by reference: the vector must outlive the connection.
    std::vector<double>& log;
};

struct ClockCase {
    const char* name;
    const char* options;            // applied once the clock is on the fake clock and reset
    // One tick follows each step, so steps and ticks have the same length.
    std::vector<double> steps;      // global seconds passing before each tick
    bool pauseAfterFirstTick;       // the option "pause" after the first tick
    std::vector<double> ticks;      // the time of each tick
    // Can be shorter than ticks: in the last case two ticks read 5, but 5 is sent once.
    std::vector<double> published;  // every value time_changed sent
    int64_t loops;
};

// Relative time is elapsed seconds times timeRate: at rate 2, steps of 1, 0.5 and 2 give 2, 3 and
// 7. Passing a bound drops the excess: with timeStop 10, three steps of 4 reach 12, which becomes
// 0 and not 2, and counts one loop. At rate -1 the first second leads below 0, so the time jumps
// to 10, then runs to 9 and 7.
const ClockCase kClockCases[] = {
    {"real time follows the global clock; rate and bounds have no effect",
     "timeRate=2,timeStop=5",
     {0.5, 1, 10},
     false,
     {1000.5, 1001.5, 1011.5},
     {1000.5, 1001.5, 1011.5},
     0},
    {"relative time at rate 2",
     "relativeTime=true,timeRate=2",
     {1, 0.5, 2},
     false,
     {2, 3, 7},
     {2, 3, 7},
     0},
    {"relative time wraps to the start exactly",
     "relativeTime=true,timeStop=10",
     {4, 4, 4, 4},
     false,
     {4, 8, 0, 4},
     {4, 8, 0, 4},
     1},
    {"a negative rate runs backwards and wraps to the stop",
     "relativeTime=true,timeRate=-1,timeStop=10,resetTime",
     {1, 1, 2},
     false,
     {10, 9, 7},
     {10, 9, 7},
     1},
    {"pause publishes the held time on every tick",
     "relativeTime=true",
     {1, 3, 3},
     true,
     {1, 1, 1},
     {1, 1, 1},
     0},
    {"a time set while frozen stays and is not published again",
     "pause=true,time=5",
     {1, 1},
     false,
     {5, 5},
     {5},
     0},
};

class GPlayerClockTable : public ::testing::TestWithParam<ClockCase> { };

}  // namespace

TEST_P(GPlayerClockTable, TimeChangedFollowsTheClock)
{
    const ClockCase& c = GetParam();
    FakeClock clock;
    auto* player = new GPlayer;
    player->AddRef();
    player->SetGlobalClock(&clock);
    // Done once the fake clock is in place, so relative time counts from its 1000, and before the
    // listener is attached, so nothing the reset sends enters the log.
    player->SetOption("resetTime", "");
    std::vector<double> published;
    // Attached before the options are applied, because the time option itself may publish: the
    // frozen case expects its 5 in the log.
    player->time_changed.addConnection(new TimeLog(published), false);
    EXPECT_TRUE(player->SetOptions(c.options));

    std::vector<double> ticks;
    for (size_t i = 0; i < c.steps.size(); i++) {
        clock.now += c.steps[i];
        player->OnIdle();
        ticks.push_back(player->getTime());
        // Pausing only after the first tick gives the clock a time other than zero to hold: 1
        // stays 1 while six more seconds pass.
        if (c.pauseAfterFirstTick && i == 0)
            player->SetOption("pause", "TRUE");
    }
    // Exact comparison of doubles works because the steps are whole or half seconds, which binary
    // fractions hold without rounding.
    EXPECT_EQ(c.ticks, ticks) << c.name;
    EXPECT_EQ(c.published, published) << c.name;
    // Matters for the negative rate: the wrap has to come before publishing, or -1 would be sent.
    for (double t : published)
        EXPECT_GE(t, 0) << c.name;
    EXPECT_EQ(c.loops, player->loopCount) << c.name;
    player->time_changed.deleteConnections();
    player->Release();
}

INSTANTIATE_TEST_SUITE_P(Clock, GPlayerClockTable, ::testing::ValuesIn(kClockCases),
                         [](const ::testing::TestParamInfo<ClockCase>& info) {
                             // Test name suffixes may not contain spaces, so the index is used
                             // here and the readable case name appears in the failure messages.
                             return "Case" + std::to_string(info.index);
                         });

TEST(GPlayerClock, SetTheTimeWhileRunningHoldsForOneTickOnly)
{
    FakeClock clock;
    GPlayer player;
    player.SetGlobalClock(&clock);
    player.SetOptions("relativeTime=true,resetTime");
    // The set time shows at once, but the next tick works the time out from the global clock
    // again: one second since the reset gives 1, not 51.
    player.SetTheTime(50);
    EXPECT_EQ(50, player.getTime());
    clock.now += 1;
    player.OnIdle();
    EXPECT_EQ(1, player.getTime());
    EXPECT_EQ(1, player.Now());  // the clock itself, without publishing
}

TEST(GPlayerClock, PauseAndPlayOptions)
{
    FakeClock clock;
    GPlayer player;
    player.SetGlobalClock(&clock);
    GString answer;
    ASSERT_TRUE(player.GetOption("timeStop", answer));
    EXPECT_STREQ("1.797693134862316e+308", answer.getString());
    // The answer given back, as a restore does, is the largest double again.
    player.SetOption("timeStop", "10");
    // The printed text has 16 digits and is rounded up from 1.7976931348623157e+308, so a plain
    // conversion would overflow to infinity. The option has to bring it back to DBL_MAX.
    ASSERT_TRUE(player.SetOption("timeStop", answer.getString()));
    EXPECT_EQ(DBL_MAX, player.timeStop);
    EXPECT_TRUE(player.SetOption("pause", "on"));
    EXPECT_TRUE(player.clockFrozen);
    EXPECT_TRUE(player.SetOption("play", "TRUE"));
    EXPECT_FALSE(player.clockFrozen);
    EXPECT_TRUE(player.clockRunning);
    // Only the four true words are true.
    EXPECT_TRUE(player.SetOption("relativeTime", "yes"));
    EXPECT_FALSE(player.relativeTime);
    // Text that is not a number is refused and the old rate stays.
    EXPECT_FALSE(player.SetOption("timeRate", "fast"));
    EXPECT_EQ(1.0, player.timeRate);
}

TEST(GPlayerTick, TimeSensorsDriveRoutesAndAskForAFrame)
{
    // The factories are shared by the whole process, so they are created only if no earlier test
    // did so.
    if (!SnDB::OrvaneNodeFactory)
        SnDB::createFactories();
    TempDir folder;
    const std::string path = folder / "moving.wrl";
    WriteFile(path,
              "#VRML V2.0 utf8\n"
              "DEF T TimeSensor { loop TRUE cycleInterval 4 }\n"
              "DEF P PositionInterpolator { key [0 1] keyValue [0 0 0 4 0 0] }\n"
              "DEF X Transform { }\n"
              "ROUTE T.fraction_changed TO P.set_fraction\n"
              "ROUTE P.value_changed TO X.set_translation\n");
    FakeClock clock;
    // 1000 is a multiple of the 4 second cycle, so 1001 gives the fraction 0.25, and the
    // interpolator turns that into x = 0.25 * 4 = 1.
    clock.now = 1001;  // a quarter into a cycle
    auto* player = new GPlayer;
    player->AddRef();
    player->SetGlobalClock(&clock);
    ASSERT_EQ(0, player->LoadUrl(path.c_str()));
    EXPECT_TRUE(player->clockRunning);
    SnNode* x = player->getWorld()->getNode(GName("X"));
    ASSERT_NE(nullptr, x);
    SnField* translation = x->getField("translation");
    ASSERT_NE(nullptr, translation);

    // Clears the request left by loading, so that a true result from OnIdle belongs to this tick.
    player->clearRedraw();
    EXPECT_TRUE(player->OnIdle());
    GString text;
    translation->get(text);
    EXPECT_STREQ("1 0 0", text.getString());

    // In edit mode nothing time-dependent runs.
    player->SetEditMode(true);
    clock.now += 1;
    player->OnIdle();
    translation->get(text);
    EXPECT_STREQ("1 0 0", text.getString());
    player->SetEditMode(false);
    // The clock has stood at 1002 since the tick in edit mode. The sensor works from the clock,
    // not from counted ticks, so it lands on fraction 0.5 and x = 2.
    player->OnIdle();
    translation->get(text);
    EXPECT_STREQ("2 0 0", text.getString());

    player->Term();
    player->Release();
}

TEST(GPlayerTick, QuietWorldNeedsNoFrame)
{
    FakeClock clock;
    GPlayer player;
    player.SetGlobalClock(&clock);
    player.clearRedraw();
    clock.now += 1;
    EXPECT_FALSE(player.OnIdle());
    // The time is still published on a tick that needs no frame.
    EXPECT_EQ(1001, player.time_changed.getValue());
}

namespace {

// A loaded world on the fake clock, ended with the test.
class TickedWorld {
public:
    explicit TickedWorld(const std::string& text)
    {
        if (!SnDB::OrvaneNodeFactory)
            SnDB::createFactories();
        const std::string path = folder / "world.wrl";
        WriteFile(path, "#VRML V2.0 utf8\n" + text);
        player->AddRef();
        player->SetGlobalClock(&clock);
        // Kept for the test to assert on, since ASSERT macros cannot be used in a constructor.
        loaded = player->LoadUrl(path.c_str());
    }
    // Runs also when an ASSERT leaves the test early. The player is released here, before the
    // clock and folder members it was given are destroyed.
    ~TickedWorld()
    {
        player->Term();
        player->Release();
    }
    TempDir folder;
    FakeClock clock;
    GPlayer* player = new GPlayer;
    int loaded = -1;
};

}  // namespace

// A movie that moves on to a new frame on the tick asks for the window to be drawn again.
TEST(GPlayerTick, ANewMovieFrameAsksForAFrame)
{
    TickedWorld world("Group { }\n");
    ASSERT_EQ(0, world.loaded);
    ASSERT_NE(nullptr, world.player->sceneInfo);
    Ref<TickNode> movie = MakeNode<TickNode>();
    world.player->sceneInfo->RegisterMovieTexture(movie.get());
    world.player->clearRedraw();
    world.clock.now += 1;
    EXPECT_TRUE(world.player->OnIdle());
    EXPECT_GE(movie->ticks, 1);
}

// A change inside the bound NavigationInfo reaches navigation on the tick, without a frame.
TEST(GPlayerTick, AChangedNavigationInfoIsTakenOnTheTick)
{
    TickedWorld world("DEF N NavigationInfo { type \"WALK\" }\n");
    ASSERT_EQ(0, world.loaded);
    world.player->OnIdle();
    GString mode;
    world.player->GetNavigationMode(mode);
    EXPECT_EQ(0, strncasecmp("walk", mode.getString(), 4)) << mode.getString();
    SnNode* info = world.player->getWorld()->getNode(GName("N"));
    ASSERT_NE(nullptr, info);
    SnField* type = info->getField("type");
    ASSERT_NE(nullptr, type);
    ASSERT_TRUE(type->set("\"FLY\""));
    // Setting the text is followed by OnChanged, which reports the new value to the node.
    type->OnChanged();
    world.clock.now += 1;
    world.player->OnIdle();
    world.player->GetNavigationMode(mode);
    EXPECT_EQ(0, strncasecmp("fly", mode.getString(), 3)) << mode.getString();
}

// A node scheduled while the tick runs (a TimeSensor a script started) takes its time step in
// the same tick, when the pending scripts are served.
TEST(GPlayerTick, ScheduledNodesStepWithThePendingScripts)
{
    TickedWorld world("Group { }\n");
    ASSERT_EQ(0, world.loaded);
    Ref<TickNode> sensor = MakeNode<TickNode>();
    world.player->Schedule(sensor.get());
    world.player->callPendingScripts();
    EXPECT_EQ(1, sensor->ticks);
    // Scheduling lasts for one step: a second call finds nothing left to step.
    world.player->callPendingScripts();
    EXPECT_EQ(1, sensor->ticks);
}
