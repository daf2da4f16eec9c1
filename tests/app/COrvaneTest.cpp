/*
 * Drives a real main frame and its browser window from outside, through arguments, paints, menu
 * commands, wheel and key events, and checks the state they leave. Most tests begin with Start,
 * which opens a frame but runs no events, so a URL stays pending and the renderer stays off until
 * RunEventsUntil lets the window paint. That gap is where tests look at pending URLs or swap the
 * render device factory. Once FirstFrameDrawn holds, the player, its world and its camera can be
 * examined. References taken from a frame are good only until CloseFrame, which ends these tests.
 */
#include <wx/clipbrd.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include "WindowTestSupport.h"
#include "app/CMainFrame.h"
#include "app/COrvane.h"
#include "app/COrvaneApp.h"
#include "app/COrvaneGlobals.h"
#include "app/InputTranslation.h"
#include "base/GReporter.h"
#include "media/ISoundPlayer.h"
#include "nodes/grouping/SnGroup.h"
#include "player/GPlayer.h"
#include "render/GCamera.h"
#include "render/GOpenglDevice.h"
#include "scenegraph/SnDB.h"
#include "view/CNavigation.h"

namespace {

// The cast is unchecked and the pointer is dereferenced at once, so the test program must already
// have a COrvaneApp installed as wxTheApp.
COrvaneApp& App()
{
    return *static_cast<COrvaneApp*>(wxTheApp);
}

// Opens a main frame as a command line with these arguments would. The list holds the arguments
// alone, without a program name. Each one is copied into a wxString before the call returns, so a
// caller may pass c_str() of a temporary string.
CMainFrame* Start(std::initializer_list<const char*> arguments)
{
    wxArrayString list;
    for (const char* argument : arguments)
        list.Add(wxString::FromUTF8(argument));
    return App().StartMainFrame(list);
}

// Serves as the condition for RunEventsUntil. It reads a count of drawn frames, so it stays false
// when a start of the renderer was tried but nothing was drawn.
bool FirstFrameDrawn(COrvane& window)
{
    return window.GetFramesDrawn() > 0;
}

using COrvaneWindow = WindowTest;
using CMainFrameTest = WindowTest;

}  // namespace

TEST_F(COrvaneWindow, OneArgumentShowsTheWorldAfterTheFirstPaint)
{
    const std::string world = AppTestWorld("red-box.wrl");
    // Capturing has to begin before Start, because the loading line is printed while the frame is
    // being opened.
    testing::internal::CaptureStdout();
    CMainFrame* frame = Start({world.c_str()});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Loading <" + world + ">\n");
    COrvane& window = *frame->GetBrowserWindow();
    // Stored until the renderer runs.
    EXPECT_TRUE(window.HasPendingUrl());
    EXPECT_FALSE(window.IsInitialized());

    // An ASSERT, since the checks below dereference the player's world, which is loaded only after
    // the renderer runs.
    ASSERT_TRUE(RunEventsUntil([&] { return FirstFrameDrawn(window); }));
    EXPECT_TRUE(window.IsInitialized());
    EXPECT_FALSE(window.HasPendingUrl());
    ASSERT_NE(window.GetPlayer()->getWorld(), nullptr);
    EXPECT_EQ(window.GetPlayer()->GetHostWindow(), &window);
    EXPECT_EQ(StatusText(*frame), wxString("Url ") + world);
    // A still world draws again only when asked; the next frame is on the display when read.
    const int drawn = window.GetFramesDrawn();
    // The count is read before the refresh, so the wait ends on a frame drawn later and not on the
    // one already counted.
    window.Refresh();
    ASSERT_TRUE(RunEventsUntil([&] { return window.GetFramesDrawn() > drawn; }));
    const Rgb centre = ReadCentrePixel(window);
    // The box is red but shaded, so the limits are loose: red above 100, green and blue below 40.
    EXPECT_GT(centre.r, 100) << centre.r << " " << centre.g << " " << centre.b;
    EXPECT_LT(centre.g, 40);
    EXPECT_LT(centre.b, 40);

    // Later paints never start the renderer again.
    EXPECT_EQ(window.GetInitRendererCalls(), 1);

    // The window shows the list's cursors: 42 kinds, so kind 42 is refused.
    GPlayerControl& control = *window.GetGlobals()->mpPlayerControl;
    EXPECT_EQ(window.GetNumCursors(), NavCursor::kCount);
    // Kinds run from 0 to 41, so 41 on the next line is the highest one accepted.
    EXPECT_FALSE(control.SetCursor(NavCursorMode {42}, MESSAGE_TYPE {6}));
    EXPECT_TRUE(control.SetCursor(NavCursorMode {41}, MESSAGE_TYPE {6}));

    CloseFrame(frame);
    // These globals are checked after the close because the running window uses them; a pointer
    // left behind would leak into the next test.
    EXPECT_EQ(GReporter::current, nullptr);
    EXPECT_EQ(SnDB::nodeFactory, nullptr);
    EXPECT_EQ(SnDB::fieldFactory, nullptr);
}

