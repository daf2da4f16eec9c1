// The player object: its Browser field table, start-up against a render device with the pixel
// format fallbacks, shut-down, and the services it offers its host.

#include "player/GPlayer.h"

#include "app/GHostWindow.h"
#include "base/GReporter.h"
#include "geometry/GShell.h"
#include "media/image/GImage.h"
#include "player/SnScene.h"
#include "render/GCamera.h"
#include "render/GOpenglDeviceOffscreen.h"
#include "render/GRenderState.h"
#include "resources/StreamTestUtil.h"
#include "scenegraph/SnDB.h"
#include "scenegraph/SnFieldEntry.h"
#include "script/SnScript.h"
#include "support/HeldPlayer.h"
#include "support/HostWindowDouble.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// The expected Browser table, name by name in registration order. Two tests compare it as a whole
// with what TableNames reads back, so a field that is added, renamed or moved in the player needs
// the same change here, and an addition or removal also changes the two counts of 70 checked
// below.
const char* const kBrowserFields[] = {"viewpoints",
                                      "boundViewpoint",
                                      "boundViewpointStack",
                                      "boundNavigationInfo",
                                      "boundNavigationInfoStack",
                                      "boundFog",
                                      "boundFogStack",
                                      "boundBackground",
                                      "boundBackgroundStack",
                                      "name",
                                      "version",
                                      "worldUrl",
                                      "overTouchSensors",
                                      "activeTouchSensors",
                                      "activeVisibilitySensors",
                                      "activeZones",
                                      "protoScenes",
                                      "set_navigationMode",
                                      "navigationMode",
                                      "argument",
                                      "sharedZone",
                                      "set_myAvatarNodes",
                                      "set_myAvatarURL",
                                      "set_myAvatarName",
                                      "set_showMyAvatar",
                                      "set_myAvatarGesture",
                                      "myAvatarGesture",
                                      "myAvatarURL",
                                      "boundAvatar",
                                      "myAvatar",
                                      "myAvatarName",
                                      "myAvatarAvatarSize",
                                      "followDolly",
                                      "followOrbit",
                                      "followPan",
                                      "thirdPersonMode",
                                      "time_changed",
                                      "viewpointPosition",
                                      "viewpointOrientation",
                                      "viewpointFieldOfView",
                                      "viewpointPositionThirdPerson",
                                      "viewpointOrientationThirdPerson",
                                      "geoViewpointPositionGDC",
                                      "geoViewpointPositionGCC",
                                      "experimental_navigationFrameTime",
                                      "experimental_navigationFilterS_out",
                                      "experimental_navigationFilterD_out",
                                      "experimental_navigationFilterS_in",
                                      "experimental_navigationFilterD_in",
                                      "experimental_filterNavigation",
                                      "windowSize",
                                      "windowAspect",
                                      "renderSize",
                                      "isRendering",
                                      "event",
                                      "eventMask",
                                      "foreground",
                                      "ifNotLoadedTexture",
                                      "ui",
                                      "isNavigating",
                                      "beginFrame",
                                      "endFrame",
                                      "onLoad",
                                      "onUnload",
                                      "onResourcesLoaded",
                                      "isMoving",
                                      "isColliding",
                                      "isFlying",
                                      "groundContact",
                                      "globalGeoSphere"};

std::vector<std::string> TableNames(const GPlayer& player)
{
    // Walks the table by index, so the result keeps the table's order and a plain vector
    // comparison catches a swapped pair as well as a missing name.
    std::vector<std::string> names;
    SnFieldData* table = player.getFieldData();
    for (int i = 0; i < table->getNumFields(); i++)
        names.push_back(table->getEntry(i)->name.getString());
    return names;
}

// The three arguments of a pixel format request that the fallback tests look at; the other four
// pass through unrecorded.
struct Format {
    int depth, alpha, stencil;
};

