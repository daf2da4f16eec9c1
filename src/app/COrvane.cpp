// COrvane: construction, the renderer start on the first paint, painting, size, the ticks and
// teardown of the browser window.

#include "app/COrvane.h"

#include <GL/gl.h>

#include <wx/dcclient.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>

#include "app/CConsole.h"
#include "app/CDesktopOpener.h"
#include "app/COrvaneGlobals.h"
#include "app/GHostWindow.h"
#include "app/IGuiCalls.h"
#include "base/GReporter.h"
#include "player/GPlayer.h"
#include "render/GglRenderState.h"
#include "resources/GFile.h"
#include "resources/GResourceManager.h"
#include "resources/GURIInputStream.h"
#include "resources/PathUtils.h"
#include "scenegraph/SnDB.h"
#include "scenegraph/SnNode.h"

namespace {

// Brings the canvas up in two stages and then runs it from a timer. The constructor builds the
// context, console, player and globals, but the renderer starts inside Render, on the first paint
// after a size event; drawing, resizing, ticks and loading all wait for mbInitialized. A URL given
// earlier is held and replayed once. From then on each timer tick asks the player through OnIdle
// whether to redraw, and Refresh leads back through OnPaint to Render. The destructor takes the
// parts down in a fixed order while the context still exists.
constexpr int kMaxGLErrorReads = 1000;
constexpr int kDepthBits = 24;
constexpr int kFallbackDepthBits = 16;
constexpr int kMessageStatus = 0;
constexpr int kMessageError = 5;
// The oldest OpenGL the renderer's fixed-function road is written for.
constexpr int kNeededGLMajor = 1;
constexpr int kNeededGLMinor = 5;

wxGLAttributes CanvasAttributes(int depthBits)
{
    wxGLAttributes attributes;
    // One bit each of red, green and blue is only a minimum and zero asks for no alpha, so depth
    // is the demanding part of the request.
    attributes.PlatformDefaults()
        .RGBA()
        .DoubleBuffer()
        .MinRGBA(1, 1, 1, 0)
        .Depth(depthBits)
        .EndList();
    return attributes;
}

}  // namespace

bool COrvane::sbFullDepth = true;

std::string gfGetBundlePath()
{
    // The executable lives in bin/ of the bundle folder.
    wxFileName executable(wxStandardPaths::Get().GetExecutablePath());
    if (!executable.IsOk() || executable.GetDirCount() == 0)
        return std::string();
    // For /opt/x/bin/program the directories are opt, x and bin; dropping the last gives /opt/x.
    // There is no trailing separator, so callers add their own slash.
    executable.RemoveLastDir();
    return std::string(executable.GetPath().utf8_str());
}

wxGLAttributes COrvane::mfCanvasAttributes()
{
    wxGLAttributes attributes = CanvasAttributes(kDepthBits);
    // This runs while the base class is still being constructed, so the answer can only go into a
    // static member.
    sbFullDepth = wxGLCanvas::IsDisplaySupported(attributes);
    return sbFullDepth ? attributes : CanvasAttributes(kFallbackDepthBits);
}

COrvane::COrvane(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size,
                 long style, const wxString& name)
    : wxGLCanvas(parent, mfCanvasAttributes(), id, position, size, style | wxFULL_REPAINT_ON_RESIZE,
                 name),
      mRenderTimer(this, kRenderTimerId), mpDesktopOpener(std::make_unique<CDesktopOpener>())
{
    // The context is made current only once the window is shown (the first paint).
    wxGLContextAttrs contextAttributes;
    // The fixed-function calls of the renderer do not exist in a core profile.
    contextAttributes.PlatformDefaults().CompatibilityProfile().EndList();
    mpContext = new wxGLContext(this, nullptr, &contextAttributes);

    const std::string bundle = gfGetBundlePath();
    if (!bundle.empty())
        mCursorList.Init(wxString::FromUTF8(bundle) + "/share/orvane");

    // Must come before the globals, which take their reporter from the console.
    mpConsole = new CConsole(this, wxID_ANY);

    // The destructor undoes createFactories only; the class database itself stays until the
    // application exits.
    SnDB::initClass();
    SnDB::createFactories();

    mpGlobals = new COrvaneGlobals;
    mpGlobals->mpReporter = mpConsole->GetReporter();
    GReporter::current = mpGlobals->mpReporter;
    mpGlobals->mpPlayer = new GPlayer;
    mpGlobals->mpPlayerControl = new GPlayerControl;
    // The player and its control point back at the globals, so the destructor clears both pointers
    // before it deletes them.
    mpGlobals->mpPlayer->globals = mpGlobals;
    mpGlobals->mpPlayer->SetPlayerControl(mpGlobals->mpPlayerControl.get());
    mpGlobals->mpPlayerControl->mpGlobals = mpGlobals;

    InitDialog();
    if (wxWindow* frame = wxGetTopLevelParent(this))
        frame->Bind(wxEVT_MOVE, &COrvane::OnWindowMove, this);
}