TEST_F(COrvaneWindow, ArgumentsOtherThanOneWorld)
{
    testing::internal::CaptureStdout();
    // With two arguments neither is taken: nothing is printed and no URL is pending.
    CMainFrame* two = Start({"a.wrl", "b.wrl"});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(two->GetBrowserWindow()->HasPendingUrl());
    CloseFrame(two);

    // An option-like single argument is not announced but still handed over.
    testing::internal::CaptureStdout();
    CMainFrame* dashed = Start({"-x"});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(dashed->GetBrowserWindow()->GetPendingUrl(), "-x");
    CloseFrame(dashed);
}

TEST_F(COrvaneWindow, TextForTheClipboardReallyLandsThere)
{
    CMainFrame* frame = Start({});
    COrvane& window = *frame->GetBrowserWindow();
    // The text has CRLF line ends and runs of spaces, so the exact comparison below fails if the
    // way through the clipboard normalises either.
    const char* text = "Viewpoint \r\n{\r\n    position     0.000 1.600 10.000\r\n}\r\n";
    ASSERT_TRUE(window.SetClipboardText(text));
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTextDataObject read;
    EXPECT_TRUE(wxTheClipboard->GetData(read));
    wxTheClipboard->Close();
    EXPECT_EQ(std::string(read.GetText().utf8_str()), text);
    CloseFrame(frame);
}

TEST_F(COrvaneWindow, UrlsGivenBeforeStartUpLoadOnceAndTheLastWins)
{
    CMainFrame* frame = Start({});
    COrvane& window = *frame->GetBrowserWindow();
    // No events run between the two calls, so both arrive while the renderer is off and the second
    // replaces the first as the pending URL.
    frame->LoadFile(wxString::FromUTF8(AppTestWorld("missing.wrl")));
    frame->LoadFile(wxString::FromUTF8(AppTestWorld("red-box.wrl")));
    ASSERT_TRUE(RunEventsUntil([&] { return FirstFrameDrawn(window); }));
    EXPECT_EQ(window.GetUrlHistory().size(), 1u);
    EXPECT_EQ(std::string(window.GetUrlHistory().front().getString()), AppTestWorld("red-box.wrl"));

    // While running, a URL loads at once; a failure says so and keeps the world.
    SnScene* shown = window.GetPlayer()->getWorld();
    // The failed load adds no history entry, so the size stays 1, and the scene pointer is the
    // same one as before.
    frame->LoadFile(wxString::FromUTF8(AppTestWorld("missing.wrl")));
    EXPECT_EQ(window.GetUrlHistory().size(), 1u);
    EXPECT_EQ(window.GetPlayer()->getWorld(), shown);
    EXPECT_TRUE(StatusText(*frame).StartsWith("Had error loading")) << StatusText(*frame);
    CloseFrame(frame);
}

TEST_F(COrvaneWindow, PaintBeforeAnySizeStartsNothing)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "hidden");
    auto* window = new COrvane(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "Orvane");
    // The frame is never shown. Render still answers true, yet it does not count as a try, so
    // InitTried stays false.
    EXPECT_TRUE(window->Render());
    EXPECT_FALSE(window->InitTried());
    EXPECT_EQ(window->GetInitRendererCalls(), 0);
    EXPECT_FALSE(window->IsInitialized());
    frame->Destroy();
}

