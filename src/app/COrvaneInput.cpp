// COrvane: the window's mouse, wheel and key events, delivered to the player's event dispatcher
// in its own codes: one dispatcher call per event under the player's lock, after the world time
// is set, so that sensors see the time of the input.

#include "app/COrvane.h"

#include <map>
#include <mutex>

#include "app/InputTranslation.h"
#include "player/GPlayer.h"
#include "view/CNavigation.h"

namespace {

constexpr unsigned kFlagLeft = 0x1, kFlagRight = 0x2, kFlagShift = 0x4, kFlagControl = 0x8,
                   kFlagMiddle = 0x10, kFlagAlt = 0x20;
constexpr int kButtonLeft = 1, kButtonRight = 2, kButtonMiddle = 4, kButtonNone = 0;
constexpr int kWheelStep = 120;

unsigned KeyFlags(const wxKeyEvent& e)
{
    unsigned flags = 0;
    if (e.AltDown())
        flags |= kFlagAlt;
    if (e.ControlDown())
        flags |= kFlagControl;
    if (e.ShiftDown())
        flags |= kFlagShift;
    return flags;
}

// Ranges of wxWidgets key codes that map element by element onto virtual-key codes.
struct KeyRange {
    int first, last, virtualKey;
};

const std::map<int, int>& KeyMap()
{
    static const std::map<int, int>* spAMap = [] {
        static const KeyRange ranges[] = {
            {WXK_BACK, WXK_BACK, 8},
            {WXK_TAB, WXK_TAB, 9},
            {WXK_RETURN, WXK_RETURN, 13},
            {WXK_ESCAPE, WXK_ESCAPE, 27},
            {WXK_SPACE, WXK_SPACE, 32},
            {WXK_DELETE, WXK_DELETE, 46},
            {WXK_CLEAR, WXK_CLEAR, 12},
            {WXK_SHIFT, WXK_SHIFT, 16},
            {WXK_CONTROL, WXK_CONTROL, 17},
            {WXK_MENU, WXK_MENU, 18},
            {WXK_PAUSE, WXK_PAUSE, 19},
            {WXK_CAPITAL, WXK_CAPITAL, 20},
            {WXK_END, WXK_END, 35},
            {WXK_HOME, WXK_HOME, 36},
            {WXK_LEFT, WXK_DOWN, 37},
            {WXK_SELECT, WXK_INSERT, 41},
            {WXK_HELP, WXK_HELP, 47},
            {WXK_NUMPAD0, WXK_NUMPAD9, 96},
            {WXK_MULTIPLY, WXK_DIVIDE, 106},
            {WXK_F1, WXK_F24, 112},
            {WXK_NUMLOCK, WXK_NUMLOCK, 144},
            {WXK_SCROLL, WXK_SCROLL, 145},
            {WXK_PAGEUP, WXK_PAGEUP, 33},
            {WXK_PAGEDOWN, WXK_PAGEDOWN, 34},
            {WXK_WINDOWS_LEFT, WXK_WINDOWS_LEFT, 91},
            {WXK_WINDOWS_RIGHT, WXK_WINDOWS_RIGHT, 92},
            {WXK_WINDOWS_MENU, WXK_WINDOWS_MENU, 18},
            // GTK reports the keypad's operator keys with keypad codes of their own; they give
            // the virtual keys of the operators above, as on other platforms.
            {WXK_NUMPAD_ENTER, WXK_NUMPAD_ENTER, 13},
            {WXK_NUMPAD_MULTIPLY, WXK_NUMPAD_MULTIPLY, 106},
            {WXK_NUMPAD_ADD, WXK_NUMPAD_ADD, 107},
            {WXK_NUMPAD_SUBTRACT, WXK_NUMPAD_SUBTRACT, 109},
            {WXK_NUMPAD_DECIMAL, WXK_NUMPAD_DECIMAL, 110},
            {WXK_NUMPAD_DIVIDE, WXK_NUMPAD_DIVIDE, 111},
        };
        auto* map = new std::map<int, int>;
        for (const KeyRange& range : ranges)
            for (int code = range.first; code <= range.last; ++code)
                (*map)[code] = range.virtualKey + (code - range.first);
        return map;
    }();
    return *spAMap;
}

}  // namespace

unsigned mfGetButtonFlagsFromMouseEvent(const wxMouseEvent& m)
{
    unsigned flags = 0;
    if (m.LeftIsDown())
        flags |= kFlagLeft;
    if (m.RightIsDown())
        flags |= kFlagRight;
    if (m.ShiftDown())
        flags |= kFlagShift;
    if (m.ControlDown())
        flags |= kFlagControl;
    if (m.MiddleIsDown())
        flags |= kFlagMiddle;
    if (m.AltDown())
        flags |= kFlagAlt;
    return flags;
}

int gfGetButtonNumber(const wxMouseEvent& event)
{
    if (event.Button(wxMOUSE_BTN_LEFT))
        return kButtonLeft;
    if (event.Button(wxMOUSE_BTN_RIGHT))
        return kButtonRight;
    if (event.Button(wxMOUSE_BTN_MIDDLE))
        return kButtonMiddle;
    return kButtonNone;
}