COrvane::~COrvane()
{
    // No tick may reach the player during teardown, since mfTick uses it without a null test.
    mRenderTimer.Stop();
    if (wxWindow* frame = wxGetTopLevelParent(this))
        frame->Unbind(wxEVT_MOVE, &COrvane::OnWindowMove, this);
    // Downloads that hang would hold the loader's workers, and the close with them, until they
    // time out: the requests are given up, then their transfers ended.
    if (GResourceManager* loader = GetPlayer() ? GetPlayer()->GetResourceManager() : nullptr)
        loader->StopPending();
    GURIInputStream::CancelAll();
    // The references to a scene node and a file are dropped before the player that works with them
    // is terminated.
    mpPendingAnchor = nullptr;
    mpLoadingFile = nullptr;
    if (mpGlobals) {
        // GL calls made during Term need a current context, and a canvas can be made current only
        // while it is shown.
        if (mpContext && mpContext->IsOK() && IsShownOnScreen())
            SetCurrent(*mpContext);
        // The plain pointer stays valid until mpPlayer is cleared below, because that reference
        // still holds the player.
        GPlayer* player = mpGlobals->mpPlayer.get();
        mpGlobals->mpPlayerControl->Term();
        // Detached before Term, so the player has no host window to call back while this one is
        // being destroyed.
        player->SetHostWindow(nullptr);
        player->Term();
        player->globals = nullptr;
        player->SetPlayerControl(nullptr);
        mpGlobals->mpPlayerControl->mpGlobals = nullptr;
        mpGlobals->mpPlayerControl.Clear();
        mpGlobals->mpPlayer.Clear();
        GReporter::current = nullptr;
        delete mpGlobals;
        mpGlobals = nullptr;
    }
    SnDB::deleteFactories();
    // Deleted after the player, whose teardown may still need the context.
    delete mpContext;
}

bool COrvane::Destroy()
{
    const bool console = !mpConsole || mpConsole->Destroy();
    // Print, the timer and the frame's console calls test this pointer, so they turn into no-ops
    // once the console is gone.
    mpConsole = nullptr;
    const bool window = wxGLCanvas::Destroy();
    return console && window;
}

GPlayer* COrvane::GetPlayer() const
{
    return mpGlobals ? mpGlobals->mpPlayer.get() : nullptr;
}

void COrvane::SetUrl(const wxString& url)
{
    // Only one URL is kept: a second call before the renderer runs replaces the first.
    if (!mbInitialized) {
        msPendingUrl = url;
        mbPendingUrl = true;
        return;
    }
    // The buffer has to outlive both ReadUrl calls, which are given a pointer into it.
    const wxScopedCharBuffer text = url.utf8_str();
    GStringT<char> parentUrl;
    GetParentUrl(parentUrl);
    // With a working folder of /home/u, the name is passed as given together with the base
    // /home/u/. The absolute form below is used only when there is no such folder.
    if (!parentUrl.isEmpty()) {
        ReadUrl(text.data(), parentUrl.getString(), false, 0);
        return;
    }
    // A world the user opens by a path is named by its absolute file: URL, so its own relative
    // names resolve against its folder.
    GString absolute;
    AbsoluteFileUrl(text.data(), absolute);
    ReadUrl(absolute.getString(), nullptr, false, 0);
}

void COrvane::mfApplyPreInitParams()
{
    if (mbPendingUrl) {
        // Cleared before the call, and the caller must have set mbInitialized first; otherwise
        // SetUrl would just store the URL again.
        mbPendingUrl = false;
        SetUrl(msPendingUrl);
    }
}

