/*
 * Turns cursor requests into calls on the host window. A packed word is first reduced to a cursor
 * kind, then SetCursorMode records the request and decides what is shown. The host and the
 * navigation state are reached through the player in mpGlobals; without a host, modes are only
 * stored.
 */
#include "app/GPlayerControl.h"

#include "app/COrvaneGlobals.h"
#include "player/GViewController.h"
#include "view/CNavigation.h"

namespace {

// Navigation-mode bits of the word's high half and the cursor each shows, searched in order.
struct ModeCursor {
    uint32_t modeBit;
    NavCursorMode kind;
};
constexpr ModeCursor kModeCursors[] = {
    {0x0001, NavCursor::kWalk},   {0x0002, NavCursor::kSlide},   {0x0004, NavCursor::kExamine},
    {0x0008, NavCursor::kFly},    {0x0010, NavCursor::kPan},     {0x0020, NavCursor::kJumpTo},
    {0x0040, NavCursor::kFollow}, {0x0080, NavCursor::kZoom},    {0x0100, NavCursor::kMove},
    {0x0200, NavCursor::kGame},   {0x0400, NavCursor::kUnknown},
};

NavCursorMode KindOfNavigationMode(uint32_t word)
{
    // The high half must equal a table entry exactly: 0x00040000 gives 0x0004 and kExamine, while
    // two bits at once, such as 0x0003, match nothing and give the arrow.
    const uint32_t mode = word >> 16;
    for (const ModeCursor& entry : kModeCursors)
        if (entry.modeBit == mode)
            return entry.kind;
    return NavCursor::kArrow;
}

}  // namespace

// The order of the tests sets the priority, with collision first. For 0x00080004 the classic style
// shows kFly and game mode shows no cursor. For 0x0018 it answers false and leaves kind unwritten.
bool GPlayerControl::CursorKindOfWord(uint32_t word, bool classicNavigation, NavCursorMode& kind)
{
    if (word & kFlagCollision)
        kind = NavCursor::kCollision;
    else if ((word & kFlagNoCursor) && !classicNavigation)
        kind = NavCursor::kNone;
    else if (word & kFlagNoCursor)
        kind = KindOfNavigationMode(word);
    else if ((word & kFlagOverSensor) && (word & kFlagOverSensorKeep))
        return false;
    else if (word & kFlagOverSensor)
        kind = NavCursor::kAnchor;
    else
        kind = KindOfNavigationMode(word);
    return true;
}

IHostWindow* GPlayerControl::mfHostWindow() const
{
    if (!mpGlobals || !mpGlobals->mpPlayer)
        return nullptr;
    return mpGlobals->mpPlayer->GetHostWindow();
}

// Every navigation mode but game mode is of the classic style.
bool GPlayerControl::mfClassicNavigation() const
{
    // Without a navigation object the style counts as classic, so the no-cursor flag alone does
    // not blank the cursor.
    if (!mpGlobals || !mpGlobals->mpPlayer || !mpGlobals->mpPlayer->navigation)
        return true;
    return mpGlobals->mpPlayer->navigation->getNavigationMode() != NAV_GAME;
}

void GPlayerControl::SetCursorModeDW(uint32_t word)
{
    // The word is stored even when it keeps the current cursor.
    mdwCursorMode = word;
    NavCursorMode kind;
    if (CursorKindOfWord(word, mfClassicNavigation(), kind))
        SetCursorMode(kind, false);
}

bool GPlayerControl::SetCursor(NavCursorMode mode, MESSAGE_TYPE type)
{
    // The range is checked only when there is a host to ask.
    if (IHostWindow* host = mfHostWindow())
        if (mode >= host->GetNumCursors())
            return false;
    mMessageType = type;
    SetCursorMode(mode, false);
    return true;
}

void GPlayerControl::HideCursor(bool hide)
{
    mbHidden = hide;
    // Forced, because the requested mode itself has not changed and would otherwise be ignored.
    SetCursorMode(mRequestedMode, true);
    if (IHostWindow* host = mfHostWindow())
        host->ApplyCursor(mAppliedMode);
}

void GPlayerControl::SetCursorMode(NavCursorMode mode, bool force)
{
    if (mode == -1)
        mode = mRequestedMode;
    IHostWindow* host = mfHostWindow();
    // A mode asked for while a menu is open is dropped, not remembered.
    if (host && host->IsAMenuActive())
        return;
    if (!force && mode == mRequestedMode)
        return;
    // Recorded even while hidden, so that showing the cursor again brings back the latest request.
    mRequestedMode = mode;
    if (mbHidden)
        mAppliedMode = NavCursor::kNone;
    else if (mode < 0)
        return;
    else
        mAppliedMode = mode;
    if (!host)
        return;
    if (host->IsMouseInsideClientArea() || host->IsMouseCaptured())
        host->ApplyCursor(mAppliedMode);
}