TEST_F(COrvaneWindow, FailedRendererStartIsShownAndKeepsInputAndTicksAway)
{
    CMainFrame* frame = Start({AppTestWorld("red-box.wrl").c_str()});
    COrvane& window = *frame->GetBrowserWindow();
    GPlayer& player = *window.GetPlayer();
    // The factory must be replaced before any events run, because the first paint asks it for a
    // device. A null device makes the start fail.
    player.SetRenderDeviceFactory([]() -> GOpenglDevice* { return nullptr; });
    // Waits for the try itself, since FirstFrameDrawn would never become true here.
    ASSERT_TRUE(RunEventsUntil([&] { return window.InitTried(); }));
    // Give idle events and the timer their chance.
    const double before = player.getTime();
    // The condition is never true, so events run for the full 0.2 seconds and the result is
    // ignored. If a failed start were repeated, the call count below would exceed 1.
    RunEventsUntil([] { return false; }, 0.2);
    EXPECT_FALSE(window.IsInitialized());
    EXPECT_EQ(window.GetInitRendererCalls(), 1);
    EXPECT_FALSE(window.GetStartupError().empty());
    EXPECT_EQ(StatusText(*frame), window.GetStartupError());
    // Exact equality is intended: no tick may reach the player, so its clock must not move at all.
    EXPECT_EQ(player.getTime(), before);
    EXPECT_EQ(player.getWorld(), nullptr);
    EXPECT_EQ(player.GetHostWindow(), nullptr);
    CloseFrame(frame);
}

TEST_F(COrvaneWindow, HostInterfaceAnswers)
{
    auto* bare = new wxFrame(nullptr, wxID_ANY, "bare");
    auto* window = new COrvane(bare, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "Orvane");
    GViewController& host = *window;
    // Without a frame to show it in, a message goes nowhere.
    host.Message("nobody sees this", 0);
    EXPECT_EQ(window->OnSceneChanged(nullptr, 0), -123);
    EXPECT_FALSE(host.IsAMenuActive());
    EXPECT_FALSE(host.IsMouseInsideClientArea());
    EXPECT_FALSE(host.IsMouseCaptured());
    EXPECT_FALSE(host.IsWindowless());
    host.ToggleFrameCounter();
    EXPECT_EQ(host.GetReporter(), window->GetGlobals()->mpReporter);
    EXPECT_TRUE(host.GetLastMessage().isEmpty());
    GStringT<char> text("kept");
    // A false answer leaves the caller's text alone, so a default put there beforehand survives.
    EXPECT_FALSE(host.GetProfile("OpenGL.zdepth", text));
    EXPECT_STREQ(text.getString(), "kept");

    // The group is not an anchor, and it gets the same 0 as a null node.
    Ref<SnNode> group(new SnGroup);
    EXPECT_EQ(host.ExecuteAnchorNode(group.get()), 0);
    EXPECT_EQ(host.ExecuteAnchorNode(nullptr), 0);

    // Sound players share one hidden window.
    const size_t children = window->GetChildren().size();
    ISoundPlayer* first = window->createSoundPlayer();
    ISoundPlayer* second = window->createSoundPlayer();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    // Two players add one child in total, so the second reused the window made for the first.
    EXPECT_EQ(window->GetChildren().size(), children + 1);
    // A new player starts with no references. The caller takes the first with AddRef, and the
    // matching Release brings the count from 1 back to 0.
    EXPECT_EQ(first->GetNumRefs(), 0);
    first->AddRef();
    second->AddRef();
    EXPECT_DOUBLE_EQ(first->Seek(1.0, ISoundPlayer::tSeekFrom(3)), 0);
    first->Release();
    second->Release();

    // Cursor operations reach the window's list.
    EXPECT_EQ(host.GetNumCursors(), NavCursor::kCount);
    EXPECT_TRUE(host.DefineCursor(NavCursor::kWalk, ""));
    EXPECT_TRUE(host.RestoreCursor(NavCursor::kWalk));
    EXPECT_EQ(host.RestoreAllCursors(), NavCursor::kCount);
    EXPECT_EQ(window->GetCursorList().getCursor(NavCursorMode {37}), nullptr);
    host.ApplyCursor(NavCursor::kExamine);

    CloseFrame(bare);
    EXPECT_EQ(GReporter::current, nullptr);
}

