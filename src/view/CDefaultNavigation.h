#pragma once
// CDefaultNavigation: the player's default navigation input. It turns the five key amounts, the
// wheel steps and the mouse drag vectors that the navigation event handler collects into speeds
// and deltas of the navigation controller, differently for each navigation mode.
// CModeInterpreter maps game-mode pointer offsets.

#include <cstdint>

class CNavigation;

class CModeInterpreter {
public:
    explicit CModeInterpreter(CNavigation* navigation) : navigation(navigation) { }
    void HandleMovement(float x, float y, double dt, double time);

private:
    CNavigation* navigation;
};

class CDefaultNavigation {
public:
    explicit CDefaultNavigation(CNavigation* navigation);
    ~CDefaultNavigation();
    CDefaultNavigation(const CDefaultNavigation&) = delete;
    CDefaultNavigation& operator=(const CDefaultNavigation&) = delete;

    static constexpr int kWheelNotch = 120;  // wheel units per notch
    static constexpr float kDeadZone = 10;   // drag pixels that move nothing

    // Key amounts are 0, +-0.3 or +-1.0; the third is not used.
    void doDefaultKeyboardNavigation(float turn, float pitch, float third, float strafe,
                                     float move);
    void doDefaultWheelNavigation(int selectedMode, int delta);
    // One drag vector; first for the first navigating event of a drag. 0 inside the dead zone.
    int doDefaultNavigation(float dx, float dy, bool first);
    void setSpeedFactor(int mode, float a, float b);
    void setModifyMode(bool on);
    void HandleMouseNav_Start(double time);
    void HandleMouseNav_Stop(double dt, double time);
    void HandleMouseNav_Movement(int dx, int dy, double dt, double time);

    void SetEnabled(bool on) { enabled = on; }
    bool IsEnabled() const { return enabled; }
    int GetInputSlot() const { return inputSlot; }
    int32_t modifiedDirection = 0;

private:
    CNavigation* navigation;  // not owned
    int inputSlot;
    CModeInterpreter interpreter;
    bool enabled = true;
    float gameStrafeSpeed = 0;
    float gameMoveSpeed = 0;
};
