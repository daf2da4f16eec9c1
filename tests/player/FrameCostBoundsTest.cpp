// What a frame spends on worlds that make far more work than their files hold: a world past
// its written work whose shapes cover more of the window than a second allows ends its frame by
// time and keeps what fitted for the frames after (said once), a world whose file holds its work
// is never cut by time, a frame holds no memory for each use it draws, and a viewpoint bound
// each tick is found along the last search's path instead of by a search of the whole world.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "nodes/grouping/SnGroupingNode.h"
#include "player/SnScene.h"
#include "render/GCamera.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnMFNode.h"
#include "support/OffscreenPlayer.h"
#include "support/PointNear.h"
#include "support/WarningLog.h"

namespace {

// A clock that moves a quarter of a second each time it is read: a frame whose uses of shapes
// outnumber its file's Shapes reads it at its first check, past kSentPerCheck of weight sent,
// and, with a wait for the driver between two reads, waits a quarter of a second there; at that
// pace the driver holds an eighth of a second again once half as much is sent, where the walk
// checks and waits again, and the three quarters a frame may wait end it at that third read.
double stepNow = 0;
double SteppingClock()
{
    return stepNow += 0.25;
}

// levels of two USEs each of a box (or the geometry given) under a moved, turned and scaled
// parent, beside a red board and a bare Shape after them.
std::string Fan(int levels, const std::string& geometry = "Box { size 0.2 0.2 0.2 }")
{
    std::string world =
        "#VRML V2.0 utf8\n"
        "Transform { translation 2 -1 -30 rotation 0 1 0 0.3 scale 2 2 2 children [\n"
        "DEF A0 Transform { translation -3 0 0 children Shape { appearance "
        "Appearance { material Material { } } geometry " +
        geometry + " } }\n";
    for (int i = 1; i <= levels; i++)
        world += "DEF A" + std::to_string(i) + " Group { children [ USE A" + std::to_string(i - 1) +
            " USE A" + std::to_string(i - 1) + " ] }\n";
    world += "Transform { translation 0 0 -1 children Shape { appearance Appearance { material "
             "Material { diffuseColor 0 0 0 emissiveColor 1 0 0 } } geometry Box { size 40 40 "
             "0.1 } } }\n"
             "Transform { translation 3 3 1 children Shape { geometry Box { } } }\n"
             "] }\n";
    return world;
}

// As many boxes, each under a Transform of its own, the file writing each Shape (their
// appearance shared).
std::string Grid(int n)
{
    std::string world =
        "#VRML V2.0 utf8\n"
        "Transform { translation 2 -1 -30 rotation 0 1 0 0.3 scale 2 2 2 children [\n"
        "Switch { whichChoice -1 choice Shape { appearance DEF A Appearance { "
        "material Material { } } } }\n";
    for (int i = 0; i < n; i++)
        world += "Transform { translation " + std::to_string(i % 100 * 0.01 - 0.5) + " " +
            std::to_string(i / 100 * 0.01 - 0.5) +
            " 0 children Shape { appearance USE A geometry Box { size 0.2 0.2 0.2 } } }\n";
    world += "Transform { translation 3 3 1 children Shape { geometry Box { } } }\n] }\n";
    return world;
}

}  // namespace

class FrameCostBounds : public OffscreenPlayerTest {
protected:
    void SetUp() override
    {
        OffscreenPlayerTest::SetUp();
        player->frame.clock = &SteppingClock;
    }
    bool RedInTheMiddle()
    {
        const Rgba p = Pixel(kSize / 2, kSize / 2);
        return p[0] > 200 && p[1] < 60 && p[2] < 60;
    }
    MessageLog log;
};

// The weight the walk count gave each box of the fan, 0 when there is none.
int64_t FanBoxWeight(GPlayer* player)
{
    SnNode* fan = player->getWorld()->getNode(GName("A0"));
    auto* group = fan ? dynamic_cast<SnGroupingNode*>(fan) : nullptr;
    SnNode* box = group ? group->children.get1(0) : nullptr;
    return box ? box->getWalkTally().weight.load() : 0;
}

