#pragma once
// IBrowserDisplay: the display side of the script Browser object: the player's options and
// capabilities, the window, cursors, keys and user-interface modes, and the loading, memory and
// cache requests of scripts. The player implements it (see IScriptBrowser).

#include <cstdint>

#include "base/GString.h"

enum NavCursorMode : int32_t;
class SnMFNode;

class IBrowserDisplay {
public:
    // --- Options and capabilities ---
    // A capability of the render state or device by number; -1 without a render state.
    virtual int GetCap(int kind) = 0;
    virtual bool GetOption(const char* name, GString& answer) = 0;
    virtual bool SetOption(const char* name, const char* value) = 0;
    // The render mode by name in any case: its number, -1 for an unknown name.
    virtual int SetRenderMode(const char* name) = 0;
    virtual bool GetUseSound() const = 0;
    virtual bool SetUseSound(bool on) = 0;

    // --- Window ---
    virtual int getWindowSizeX() const = 0;
    virtual int getWindowSizeY() const = 0;
    // The Browser's windowAspect and isRendering fields.
    virtual float GetWindowAspect() const = 0;
    virtual bool IsRendering() const = 0;
    virtual bool setResolution(int width, int height) = 0;
    virtual void ShowConsole(bool show, bool second) = 0;
    virtual bool IsConsoleShown() const = 0;
    // Asks the host window to close the player; false without a host or when it refuses.
    virtual bool QuitPlayer() = 0;
    // The host window's user-interface mode (0 none .. 3 expert); 0 without a host.
    virtual void SetUiMode(int mode) = 0;
    virtual long GetUiMode() const = 0;
    // The CAD user-interface mode; false (and nothing read) without a CAD interface.
    virtual bool SetCadUIMode(const GString& mode) = 0;
    virtual bool GetCadUIMode(GString& mode) const = 0;

    // --- Cursors and keys ---
    virtual bool SetCursor(const char* name) = 0;
    virtual bool SetCursor(NavCursorMode kind) = 0;
    virtual bool DefineCursor(NavCursorMode kind, const char* file) = 0;
    // Hides or shows the cursor through the window's player control; nothing without one.
    virtual void HideCursor(bool hide) = 0;
    virtual bool isKeyPressed(int key) const = 0;

    // --- Loading, memory and cache ---
    // Values scripts set for the frame: the render beep, the BSP modes, the Inline unloading.
    virtual void SetRenderBeep(int32_t frequency, int32_t duration) = 0;
    virtual void SetBspMode(int32_t mode) = 0;
    virtual void SetBspLoadingMode(int32_t mode) = 0;
    virtual void SetInactiveInlinesLimit(int32_t limit) = 0;
    // The age in seconds after which unused Inlines unload, checked by the next frame.
    virtual void SetInlineUnloadAge(float seconds) = 0;
    virtual int PrefetchNodes(const SnMFNode* nodes, int priority, bool loadInlines,
                              bool loadMedia) = 0;
    virtual bool UnloadTextures(int first, int second) = 0;
    virtual int UnloadUnusedProto() = 0;
    virtual bool getCookie(const char* domain, const char* name, GString& value) = 0;
    virtual bool setCookie(const char* domain, const char* name, const char* value) = 0;
    virtual bool cleanCache(const char* url, int64_t seconds) = 0;

protected:
    ~IBrowserDisplay() = default;
};