// An offscreen device that records the pixel formats it was asked for; the record outlives
// the device, which a failed start-up deletes.
class RecordingDevice : public GOpenglDeviceOffscreen {
public:
    // The member is a reference bound to the caller's vector, so that vector has to live longer
    // than the device. Here it belongs to the fixture, which ends the player in TearDown, before
    // its own members go.
    explicit RecordingDevice(std::vector<Format>& asked)
        : GOpenglDeviceOffscreen(300, 300), asked(asked)
    {
    }
    int SetDefaultPixelFormat(bool software, bool doubleBuffer, bool stereo, int depth, int alpha,
                              int stencil, bool accelerated) override
    {
        // Recorded before the base class decides, so a refused request is counted too. The
        // fallback tests rely on this: one refusal and one success leave two entries.
        asked.push_back({depth, alpha, stencil});
        // The real offscreen device gives the verdict, so the refusals the tests provoke are its
        // own and not simulated here.
        return GOpenglDeviceOffscreen::SetDefaultPixelFormat(software, doubleBuffer, stereo, depth,
                                                             alpha, stencil, accelerated);
    }
    std::vector<Format>& asked;
};

// The threads of this process, by id.
std::set<std::string> ThreadIds()
{
    // On Linux /proc/self/task holds one directory per thread, named by its id; skipping names
    // that start with a dot drops "." and "..". If the directory cannot be opened the set comes
    // back empty.
    std::set<std::string> ids;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(tasks))
            if (entry->d_name[0] != '.')
                ids.insert(entry->d_name);
        closedir(tasks);
    }
    return ids;
}

// The threads of now that were not in before.
std::set<std::string> NewThreads(const std::set<std::string>& before)
{
    // The difference goes one way only: a thread that was in before and has since ended is not
    // reported, so unrelated threads going away cannot disturb the result.
    std::set<std::string> added;
    for (const std::string& id : ThreadIds())
        if (!before.count(id))
            added.insert(id);
    return added;
}

// Gives each test a player that has a host double and a recording device factory but is not
// initialized yet. Host profile values, hints and player options can therefore be set before the
// test calls Initialize itself.
class GPlayerStartup : public ::testing::Test {
protected:
    void SetUp() override
    {
        player = NewHeldPlayer(&host);
        player->SetRenderDeviceFactory([this]() {
            // Emptied each time a device is made, so asked[0] is the first request of the latest
            // start-up even when a test starts the player twice. It also means the two entries of
            // a fallback come from one device asked twice: a second device would have wiped the
            // first entry.
            asked.clear();
            return new RecordingDevice(asked);
        });
    }
    void TearDown() override { EndHeldPlayer(player); }

    // Declared in the fixture so that it is still there when TearDown ends the player that points
    // to it.
    HostWindowDouble host;
    GPlayer* player = nullptr;
    std::vector<Format> asked;
};

}  // namespace

// The table is shared by all players while the field values belong to each one. The test builds a
// second player beside the first and checks both halves of that.
TEST(GPlayerObject, FieldTableIsRegisteredOnceInItsOrder)
{
    const std::vector<std::string> expected(std::begin(kBrowserFields), std::end(kBrowserFields));
    ASSERT_EQ(70u, expected.size());
    GPlayer first;
    SnFieldData* table = first.getFieldData();
    EXPECT_EQ(expected, TableNames(first));
    int eventIns = 0;
    // A null from getField is counted as an input without a stored value: 6 of the 70 entries,
    // which leaves 64 that a player can hand out.
    for (int i = 0; i < table->getNumFields(); i++)
        if (!first.getField(i))
            ++eventIns;
    // The navigation filter's two inputs keep their values: the navigation reads them back.
    EXPECT_EQ(6, eventIns);

    // The second constructor has to find the table ready and leave it alone. If it registered the
    // fields again, the pointer would differ or the count would grow beyond 70.
    GPlayer second;
    EXPECT_EQ(table, second.getFieldData());
    EXPECT_EQ(70, table->getNumFields());
    // Ownership is checked on the member directly and through the index in the shared table, since
    // the table must lead to the fields of the player it is asked on. The last check shows that
    // building the second player did not take over the first one's fields.
    EXPECT_EQ(&second, second.time_changed.getOwner());
    EXPECT_EQ(&second, second.getField(table->getFieldIndex("worldUrl"))->getOwner());
    EXPECT_EQ(&first, first.time_changed.getOwner());
}