TEST_F(COrvaneWindow, HostOperationsOfFocusProgressAndTheRest)
{
    CMainFrame* frame = Start({});
    COrvane& window = *frame->GetBrowserWindow();
    ASSERT_TRUE(RunEventsUntil([&] { return FirstFrameDrawn(window); }));
    GViewController& host = window;
    // Focus goes through the GUI library: the canvas takes it and says so.
    wxTextCtrl* other = new wxTextCtrl(frame, wxID_ANY);
    // The focus is moved away first; otherwise the 1 awaited below could be left over from
    // start-up.
    other->SetFocus();
    RunEventsUntil([&] { return !window.HasFocus(); }, 120);
    EXPECT_EQ(host.HasFocus_internal(), 0);
    // The call answers 0 and the focus arrives with later events, hence the wait on the next line.
    EXPECT_EQ(host.SetFocus_internal(), 0);
    EXPECT_TRUE(RunEventsUntil([&] { return host.HasFocus_internal() == 1; }, 120));
    // Progress: the window has no progress display, so it is never said to be on.
    EXPECT_FALSE(host.IsProgressEnabled());
    host.SetNumProgressPhases(3);
    host.SetProgressPhase(1);
    host.ShowProgress(true);
    EXPECT_FALSE(host.IsProgressEnabled());
    host.ShowProgress(false);
    EXPECT_FALSE(host.IsProgressEnabled());
    EXPECT_EQ(host.OnSceneChanged(nullptr, 7), -123);
    // What this window does not offer answers 0 or nothing and changes nothing.
    host.beginUpdate_FromBrowserEAI();
    host.endUpdate_FromBrowserEAI();
    EXPECT_EQ(host.SetFullScreenWindowMode(true), 0);
    EXPECT_FALSE(frame->IsFullScreen());
    host.SimulateWM_MOUSEMOVE(0, 10, 10);
    host.Add_InvisibleOverlayWindow();
    host.Remove_InvisibleOverlayWindow();
    EXPECT_EQ(host.saveWorld_internal("/nonexistent/world.wrl"), 0);
    char* user = nullptr;
    // Starts as true so that a write of false would be noticed, as the null pointer above would
    // show a written name.
    bool remember = true;
    EXPECT_EQ(host.getCollaborateCredentials_Internal(&user, &user, &user, &remember), 0);
    EXPECT_EQ(user, nullptr);
    EXPECT_TRUE(remember);
    EXPECT_EQ(host.getPluginLoader(), nullptr);
    CloseFrame(frame);
}

TEST_F(CMainFrameTest, OpenDialogAnswerAndConsoleItem)
{
    CMainFrame* frame = Start({});
    COrvane& window = *frame->GetBrowserWindow();
    frame->mfOpenChosenFile("");
    EXPECT_EQ(frame->GetLastDir(), "");
    const std::string world = AppTestWorld("red-box.wrl");
    frame->mfOpenChosenFile(wxString::FromUTF8(world));
    // The folder is kept without the file name or a closing slash.
    EXPECT_EQ(frame->GetLastDir(), wxString::FromUTF8(std::string(ORVANE_TEST_DATA) + "/app"));
    // No events have run, so the chosen file is still pending and not yet loaded.
    EXPECT_EQ(window.GetPendingUrl(), wxString::FromUTF8(world));

    // The console item shows the console, and its mark follows.
    wxCommandEvent console(wxEVT_MENU, CMainFrameBase::kIdShowConsole);
    frame->ProcessWindowEvent(console);
    EXPECT_TRUE(window.IsConsoleShown());
    // Sends the menu's update events now, so the check mark need not wait for idle time.
    frame->UpdateWindowUI();
    EXPECT_TRUE(frame->GetMenuBar()->IsChecked(CMainFrameBase::kIdShowConsole));

    // About leaves the frame as it is (Quit ends it: the program's life tests).
    wxCommandEvent about(wxEVT_MENU, CMainFrameBase::kIdAboutBox);
    frame->ProcessWindowEvent(about);
    EXPECT_FALSE(frame->IsBeingDeleted());
    frame->SetWorldTitleAndUrl("title", "url");
    EXPECT_EQ(frame->GetTitle(), "Orvane");
    CloseFrame(frame);
}

