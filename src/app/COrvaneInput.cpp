// COrvane: the window's mouse, wheel and key events, delivered to the player's event dispatcher
// in its own codes: one dispatcher call per event under the player's lock, after the world time
// is set, so that sensors see the time of the input.

#include "app/COrvane.h"

#include <mutex>

#include "player/GPlayer.h"

namespace {

// Button and modifier bits of the dispatcher's events.
constexpr uint32_t kFlagLeft = 0x1, kFlagRight = 0x2, kFlagShift = 0x4, kFlagControl = 0x8,
                   kFlagMiddle = 0x10, kFlagAlt = 0x20;
constexpr int kButtonLeft = 1, kButtonRight = 2, kButtonMiddle = 4, kButtonNone = 0;
constexpr int kWheelNotch = 120;

uint32_t MouseFlags(const wxMouseState& m)
{
    uint32_t flags = 0;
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

uint32_t KeyFlags(const wxKeyEvent& e)
{
    uint32_t flags = 0;
    if (e.ShiftDown())
        flags |= kFlagShift;
    if (e.ControlDown())
        flags |= kFlagControl;
    if (e.AltDown())
        flags |= kFlagAlt;
    return flags;
}

int ButtonCode(int wxButton)
{
    switch (wxButton) {
    case wxMOUSE_BTN_LEFT:
        return kButtonLeft;
    case wxMOUSE_BTN_RIGHT:
        return kButtonRight;
    case wxMOUSE_BTN_MIDDLE:
        return kButtonMiddle;
    default:
        return kButtonNone;
    }
}

}  // namespace

int COrvane::VirtualKeyCode(int wxKey)
{
    if (wxKey >= 'a' && wxKey <= 'z')
        return wxKey - 'a' + 'A';
    if ((wxKey >= 'A' && wxKey <= 'Z') || (wxKey >= '0' && wxKey <= '9') || wxKey == ' ')
        return wxKey;
    if (wxKey >= WXK_F1 && wxKey <= WXK_F12)
        return 0x70 + (wxKey - WXK_F1);
    static const int table[][2] = {
        {WXK_LEFT, 0x25},      {WXK_UP, 0x26},
        {WXK_RIGHT, 0x27},     {WXK_DOWN, 0x28},
        {WXK_HOME, 0x24},      {WXK_END, 0x23},
        {WXK_PAGEUP, 0x21},    {WXK_PAGEDOWN, 0x22},
        {WXK_RETURN, 0x0D},    {WXK_NUMPAD_ENTER, 0x0D},
        {WXK_SHIFT, 16},       {WXK_CONTROL, 17},
        {WXK_ALT, 18},         {WXK_ESCAPE, 27},
        {WXK_NUMPAD_ADD, 107}, {WXK_NUMPAD_SUBTRACT, 109},
    };
    for (const auto& row : table)
        if (row[0] == wxKey)
            return row[1];
    return 0;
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
        player->SetTheTime();
        call(player->dispatcher);
        mbPlayerLocked = false;
    }
    if (player->getRedraw())
        mfInvalidate();
}

void COrvane::OnMouseEvent(wxMouseEvent& event)
{
    event.Skip();
    const Point3<float> pixel(float(event.GetX()), float(event.GetY()), 0);
    const uint32_t flags = MouseFlags(event);
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_MOTION) {
        mfDispatch([&](CEventDispatcher& d) { d.OnMouseMove(flags, pixel); });
    } else if (type == wxEVT_MOUSEWHEEL) {
        const int delta = event.GetWheelDelta() > 0
            ? event.GetWheelRotation() * kWheelNotch / event.GetWheelDelta()
            : 0;
        mfDispatch([&](CEventDispatcher& d) { d.OnMouseWheel(flags, int16_t(delta), pixel); });
    } else if (event.ButtonDClick()) {
        const int button = ButtonCode(event.GetButton());
        mfDispatch([&](CEventDispatcher& d) { d.OnButtonDblClk(flags, button, pixel); });
    } else if (event.ButtonDown()) {
        SetFocus();
        if (!HasCapture())
            CaptureMouse();
        mbMouseCaptured = HasCapture();
        const int button = ButtonCode(event.GetButton());
        mfDispatch([&](CEventDispatcher& d) { d.OnButtonDown(flags, button, pixel, false); });
    } else if (event.ButtonUp()) {
        if (HasCapture() && !event.LeftIsDown() && !event.RightIsDown() && !event.MiddleIsDown())
            ReleaseMouse();
        mbMouseCaptured = HasCapture();
        const int button = ButtonCode(event.GetButton());
        mfDispatch([&](CEventDispatcher& d) { d.OnButtonUp(flags, button, pixel); });
    } else if (type == wxEVT_ENTER_WINDOW) {
        mbMouseInsideClientArea = true;
    } else if (type == wxEVT_LEAVE_WINDOW) {
        mbMouseInsideClientArea = false;
        mfDispatch([&](CEventDispatcher& d) { d.OnMouseLeave(pixel); });
    }
}

void COrvane::OnMouseCaptureLost(wxMouseCaptureLostEvent&)
{
    mbMouseCaptured = false;
}

void COrvane::OnKeyDown(wxKeyEvent& event)
{
    const int key = VirtualKeyCode(event.GetKeyCode());
    if (key == 0) {
        event.Skip();
        return;
    }
    const uint32_t flags = KeyFlags(event);
    mfDispatch([&](CEventDispatcher& d) { d.OnKeyDown(flags, key); });
    event.Skip();  // typed characters still follow
}

void COrvane::OnKeyUp(wxKeyEvent& event)
{
    event.Skip();
    const int key = VirtualKeyCode(event.GetKeyCode());
    if (key == 0)
        return;
    const uint32_t flags = KeyFlags(event);
    mfDispatch([&](CEventDispatcher& d) { d.OnKeyUp(flags, key); });
}

void COrvane::OnChar(wxKeyEvent& event)
{
    event.Skip();
    const wxChar c = event.GetUnicodeKey();
    if (c == WXK_NONE || c > 0xFF)
        return;
    const uint32_t flags = KeyFlags(event);
    mfDispatch([&](CEventDispatcher& d) { d.OnChar(flags, uint8_t(c)); });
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