TEST(GPlayerObject, TermClassLetsTheNextPlayerBuildTheTableAgain)
{
    // Drops the shared table, leaving the static pointer null. The constructor below has to notice
    // that and register everything again, in the same order as the first time.
    GPlayer::termClass();
    EXPECT_EQ(nullptr, GPlayer::fieldData);
    GPlayer player;
    ASSERT_NE(nullptr, GPlayer::fieldData);
    EXPECT_EQ(std::vector<std::string>(std::begin(kBrowserFields), std::end(kBrowserFields)),
              TableNames(player));
}

TEST(GPlayerObject, DefaultsAndIdentity)
{
    // Not initialized on purpose: these are the values the constructor alone leaves, which is why
    // there is no render device and no resource manager yet.
    GPlayer player;
    EXPECT_EQ(&player, player.getBrowser());
    // The cast selects SnNode's getName, which gives the node's name. GPlayer has a getName of its
    // own that hides it and returns the value of the name field, as the renaming further down
    // shows.
    EXPECT_STREQ("Browser", static_cast<SnNode&>(player).getName().getString());
    EXPECT_STREQ("Pellir3D", player.getName());
    EXPECT_STREQ("7.218", player.getVersion());
    EXPECT_STREQ("NONE", player.navigationMode.getValue().getString());
    EXPECT_EQ(-1, player.time_changed.getValue());
    EXPECT_EQ(-1, player.onLoad.getValue());
    EXPECT_EQ(Point3<float>(0, 0.3f, -3), player.followDolly.getValue());
    EXPECT_EQ(Point3<float>(0, -0.1f, 0), player.followPan.getValue());
    EXPECT_EQ(1, player.thirdPersonMode.getValue());
    EXPECT_EQ(1.0, player.timeRate);
    EXPECT_TRUE(player.realTimeClock);
    EXPECT_EQ(nullptr, player.renderDevice);
    EXPECT_EQ(nullptr, player.GetResourceManager());

    player.name.setValue(GString("Renamed"));
    EXPECT_STREQ("Renamed", player.getName());

    // The experimental inputs are accepted and change nothing.
    SnMFFloat values;
    values.makeRoom(1, true);
    values.set1(0, 1.5f);
    // The event goes in by table index, as a route would send it. The lookup is checked before the
    // index is narrowed to short, because a name that is not found would otherwise be sent on as a
    // negative index.
    const int index = player.getFieldData()->getFieldIndex("experimental_navigationFilterS_in");
    ASSERT_GE(index, 0);
    SnNode::sendEventIn(&values, &player, short(index));
    EXPECT_EQ(0, player.experimental_navigationFilterS_out.getNum());
}

// The plain start: no rectangle and no hints. A single recorded request, 24 depth bits without
// alpha or stencil, shows that the first format was accepted and no fallback ran.
TEST_F(GPlayerStartup, InitializeOnTheOffscreenDeviceWithTheDefaultSize)
{
    ASSERT_EQ(0, player->Initialize(GHostWindow(), nullptr, nullptr));
    EXPECT_EQ(2, player->renderDeviceType);
    ASSERT_NE(nullptr, player->renderDevice);
    ASSERT_NE(nullptr, player->renderState);
    EXPECT_EQ(player, player->renderDevice->GetDeviceCallback());
    ASSERT_EQ(1u, asked.size());
    EXPECT_EQ(24, asked[0].depth);
    EXPECT_EQ(0, asked[0].alpha);
    EXPECT_EQ(0, asked[0].stencil);
    // The device is built 300 by 300 and no rectangle says otherwise, so the window size field,
    // the render state and the camera have to agree on it: 300 / 300 gives the aspect of 1.
    EXPECT_EQ(Point2d<float>(300, 300), player->windowSize.getValue());
    EXPECT_EQ(300, player->renderState->windowWidth);
    EXPECT_DOUBLE_EQ(1.0, player->viewCamera->aspect);
    EXPECT_NE(nullptr, player->defaultAppearance.getValue());
    EXPECT_NE(nullptr, player->defaultMaterial.getValue());
    EXPECT_NE(nullptr, player->GetResourceManager());
    EXPECT_FALSE(player->myAvatarURL.getValue().isEmpty());
    // Compares the last ten characters, the length of "avatar.wrl", so the folder in front may be
    // anything. A path of 30 characters is compared from position 20. One shorter than ten would
    // wrap the start position and make compare throw.
    EXPECT_EQ(0,
              std::string(player->myAvatarURL.getValue().getString())
                  .compare(std::string(player->myAvatarURL.getValue().getString()).size() - 10, 10,
                           "avatar.wrl"));
}

