#include <gtest/gtest.h>

#include "app/GPlayerControl.h"

namespace {

constexpr int kKeeps = -1;  // the word keeps the current cursor

struct WordCase {
    uint32_t word;
    bool classic;
    int kind;
};

}  // namespace

TEST(GPlayerControl, CursorWordTable)
{
    const WordCase cases[] = {
        {0x00000001, true, 1},  // collision wins whatever the navigation mode
        {0x00080001, true, 1},  //
        {0x00080000, true, 8},  // fly
        {0x08000000, true, 0},  // a mode bit outside the table: the arrow
        {0x00000018, true, kKeeps}, {0x00010018, true, kKeeps},
        {0x00000008, true, 21},  // over an anchor or sensor
        {0x00010004, false, 2},  // game style hides the cursor
        {0x00010004, true, 4},   // classic style shows the mode's cursor
        {0x00010000, true, 4},      {0x00020000, true, 5},
        {0x00040000, true, 7},      {0x00100000, true, 9},
        {0x00200000, true, 18},     {0x00400000, true, 19},
        {0x00800000, true, 12},     {0x01000000, true, 16},
        {0x02000000, true, 17},     {0x04000000, true, 20},
        {0x00030000, true, 0},
    };
    for (const WordCase& c : cases) {
        NavCursorMode kind = NavCursor::kArrow;
        const bool changes = GPlayerControl::CursorKindOfWord(c.word, c.classic, kind);
        if (c.kind == kKeeps) {
            EXPECT_FALSE(changes) << std::hex << c.word;
        } else {
            EXPECT_TRUE(changes) << std::hex << c.word;
            EXPECT_EQ(kind, c.kind) << std::hex << c.word;
        }
    }
}

TEST(GPlayerControl, WordThatKeepsTheCursorIsStoredAndChangesNoKind)
{
    GPlayerControl control;
    control.SetCursorModeDW(0x00080000);
    EXPECT_EQ(control.mRequestedMode, NavCursor::kFly);
    EXPECT_EQ(control.mAppliedMode, NavCursor::kFly);
    control.SetCursorModeDW(0x18);
    EXPECT_EQ(control.GetCursorModeDW(), 0x18u);
    EXPECT_EQ(control.mRequestedMode, NavCursor::kFly);
    EXPECT_EQ(control.mAppliedMode, NavCursor::kFly);
}

TEST(GPlayerControl, HiddenCursorRecordsTheRequestAndUnhidingAppliesIt)
{
    GPlayerControl control;
    control.HideCursor(true);
    EXPECT_EQ(control.mAppliedMode, NavCursor::kNone);
    control.SetCursorMode(NavCursor::kExamine, false);
    EXPECT_EQ(control.mRequestedMode, NavCursor::kExamine);
    EXPECT_EQ(control.mAppliedMode, NavCursor::kNone);
    control.HideCursor(false);
    EXPECT_EQ(control.mAppliedMode, NavCursor::kExamine);
}

TEST(GPlayerControl, WithoutAHostEveryKindIsAccepted)
{
    GPlayerControl control;
    EXPECT_TRUE(control.SetCursor(NavCursorMode {500}, MESSAGE_TYPE {6}));
    EXPECT_EQ(control.mMessageType, 6);
    // Asking again for the kind in force changes nothing; -1 means that kind.
    control.SetCursorMode(NavCursorMode {-1}, false);
    EXPECT_EQ(control.mAppliedMode, 500);
}
