#pragma once
// IEventHandler: what the event dispatcher offers an input handler. Every operation answers
// greater than 0 when it consumed the event; the defaults do nothing and answer 0.
//
// Arguments: flags are the button and modifier bits (kMouseFlag*), key a Windows virtual-key
// code, button the button that changed (kButton*), the pixel point is in window pixels (y down)
// and the screen point in normalised coordinates (-1..1, y up, z 0).

#include "base/math/Point3.h"

#include <cstdint>

enum _NavigationMode : int32_t;

class IEventHandler {
public:
    static constexpr uint32_t kMouseFlagLeft = 0x1;
    static constexpr uint32_t kMouseFlagRight = 0x2;
    static constexpr uint32_t kMouseFlagShift = 0x4;
    static constexpr uint32_t kMouseFlagControl = 0x8;
    static constexpr uint32_t kMouseFlagMiddle = 0x10;
    static constexpr uint32_t kMouseFlagAlt = 0x20;
    static constexpr int kButtonNone = 0;
    static constexpr int kButtonLeft = 1;
    static constexpr int kButtonRight = 2;
    static constexpr int kButtonMiddle = 4;

    virtual int OnMouseMove(uint32_t flags, const Point3<float>& pixel, const Point3<float>& screen)
    {
        return 0;
    }
    virtual int OnMouseWheel(uint32_t flags, int16_t delta, const Point3<float>& pixel,
                             const Point3<float>& screen)
    {
        return 0;
    }
    virtual int OnKeyDown(uint32_t flags, int key) { return 0; }
    virtual int OnKeyUp(uint32_t flags, int key) { return 0; }
    virtual int OnChar(uint32_t flags, int8_t character) { return 0; }
    virtual int OnTimer() { return 0; }
    virtual int OnDrop(uint32_t flags, const char* text, const char* type,
                       const Point3<float>& pixel, const Point3<float>& screen)
    {
        return 0;
    }
    virtual int OnCaptureChanged() { return 0; }
    virtual int OnMouseLeave(const Point3<float>& pixel, const Point3<float>& screen) { return 0; }
    virtual int OnButtonDown(uint32_t flags, int button, const Point3<float>& pixel,
                             const Point3<float>& screen, bool doubleClick)
    {
        return 0;
    }
    virtual int OnButtonDblClk(uint32_t flags, int button, const Point3<float>& pixel,
                               const Point3<float>& screen)
    {
        return 0;
    }
    virtual int OnButtonUp(uint32_t flags, int button, const Point3<float>& pixel,
                           const Point3<float>& screen)
    {
        return 0;
    }
    virtual int OnFocusChanged(bool gained) { return 0; }
    virtual int OnUpdateRayHit(const Point3<float>& from, const Point3<float>& to, int kind)
    {
        return 0;
    }
    virtual void OnNavigationModeChanged(_NavigationMode effective, _NavigationMode selected) { }
    virtual int EndSensors(bool cancel) { return 0; }
    // Wants mouse events while the dispatcher's navigation-only mode is on.
    virtual bool IsNavigationConsumer() { return false; }
    // A mouse-drag navigation of this handler is in progress.
    virtual bool IsNavigating() { return false; }

protected:
    // Handlers are deleted through their own counted base, never through this interface.
    ~IEventHandler() = default;
};