TEST_F(GPlayerStartup, RectangleGivesTheWindowSize)
{
    tagRECT rect;
    rect.right = 320;
    rect.bottom = 240;
    ASSERT_EQ(0, player->Initialize(GHostWindow(), &rect, nullptr));
    EXPECT_EQ(Point2d<float>(320, 240), player->windowSize.getValue());
    // The match is to double precision: 320 / 240 rounded to float, about 1.3333334, would fail
    // here.
    EXPECT_DOUBLE_EQ(320.0 / 240.0, player->viewCamera->aspect);
}

TEST_F(GPlayerStartup, RefusedPixelFormatFallsBackToDepth16)
{
    // No offscreen buffer has 32 depth bits together with a stencil.
    GDriverHints hints;
    hints.depthBits = 32;
    hints.stencilBits = 8;
    hints.alphaBits = 8;
    ASSERT_EQ(0, player->Initialize(GHostWindow(), nullptr, &hints));
    // The retry is a set format, not the wish made smaller step by step: depth goes from 32
    // straight to 16 and alpha from 8 to 0, while the 8 stencil bits asked for are kept.
    ASSERT_EQ(2u, asked.size());
    EXPECT_EQ(32, asked[0].depth);
    EXPECT_EQ(16, asked[1].depth);
    EXPECT_EQ(0, asked[1].alpha);
    EXPECT_EQ(8, asked[1].stencil);
    // A lower bound, since a driver may grant more depth bits than it was asked for.
    EXPECT_GE(player->renderDevice->GetZBits(), 16);
}

TEST_F(GPlayerStartup, FormatRefusedTwiceFailsAndTermIsSafe)
{
    GDriverHints hints;
    // The fallback lowers depth and alpha but keeps the stencil wish, so a stencil no buffer
    // offers makes the second request fail as well. Two entries and a result of -1 show that there
    // is no third attempt.
    hints.stencilBits = 64;
    EXPECT_EQ(-1, player->Initialize(GHostWindow(), nullptr, &hints));
    EXPECT_EQ(2u, asked.size());
    // After a failed start the player is back where it was before: device, render state and
    // resource manager are null and the device type is 0. Term and ReleaseDeviceObjects then have
    // to cope with having nothing to release.
    EXPECT_EQ(nullptr, player->renderDevice);
    EXPECT_EQ(nullptr, player->renderState);
    EXPECT_EQ(0, player->renderDeviceType);
    EXPECT_EQ(nullptr, player->GetResourceManager());
    player->Term();
    player->ReleaseDeviceObjects();
    EXPECT_EQ(nullptr, player->GetResourceManager());
}

TEST_F(GPlayerStartup, DeviceWithoutContextFails)
{
    // Replaces the fixture's factory with one that yields no device at all. Initialize has to
    // report -1 without touching the null pointer and without leaving a device type behind.
    player->SetRenderDeviceFactory([]() -> GOpenglDevice* { return nullptr; });
    EXPECT_EQ(-1, player->Initialize(GHostWindow(), nullptr, nullptr));
    EXPECT_EQ(0, player->renderDeviceType);
}

TEST_F(GPlayerStartup, ProfileDepthRaisesTheWishButNeverLowersIt)
{
    // The larger of profile and hint wins. A profile of 16 against a hint of 24 asks for 24; a
    // profile of 32 against the same hint asks for 32.
    host.ints["OpenGL.zdepth"] = 16;
    GDriverHints hints;
    hints.depthBits = 24;
    ASSERT_EQ(0, player->Initialize(GHostWindow(), nullptr, &hints));
    EXPECT_EQ(24, asked[0].depth);
    // The same player is started again, so the first device has to go before the next Initialize
    // reads the changed profile.
    player->Term();

    host.ints["OpenGL.zdepth"] = 32;
    ASSERT_EQ(0, player->Initialize(GHostWindow(), nullptr, &hints));
    EXPECT_EQ(32, asked[0].depth);
}