int16_t gfGetWheelDelta(int rotation, int wheelDelta)
{
    if (wheelDelta == kWheelStep)
        return int16_t(rotation);
    // A wheel delta of 0 would divide by zero: such an event moves nothing.
    return wheelDelta == 0 ? 0 : int16_t(rotation * kWheelStep / wheelDelta);
}

int gfGetWinKeyCodeFromWxKeyCode(int code)
{
    const std::map<int, int>& map = KeyMap();
    if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9'))
        return code;
    const auto found = map.find(code);
    return found == map.end() ? -1 : found->second;
}

template <class Call> void COrvane::mfDispatch(const Call& call)
{
    // A load reached from inside a dispatch locks nothing twice: the flag refuses it.
    if (!mbInitialized || mbPlayerLocked)
        return;
    GPlayer* player = GetPlayer();
    {
        std::lock_guard<std::mutex> lock(player->playerMutex);
        mbPlayerLocked = true;
        struct Unmark {
            bool& flag;
            ~Unmark() { flag = false; }
        } unmark {mbPlayerLocked};
        player->SetTheTime();
        call(*player);
    }
    // What the input changed is drawn at once, not only at the next tick.
    if (player->getRedraw())
        mfInvalidate();
}

void COrvane::PlayerCommand(const std::function<void(GPlayer&)>& command)
{
    mfDispatch(command);
}

void COrvane::OnMouseEvent(wxMouseEvent& event)
{
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_ENTER_WINDOW)
        mbMouseInsideClientArea = true;
    if (type == wxEVT_LEAVE_WINDOW)
        mbMouseInsideClientArea = false;
    if (!mbInitialized)
        return;
    const Point3<float> pixel(float(event.GetX()), float(event.GetY()), 0);
    const unsigned flags = mfGetButtonFlagsFromMouseEvent(event);
    if (type == wxEVT_MOTION) {
        mfDispatch([&](GPlayer& p) { p.dispatcher.OnMouseMove(flags, pixel); });
    } else if (type == wxEVT_MOUSEWHEEL) {
        const int16_t delta = gfGetWheelDelta(event.GetWheelRotation(), event.GetWheelDelta());
        mfDispatch([&](GPlayer& p) { p.dispatcher.OnMouseWheel(flags, delta, pixel); });
    } else if (event.ButtonDClick()) {
        SetFocus();
        const int button = gfGetButtonNumber(event);
        mfDispatch([&](GPlayer& p) { p.dispatcher.OnButtonDblClk(flags, button, pixel); });
    } else if (event.ButtonDown()) {
        // Held so that a drag leaving the window still ends in it.
        if (!HasCapture())
            CaptureMouse();
        mbMouseCaptured = HasCapture();
        const int button = gfGetButtonNumber(event);
        mfDispatch([&](GPlayer& p) {
            p.dispatcher.OnButtonDown(flags, button, pixel, event.ButtonDClick());
        });
    } else if (event.ButtonUp()) {
        SetFocus();
        if (HasCapture() && !event.LeftIsDown() && !event.RightIsDown() && !event.MiddleIsDown())
            ReleaseMouse();
        mbMouseCaptured = HasCapture();
        const int button = gfGetButtonNumber(event);
        mfDispatch([&](GPlayer& p) { p.dispatcher.OnButtonUp(flags, button, pixel); });
    } else if (type == wxEVT_LEAVE_WINDOW) {
        mfDispatch([&](GPlayer& p) {
            p.ClearTouchSensorsIsOver();
            p.dispatcher.OnMouseLeave(pixel);
        });
    }
}

void COrvane::OnMouseCaptureLost(wxMouseCaptureLostEvent&)
{
    mbMouseCaptured = false;
}

void COrvane::OnKeyOrChar(wxKeyEvent& event)
{
    // The GUI library goes on with its own processing, which turns key downs into chars.
    event.Skip();
    if (!mbInitialized)
        return;
    const unsigned flags = KeyFlags(event);
    const int key = gfGetWinKeyCodeFromWxKeyCode(event.GetKeyCode());
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_KEY_DOWN && key >= 0) {
        mfDispatch([&](GPlayer& p) { p.dispatcher.OnKeyDown(flags, key); });
    } else if (type == wxEVT_KEY_UP && key >= 0) {
        mfDispatch([&](GPlayer& p) { p.dispatcher.OnKeyUp(flags, key); });
    } else if (type == wxEVT_CHAR) {
        // The low 8 bits as a signed character: characters above 127 arrive negative.
        const int code =
            event.GetUnicodeKey() != WXK_NONE ? int(event.GetUnicodeKey()) : event.GetKeyCode();
        const int8_t character = int8_t(code & 0xFF);
        mfDispatch([&](GPlayer& p) { p.dispatcher.OnChar(flags, character); });
    }
}

void COrvane::OnFocus(wxFocusEvent& event)
{
    event.Skip();
    const bool gained = event.GetEventType() == wxEVT_SET_FOCUS;
    mfDispatch([&](GPlayer& p) {
        if (p.navigation)
            p.navigation->OnFocusChanged(gained);
    });
}

void COrvane::SetCapture_FromCore()
{
    if (!HasCapture())
        CaptureMouse();
    mbMouseCaptured = HasCapture();
}

void COrvane::ReleaseCapture_FromCore()
{
    if (HasCapture())
        ReleaseMouse();
    mbMouseCaptured = false;
}
