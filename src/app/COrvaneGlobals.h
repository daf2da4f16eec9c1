#pragma once
// COrvaneGlobals: the browser window's record of its player, the player's cursor-mode holder and
// the window's reporter. The window creates and deletes it; the player and the player control
// keep a back pointer to it while the window lives.

#include "app/GPlayerControl.h"
#include "base/Ref.h"
#include "player/GPlayer.h"

class GReporter;

class COrvaneGlobals {
public:
    COrvaneGlobals() = default;
    // The player control goes before the player it serves.
    ~COrvaneGlobals()
    {
        mpPlayerControl.Clear();
        mpPlayer.Clear();
    }
    COrvaneGlobals(const COrvaneGlobals&) = delete;
    COrvaneGlobals& operator=(const COrvaneGlobals&) = delete;

    Ref<GPlayer> mpPlayer;
    Ref<GPlayerControl> mpPlayerControl;
    GReporter* mpReporter = nullptr;  // not owned
};