TEST_F(GPlayerStartup, TheDeviceProfileKeysApplyOnceTheRenderStateRuns)
{
    // The values must be in the host before Initialize, which reads them while starting. The keys
    // are plain strings that have to match the player's letter for letter,
    // "Performance.visbilityFactor" included; a key spelled differently on one side would simply
    // not be found.
    host.ints["General.stereoProjectionMode"] = 1;
    host.ints["OpenGL.localViewer"] = 0;
    host.ints["OpenGL.normalize"] = 1;
    host.ints["OpenGL.dither"] = 1;
    host.reals["OpenGL.lightScale"] = 0.5;
    host.reals["General.stereoSeparation"] = 0.08;
    host.reals["Performance.visbilityFactor"] = 2;
    ASSERT_EQ(0, player->Initialize(GHostWindow(), nullptr, nullptr));
    EXPECT_EQ(1, player->renderState->stereoProjectionMode);
    EXPECT_FALSE(player->renderState->localViewer);
    EXPECT_TRUE(player->renderState->normalizeNormals);
    EXPECT_TRUE(player->renderState->dither);
    EXPECT_TRUE(player->dithering);
    EXPECT_FLOAT_EQ(0.5f, player->lightScale);
    // The light scale is held twice, by the player and by the render state, and the start has to
    // bring the profile value to both. Dithering is checked in both places for the same reason.
    EXPECT_FLOAT_EQ(0.5f, player->renderState->lightScale);
    EXPECT_FLOAT_EQ(0.08f, player->stereoSeparation);
    EXPECT_FLOAT_EQ(2.0f, player->lodScale);
    // This device has no stereo buffers: the start is mono.
    EXPECT_EQ(0, player->stereoMode);
    EXPECT_FALSE(player->stereo);
    EXPECT_EQ(6, player->renderMode);
}

TEST_F(GPlayerStartup, TexturesAreLimitedByTheOptionAndByTheDevice)
{
    ASSERT_EQ(0, player->Initialize(GHostWindow(), nullptr, nullptr));
    int deviceWidth = 0, deviceHeight = 0, w = 0, h = 0;
    player->renderState->GetTextureMaxSize(deviceWidth, deviceHeight);
    ASSERT_GT(deviceWidth, 0);
    player->renderState->GetTextureCurrentMaxSize(w, h);
    EXPECT_EQ(std::min(2048, deviceWidth), w);
    EXPECT_EQ(std::min(2048, deviceHeight), h);

    // A device that takes less than the option allows keeps to its own maximum.
    GImageReadOptions* parameters = player->renderState->GetTextureParameters();
    ASSERT_NE(nullptr, parameters);
    // Overwrites the maxima the real device reported, so the clamping can be tested with known and
    // unequal sides whatever the driver offers.
    parameters->deviceMaxWidth = 512;
    parameters->deviceMaxHeight = 256;
    // A limit of 12 lies above both sides, so the device's 512 by 256 stands; each axis is clamped
    // on its own.
    player->SetMaxUserTextureSize(12);
    player->renderState->GetTextureCurrentMaxSize(w, h);
    EXPECT_EQ(512, w);
    EXPECT_EQ(256, h);
    // The argument is not the plain power of two: 9 gives a limit of 256, which is 2 to the 8th.
    // The width drops from 512 to 256, and the height, already 256, stays.
    player->SetMaxUserTextureSize(9);
    player->renderState->GetTextureCurrentMaxSize(w, h);
    EXPECT_EQ(256, w);
    EXPECT_EQ(256, h);
    player->Term();

    // No limit of the player's: start-up leaves the render state's own.
    player->maxTextureSizeExponent = 0;
    // A new start makes a new render state, so the maxima overwritten above are gone and the width
    // is compared with the one read from the device at the beginning.
    ASSERT_EQ(0, player->Initialize(GHostWindow(), nullptr, nullptr));
    player->renderState->GetTextureCurrentMaxSize(w, h);
    EXPECT_EQ(deviceWidth, w);
}

