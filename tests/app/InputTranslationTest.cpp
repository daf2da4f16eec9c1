// The window's input in the player's codes: key table, wheel steps, button bits, and which
// dispatcher calls synthetic wx events become.

#include <string>

#include "WindowTestSupport.h"
#include "app/CMainFrame.h"
#include "app/COrvane.h"
#include "app/COrvaneApp.h"
#include "app/InputTranslation.h"
#include "input/GEventHandler.h"
#include "player/GPlayer.h"
#include "view/CNavigation.h"

// Checks how wx input becomes the player's codes. The first two tests call the conversion
// functions directly, with key codes and hand-built mouse events. The last one sends synthetic
// events through a real browser window, where a recording handler registered with the player's
// dispatcher turns each call into a text entry. That log is compared and then cleared after each
// group of events, so a comparison covers only the events just sent.
TEST(InputTranslation, KeyTable)
{
    // A virtualKey of -1 means the key has no code in the table. Capital letters and digits keep
    // their character value, but 'a' has none. The function keys run on without a gap: F5 is 116,
    // so F24 is 116 + 19 = 135.
    const struct {
        int wxKey, virtualKey;
    } keys[] = {
        {'A', 65},
        {'Z', 90},
        {'0', 48},
        {'a', -1},
        {WXK_F5, 116},
        {WXK_F24, 135},
        {WXK_DELETE, 46},
        {WXK_ALT, -1},
        {WXK_BACK, 8},
        {WXK_SPACE, 32},
        {WXK_CLEAR, 12},
        {WXK_LEFT, 37},
        {WXK_DOWN, 40},
        {WXK_SELECT, 41},
        {WXK_INSERT, 45},
        {WXK_HELP, 47},
        {WXK_NUMPAD0, 96},
        {WXK_NUMPAD9, 105},
        {WXK_MULTIPLY, 106},
        {WXK_DIVIDE, 111},
        {WXK_NUMLOCK, 144},
        {WXK_PAGEUP, 33},
        {WXK_PAGEDOWN, 34},
        {WXK_WINDOWS_MENU, 18},
        {WXK_NUMPAD_ADD, 107},
        {WXK_NUMPAD_LEFT, -1},
        {WXK_NONE, -1},
    };
    // All rows share one source line, so the key code is streamed to tell which row failed.
    for (const auto& k : keys)
        EXPECT_EQ(k.virtualKey, gfGetWinKeyCodeFromWxKeyCode(k.wxKey)) << k.wxKey;
}

TEST(InputTranslation, WheelStepsAndButtonBits)
{
    // The result is rotation * 120 / delta: 240 * 120 / 120 = 240 and 1 * 120 / 3 = 40, with the
    // sign kept. A delta of 0 answers 0 instead of dividing by it.
    EXPECT_EQ(gfGetWheelDelta(240, 120), 240);
    EXPECT_EQ(gfGetWheelDelta(1, 3), 40);
    EXPECT_EQ(gfGetWheelDelta(-1, 3), -40);
    EXPECT_EQ(gfGetWheelDelta(5, 0), 0);

    wxMouseEvent press(wxEVT_RIGHT_DOWN);
    // Shift adds 0x04 and the held right button 0x02.
    press.m_shiftDown = press.m_rightDown = true;
    EXPECT_EQ(mfGetButtonFlagsFromMouseEvent(press), 0x04u | 0x02u);
    EXPECT_EQ(gfGetButtonNumber(press), 2);
    wxMouseEvent middle(wxEVT_MIDDLE_UP);
    // Control adds 0x08 and Alt 0x20. The middle button is not marked as held, as on a release,
    // yet its number is still 4, so that number must come from the event type and not from the
    // held buttons.
    middle.m_controlDown = middle.m_altDown = true;
    EXPECT_EQ(mfGetButtonFlagsFromMouseEvent(middle), 0x08u | 0x20u);
    EXPECT_EQ(gfGetButtonNumber(middle), 4);
}

namespace {

// Writes each dispatcher call it is offered into a log and passes it on.
class RecordingHandler : public GEventHandler {
public:
    int OnButtonDown(uint32_t flags, int button, const Point3<float>&, const Point3<float>&,
                     bool) override
    {
        return note("down", flags, button);
    }
    int OnButtonDblClk(uint32_t flags, int button, const Point3<float>&,
                       const Point3<float>&) override
    {
        return note("dbl", flags, button);
    }
    int OnButtonUp(uint32_t flags, int button, const Point3<float>&, const Point3<float>&) override
    {
        return note("up", flags, button);
    }
    int OnMouseWheel(uint32_t, int16_t delta, const Point3<float>&, const Point3<float>&) override
    {
        // The wheel's flags are not recorded; a fixed 0 stands in their place in the log.
        return note("wheel", 0, delta);
    }
    int OnKeyDown(uint32_t flags, int key) override { return note("key", flags, key); }
    int OnKeyUp(uint32_t flags, int key) override { return note("keyup", flags, key); }
    // The character is a signed 8-bit value and is logged as a number, so 'a' appears as 97.
    int OnChar(uint32_t flags, int8_t character) override { return note("char", flags, character); }
    std::string log;

private:
    int note(const char* what, uint32_t flags, int value)
    {
        // An entry looks like "down(1,1) ". The trailing blank separates entries, so expected logs
        // end in a blank too.
        log += std::string(what) + "(" + std::to_string(flags) + "," + std::to_string(value) + ") ";
        // 0 lets the dispatcher go on to the next handler, so the window behaves as it would
        // without the recorder.
        return 0;
    }
};

using InputThroughTheWindow = WindowTest;

}  // namespace

