#pragma once
// IPlayerControl: what the player needs of the window's cursor-mode holder (the player control
// of the application shell): the packed cursor word and the cursor kind. The window's player
// control implements it and the window hands it to the player (GPlayer::SetPlayerControl), so
// the player reaches it without depending on the window library.

#include <cstdint>

enum NavCursorMode : int32_t;
enum MESSAGE_TYPE : int32_t;

class IPlayerControl {
public:
    // The cursor word: the low 16 bits are state flags, the high half the navigation-mode code.
    virtual uint32_t GetCursorModeDW() const = 0;
    // Stores the word and shows the cursor it selects.
    virtual void SetCursorModeDW(uint32_t word) = 0;
    // Shows the cursor of a kind; false for a kind the window has no cursor for.
    virtual bool SetCursor(NavCursorMode mode, MESSAGE_TYPE type) = 0;
    // Hides or shows the cursor and applies it at once.
    virtual void HideCursor(bool hide) { }
    virtual bool IsCursorHidden() const { return false; }

protected:
    ~IPlayerControl() = default;
};