// The shapes a timed frame draws before its third read of the stepping clock: kSentPerCheck of
// the fan's boxes, then what the driver holds an eighth of a second for at the pace of the
// quarter second their wait took.
int64_t ShapesBeforeTheStop(GPlayer* player)
{
    const int64_t weight = FanBoxWeight(player);
    if (weight <= 0)
        return -1;
    const int64_t first = (GglRenderTraversal::kSentPerCheck + weight - 1) / weight;
    const double pace = 0.25 / double(first * weight);
    const auto second = int64_t(GglRenderTraversal::kSecondsPerWait / pace);
    return first + (second + weight - 1) / weight;
}

// 2^16 boxes, many uses of one Shape and under the bound: the first frame stops where its time
// runs out, the board and the bare Shape after the fan (held once) still drawn, and the frames
// after draw the same uses, each whole, with one message.
TEST_F(FrameCostBounds, AFrameOfAWorldPastItsWrittenWorkEndsByTimeAndTheNextKeepWhatFitted)
{
    Show(Fan(15).c_str());
    ASSERT_FALSE(HasFatalFailure());
    const int64_t first = player->frame.shapesDrawn;
    EXPECT_EQ(first, ShapesBeforeTheStop(player) + 2);
    EXPECT_EQ(log.count("took more than a second"), 1) << log.all();
    for (int i = 0; i < 3; i++) {
        DrawAsWindow();
        ASSERT_FALSE(HasFatalFailure());
        // What the cut frame drew is drawn again, and no later frame draws less.
        EXPECT_EQ(player->frame.shapesDrawn, first);
        EXPECT_TRUE(RedInTheMiddle()) << Text(Pixel(kSize / 2, kSize / 2));
    }
    EXPECT_EQ(log.count("took more than a second"), 1) << log.all();
    EXPECT_EQ(log.count("Scene walk"), 0) << log.all();
}

// A clock that moves a whole second each time it is read: the machine is busier than in the frame
// that ran out, or the window larger, so that a frame timed again would stop at its first read.
double busyNow = 0;
double BusyClock()
{
    return busyNow += 1;
}

// The frames after a cut frame draw what it drew, the same in each, however busy the machine is
// or large the window grows then (a window resized after the cut): timed again they would stop
// sooner and the fan would shrink or vanish.
TEST_F(FrameCostBounds, TheFramesAfterAFrameOutOfTimeDrawWhatItDrewWhenTheWindowGrowsOrSlows)
{
    rect.right = rect.bottom = kSize * 3 / 4;
    Show(Fan(15).c_str());
    ASSERT_FALSE(HasFatalFailure());
    const int64_t first = player->frame.shapesDrawn;
    EXPECT_EQ(first, ShapesBeforeTheStop(player) + 2);
    player->frame.clock = &BusyClock;
    rect.right = rect.bottom = kSize;
    std::vector<Rgba> pixels;
    for (int i = 0; i < 3; i++) {
        DrawAsWindow();
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(player->frame.shapesDrawn, first) << "frame " << i + 1;
        EXPECT_TRUE(RedInTheMiddle()) << Text(Pixel(kSize / 2, kSize / 2));
        // The fan's boxes (grey) in the same places in each later frame.
        if (i == 0)
            pixels = FramePixels();
        else
            EXPECT_TRUE(FramePixels() == pixels) << "frame " << i + 1;
    }
    EXPECT_EQ(log.count("took more than a second"), 1) << log.all();
}

// A machine busy with other work: the frame's clock moves a tenth of a second at each read while
// the walk's own processor time stays, so that only the waits for the driver count. 2^14 - 1 boxes
// wait five tenths and are drawn whole, with no message, in this frame and the next; timed by
// the clock, the walk's own time would have ended the frame at its sixth read.
double slowNow = 0;
double SlowClock()
{
    return slowNow += 0.1;
}
double StillClock()
{
    return 0;
}

