/*
 * Starts the GUI library once for the whole test program and gives window tests their tools. A
 * global test environment starts wx before the first test and cleans up after the last; without a
 * display it does nothing and the tests skip. Frames are opened and closed here, with nested event
 * loops running until a condition holds. Pixels are read back from the X screen over a separate
 * connection, so they are what was really shown.
 */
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

// Stays false without a display or when wx fails to start; TearDown then has nothing to clean up.
bool gGuiStarted = false;

class GuiEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        if (!getenv("DISPLAY"))
            return;
        // The application object must be set before wxEntryStart, which then uses it as the
        // program's wxApp.
        wxApp::SetInstance(new COrvaneApp);
        // Static, so that the arguments outlive this call; the name is an array because argv needs
        // writable characters.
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

// Registered during static initialization, before the tests run. The test library owns the
// environment and deletes it.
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
    // Capturing covers only the start of the frame. Fetching the text also ends the capture, and
    // dropping it keeps the output quiet.
    testing::internal::CaptureStdout();
    CMainFrame* frame = static_cast<COrvaneApp*>(wxTheApp)->StartMainFrame(list);
    testing::internal::GetCapturedStdout();
    COrvane& window = *frame->GetBrowserWindow();
    // A timeout is recorded as a failure, but the frame is still returned so that the caller can
    // close it.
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
    // Both the timer and the idle handler may ask to exit; only the first request reaches the
    // loop.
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
    // While the condition is false, RequestMore keeps idle events coming; without it the loop
    // would sleep until some other event. Skip lets the program's own idle handlers run as well.
    auto onIdle = [&done, &exit](wxIdleEvent& event) {
        if (done())
            exit();
        else
            event.RequestMore();
        event.Skip();
    };
    wxTheApp->Bind(wxEVT_IDLE, onIdle);
    loop.Run();
    // The handler refers to locals of this call, so it must be unbound before they go.
    wxTheApp->Unbind(wxEVT_IDLE, onIdle);
    deadline.Stop();
    // Asked once more, so a condition that came true just as time ran out still counts.
    return done();
}

bool RunEventsQuietlyUntil(const std::function<bool()>& done, double seconds)
{
    if (done())
        return true;
    constexpr int kCheckMs = 10;
    wxGUIEventLoop loop;
    // 120 seconds make 120 * 1000 / 10 = 12000 checks; a time below one interval still gets one.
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

namespace {

// The colour of one pixel of an X image, as 0..255 red, green, blue.
Rgb PixelOf(XImage& image, int x, int y)
{
    const unsigned long pixel = XGetPixel(&image, x, y);
    // Shifts the mask down to its lowest set bit, then scales to 0..255. A mask of 0xF800 gives
    // shift 11 and mask 31, so a stored 31 becomes 255 and 16 becomes 16 * 255 / 31 = 131. An
    // empty mask answers 0.
    auto channel = [pixel](unsigned long mask) {
        int shift = 0;
        while (mask && !(mask & 1)) {
            mask >>= 1;
            ++shift;
        }
        return mask ? int(((pixel >> shift) & mask) * 255 / mask) : 0;
    };
    return Rgb {channel(image.red_mask), channel(image.green_mask), channel(image.blue_mask)};
}

// What the X display shows in the rectangle of the window's client area from corner on.
std::vector<Rgb> ReadDisplay(COrvane& window, const wxPoint& corner, int width, int height)
{
    std::vector<Rgb> pixels;
    const wxPoint screen = window.ClientToScreen(corner);
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return pixels;
    // Reads from the root window, hence the screen coordinates; anything covering the browser
    // window is read in its place.
    if (XImage* image = XGetImage(display, DefaultRootWindow(display), screen.x, screen.y,
                                  unsigned(width), unsigned(height), AllPlanes, ZPixmap)) {
        pixels.reserve(size_t(width) * size_t(height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels.push_back(PixelOf(*image, x, y));
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return pixels;
}

}  // namespace

Rgb ReadCentrePixel(COrvane& window)
{
    const wxSize size = window.GetClientSize();
    const std::vector<Rgb> pixel =
        ReadDisplay(window, wxPoint(size.GetWidth() / 2, size.GetHeight() / 2), 1, 1);
    // A failed read answers 0, 0, 0, the same as a black pixel.
    return pixel.empty() ? Rgb() : pixel[0];
}

std::vector<Rgb> ReadWindowPixels(COrvane& window)
{
    const wxSize size = window.GetClientSize();
    return ReadDisplay(window, wxPoint(0, 0), size.GetWidth(), size.GetHeight());
}

wxString StatusText(CMainFrame& frame)
{
    return frame.GetStatusBar() ? frame.GetStatusBar()->GetStatusText(0) : wxString();
}

void CloseFrame(wxTopLevelWindow* frame)
{
    // The forced close cannot be vetoed. Afterwards the pointer is only looked up in the list, not
    // followed, since the frame may already be deleted.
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
    // An empty name gives the folder itself, with a slash at its end.
    return std::string(ORVANE_TEST_DATA) + "/app/" + name;
}