bool COrvane::GetParentUrl(GStringT<char>& out)
{
    out = "";
    if (!GetCurrentDirectory(out))
        return false;
    // /tmp becomes /tmp/ while / stays as it is. The emptiness test also guards the index of the
    // last character.
    if (!out.isEmpty() && out.getString()[out.getLength() - 1] != '/')
        out += "/";
    return !out.isEmpty();
}

void COrvane::mfDrainGLErrors()
{
    // Each read removes one error. The limit ends the loop where glGetError keeps reporting one,
    // as it can without a current context.
    for (int i = 0; i < kMaxGLErrorReads && glGetError() != GL_NO_ERROR; ++i) {
    }
}

void COrvane::mfFailStartup(const wxString& why)
{
    // Kept as well as sent to the status bar, because OnPaint draws it again on every paint.
    msStartupError = why;
    Message(why.utf8_str().data(), kMessageError);
}

void COrvane::mfCheckCapabilities()
{
    GPlayer* player = GetPlayer();
    auto* gl = player ? dynamic_cast<GglRenderState*>(player->renderState) : nullptr;
    if (!gl)
        return;
    // The minor number counts only when the major ones are equal: 1.4 is too old, while 1.5 and
    // 2.0 pass.
    const bool oldVersion = gl->glMajorVersion < kNeededGLMajor ||
        (gl->glMajorVersion == kNeededGLMajor && gl->glMinorVersion < kNeededGLMinor);
    if (oldVersion) {
        Message(wxString::Format("OpenGL %d.%d is older than %d.%d: some worlds draw incompletely",
                                 gl->glMajorVersion, gl->glMinorVersion, kNeededGLMajor,
                                 kNeededGLMinor)
                    .utf8_str()
                    .data(),
                kMessageError);
    } else if (!sbFullDepth) {
        // Given only when the version is recent enough, so it never replaces the more serious
        // message in the status bar.
        Message("No 24-bit depth buffer on this display: distant surfaces may overlap",
                kMessageError);
    }
}

bool COrvane::InitRenderer()
{
    ++mnInitRendererCalls;
    if (!mpContext || !mpContext->IsOK()) {
        mfFailStartup("Cannot start 3D drawing: this display offers no OpenGL context");
        return false;
    }
    if (!SetCurrent(*mpContext)) {
        mfFailStartup("Cannot start 3D drawing: the OpenGL context cannot be made current");
        return false;
    }
    GPlayer* player = GetPlayer();
    if (!player || !mpGlobals->mpReporter)
        return false;
    const wxSize size = GetClientSize();
    mClientRect = tagRECT {0, 0, size.GetWidth(), size.GetHeight()};
    // A negative result means failure. The rectangle is a member, so its address stays valid after
    // the call.
    if (player->Initialize(GHostWindow(), &mClientRect, nullptr) < 0) {
        mfFailStartup("Cannot start 3D drawing: the OpenGL driver refused the renderer");
        return false;
    }
    if (!mpGlobals->mpPlayerControl->Init())
        return false;
    player->SetTheTime();
    GFile::installationDirectory = GPlayer::GetInstallDirectory();
    // The per-user cache folder stands for the temporary folder's cache_orvane/.
    GFile::UseUserCacheDirectory();
    // Started only once the player is initialized, so a failed start leaves no timer running. 17
    // ms gives about 58 ticks a second.
    mRenderTimer.Start(kRenderTimerMs, wxTIMER_CONTINUOUS);
    player->SetHostWindow(this);
    mfCheckCapabilities();
    return true;
}

bool COrvane::Render()
{
    if (!mpContext)
        return false;
    // Not a failure: mbInitTried stays unset, so a later paint can still start the renderer.
    if (!mbSizeKnown)
        return true;
    if (mpContext->IsOK() && SetCurrent(*mpContext))
        mfDrainGLErrors();
    if (!mbInitTried) {
        // Input and ticks reach the player only after a renderer that started.
        mbInitTried = true;
        // The flag above is already set, so a failed start is not repeated on every paint.
        // mbInitialized must be true before the two calls below, as both depend on it.
        mbInitialized = InitRenderer();
        if (mbInitialized) {
            mfApplyPreInitParams();
            mfTellScreenRect();
        }
    }
    if (!mbInitialized)
        return false;
    SetCurrent(*mpContext);
    mfDrainGLErrors();
    bool drawn = false;
    GPlayer* player = GetPlayer();
    try {
        // Zero, a negative result or an exception all count as not drawn, yet the frame is still
        // finished, swapped and counted in mnFramesDrawn.
        drawn = player->DrawScene(mClientRect, 0) > 0;
    } catch (...) {
        drawn = false;
    }
    mfDrainGLErrors();
    player->world.firstFramePending = false;
    glFlush();
    mfDrainGLErrors();
    SwapBuffers();
    mfDrainGLErrors();
    ++mnFramesDrawn;
    return drawn;
}

