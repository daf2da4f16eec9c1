/*
 * Checks the table of navigation cursors: loading it from the resource folder, overriding single
 * kinds and restoring them, and loading from a folder that does not exist. Cursors are compared by
 * pointer, so a restored kind must give back the very object it had before.
 */
#include <wx/filename.h>

#include "WindowTestSupport.h"
#include "app/CCursorList.h"
#include "app/COrvane.h"

namespace {

wxString ResourceFolder()
{
    return wxString::FromUTF8(gfGetBundlePath()) + "/share/orvane";
}

using CCursorListTest = WindowTest;

}  // namespace

TEST_F(CCursorListTest, FortyTwoKindsLoadFromTheResourceFolder)
{
    CCursorList list;
    ASSERT_TRUE(list.Init(ResourceFolder())) << ResourceFolder();
    EXPECT_EQ(list.GetNumCursors(), NavCursor::kCount);
    for (int kind = 0; kind < NavCursor::kCount; ++kind) {
        // These three kinds have no cursor even after a successful load, so callers have to expect
        // null for a valid kind.
        const bool empty = kind == 3 || kind == 37 || kind == 38;
        EXPECT_EQ(list.getCursor(NavCursorMode {kind}) == nullptr, empty) << kind;
    }
    // With 42 kinds the valid range is 0 to 41; one past either end answers null.
    EXPECT_EQ(list.getCursor(NavCursorMode {42}), nullptr);
    EXPECT_EQ(list.getCursor(NavCursorMode {-1}), nullptr);
}

TEST_F(CCursorListTest, OverridesAreUndoneByRestoring)
{
    CCursorList list;
    list.Init(ResourceFolder());
    const wxCursor* walk = list.getCursor(NavCursor::kWalk);
    ASSERT_NE(walk, nullptr);

    EXPECT_TRUE(list.OverrideCursorWithEmptyOne(NavCursor::kWalk));
    EXPECT_NE(list.getCursor(NavCursor::kWalk), walk);
    EXPECT_TRUE(list.RestoreCursor(NavCursor::kWalk));
    EXPECT_EQ(list.getCursor(NavCursor::kWalk), walk);

    // An unreadable file keeps the current cursor.
    EXPECT_FALSE(list.OverrideCursor(NavCursor::kFly, "/nonexistent/fly.png", -1, -1));
    EXPECT_NE(list.getCursor(NavCursor::kFly), nullptr);
    // The same call with a readable file succeeds, so the refusal above came from the file and not
    // from the kind.
    EXPECT_TRUE(list.OverrideCursor(NavCursor::kFly, ResourceFolder() + "/zoom.cur", -1, -1));
    EXPECT_FALSE(list.OverrideCursorWithEmptyOne(NavCursorMode {42}));
    EXPECT_FALSE(list.RestoreCursor(NavCursorMode {42}));

    list.OverrideCursorWithEmptyOne(NavCursor::kExamine);
    // The answer counts kinds, not overrides: only kFly and kExamine are overridden at this point.
    EXPECT_EQ(list.RestoreAllCursors(), NavCursor::kCount);
    EXPECT_EQ(list.getCursor(NavCursor::kWalk), walk);
}

TEST_F(CCursorListTest, MissingFilesLeaveTheirKindsEmpty)
{
    CCursorList list;
    EXPECT_FALSE(list.Init("/nonexistent"));
    EXPECT_EQ(list.GetNumCursors(), NavCursor::kCount);
    EXPECT_EQ(list.getCursor(NavCursor::kWalk), nullptr);
    // The arrow and busy cursors are there without any file, even though Init answered false.
    EXPECT_NE(list.getCursor(NavCursor::kArrow), nullptr);
    EXPECT_NE(list.getCursor(NavCursor::kBusy), nullptr);
}