TEST_F(FrameCostBounds, AFrameSlowBecauseTheMachineIsBusyIsNotCutByTime)
{
    player->frame.clock = &SlowClock;
    player->frame.walkClock = &StillClock;
    Show(Fan(13).c_str());
    ASSERT_FALSE(HasFatalFailure());
    // Each level is drawn where it is defined too: 2^14 - 1 boxes, the board and the bare Shape.
    EXPECT_EQ(player->frame.shapesDrawn, (1 << 14) - 1 + 2);
    DrawAsWindow();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(RedInTheMiddle()) << Text(Pixel(kSize / 2, kSize / 2));
    EXPECT_EQ(log.count("took more than a second"), 0) << log.all();
}

// As many boxes, each Shape written in the file: a frame that draws no Shape more than once is
// never cut by time, however long it takes.
TEST_F(FrameCostBounds, AWorldWhoseFileHoldsItsWorkIsNeverCutByTime)
{
    Show(Grid(20000).c_str(), 3);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(player->frame.shapesDrawn, 20001);
    EXPECT_EQ(log.count("took more than a second"), 0) << log.all();
}

// A world cut at its bound whose kept uses still take more than a second: the time cut comes
// after the bound's and is said too, and what it drew stays.
TEST_F(FrameCostBounds, AWorldCutAtItsBoundIsAlsoCutByTime)
{
    player->world.walkVisitBound = 3000000;
    Show(Fan(15).c_str(), 4);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(log.count("more than 3000000"), 1) << log.all();
    EXPECT_EQ(log.count("took more than a second"), 1) << log.all();
    EXPECT_EQ(player->frame.shapesDrawn, ShapesBeforeTheStop(player) + 2);
    EXPECT_TRUE(RedInTheMiddle()) << Text(Pixel(kSize / 2, kSize / 2));
}

// A mesh of 30 x 30 quads used 2^10 times, far fewer uses than the shapes a frame drew between
// two waits for the driver before: its frame reads the clock by the weight it sends, however
// few the shapes, and ends where its time runs out; the frames after draw the same.
TEST_F(FrameCostBounds, HeavyMeshesUsedManyTimesEndByTimeHoweverFewTheShapes)
{
    std::string mesh = "IndexedFaceSet { solid FALSE coord Coordinate { point [";
    constexpr int kQuads = 30;
    for (int j = 0; j <= kQuads; j++)
        for (int i = 0; i <= kQuads; i++)
            mesh += " " + std::to_string(i * 0.1) + " " + std::to_string(j * 0.1) + " 0,";
    mesh += " ] } coordIndex [";
    for (int j = 0; j < kQuads; j++)
        for (int i = 0; i < kQuads; i++) {
            const int a = j * (kQuads + 1) + i;
            mesh += " " + std::to_string(a) + " " + std::to_string(a + 1) + " " +
                std::to_string(a + kQuads + 2) + " " + std::to_string(a + kQuads + 1) + " -1";
        }
    mesh += " ] }";
    Show(Fan(10, mesh).c_str());
    ASSERT_FALSE(HasFatalFailure());
    const int64_t first = player->frame.shapesDrawn;
    EXPECT_EQ(first, ShapesBeforeTheStop(player) + 2);
    EXPECT_LT(first, 1024);
    EXPECT_EQ(log.count("took more than a second"), 1) << log.all();
    for (int i = 0; i < 2; i++) {
        DrawAsWindow();
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(player->frame.shapesDrawn, first);
    }
    EXPECT_EQ(log.count("took more than a second"), 1) << log.all();
}

namespace {

// A driver that draws what it is sent one shape after another from the timed walk's start, for
// driverPace seconds each unit of weight, while the walk sends forty times as fast and takes no
// processor time: a read of the clock that follows a wait for the driver (a second read before
// the walk's clock is read) finds it done with everything sent.
GPlayer* driven = nullptr;
double driverPace = 0, driverNow = 0;
bool afterWait = false;
double DriverClock()
{
    auto* walk = dynamic_cast<GglRenderTraversal*>(driven->world.runningTraversal);
    const double sent = walk ? double(walk->sentTimed) : 0;
    driverNow = std::max(driverNow, (afterWait ? 1 : 1.0 / 40) * driverPace * sent);
    afterWait = true;
    return driverNow;
}
double DriverWalkClock()
{
    afterWait = false;
    return 0;
}

}  // namespace

