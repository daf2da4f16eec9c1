#pragma once
// Window tests: the GUI library started once on the test's virtual display, an event loop run
// until a condition holds, and a look at what the browser window drew.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

class COrvane;
class CMainFrame;
class wxTopLevelWindow;

// Whether the GUI library started (false without a display: window tests then skip).
bool WindowTestsCanRun();

#define SKIP_WITHOUT_DISPLAY()                                                                     \
    do {                                                                                           \
        if (!WindowTestsCanRun())                                                                  \
            GTEST_SKIP() << "no X display to open windows on";                                     \
    } while (0)

// Starts the main frame on world (empty: no world), its "Loading" line kept off the output, and
// runs the event loop until the browser window has drawn its first frame.
CMainFrame* OpenMainFrame(const std::string& world);

// Runs the event loop until done answers true or seconds have passed; answers done().
bool RunEventsUntil(const std::function<bool()>& done, double seconds = 120);

// As RunEventsUntil, but done is checked by a timer every few milliseconds instead of at every
// idle event, so the loop asks for no idle events of its own: what the program does while idle
// is its own.
bool RunEventsQuietlyUntil(const std::function<bool()>& done, double seconds = 120);

// The colour at the centre of the browser window's last frame, as 0..255 red, green, blue.
struct Rgb {
    int r = 0, g = 0, b = 0;
};
Rgb ReadCentrePixel(COrvane& window);
// Every pixel of the browser window's last frame, row by row from the top.
std::vector<Rgb> ReadWindowPixels(COrvane& window);

// The text of field 0 of the frame's status bar.
wxString StatusText(CMainFrame& frame);

// Closes the frame and lets the GUI library destroy it.
void CloseFrame(wxTopLevelWindow* frame);
// Closes what a test left open (one that stopped at a failed assertion).
void CloseAllWindows();

// Window tests: skipped without a display; windows left open are closed after each.
class WindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!WindowTestsCanRun())
            GTEST_SKIP() << "no X display to open windows on";
    }
    void TearDown() override
    {
        if (WindowTestsCanRun())
            CloseAllWindows();
    }
};

// A test world by name in tests/data/app.
std::string AppTestWorld(const char* name);