void COrvane::OnPaint(wxPaintEvent&)
{
    // A paint handler has to create this even when nothing is drawn, or some platforms keep
    // sending paint events for the same area.
    wxPaintDC dc(this);
    Render();
    if (!msStartupError.empty()) {
        // Without a renderer the window says why instead of showing an empty picture.
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        dc.SetTextForeground(*wxWHITE);
        dc.DrawLabel(msStartupError, wxRect(GetClientSize()), wxALIGN_CENTRE);
    }
}

void COrvane::OnSize(wxSizeEvent& event)
{
    event.Skip();
    const wxSize size = GetClientSize();
    mClientRect = tagRECT {0, 0, size.GetWidth(), size.GetHeight()};
    wxWindow* parent = GetParent();
    // Before the renderer runs there is nothing to resize; InitRenderer reads the client size
    // itself.
    if (mpContext && mpContext->IsOK() && parent && parent->IsShown() && mbInitialized) {
        SetCurrent(*mpContext);
        GetPlayer()->Resize(mClientRect.right - mClientRect.left,
                            mClientRect.bottom - mClientRect.top);
    }
    // Opens the gate in Render, whether or not the resize above took place.
    mbSizeKnown = true;
    mfTellScreenRect();
}

void COrvane::OnWindowMove(wxMoveEvent& event)
{
    event.Skip();
    mfTellScreenRect();
}

void COrvane::mfTellScreenRect()
{
    if (!mbInitialized)
        return;
    const wxPoint origin = ClientToScreen(wxPoint(0, 0));
    const wxSize size = GetClientSize();
    // A 640 by 480 canvas at screen position 100, 50 is told as 100, 50, 740, 530, so right and
    // bottom lie just outside it.
    GetPlayer()->OnMove(
        tagRECT {origin.x, origin.y, origin.x + size.GetWidth(), origin.y + size.GetHeight()});
}

void COrvane::mfInvalidate()
{
    // Only queues a paint, without erasing the background first; the drawing happens later in
    // OnPaint.
    Refresh(false, nullptr);
}

bool COrvane::mfTick()
{
    // A clicked link is followed here, outside the input dispatch that recorded it, and before the
    // player's own tick.
    mfFollowPendingLink();
    ++mnTicks;
    const bool redraw = GetPlayer()->OnIdle();
    if (redraw)
        mfInvalidate();
    return redraw;
}

void COrvane::OnRenderTimer(wxTimerEvent&)
{
    // The timer alone ticks the world, about 60 times a second: a world that moves is drawn
    // once a tick, and one that does not (or none, or one still loading) costs only the tick.
    // Idle events that asked for more would keep the processor busy between ticks.
    if (mpConsole)
        mpConsole->mfSyncText();
    if (!mbInitialized)
        return;
    mfTick();
}

// clang-format off
wxBEGIN_EVENT_TABLE(COrvane, wxGLCanvas)
    EVT_INIT_DIALOG(COrvane::OnInitDialog)
    EVT_SIZE(COrvane::OnSize)
    EVT_PAINT(COrvane::OnPaint)
    EVT_ERASE_BACKGROUND(COrvane::OnEraseBackground)
    EVT_MENU(wxID_ANY, COrvane::OnMenu)
    EVT_TIMER(COrvane::kRenderTimerId, COrvane::OnRenderTimer)
    EVT_SET_CURSOR(COrvane::OnSetCursor)
    EVT_MOUSE_EVENTS(COrvane::OnMouseEvent)
    EVT_MOUSE_CAPTURE_LOST(COrvane::OnMouseCaptureLost)
    EVT_KEY_DOWN(COrvane::OnKeyOrChar)
    EVT_KEY_UP(COrvane::OnKeyOrChar)
    EVT_CHAR(COrvane::OnKeyOrChar)
    EVT_SET_FOCUS(COrvane::OnFocus)
    EVT_KILL_FOCUS(COrvane::OnFocus)
wxEND_EVENT_TABLE()
    // clang-format on