TEST_F(COrvaneWindow, TheWheelAndKeysReachTheNavigation)
{
    // Capitals and digits keep their value, while a lower-case letter gives -1. Function keys
    // count up from F1 at 0x70, so F12 is 0x70 + 11 = 0x7B.
    const struct {
        int wxKey, code;
    } keys[] = {{'a', -1},          {'Q', 'Q'},        {'7', '7'},       {WXK_F1, 0x70},
                {WXK_F12, 0x7B},    {WXK_LEFT, 0x25},  {WXK_DOWN, 0x28}, {WXK_PAGEUP, 0x21},
                {WXK_RETURN, 0x0D}, {WXK_CONTROL, 17}, {WXK_ESCAPE, 27}, {WXK_NUMPAD_ADD, 107},
                {WXK_INSERT, 45}};
    for (const auto& k : keys)
        EXPECT_EQ(k.code, gfGetWinKeyCodeFromWxKeyCode(k.wxKey)) << k.wxKey;

    CMainFrame* frame = Start({AppTestWorld("red-box.wrl").c_str()});
    COrvane& window = *frame->GetBrowserWindow();
    ASSERT_TRUE(RunEventsUntil([&] { return FirstFrameDrawn(window); }));
    GPlayer& player = *window.GetPlayer();
    // A copy, not a reference, so the distance below is measured from where the camera stood
    // before the wheel turned.
    const Point3<float> eye = player.viewCamera->position;
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    // Rotation divided by delta is 120 / 120, one notch of the wheel.
    wheel.m_wheelRotation = 120;
    wheel.m_wheelDelta = 120;
    wheel.m_x = wheel.m_y = 10;
    window.GetEventHandler()->ProcessEvent(wheel);
    // The wheel dollies in the examine mode of a world without NavigationInfo.
    EXPECT_TRUE(
        RunEventsUntil([&] { return (player.viewCamera->position - eye).Length() > 1e-4f; }));

    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = WXK_F2;
    const int mode = player.navigation->getNavigationMode();
    window.GetEventHandler()->ProcessEvent(key);
    // The key takes effect within ProcessEvent, so no events need to run before the mode is read.
    EXPECT_EQ(mode + 1, player.navigation->getNavigationMode());
    CloseFrame(frame);
}

TEST(CMainFrameOpenFilter, TheWorldFilterShowsEveryFormThatOpens)
{
    // The filter alternates descriptions and patterns, so the count must be even, and parts[1]
    // holds the patterns of the first pair. At least 4 parts means at least two filters.
    const wxArrayString parts = wxSplit(CMainFrame::kOpenFilter, '|');
    ASSERT_GE(parts.size(), 4u);
    ASSERT_EQ(parts.size() % 2, 0u);
    // The first filter is the dialog's default.
    const wxArrayString patterns = wxSplit(parts[1], ';');
    // A pattern has to match the whole name, so "*.wrl" does not let "a.wrl.bak" through.
    auto shown = [&patterns](const char* name) {
        for (const wxString& pattern : patterns)
            if (wxMatchWild(pattern, name, false))
                return true;
        return false;
    };
    for (const char* name : {"a.wrl", "a.wrz", "a.wrl.gz", "a.x3d", "a.x3dz", "a.x3d.gz", "a.x3dv",
                             "a.x3dvz", "a.x3dv.gz", "a.zip", "a.vrml"})
        EXPECT_TRUE(shown(name)) << name;
    for (const char* name : {"a.txt", "a.wrl.bak", "a.png"})
        EXPECT_FALSE(shown(name)) << name;
    // The last one shows everything.
    EXPECT_EQ(parts.Last(), "*");
}
