#pragma once
// IHostWindow: the window the player draws into: redraw requests, the window's cursors and the
// player control's questions about them, mouse capture, keyboard focus, full-screen mode,
// overlay windows, the clipboard and the frame counter.

#include <cstdint>

// Cursor kinds; their values belong to the cursor table.
enum NavCursorMode : int32_t;
class ISoundPlayer;

class IHostWindow {
public:
    virtual void Redraw() = 0;
    // Replaces a kind's cursor with the picture in file (none: an empty cursor).
    virtual bool DefineCursor(NavCursorMode mode, const char* file) = 0;
    virtual bool RestoreCursor(NavCursorMode mode) = 0;
    // Answers the number of cursor kinds restored.
    virtual int RestoreAllCursors() = 0;
    virtual void SetCapture_FromCore() = 0;
    virtual void ReleaseCapture_FromCore() = 0;
    virtual bool IsWindowless() = 0;
    // An external program's batch of changes begins and ends.
    virtual void beginUpdate_FromBrowserEAI() = 0;
    virtual void endUpdate_FromBrowserEAI() = 0;
    // Gives the window the keyboard focus; 0 when done.
    virtual int SetFocus_internal() = 0;
    // 1 while the window has the keyboard focus, else 0.
    virtual int HasFocus_internal() = 0;
    // 0 when the window took the mode.
    virtual int SetFullScreenWindowMode(bool on) = 0;
    // A mouse move at (x, y) with the button flags, as if the user made it.
    virtual void SimulateWM_MOUSEMOVE(unsigned flags, int x, int y) = 0;
    // A transparent window over the view that takes the mouse while the player needs it.
    virtual void Add_InvisibleOverlayWindow() = 0;
    virtual void Remove_InvisibleOverlayWindow() = 0;
    // Puts text on the desktop's clipboard; false when there is none to take it.
    virtual bool SetClipboardText(const char* /*text*/) { return false; }
    virtual void ToggleFrameCounter() { }
    // A new media player (count 0) for a movie's sound; null where the host has none.
    virtual ISoundPlayer* createSoundPlayer() { return nullptr; }
    // What the player control asks before it shows a cursor.
    virtual bool IsAMenuActive() = 0;
    virtual bool IsMouseInsideClientArea() = 0;
    virtual bool IsMouseCaptured() = 0;
    virtual int GetNumCursors() = 0;
    virtual void ApplyCursor(NavCursorMode mode) = 0;

protected:
    ~IHostWindow() = default;
};
