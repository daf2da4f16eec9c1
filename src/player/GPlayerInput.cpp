// GPlayer: the input side of the browser: the state that the event dispatcher and its
// handlers keep in the player.

#include "input/SnTouchSensor.h"
#include "player/GPlayer.h"
#include "player/GViewController.h"
#include "view/CDefaultNavigation.h"

namespace {

constexpr int kInputMessageType = 1;
constexpr uint32_t kCursorOverSensorBits = 0x8 | 0x10;

}  // namespace

void GPlayer::ClearTouchSensorsIsOver()
{
    // Sending isOver may run routes that change the list, so it is emptied first.
    SnMFNode over;
    over.add(&overTouchSensors);
    overTouchSensors.deleteAll();
    for (int i = 0; i < over.getNum(); ++i)
        if (auto* sensor = dynamic_cast<SnTouchSensor*>(over.get1(i)))
            if (sensor->isOver.getValue())
                sensor->isOver.setValue(false);
    over.deleteAll();
    if (hostWindow) {
        hostWindow->SetToolTipText("", MESSAGE_TYPE(kInputMessageType));
        SetCursorModeDW(GetCursorModeDW() & ~(unsigned long)kCursorOverSensorBits);
    }
    picking.pickResult = 0;
}

bool GPlayer::SetMoving(bool moving)
{
    if (isMoving.getValue() == moving)
        return moving;
    if (boundAvatar.getValue())
        SendAvatarMoveEvent(moving);
    isMoving.setValue(moving);
    return isMoving.getValue();
}

void GPlayer::DisableNavigation(bool disable, bool second)
{
    int& count = navigationDisabled[second ? 1 : 0];
    const bool wasOff = navigationDisabled[0] != 0 || navigationDisabled[1] != 0;
    count += disable ? 1 : -1;
    const bool off = navigationDisabled[0] != 0 || navigationDisabled[1] != 0;
    if (off != wasOff && defaultNavigation)
        defaultNavigation->SetEnabled(!off);
}

int GPlayer::SetCapture()
{
    if (!hostWindow)
        return 0;
    hostWindow->SetCapture_FromCore();
    return 1;
}

int GPlayer::ReleaseCapture()
{
    if (!hostWindow)
        return 0;
    hostWindow->ReleaseCapture_FromCore();
    return 1;
}
