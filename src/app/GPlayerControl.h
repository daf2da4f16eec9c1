#pragma once
// GPlayerControl: the player's cursor-mode holder. It keeps the cursor kind the player asked for,
// the kind to show (the blank one while hidden) and the packed cursor-mode word from which the
// player's navigation and sensor state derive the kind.

#include <cstdint>

#include "app/CRefCountedObjectST.h"
#include "app/NavCursorMode.h"
#include "player/IPlayerControl.h"

class COrvaneGlobals;
class IHostWindow;

class GPlayerControl : public CRefCountedObjectST, public IPlayerControl {
public:
    // Low-half flags of the cursor-mode word; the high half is the navigation-mode bit.
    static constexpr uint32_t kFlagCollision = 0x0001;
    static constexpr uint32_t kFlagNoCursor = 0x0004;
    static constexpr uint32_t kFlagOverSensor = 0x0008;
    static constexpr uint32_t kFlagOverSensorKeep = 0x0010;

    bool Init() { return true; }
    void Term() { }

    uint32_t GetCursorModeDW() const override { return mdwCursorMode; }
    // Stores the word and shows the kind it selects.
    void SetCursorModeDW(uint32_t word) override;
    // False, changing nothing, for a kind the host window has no cursor for.
    bool SetCursor(NavCursorMode mode, MESSAGE_TYPE type) override;
    void HideCursor(bool hide) override;
    bool IsCursorHidden() const override { return mbHidden; }
    // Mode -1 means the kind last asked for; force applies it even when it did not change.
    void SetCursorMode(NavCursorMode mode, bool force);

    // The kind the word selects; false when the word keeps the current cursor.
    static bool CursorKindOfWord(uint32_t word, bool classicNavigation, NavCursorMode& kind);

    COrvaneGlobals* mpGlobals = nullptr;
    uint32_t mdwCursorMode = 0;
    NavCursorMode mRequestedMode = NavCursor::kWalk;
    NavCursorMode mAppliedMode = NavCursor::kArrow;
    bool mbHidden = false;
    MESSAGE_TYPE mMessageType {0};

private:
    IHostWindow* mfHostWindow() const;
    bool mfClassicNavigation() const;
};