TEST_F(GPlayerStartup, StartUpFitsTheUnitSquareAndMakesTheDefaultNodes)
{
    // Moved away first, so that the position checked below can only come from Initialize and not
    // from the constructor's defaults.
    player->viewCamera->position = Point3<float>(5, 5, 5);
    ASSERT_EQ(0, player->Initialize(GHostWindow(), nullptr, nullptr));
    const GCamera& camera = *player->viewCamera;
    // A view 2 wide and 2 high around a target at the origin covers -1 to 1 on both axes, the same
    // extent as the default box checked further down.
    EXPECT_DOUBLE_EQ(2.0, camera.width);
    EXPECT_DOUBLE_EQ(2.0, camera.height);
    EXPECT_EQ(Point3<float>(0, 0, 2), camera.position);
    EXPECT_EQ(Point3<float>(0, 0, 0), camera.target);
    EXPECT_EQ(camera.position, player->globalCamera->position);
    for (SnSFNode* node : {&player->defaultAppearance, &player->defaultMaterial,
                           &player->defaultLineProperties, &player->defaultBox})
        EXPECT_NE(nullptr, node->getValue());
    auto* box = dynamic_cast<GShell*>(player->defaultBox.getValue());
    ASSERT_NE(nullptr, box);
    BBox3<float> bounds;
    box->ComputeBBox(bounds);
    EXPECT_EQ(Point3<float>(-1, -1, -1), bounds.min);
    EXPECT_EQ(Point3<float>(1, 1, 1), bounds.max);
    // Vertices and normals are never drawn as points of their own.
    EXPECT_FALSE(player->renderState->vertices.flags & RenderFlags::DRAW);
    EXPECT_FALSE(player->renderState->normals.flags & RenderFlags::DRAW);
    // Where the driver builds mip-maps, textures are filtered with them.
    EXPECT_TRUE(player->smooth);
    EXPECT_EQ(player->renderState->hasAutoMipMap, player->mipmap);
}

TEST_F(GPlayerStartup, TermJoinsTheLoaderPool)
{
    // A first start-up lets the OpenGL driver make the threads it keeps.
    ASSERT_EQ(0, player->Initialize(GHostWindow(), nullptr, nullptr));
    player->Term();
    // Compared by id: a thread an earlier test left ending may go meanwhile.
    const std::set<std::string> before = ThreadIds();
    ASSERT_EQ(0, player->Initialize(GHostWindow(), nullptr, nullptr));
    // Shows that a start really creates threads that ThreadIds can see. Without this the check
    // after Term would also pass if no pool had been made.
    EXPECT_FALSE(NewThreads(before).empty());
    player->Term();
    // Checked straight after Term with no waiting, so Term has to join its workers; telling them
    // to stop and returning at once could leave some of them in the list.
    EXPECT_TRUE(NewThreads(before).empty());
    EXPECT_EQ(nullptr, player->renderDevice);
    EXPECT_EQ(nullptr, player->renderState);
    EXPECT_EQ(nullptr, player->GetResourceManager());
    // A second shut-down finds nothing to do.
    player->Term();
}

TEST(GPlayerHost, ServicesGoToTheHostWindow)
{
    GPlayer player;
    HostWindowDouble host;
    GReporter console;
    host.reporter = &console;
    // With no host the player answers with the process's current reporter; once a host is set, the
    // host's own reporter takes over.
    EXPECT_EQ(GReporter::current, player.GetReporter());
    player.SetHostWindow(&host);
    EXPECT_EQ(&console, player.GetReporter());
    EXPECT_EQ(0, player.Redraw());
    EXPECT_EQ(1, host.redraws);
    player.Message("status", 1);
    player.Print("line");
    EXPECT_EQ(std::vector<std::string> {"status"}, host.messages);
    EXPECT_EQ(std::vector<std::string> {"line"}, host.printed);
    // Besides preparing the next checks this detaches a host that was declared after the player
    // and is therefore destroyed before it, so the player's destructor does not meet a dead
    // pointer.
    player.SetHostWindow(nullptr);
    // Without a host window nothing is sent and nothing fails.
    player.Message("lost", 1);
    EXPECT_EQ(0, player.Redraw());
    EXPECT_EQ(1u, host.messages.size());
}