// Boxes the driver draws far more slowly than the walk sends them (shapes that cover the window,
// a busy machine): each wait tells the walk the driver's pace, so that it waits again before the
// driver holds much more than an eighth of a second, and the frame ends within about that past
// its three quarters, however slow the driver; the frame after draws the same. Timed by the clock
// alone, the fan was sent whole before its first wait, or that wait held seconds of drawing.
TEST_F(FrameCostBounds, AFrameOfShapesTheDriverDrawsSlowlyEndsNearItsLimit)
{
    player->frame.clock = &DriverClock;
    player->frame.walkClock = &DriverWalkClock;
    driven = player;
    for (double perCheck : {0.04, 0.1, 0.5}) {
        log.warnings.clear();
        driverPace = perCheck / double(GglRenderTraversal::kSentPerCheck);
        driverNow = 0;
        afterWait = false;
        Show(Fan(15).c_str());
        ASSERT_FALSE(HasFatalFailure());
        const int64_t first = player->frame.shapesDrawn;
        // The fan's boxes drawn, without the board and the bare Shape after it.
        const double drawing = driverPace * double(FanBoxWeight(player) * (first - 2));
        EXPECT_GE(drawing, 0.75) << perCheck << " s a check";
        EXPECT_LT(drawing, 0.75 + GglRenderTraversal::kSecondsPerWait + 0.01)
            << perCheck << " s a check";
        EXPECT_EQ(log.count("took more than a second"), 1) << log.all();
        DrawAsWindow();
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(player->frame.shapesDrawn, first) << perCheck << " s a check";
    }
}

namespace {

// levels of two USEs each of a default box of the given size, seen from 3 units away (a box of
// size 2 covers the window) under a moved, turned and scaled parent.
std::string BoxesBeforeTheEye(int levels, const char* size)
{
    std::string world = "#VRML V2.0 utf8\n"
                        "Viewpoint { position 1 2 3 }\n"
                        "Transform { translation 1 2 0 rotation 0 0 1 0.2 scale 1.2 1.2 1.2 "
                        "children [\n"
                        "DEF A0 Shape { appearance Appearance { material Material { } } "
                        "geometry Box { size ";
    world += std::string(size) + " } }\n";
    for (int i = 1; i <= levels; i++)
        world += "DEF A" + std::to_string(i) + " Group { children [ USE A" + std::to_string(i - 1) +
            " USE A" + std::to_string(i - 1) + " ] }\n";
    world += "] }\n";
    return world;
}

}  // namespace

// At the window's 640x480, boxes that cover the window take a frame of about a second, as
// boxes too small to see of the same weighed work do (some forty times longer before): 2^17
// boxes under the bound, and 2^18 cut at half the bound (as 2^19 are at the whole).
TEST(FrameCostBoundsInAWindow, BoxesThatCoverTheWindowAreDrawnInAboutASecond)
{
    HostWindowDouble host;
    MessageLog log;
    const struct {
        int levels;
        int64_t bound;
    } cases[] = {{17, GTraversal::kWalkVisits}, {18, GTraversal::kWalkVisits / 2}};
    for (const auto& c : cases) {
        double seconds[2] = {};
        for (int covering = 0; covering < 2; covering++) {
            log.warnings.clear();
            GPlayer* player = NewHeldPlayer(&host);
            player->world.walkVisitBound = c.bound;
            player->SetRenderDeviceFactory([]() { return new GOpenglDeviceOffscreen(640, 480); });
            tagRECT rect {};
            rect.right = 640;
            rect.bottom = 480;
            ASSERT_EQ(0, player->Initialize(GHostWindow(), &rect, nullptr));
            char folder[] = "/tmp/orvane-player-XXXXXX";
            ASSERT_NE(nullptr, mkdtemp(folder));
            const std::string path = std::string(folder) + "/boxes.wrl";
            std::ofstream(path) << BoxesBeforeTheEye(c.levels,
                                                     covering ? "2 2 2" : "0.001 0.001 0.001");
            ASSERT_EQ(0, player->LoadUrl(path.c_str()));
            // The first frame runs out of time where the boxes cover the window; the later one
            // draws what fitted.
            ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
            player->world.firstFramePending = false;
            const auto start = std::chrono::steady_clock::now();
            ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
            seconds[covering] =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            // Small boxes cost what their count weighs, however long: never cut by time.
            if (!covering)
                EXPECT_EQ(log.count("took more than a second"), 0) << log.all();
            EXPECT_EQ(log.count("The scene's walks would make "),
                      c.bound < GTraversal::kWalkVisits ? 1 : 0)
                << log.all();
            EndHeldPlayer(player);
            std::filesystem::remove_all(folder);
        }
        EXPECT_LT(seconds[1], 3 * seconds[0])
            << "2^" << c.levels << " boxes: " << seconds[1] << " s covering the window, "
            << seconds[0] << " s small";
    }
}

