#pragma once
// CDefaultEventHandler: the dispatcher's navigation handler, offered what the device and sensor
// handlers leave. Left-button drags, the wheel and the keys become navigation through the
// player's default navigation input; modifier keys and the right button switch the modified
// mode, keyboard shortcuts switch modes. In game mode the control key turns game navigation on
// and off and the pointer's offset from where it started steers.

#include "base/math/Point3.h"
#include "input/GEventHandler.h"

class CDefaultNavigation;
class CNavigation;

class CDefaultEventHandler : public GEventHandler {
    RT_DECLARE_TYPE(CDefaultEventHandler);

public:
    // Windows virtual-key codes the handler reads.
    enum Key : int {
        VK_SHIFT = 16,
        VK_CONTROL = 17,
        VK_ESCAPE = 27,
        VK_LEFT = 37,
        VK_UP = 38,
        VK_RIGHT = 39,
        VK_DOWN = 40,
        VK_ADD = 107,
        VK_SUBTRACT = 109,
        VK_F2 = 113,
        VK_F3 = 114,
    };
    static constexpr float kDragThreshold = 10;  // pixels before a drag navigates

    CDefaultEventHandler() = default;
    explicit CDefaultEventHandler(IEventDispatchContext* owner);

    int OnMouseMove(uint32_t flags, const Point3<float>& pixel,
                    const Point3<float>& screen) override;
    int OnMouseWheel(uint32_t flags, int16_t delta, const Point3<float>& pixel,
                     const Point3<float>& screen) override;
    int OnKeyDown(uint32_t flags, int key) override;
    int OnKeyUp(uint32_t flags, int key) override;
    int OnChar(uint32_t flags, int8_t character) override { return 0; }
    int OnTimer() override { return navigating; }
    int OnButtonDown(uint32_t flags, int button, const Point3<float>& pixel,
                     const Point3<float>& screen, bool doubleClick) override;
    int OnButtonUp(uint32_t flags, int button, const Point3<float>& pixel,
                   const Point3<float>& screen) override;
    int OnCaptureChanged() override;
    int OnFocusChanged(bool gained) override;
    void OnNavigationModeChanged(_NavigationMode effective, _NavigationMode selected) override;
    bool IsNavigationConsumer() override { return true; }
    bool IsNavigating() override { return navigating; }

    void SetModifyModeOn(uint32_t bit);
    void SetModifyModeOff(uint32_t bit);
    void mfStartGameNav();
    void mfStopGameNav();

    // Key amounts: turn, pitch, (unused), strafe, move.
    float amounts[5] = {};
    bool GetGameNavigation() const { return gameNavigation; }

private:
    enum Amount { TURN, PITCH, THIRD, STRAFE, MOVE };
    CNavigation* Navigation() const;
    CDefaultNavigation* Input() const;
    bool CameraBound() const;
    void SendAmounts();
    // A key's amount: a first press 0.3 its way, repeats 1.0, a press against it 0.3 the new way.
    void Press(Amount which, float sign);
    int ControlShiftLetter(int key);
    void SetIsNavigating(bool on);

    bool buttonDown = false;
    bool navigating = false;
    bool modify = false;
    Point3<float> lastPoint;
    Point3<float> lastScreen;  // the screen point of the last mouse event
    uint32_t modifierBits = 0;
    bool gameNavigation = false;
    double gameTime = 0;
    int32_t gameStartX = 0, gameStartY = 0;
    bool capturePending = false;
    int32_t startMode = 0;
};