TEST(GPlayerHost, TheHostsReporterStopsBeingCurrentWhenTheHostGoes)
{
    // The tick makes the host's reporter the process's current one; a reporter that outlives
    // neither its host nor the player must not stay behind for later code to call.
    GReporter* saved = GReporter::current;
    // The current reporter is shared by the whole process. It is cleared here so that the tick's
    // change shows, and the saved one is put back at the end for the tests that follow.
    GReporter::current = nullptr;
    GReporter console;
    HostWindowDouble host;
    host.reporter = &console;
    {
        GPlayer player;
        player.SetHostWindow(&host);
        player.SetTheTime(1.0);
        EXPECT_EQ(&console, GReporter::current);
        // Two ways for the host to go are tried in turn: being detached here, and Term with the
        // host still attached below. Each is preceded by a tick, since that is what makes the
        // host's reporter current.
        player.SetHostWindow(nullptr);
        EXPECT_EQ(nullptr, GReporter::current);
        player.SetHostWindow(&host);
        player.SetTheTime(2.0);
        EXPECT_EQ(&console, GReporter::current);
        player.Term();
        EXPECT_EQ(nullptr, GReporter::current);
    }
    // A reporter the host application set itself is left alone.
    GReporter other;
    GReporter::current = &other;
    {
        // This player never had a host, so Term may not clear the current reporter: it gives up
        // only one that came from its own host.
        GPlayer player;
        player.Term();
    }
    EXPECT_EQ(&other, GReporter::current);
    GReporter::current = saved;
}

TEST(GPlayerHost, ConsoleWithoutHostGoesToTheCurrentReporter)
{
    class ConsoleReporter : public GReporter {
    public:
        // Records the last request, so the test can see that ShowConsole and IsConsoleShown both
        // end at the current reporter when no host is set.
        void Show(bool on, bool) override { shown = on; }
        bool IsShown() override { return shown; }
        bool shown = false;
    } console;
    GReporter* saved = GReporter::current;
    GReporter::current = &console;
    GPlayer player;
    player.ShowConsole(true, false);
    EXPECT_TRUE(console.shown);
    EXPECT_TRUE(player.IsConsoleShown());
    // The reporter lives on this test's stack, so the global must stop pointing to it before the
    // test returns. The checks above are EXPECT and not ASSERT because a failed ASSERT would
    // return before this line.
    GReporter::current = saved;
}

TEST(GPlayerHost, SoundAndFullScreenSwitches)
{
    GPlayer player;
    HostWindowDouble host;
    player.SetHostWindow(&host);
    EXPECT_FALSE(player.SetUseSound(false));
    EXPECT_EQ(0, player.soundMode);
    EXPECT_EQ(nullptr, player.GetSoundDevice());
    // Switching sound off does not use up the pending device set-up; it stays due for when sound
    // is wanted.
    EXPECT_TRUE(player.soundInitPending);

    EXPECT_TRUE(player.SetUseSound(true));
    EXPECT_EQ(2, player.soundMode);
    // One redraw in total for both switches, off and on.
    EXPECT_EQ(1, host.redraws);

    // Two toggles cancel out, so the window double ends in the state it began with.
    player.ToggleFullScreen();
    player.ToggleFullScreen();
    EXPECT_FALSE(player.GetFullScreen());
    EXPECT_TRUE(player.SetEditMode(true));
    EXPECT_TRUE(player.editMode);
    player.ReleaseDeviceObjects();
    // The host was declared after the player and is destroyed first, so it is detached while both
    // still exist.
    player.SetHostWindow(nullptr);
}

TEST(GPlayerHost, ScriptPermissionFollowsTheOrigin)
{
    // The level depends on the scheme alone. A file URL, an absolute path and a relative path
    // without any scheme get full permission; network schemes, in either letter case, and data
    // URLs get none. An empty or null address has no known origin and gets none either.
    struct Case {
        const char* url;
        int level;
    } cases[] = {
        {"file:///home/user/world/script.js", kScriptPermissionFull},
        {"/home/user/world/script.js", kScriptPermissionFull},
        {"scripts/move.js", kScriptPermissionFull},
        {"http://example.com/move.js", kScriptPermissionNone},
        {"https://example.com/move.js", kScriptPermissionNone},
        {"HTTP://example.com/move.js", kScriptPermissionNone},
        {"ftp://example.com/move.js", kScriptPermissionNone},
        {"data:text/plain,function initialize() {}", kScriptPermissionNone},
        {"", kScriptPermissionNone},
        {nullptr, kScriptPermissionNone},
    };
    GPlayer player;
    for (const Case& c : cases) {
        auto* script = new SnScript;
        // The test holds its own reference, so the script outlives the call whatever references
        // are taken and dropped inside it, and the Release below frees it. Each case gets a new
        // script, so no level carries over from the one before.
        script->AddRef();
        player.GetScriptPermissions(script, c.url);
        // A null address is replaced in the message because streaming a null char pointer is
        // undefined.
        EXPECT_EQ(c.level, script->permissionLevel) << (c.url ? c.url : "(null)");
        script->Release();
    }
}

