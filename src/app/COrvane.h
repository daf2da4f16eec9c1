#pragma once
// COrvane: the browser window, an OpenGL canvas that owns the player and drives it. It starts the
// renderer on the first paint after the window has its size, ticks the world from a 17 ms
// timer, redraws when the world asks for it, opens worlds and answers the player's
// calls to its host window.

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "app/CCursorList.h"
#include "base/GString.h"
#include "base/Ref.h"
#include "player/GViewController.h"
#include "player/WinCompat.h"

#include <wx/glcanvas.h>
#include <wx/timer.h>

class CConsole;
class CDesktopOpener;
class GFile;
class ISoundPlayer;
class COrvaneGlobals;
class GPlayer;
class IGuiCalls;

class COrvane : public wxGLCanvas, public GViewController {
public:
    static constexpr int kRenderTimerId = 1243;
    static constexpr int kRenderTimerMs = 17;

    COrvane(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size,
            long style, const wxString& name);
    ~COrvane() override;

    void SetGuiCallReceiver(IGuiCalls* receiver) { mpGuiCallReceiver = receiver; }
    // Loads the world at once while the renderer runs, else keeps it for the first paint.
    void SetUrl(const wxString& url);
    // Loads the URL kept before the renderer started.
    virtual void mfApplyPreInitParams();
    // The working folder with a trailing '/'; false when there is none.
    static bool GetParentUrl(GStringT<char>& out);
    // Opens url as the world; 0 or more for success.
    int ReadUrl(const char* url, const char* baseUrl, bool flag, long refreshTime);
    // Reads a processed file into the player; a negative load result is answered unchanged.
    int ReadScene(GFile* file, int result);
    void AddUrlToHistory(const char* url);
    // Opens url in the window when it is a world or image URL, else hands it to the desktop
    // (only after a click); 0 when taken, negative when the world could not be read or the
    // desktop did not take it.
    int NavigateToUrl(const char* url, const char* text, const char* target, unsigned long value,
                      const char* application);
    // The desktop's opener; tests put a recorder in its place.
    void SetDesktopOpener(std::unique_ptr<CDesktopOpener> opener);

    // Runs a command on the player under its lock, as input is, and draws what it changed; does
    // nothing before the renderer runs or inside another call that holds the lock.
    void PlayerCommand(const std::function<void(GPlayer&)>& command);

    bool InitRenderer();
    bool Render();
    bool Destroy() override;

    // Console operations of the frame.
    void ShowConsole(bool show);
    bool IsConsoleShown() const;
    bool IsConsoleMinimized() const;

    // --- The host-window interface: messages ---
    void Message(const char* text, int type) override;
    void Print(const char* text) override;
    void SetToolTipText(const char* text, MESSAGE_TYPE type) override { }
    int GetLastMessageType() override { return 0; }
    GStringT<char>& GetLastMessage() override;
    GReporter* GetReporter() override;
    // --- the window ---
    void Redraw() override { }
    bool DefineCursor(NavCursorMode mode, const char* file) override;
    bool RestoreCursor(NavCursorMode mode) override;
    int RestoreAllCursors() override;
    void SetCapture_FromCore() override;
    void ReleaseCapture_FromCore() override;
    bool IsWindowless() override { return false; }
    void beginUpdate_FromBrowserEAI() override { }
    void endUpdate_FromBrowserEAI() override { }
    // Keyboard focus through the GUI library: the canvas takes it, and says whether it has it.
    int SetFocus_internal() override;
    int HasFocus_internal() override;
    int SetFullScreenWindowMode(bool) override { return 0; }
    void SimulateWM_MOUSEMOVE(unsigned, int, int) override { }
    void Add_InvisibleOverlayWindow() override { }
    void Remove_InvisibleOverlayWindow() override { }
    bool SetClipboardText(const char* text) override;
    bool IsAMenuActive() override { return mnActiveMenu != 0; }
    bool IsMouseInsideClientArea() override { return mbMouseInsideClientArea; }
    bool IsMouseCaptured() override { return mbMouseCaptured; }
    int GetNumCursors() override { return mCursorList.GetNumCursors(); }
    void ApplyCursor(NavCursorMode mode) override;
    // --- settings ---
    bool GetProfile(const char*, GStringT<char>&) override { return false; }
    bool GetProfile(const char*, int&) override { return false; }
    bool GetProfile(const char*, float&) override { return false; }
    bool GetProfile(const char*, double&) override { return false; }
    int GetOption_internal(const char*, bool*) override { return 0; }
    int GetOption_internal(const char*, GStringT<char>*) override { return 0; }
    int SetOption_internal(const char*, bool) override { return 0; }
    int SetOption_internal(const char*, GStringT<char>) override { return 0; }
    int SaveGameModeSpeed(float) override { return 0; }
    void setUiMode_internal(long) override { }
    long getUiMode_internal() override { return 0; }
    int getCollaborateCredentials_Internal(char**, char**, char**, bool*) override { return 0; }
    void* getPluginLoader() override { return nullptr; }
    // --- links, title and viewpoints ---
    int loadURLfromFields(const char* description, SnMFUrl* url, SnMFString* parameter,
                          const char* baseUrl) override;
    int ExecuteAnchorNode(SnNode* node) override;
    int SetViewpointByValue(const Point3<float>&, const Rotation&, float, int) override
    {
        return 0;
    }
    void OnStopNavigation() override { }
    void WorldTitleMightHaveChanged(const char*, const char*) override { }
    int QuitPlayer() override { return 0; }
    int saveWorld_internal(const char*) override { return 0; }