TEST_F(InputThroughTheWindow, SyntheticEventsReachTheDispatcherInThePlayersCodes)
{
    wxArrayString list;
    list.Add(wxString::FromUTF8(AppTestWorld("red-box.wrl")));
    CMainFrame* frame = static_cast<COrvaneApp*>(wxTheApp)->StartMainFrame(list);
    COrvane& window = *frame->GetBrowserWindow();
    // If no frame is drawn the test stops here with its window open; the fixture's TearDown closes
    // it.
    ASSERT_TRUE(RunEventsUntil([&] { return window.GetFramesDrawn() > 0; }));
    RecordingHandler recorder;
    CEventDispatcher& dispatcher = window.GetPlayer()->dispatcher;
    dispatcher.RegisterHandler(&recorder, GEV_ALL, 0);  // offered first
    // ProcessEvent runs the handlers before it returns, so the log can be compared right after a
    // send, with no event loop in between.
    auto send = [&](wxEvent& event) { window.GetEventHandler()->ProcessEvent(event); };

    // A double-click reaches only the double-click handler.
    wxMouseEvent dbl(wxEVT_LEFT_DCLICK);
    dbl.m_leftDown = true;
    send(dbl);
    EXPECT_EQ(recorder.log, "dbl(1,1) ");
    recorder.log.clear();

    // The release leaves m_leftDown unset, hence flags 0 in "up(0,1)", while the button number is
    // still 1.
    wxMouseEvent press(wxEVT_LEFT_DOWN), release(wxEVT_LEFT_UP);
    press.m_leftDown = true;
    send(press);
    send(release);
    EXPECT_EQ(recorder.log, "down(1,1) up(0,1) ");
    recorder.log.clear();

    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.m_wheelRotation = 1;
    wheel.m_wheelDelta = 3;
    send(wheel);
    EXPECT_EQ(recorder.log, "wheel(0,40) ");
    recorder.log.clear();

    // F5 and Delete as the table says; Alt alone gives no key down or up.
    for (int code : {int(WXK_F5), int(WXK_DELETE), int(WXK_ALT)}) {
        wxKeyEvent down(wxEVT_KEY_DOWN);
        down.m_keyCode = code;
        // Alt reports itself as held in its own key down, as a real press does.
        down.m_altDown = code == WXK_ALT;
        send(down);
        wxKeyEvent up(wxEVT_KEY_UP);
        up.m_keyCode = code;
        send(up);
    }
    EXPECT_EQ(recorder.log, "key(0,116) keyup(0,116) key(0,46) keyup(0,46) ");
    recorder.log.clear();

    // Characters above 127 arrive as negative 8-bit values.
    wxKeyEvent typed(wxEVT_CHAR);
    // 0xE9 is 233, which as a signed 8-bit value is 233 - 256 = -23. The key code is WXK_NONE, so
    // the character can only come from m_uniChar.
    typed.m_uniChar = 0xE9;
    typed.m_keyCode = WXK_NONE;
    send(typed);
    wxKeyEvent plain(wxEVT_CHAR);
    plain.m_uniChar = plain.m_keyCode = 'a';
    plain.m_shiftDown = true;
    send(plain);
    EXPECT_EQ(recorder.log, "char(0,-23) char(4,97) ");
    // The recorder lives on this function's stack, so the dispatcher must let go of its address
    // before the function ends.
    dispatcher.UnregisterHandler(&recorder);

    // Losing the focus clears the navigation's pending movement.
    wxKeyEvent up(wxEVT_KEY_DOWN);
    up.m_keyCode = WXK_UP;
    send(up);
    // The key down alone is not relied on to set the movement at once; the event loop runs until
    // it shows.
    EXPECT_TRUE(RunEventsUntil([&] { return window.GetPlayer()->navigation->moving; }));
    wxFocusEvent lost(wxEVT_KILL_FOCUS);
    send(lost);
    // No events are run in between: the focus handler itself has to clear the movement.
    EXPECT_FALSE(window.GetPlayer()->navigation->moving);
    CloseFrame(frame);
}