TEST_F(GPlayerStartup, DeviceEventsReachThePlayer)
{
    ASSERT_EQ(0, player->Initialize(GHostWindow(), nullptr, nullptr));
    GRenderDeviceCallback* callback = player->renderDevice->GetDeviceCallback();
    ASSERT_EQ(player, callback);
    // Cleared first, since a start may have set it already; only then does a true value prove that
    // the event arrived.
    player->renderReset = false;
    callback->OnDeviceCreated(player->renderDevice);
    EXPECT_TRUE(player->renderReset);

    // A restored device gets new default nodes and the camera back.
    SnNode* appearance = player->defaultAppearance.getValue();
    ASSERT_NE(nullptr, appearance);
    // Keeps the old node alive across the restore. If it were freed, the new node could be
    // allocated at the same address and the comparison of pointers below would fail by chance. The
    // Ref does the same for the box and lets go by itself.
    appearance->AddRef();
    Ref<SnNode> box = player->defaultBox.getValue();
    ASSERT_NE(nullptr, box.get());
    callback->OnDeviceLost(player->renderDevice);
    callback->OnDeviceRestored(player->renderDevice);
    EXPECT_NE(nullptr, player->defaultAppearance.getValue());
    EXPECT_NE(appearance, player->defaultAppearance.getValue());
    EXPECT_NE(nullptr, player->defaultBox.getValue());
    EXPECT_NE(box.get(), player->defaultBox.getValue());
    appearance->Release();
    // The remaining events need only return without harm; entering and leaving full screen
    // together must end with it off.
    callback->OnDeviceReset(player->renderDevice);
    callback->OnDeviceDestroy(player->renderDevice);
    callback->OnEnterFullscreen(player->renderDevice);
    callback->OnLeaveFullscreen(player->renderDevice);
    EXPECT_FALSE(player->GetFullScreen());
}

TEST_F(GPlayerStartup, WorldsInstallOnAStartedPlayer)
{
    ASSERT_EQ(0, player->Initialize(GHostWindow(), nullptr, nullptr));
    TempDir folder;
    WriteFile(folder / "a.wrl", "#VRML V2.0 utf8\nDEF A Group { }\n");
    // A PNG signature followed by 32 zero bytes: enough to be taken for an image, though no
    // picture can be decoded from it. The test needs only that the load returns 0 and the world
    // for a flat image is installed.
    WriteFile(folder / "flat.png", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(32, '\0'));
    // Set against what the world needs, so the checks after the load show that installing a world
    // resets the render state and does not just inherit it.
    player->renderState->alphaTest = true;
    ASSERT_EQ(0, player->LoadUrl((folder / "a.wrl").c_str()));
    EXPECT_FALSE(player->renderState->alphaTest);
    EXPECT_TRUE(player->renderState->depthTest);
    EXPECT_TRUE(player->renderState->normalizeNormals);
    EXPECT_GT(host.redraws, 0);

    // A flat image is drawn without depth test or depth writes. Loading the first world again
    // afterwards shows that the depth test comes back and does not stay off from the world before.
    ASSERT_EQ(0, player->LoadUrl((folder / "flat.png").c_str()));
    EXPECT_FALSE(player->renderState->depthTest);
    EXPECT_FALSE(player->renderState->depthWrite);
    ASSERT_EQ(0, player->LoadUrl((folder / "a.wrl").c_str()));
    EXPECT_TRUE(player->renderState->depthTest);
    player->Term();
    EXPECT_EQ(nullptr, player->getWorld());
}
