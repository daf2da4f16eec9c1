// Cursors through the player: the navigation-mode half of the cursor word by name, cursor kinds
// through the window's player control, cursor files through the host window; and the Browser's
// set_navigationMode event.

#include "player/GPlayer.h"

#include "player/IPlayerControl.h"
#include "scenegraph/SnSFString.h"
#include "support/HostWindowDouble.h"
#include "view/CNavigation.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Calls the player's cursor and navigation mode functions and checks what reaches the two doubles
// behind it. PlayerControlDouble keeps the cursor word and records each cursor kind asked for,
// while the host window double records cursor files and messages. The fixture attaches both before
// each test, and the tests then call the player and read the doubles.
class PlayerControlDouble : public IPlayerControl {
public:
    uint32_t GetCursorModeDW() const override { return word; }
    void SetCursorModeDW(uint32_t value) override { word = value; }
    bool SetCursor(NavCursorMode mode, MESSAGE_TYPE type) override
    {
        kinds.push_back(int(mode));
        types.push_back(int(type));
        // Kinds from 42 up are refused, but they have been recorded by then, so a test can see
        // that the request arrived.
        return int(mode) < cursorCount;
    }
    uint32_t word = 0;
    int cursorCount = 42;
    std::vector<int> kinds;
    std::vector<int> types;
};

class GPlayerCursors : public ::testing::Test {
protected:
    void SetUp() override
    {
        player.SetHostWindow(&host);
        player.SetPlayerControl(&control);
    }
    void TearDown() override
    {
        player.SetPlayerControl(nullptr);
        player.SetHostWindow(nullptr);
    }
    // Both doubles are declared before the player, so they are destroyed after it.
    HostWindowDouble host;
    PlayerControlDouble control;
    GPlayer player;
};

// The mode code sits in the upper 16 bits and the flags in the lower 16: fly is 8, so 0x30004
// becomes 0x80004. Names are matched by case, and an unknown one such as Walk returns false yet
// still clears the code, leaving 0x0004.
TEST_F(GPlayerCursors, ANameReplacesTheModeCodeAndKeepsTheFlags)
{
    const struct {
        uint32_t before;
        const char* name;
        bool known;
        uint32_t after;
    } cases[] = {
        {0x30004, "fly", true, 0x80004},     {0x30004, "Walk", false, 0x0004},
        {0x0018, "beamto", true, 0x200018},  {0x40000, "lookat", false, 0},
        {0x10001, "examine", true, 0x40001}, {0, "slide", true, 0x20000},
        {0xFFFF, "pan", true, 0x10FFFF},     {0x80000, "walk", true, 0x10000},
    };
    for (const auto& c : cases) {
        control.word = c.before;
        EXPECT_EQ(c.known, player.SetCursor(c.name)) << c.name;
        EXPECT_EQ(c.after, control.word) << c.name;
        EXPECT_EQ(c.after, player.GetCursorModeDW()) << c.name;
    }
}

TEST_F(GPlayerCursors, KindsAndFilesGoToTheWindow)
{
    EXPECT_TRUE(player.SetCursor(NavCursorMode(7)));
    EXPECT_FALSE(player.SetCursor(NavCursorMode(42)));
    EXPECT_EQ((std::vector<int> {7, 42}), control.kinds);
    // The caller gives only the kind; the player adds the message type, the same for both calls.
    EXPECT_EQ((std::vector<int> {6, 6}), control.types);
    EXPECT_TRUE(player.DefineCursor(NavCursorMode(4), "hand.cur"));
    EXPECT_TRUE(player.RestoreCursor(NavCursorMode(4)));
    ASSERT_EQ(1u, host.definedCursors.size());
    EXPECT_EQ(4, host.definedCursors[0].first);
    EXPECT_EQ("hand.cur", host.definedCursors[0].second);
    EXPECT_EQ(std::vector<int> {4}, host.restoredCursors);
    EXPECT_FALSE(player.IsWindowless());
}

TEST_F(GPlayerCursors, WithoutAHostWindowNothingChanges)
{
    player.SetHostWindow(nullptr);
    control.word = 0x40004;
    // The control still holds 0x40004, so this 0 is the player's own answer when there is no host
    // window.
    EXPECT_EQ(0u, player.GetCursorModeDW());
    EXPECT_FALSE(player.SetCursor(NavCursorMode(7)));
    EXPECT_FALSE(player.SetCursor("fly"));
    player.SetCursorModeDW(0x80000);
    // The write was dropped before it reached the control.
    EXPECT_EQ(0x40004u, control.word);
    EXPECT_FALSE(player.DefineCursor(NavCursorMode(4), "hand.cur"));
    EXPECT_FALSE(player.RestoreCursor(NavCursorMode(4)));
    EXPECT_TRUE(control.kinds.empty());
}

TEST_F(GPlayerCursors, SetNavigationModeEventSwitchesWithoutAMessage)
{
    SnSFString value;
    value.setValue(GString("orbit"));
    player.set_navigationMode(&value);
    // The event takes orbit as another name for the examine mode.
    EXPECT_EQ(NAV_EXAMINE, player.navigation->getNavigationMode());
    value.setValue(GString("none"));
    player.set_navigationMode(&value);
    // The name none forbids navigation altogether.
    EXPECT_FALSE(player.navigation->GetAllowAnyNavigation());
    EXPECT_TRUE(host.messages.empty());
}

}  // namespace