    // A new sound player on the window's hidden sound window (null where nothing can play).
    ISoundPlayer* createSoundPlayer() override;
    // --- progress ---
    // The window has no progress display (the status bar shows the load's own messages), so
    // the phases are dropped and the display is never said to be on.
    void SetProgressPhase(int) override { }
    void SetNumProgressPhases(int) override { }
    void ShowProgress(bool) override { }
    bool IsProgressEnabled() override { return false; }
    // A scene change the host is told of; it takes no part in it.
    int OnSceneChanged(GFile*, int) override { return kSceneChangedAnswer; }

    // --- State the application and its tests look at ---
    COrvaneGlobals* GetGlobals() const { return mpGlobals; }
    GPlayer* GetPlayer() const;
    bool IsInitialized() const { return mbInitialized; }
    bool InitTried() const { return mbInitTried; }
    int GetInitRendererCalls() const { return mnInitRendererCalls; }
    int GetFramesDrawn() const { return mnFramesDrawn; }
    // How often the timer has ticked the player.
    long GetTicks() const { return mnTicks; }
    CConsole* GetConsole() const { return mpConsole; }
    // Why the renderer did not start; empty while it runs or before the first paint.
    const wxString& GetStartupError() const { return msStartupError; }
    const wxString& GetPendingUrl() const { return msPendingUrl; }
    bool HasPendingUrl() const { return mbPendingUrl; }
    // The URLs read so far, oldest first.
    const std::deque<GStringT<char>>& GetUrlHistory() const { return mUrlHistory; }
    wxGLContext* GetContext() const { return mpContext; }
    // Whether a clicked link waits for the next tick.
    bool HasPendingLink() const { return mpPendingAnchor.get() != nullptr; }
    CCursorList& GetCursorList() { return mCursorList; }
    // Whether the canvas got the depth buffer it asked for.
    static bool HasFullDepthBuffer() { return sbFullDepth; }

protected:
    static constexpr int kSceneChangedAnswer = -123;

    void OnInitDialog(wxInitDialogEvent&) { }
    void OnSize(wxSizeEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent&) { }
    void OnMenu(wxCommandEvent&) { }
    void OnRenderTimer(wxTimerEvent& event);
    void OnSetCursor(wxSetCursorEvent& event);
    // Input, delivered to the player's dispatcher (COrvaneInput.cpp).
    void OnMouseEvent(wxMouseEvent& event);
    void OnMouseCaptureLost(wxMouseCaptureLostEvent& event);
    void OnKeyOrChar(wxKeyEvent& event);
    void OnFocus(wxFocusEvent& event);
    // The frame moved on the screen (the canvas itself hears no moves).
    void OnWindowMove(wxMoveEvent& event);

private:
    // The canvas's pixel-format request: 24 depth bits, or 16 where the display has no such
    // format.
    static wxGLAttributes mfCanvasAttributes();
    void mfFailStartup(const wxString& why);
    // Drains the context's error queue.
    void mfDrainGLErrors();
    // Warns about OpenGL features the renderer needs and this context lacks.
    void mfCheckCapabilities();
    void mfInvalidate();
    // Tells the player where the canvas lies on the screen.
    void mfTellScreenRect();
    // One dispatcher call under the player's lock, after the world time is set.
    template <class Call> void mfDispatch(const Call& call);
    // Follows the link of the Anchor clicked during the last input dispatch.
    void mfFollowPendingLink();
    // One tick of the player; true when the world asks to be drawn again.
    bool mfTick();
    // What the status bar says of the errors reported since the load began; empty for none.
    std::string mfErrorsSinceMark() const;
    // Shows that url could not be loaded, with the first error reported since the load began.
    void mfShowLoadError(const char* url);

    bool mbSizeKnown = false;
    std::deque<GStringT<char>> mUrlHistory;
    int mnMaxUrlHistory = 100;
    COrvaneGlobals* mpGlobals = nullptr;
    bool mbInitTried = false;
    bool mbInitialized = false;
    wxTimer mRenderTimer;
    IGuiCalls* mpGuiCallReceiver = nullptr;
    wxWindow* mpSoundWindow = nullptr;
    CConsole* mpConsole = nullptr;
    tagRECT mClientRect {};
    CCursorList mCursorList;
    bool mbMouseInsideClientArea = false;
    bool mbMouseCaptured = false;
    int mnActiveMenu = 0;
    wxString msPendingUrl;
    bool mbPendingUrl = false;

    wxGLContext* mpContext = nullptr;
    // Set while this window holds the player's lock, so a load reached from inside it is refused
    // instead of locking twice.
    bool mbPlayerLocked = false;
    ::Ref<GFile> mpLoadingFile;     // the file of the load in progress
    ::Ref<SnNode> mpPendingAnchor;  // clicked, followed on the next tick
    bool mbFollowingClick = false;  // a link the user clicked is being followed
    std::unique_ptr<CDesktopOpener> mpDesktopOpener;
    wxString msStartupError;
    int mnInitRendererCalls = 0;
    int mnFramesDrawn = 0;
    long mnTicks = 0;
    static bool sbFullDepth;

    wxDECLARE_EVENT_TABLE();
};

// The folder the application's resources live below ("share/orvane/" in it); empty when the
// executable's folder cannot be found.
std::string gfGetBundlePath();
