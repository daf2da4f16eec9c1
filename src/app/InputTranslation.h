#pragma once
// The window's input in the player's codes: mouse and modifier bits, button numbers, wheel
// steps and Windows virtual-key codes.

#include <cstdint>

class wxMouseEvent;

// Mouse flags: 0x01 left, 0x02 right, 0x04 shift, 0x08 control, 0x10 middle, 0x20 alt.
unsigned mfGetButtonFlagsFromMouseEvent(const wxMouseEvent& event);
// 1 left, 2 right, 4 middle, 0 for any other button.
int gfGetButtonNumber(const wxMouseEvent& event);
// The wheel rotation scaled so that one step of the event counts 120.
int16_t gfGetWheelDelta(int rotation, int wheelDelta);
// The Windows virtual-key code of a wxWidgets key code; -1 for a key without one.
int gfGetWinKeyCodeFromWxKeyCode(int wxKeyCode);
