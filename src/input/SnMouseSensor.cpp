/*
 * Translates mouse and focus events into the sensor's outputs. A trigger on a disabled sensor
 * returns false at once; otherwise it clears eventsProcessed, sends its outputs, notifies the node
 * and answers with the flag. Moves have two modes: measured from the last position sent, or from
 * the window centre with the cursor hidden. The centred mode also uses skipNextMove, shared by the
 * move trigger and the field change handler, to drop one move.
 */
#include "input/SnMouseSensor.h"

#include "input/IEventDispatchContext.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnMouseSensor, SnSensor)

SnMouseSensor::SnMouseSensor()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("eventsProcessed", eventsProcessed, SnFieldKindExposedField);
    r.field("enabled", enabled, SnFieldKindExposedField);
    r.field("centerMousePos", centerMousePos, SnFieldKindExposedField);
    r.field("isActive", isActive, SnFieldKindEventOut);
    r.field("lButton", lButton, SnFieldKindEventOut);
    r.field("mButton", mButton, SnFieldKindEventOut);
    r.field("rButton", rButton, SnFieldKindEventOut);
    r.field("mouseWheel", mouseWheel, SnFieldKindEventOut);
    r.field("position", position, SnFieldKindEventOut);
    r.field("client", client, SnFieldKindEventOut);
    r.field("positionDelta", positionDelta, SnFieldKindEventOut);
    r.field("leftWindow", leftWindow, SnFieldKindEventOut);
    r.field("focus", focus, SnFieldKindEventOut);
}

void SnMouseSensor::begin()
{
    // Silent, so that clearing the flag does not look to routes like an answer.
    SnSetSilently(eventsProcessed, false);
}

bool SnMouseSensor::finish()
{
    // The flag is read after the outputs and this notification, so a route that set it on the way
    // counts.
    OnChanged();
    return eventsProcessed.getValue();
}

// The button value is tested bit by bit, so 5 would send both the left and the middle output;
// outputs whose bit is clear send nothing.
void SnMouseSensor::sendButtons(int button, bool down)
{
    if (button & 1)
        lButton.setValue(down);
    if (button & 2)
        rButton.setValue(down);
    if (button & 4)
        mButton.setValue(down);
}

void SnMouseSensor::sendPoints(const Point3<float>& pixel, const Point3<float>& screen)
{
    // The two outputs use different units: position takes screen units, client takes window
    // pixels.
    position.setValue(Point2d<float>(screen.x, screen.y));
    client.setValue(Point2d<float>(pixel.x, pixel.y));
}

IEventDispatchContext* SnMouseSensor::cursorHolder() const
{
    return IEventDispatchContext::From(getBrowser());
}

void SnMouseSensor::hideCursor(bool hide)
{
    if (IEventDispatchContext* control = cursorHolder())
        control->HideCursor(hide);
}

bool SnMouseSensor::triggerMouseDown(int button, const Point3<float>& pixel,
                                     const Point3<float>& screen, uint32_t)
{
    if (!enabled.getValue())
        return false;
    begin();
    sendButtons(button, true);
    sendPoints(pixel, screen);
    return finish();
}

bool SnMouseSensor::triggerMouseUp(int button, const Point3<float>& pixel,
                                   const Point3<float>& screen, uint32_t)
{
    if (!enabled.getValue())
        return false;
    begin();
    sendButtons(button, false);
    // A release reported at pixel x 0 carries no position.
    if (pixel.x != 0)
        sendPoints(pixel, screen);
    return finish();
}

bool SnMouseSensor::triggerMouseMove(const Point3<float>& pixel, const Point3<float>& screen,
                                     uint32_t)
{
    if (!enabled.getValue())
        return false;
    // The dropped move leaves before begin, so it sends nothing, leaves eventsProcessed as it was
    // and is not consumed.
    if (skipNextMove) {
        skipNextMove = false;
        return false;
    }
    begin();
    // In screen units the window centre is (0, 0), so the pointer's screen position is already its
    // movement from the centre; this start value is kept when centring is on.
    Point2d<float> delta(screen.x, screen.y);
    const bool centred = centerMousePos.getValue();
    if (centred) {
        IEventDispatchContext* player = IEventDispatchContext::From(getBrowser());
        // The halves are whole numbers, matching whole pixels: a window 801 wide has its centre at
        // 400. A pointer exactly there has not moved, so the move is consumed without any output.
        const int w = player ? player->getWindowSizeX() : 0;
        const int h = player ? player->getWindowSizeY() : 0;
        if (pixel.x == float(w / 2) && pixel.y == float(h / 2))
            return true;
    } else {
        // Taken from the last position sent, so it must come before sendPoints overwrites it: from
        // x 0.25 to 0.5 the delta is 0.25.
        delta = Point2d<float>(screen.x - position.getValue().x, screen.y - position.getValue().y);
    }
    positionDelta.setValue(delta);
    sendPoints(pixel, screen);
    // After a centred move that had a distance, the following move is dropped; a zero delta leaves
    // the next one to be reported.
    if (centred) {
        if (delta.x != 0 || delta.y != 0)
            skipNextMove = true;
    } else if (IEventDispatchContext* control = cursorHolder()) {
        control->HideCursor(control->IsCursorHidden());  // applied again as it stands
    }
    return finish();
}

bool SnMouseSensor::triggerMouseWheel(int16_t delta, const Point3<float>&, const Point3<float>&,
                                      uint32_t)
{
    if (!enabled.getValue())
        return false;
    begin();
    // The wheel value is passed on unscaled and with its sign, so a delta of -120 is sent as
    // -120.0.
    mouseWheel.setValue(float(delta));
    return finish();
}

bool SnMouseSensor::triggerMouseLeave()
{
    if (!enabled.getValue())
        return false;
    begin();
    leftWindow.setValue(getTime());
    return finish();
}

bool SnMouseSensor::triggerFocus(bool gained)
{
    if (!enabled.getValue())
        return false;
    begin();
    focus.setValue(gained);
    return finish();
}

// Switching centring off just shows the cursor again. Switching it on hides the cursor, sends a
// zero movement and a zero position, and drops the next move, so the jump to the centre is not
// reported as movement. Changes of other fields need nothing here.
int SnMouseSensor::OnFieldChanged(SnField* field)
{
    if (field != &centerMousePos)
        return 1;
    if (!centerMousePos.getValue()) {
        hideCursor(false);
    } else {
        hideCursor(true);
        positionDelta.setValue(Point2d<float>(0, 0));
        skipNextMove = true;
        position.setValue(Point2d<float>(0, 0));
    }
    return 1;
}
