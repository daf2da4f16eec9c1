#include "WindowTestSupport.h"

#include <algorithm>

#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/statusbr.h>
#include <wx/timer.h>

#include "app/CMainFrame.h"
#include "app/COrvane.h"
#include "app/COrvaneApp.h"

// Last: the X11 headers define names the others use.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

bool gGuiStarted = false;

class GuiEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        if (!getenv("DISPLAY"))
            return;
        wxApp::SetInstance(new COrvaneApp);
        static int argc = 1;
        static char name[] = "test_app";
        static char* argv[] = {name, nullptr};
        gGuiStarted = wxEntryStart(argc, argv);
        if (gGuiStarted)
            wxInitAllImageHandlers();
    }
    void TearDown() override
    {
        if (gGuiStarted)
            wxEntryCleanup();
    }
};

const testing::Environment* const gEnvironment =
    testing::AddGlobalTestEnvironment(new GuiEnvironment);

}  // namespace

bool WindowTestsCanRun()
{
    return gGuiStarted;
}

CMainFrame* OpenMainFrame(const std::string& world)
{
    wxArrayString list;
    if (!world.empty())
        list.Add(wxString::FromUTF8(world));
    testing::internal::CaptureStdout();
    CMainFrame* frame = static_cast<COrvaneApp*>(wxTheApp)->StartMainFrame(list);
    testing::internal::GetCapturedStdout();
    COrvane& window = *frame->GetBrowserWindow();
    EXPECT_TRUE(RunEventsUntil([&] { return window.GetFramesDrawn() > 0; }));
    return frame;
}

bool RunEventsUntil(const std::function<bool()>& done, double seconds)
{
    if (done())
        return true;
    // The condition is checked when the loop goes idle, the lowest priority, so drawing and
    // window deletion are never starved by the check itself; one timer ends a loop that runs out
    // of time.
    wxGUIEventLoop loop;
    bool exiting = false;
    auto exit = [&loop, &exiting] {
        if (!exiting && loop.IsRunning()) {
            exiting = true;
            loop.Exit();
        }
    };
    wxTimer deadline;
    deadline.Bind(wxEVT_TIMER, [&exit](wxTimerEvent&) { exit(); });
    deadline.StartOnce(static_cast<int>(seconds * 1000));
    auto onIdle = [&done, &exit](wxIdleEvent& event) {
        if (done())
            exit();
        else
            event.RequestMore();
        event.Skip();
    };
    wxTheApp->Bind(wxEVT_IDLE, onIdle);
    loop.Run();
    wxTheApp->Unbind(wxEVT_IDLE, onIdle);
    deadline.Stop();
    return done();
}

bool RunEventsQuietlyUntil(const std::function<bool()>& done, double seconds)
{
    if (done())
        return true;
    constexpr int kCheckMs = 10;
    wxGUIEventLoop loop;
    int checksLeft = std::max(1, static_cast<int>(seconds * 1000 / kCheckMs));
    wxTimer check;
    check.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if ((done() || --checksLeft <= 0) && loop.IsRunning()) {
            check.Stop();
            loop.Exit();
        }
    });
    check.Start(kCheckMs);
    loop.Run();
    check.Stop();
    return done();
}

Rgb ReadCentrePixel(COrvane& window)
{
    // What the X display shows at the window's centre.
    const wxSize size = window.GetClientSize();
    const wxPoint centre =
        window.ClientToScreen(wxPoint(size.GetWidth() / 2, size.GetHeight() / 2));
    Rgb rgb;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return rgb;
    XImage* image = XGetImage(display, DefaultRootWindow(display), centre.x, centre.y, 1, 1,
                              AllPlanes, ZPixmap);
    if (image) {
        const unsigned long pixel = XGetPixel(image, 0, 0);
        auto channel = [pixel](unsigned long mask) {
            int shift = 0;
            while (mask && !(mask & 1)) {
                mask >>= 1;
                ++shift;
            }
            return mask ? int(((pixel >> shift) & mask) * 255 / mask) : 0;
        };
        rgb.r = channel(image->red_mask);
        rgb.g = channel(image->green_mask);
        rgb.b = channel(image->blue_mask);
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return rgb;
}

wxString StatusText(CMainFrame& frame)
{
    return frame.GetStatusBar() ? frame.GetStatusBar()->GetStatusText(0) : wxString();
}

void CloseFrame(wxTopLevelWindow* frame)
{
    frame->Close(true);
    // The GUI library deletes closed top windows when the loop goes idle.
    RunEventsUntil([frame] { return !wxTopLevelWindows.Find(frame); }, 10);
}

void CloseAllWindows()
{
    for (wxWindow* window : wxTopLevelWindows)
        window->Close(true);
    RunEventsUntil([] { return wxTopLevelWindows.IsEmpty(); }, 10);
}

std::string AppTestWorld(const char* name)
{
    return std::string(ORVANE_TEST_DATA) + "/app/" + name;
}