namespace {

long ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

}  // namespace

// A frame that draws 2^17 uses (the bound raised) holds no memory for each: the driver is
// given its commands as they come, not at the frame's end (some 300 bytes a use before).
TEST_F(OffscreenPlayerTest, AFrameHoldsNoMemoryForEachUseItDraws)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers hold freed memory back";
#endif
    player->world.walkVisitBound = int64_t(1) << 40;
    Load(Fan(17).c_str());
    ASSERT_FALSE(HasFatalFailure());
    DrawAsWindow();  // the frame's own buffers made
    const long before = ResidentBytes();
    DrawAsWindow();
    EXPECT_GE(player->frame.shapesDrawn, 1 << 17);
    EXPECT_LT(ResidentBytes() - before, 12L << 20);
}

namespace {

// count Transforms each holding a USE of a box, and a Viewpoint under a moved parent that a
// Script binds at every tick; a Script that moves it under another parent on request.
std::string GridWithBinds(int count)
{
    std::string world = "#VRML V2.0 utf8\n"
                        "Switch { whichChoice -1 choice DEF B Shape { geometry Box { size 0.2 "
                        "0.2 0.2 } } }\n"
                        "DEF Holder Transform { translation 0 0 40 children DEF V Viewpoint { "
                        "position 0 0 10 } }\n"
                        "DEF Other Transform { translation 5 0 40 }\n";
    for (int i = 0; i < count; i++)
        world += "Transform { translation " + std::to_string(i % 100) + " " +
            std::to_string(i / 100) + " 0 children USE B }\n";
    world += "DEF Tick TimeSensor { loop TRUE cycleInterval 1 }\n"
             "DEF Binder Script { eventIn SFTime tick eventOut SFBool bind\n"
             "  url \"javascript: function tick(v) { bind = true; }\" }\n"
             "ROUTE Tick.time TO Binder.tick\n"
             "ROUTE Binder.bind TO V.set_bind\n";
    return world;
}

}  // namespace

// Bound each tick in a grid of 20,000 instances, the Viewpoint is searched for once; moved under
// another parent, it is searched for again and found there.
TEST_F(ManualClockPlayerTest, AViewpointBoundEachTickIsFoundAlongTheLastSearch)
{
    Load(GridWithBinds(20000).c_str());
    ASSERT_FALSE(HasFatalFailure());
    DrawAsWindow();
    auto tick = [&]() {
        clock.now += 1.0 / 60;
        player->OnIdle();
    };
    tick();
    const int64_t once = player->nodeSearchVisits;
    EXPECT_GT(once, 20000);  // a search enters the grid
    for (int i = 0; i < 30; i++)
        tick();
    DrawAsWindow();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(player->nodeSearchVisits, once);  // found along the first search's path
    ExpectNear(Point3<float>(0, 0, 50), player->globalCamera->position, 1e-3f);

    // Moved under the other parent, the path found before no longer holds.
    SnScene* world = player->getWorld();
    SnNode* v = world->getNode(GName("V"));
    auto* holder = dynamic_cast<SnMFNode*>(world->getNode(GName("Holder"))->getField("children"));
    auto* other = dynamic_cast<SnMFNode*>(world->getNode(GName("Other"))->getField("children"));
    ASSERT_TRUE(v && holder && other);
    other->append(v);
    holder->deleteAll();
    tick();
    DrawAsWindow();
    ExpectNear(Point3<float>(5, 0, 50), player->globalCamera->position, 1e-3f);
    EXPECT_GT(player->nodeSearchVisits, once);
}
