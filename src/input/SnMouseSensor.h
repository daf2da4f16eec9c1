#pragma once
// SnMouseSensor: the "MouseSensor" node. Reports the mouse as separate outputs: the three
// buttons, the pointer in screen units (-1..1, y up) and window pixels (y down), its movement,
// the wheel, when the pointer left the window and the keyboard focus. With centerMousePos it
// reports movement from the window centre and hides the cursor. Each trigger answers
// eventsProcessed, which it clears first, so a route that sets it consumes the event.

#include <cstdint>

#include "base/math/Point3.h"
#include "input/SnSensor.h"
#include "scenegraph/SnSFNumber.h"
#include "scenegraph/SnSFVec.h"

class IEventDispatchContext;

class SnMouseSensor : public SnSensor {
    SN_NODE_DECLARE(SnMouseSensor);

public:
    SnMouseSensor();

    int OnFieldChanged(SnField* field) override;

    // Buttons are the dispatcher's: 1 left, 2 right, 4 middle. The flags are not used.
    bool triggerMouseDown(int button, const Point3<float>& pixel, const Point3<float>& screen,
                          uint32_t flags);
    bool triggerMouseUp(int button, const Point3<float>& pixel, const Point3<float>& screen,
                        uint32_t flags);
    bool triggerMouseMove(const Point3<float>& pixel, const Point3<float>& screen, uint32_t flags);
    bool triggerMouseWheel(int16_t delta, const Point3<float>& pixel, const Point3<float>& screen,
                           uint32_t flags);
    bool triggerMouseLeave();
    bool triggerFocus(bool gained);

    SnSFBool eventsProcessed;
    SnSFBool centerMousePos;
    SnSFBool lButton;
    SnSFBool mButton;
    SnSFBool rButton;
    SnSFFloat mouseWheel;
    SnSFVec2f position;
    SnSFVec2f client;
    SnSFVec2f positionDelta;
    SnSFTime leftWindow;
    SnSFBool focus;

private:
    // Clears eventsProcessed silently before a trigger sends its outputs.
    void begin();
    // The node's change notification; answers eventsProcessed.
    bool finish();
    void sendButtons(int button, bool down);
    void sendPoints(const Point3<float>& pixel, const Point3<float>& screen);
    // The window's cursor holder, none without a player or window.
    IEventDispatchContext* cursorHolder() const;
    void hideCursor(bool hide);

    bool skipNextMove = false;  // a centred move or switching centring on skips the next move
};
