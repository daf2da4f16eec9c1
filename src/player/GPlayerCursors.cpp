// GPlayer: the cursor requests of scripts and navigation, forwarded to the host window and its
// player control, and the Browser's set_navigationMode event. The player keeps no cursor state:
// the player control holds the cursor word, whose high half names the navigation mode.

#include "player/GPlayer.h"
#include "player/GViewController.h"
#include "player/IPlayerControl.h"
#include "scenegraph/SnSFString.h"

#include <cstring>

namespace {

// The message type of cursor requests made through the player.
constexpr int kCursorMessageType = 6;

struct CursorName {
    const char* name;
    uint32_t code;
};
const CursorName kCursorNames[] = {
    {"walk", GPlayer::kCursorWalk}, {"slide", GPlayer::kCursorSlide},
    {"pan", GPlayer::kCursorPan},   {"examine", GPlayer::kCursorExamine},
    {"fly", GPlayer::kCursorFly},   {"beamto", GPlayer::kCursorBeamTo},
};

}  // namespace

bool GPlayer::SetCursor(const char* name)
{
    if (!hostWindow)
        return false;
    uint32_t word = uint32_t(GetCursorModeDW()) & kCursorFlagsMask;
    bool known = false;
    for (const CursorName& entry : kCursorNames)
        if (name && std::strcmp(name, entry.name) == 0) {
            word |= entry.code;
            known = true;
            break;
        }
    // An unknown name still clears the navigation-mode half.
    SetCursorModeDW(word);
    return known;
}

bool GPlayer::SetCursor(NavCursorMode kind)
{
    if (!hostWindow || !playerControl)
        return false;
    return playerControl->SetCursor(kind, MESSAGE_TYPE(kCursorMessageType));
}

bool GPlayer::DefineCursor(NavCursorMode kind, const char* file)
{
    return hostWindow && hostWindow->DefineCursor(kind, file);
}

bool GPlayer::RestoreCursor(NavCursorMode kind)
{
    return hostWindow && hostWindow->RestoreCursor(kind);
}

void GPlayer::SetCursorModeDW(unsigned long word)
{
    if (hostWindow && playerControl)
        playerControl->SetCursorModeDW(uint32_t(word));
}

unsigned long GPlayer::GetCursorModeDW()
{
    return hostWindow && playerControl ? playerControl->GetCursorModeDW() : 0;
}

bool GPlayer::IsWindowless()
{
    return hostWindow && hostWindow->IsWindowless();
}

void GPlayer::set_navigationMode(SnField* value)
{
    if (auto* text = dynamic_cast<SnSFString*>(value))
        SetNavigationMode(text->getValue().getString(), false);
}
