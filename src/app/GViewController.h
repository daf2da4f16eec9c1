#pragma once
// GViewController: the host-window interface, the only way the player reaches the window that
// shows it: messages and console lines, profile values, cursors, capture, focus, options,
// progress, sound players, link following and a few queries. The browser window implements it;
// the player holds a pointer to it while the window's renderer runs.

#include <cstdint>

#include "base/GString.h"
#include "base/math/Point3.h"
#include "base/math/Rotation.h"

class GFile;
class GReporter;
class ISoundPlayer;
class SnMFString;
class SnMFUrl;
class SnNode;

// Cursor kinds and message types; their values belong to the cursor and message tables.
enum NavCursorMode : int32_t;
enum MESSAGE_TYPE : int32_t;

class GViewController {
public:
    virtual void Message(const char* text, int type) = 0;
    virtual void Print(const char* text) = 0;
    virtual void SetToolTipText(const char* text, MESSAGE_TYPE type) = 0;
    virtual int GetLastMessageType() = 0;
    virtual GStringT<char>& GetLastMessage() = 0;
    virtual GReporter* GetReporter() = 0;
    virtual void Redraw() = 0;
    virtual void OnStopNavigation() = 0;
    virtual int SetViewpointByValue(const Point3<float>& position, const Rotation& orientation,
                                    float fieldOfView, int flags) = 0;
    // Follows the first usable URL; non-zero when a URL was accepted.
    virtual int loadURLfromFields(const char* description, SnMFUrl* url, SnMFString* parameter,
                                  const char* baseUrl) = 0;
    virtual int ExecuteAnchorNode(SnNode* node) = 0;
    // Profile values by "Section.key"; each answers whether the host gave a value.
    virtual bool GetProfile(const char* key, GStringT<char>& value) = 0;
    virtual bool GetProfile(const char* key, int& value) = 0;
    virtual bool GetProfile(const char* key, float& value) = 0;
    virtual bool GetProfile(const char* key, double& value) = 0;
    virtual void ToggleFrameCounter() { }
    // Puts text on the desktop's clipboard; false when there is none to take it.
    virtual bool SetClipboardText(const char* /*text*/) { return false; }
    virtual bool DefineCursor(NavCursorMode mode, const char* file) = 0;
    virtual bool RestoreCursor(NavCursorMode mode) = 0;
    virtual int RestoreAllCursors() = 0;
    virtual void SetCapture_FromCore() = 0;
    virtual void ReleaseCapture_FromCore() = 0;
    virtual bool IsWindowless() = 0;
    virtual void beginUpdate_FromBrowserEAI() = 0;
    virtual void endUpdate_FromBrowserEAI() = 0;
    virtual int SaveGameModeSpeed(float speed) = 0;
    // Options the host handles itself; each answers whether it did.
    virtual int GetOption_internal(const char* name, bool* value) = 0;
    virtual int GetOption_internal(const char* name, GStringT<char>* value) = 0;
    virtual int SetOption_internal(const char* name, bool value) = 0;
    virtual int SetOption_internal(const char* name, GStringT<char> value) = 0;
    virtual int SetFocus_internal() = 0;
    virtual int HasFocus_internal() = 0;
    virtual int SetFullScreenWindowMode(bool on) = 0;
    virtual int QuitPlayer() = 0;
    virtual void WorldTitleMightHaveChanged(const char* title, const char* url) = 0;
    virtual int saveWorld_internal(const char* path) = 0;
    virtual void setUiMode_internal(long mode) = 0;
    virtual long getUiMode_internal() = 0;
    virtual void SimulateWM_MOUSEMOVE(unsigned flags, int x, int y) = 0;
    virtual void Add_InvisibleOverlayWindow() = 0;
    virtual void Remove_InvisibleOverlayWindow() = 0;
    virtual int getCollaborateCredentials_Internal(char** user, char** password, char** server,
                                                   bool* remember) = 0;
    virtual void* getPluginLoader() = 0;
    virtual ISoundPlayer* createSoundPlayer() = 0;
    virtual void SetProgressPhase(int phase) = 0;
    virtual void SetNumProgressPhases(int count) = 0;
    virtual void ShowProgress(bool on) = 0;
    virtual bool IsProgressEnabled() = 0;
    virtual int OnSceneChanged(GFile* file, int code) = 0;
    virtual bool IsAMenuActive() = 0;
    virtual bool IsMouseInsideClientArea() = 0;
    virtual bool IsMouseCaptured() = 0;
    virtual int GetNumCursors() = 0;
    virtual void ApplyCursor(NavCursorMode mode) = 0;

protected:
    // Not deleted through this interface: the window owns itself.
    ~GViewController() = default;
};
