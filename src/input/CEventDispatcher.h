#pragma once
// CEventDispatcher: the one road of the window's mouse, wheel and key events into the scene.
// It keeps the input handlers in ascending priority, each with the mask of the events it wants,
// and offers an event to them in turn until one consumes it (answers greater than 0). Once per
// tick its timer call reaches every handler and then steps the navigation's timed moves.

#include "base/TypeInfo.h"
#include "base/math/Point3.h"
#include "input/GBrowserInputEventFlags.h"
#include "input/IEventHandler.h"
#include "view/INavigationEvents.h"

#include <cstdint>
#include <vector>

class CDefaultEventHandler;
class CDeviceHandler;
class IEventDispatchContext;

class CEventDispatcher : public RTRoot, public INavigationEvents {
    RT_DECLARE_TYPE(CEventDispatcher);

public:
    // One registration; the handler is not owned by it.
    struct _handler {
        IEventHandler* handler;
        uint32_t mask;
        int32_t priority;  // lower is offered first
    };
    // Priorities and masks of the built-in handlers.
    static constexpr int32_t kDevicePriority = 1;
    static constexpr int32_t kSensorPriority = 2;
    static constexpr int32_t kNavigationPriority = 4;
    static constexpr int32_t kLastPriority = 1000;  // what a negative priority counts as
    static constexpr uint32_t kDeviceMask = 0xbfffffff;
    static constexpr uint32_t kSensorMask = 0x80b1f;
    static constexpr uint32_t kNavigationMask = 0x2a0bff;

    CEventDispatcher();
    ~CEventDispatcher() override;
    CEventDispatcher(const CEventDispatcher&) = delete;
    CEventDispatcher& operator=(const CEventDispatcher&) = delete;

    // Records the player and registers the built-in handlers.
    void Init(IEventDispatchContext* owner);
    // Takes the built-in handlers out of the list and lets them go.
    void Term();
    // Drops every active pointing-device sensor (a scene ends).
    void Flush();
    // Answers the number of registrations.
    int RegisterHandler(IEventHandler* handler, uint32_t mask, int32_t priority);
    // Takes every registration of handler out of the list.
    void UnregisterHandler(IEventHandler* handler);
    const std::vector<_handler>& GetHandlers() const { return handlers; }
    // The scene input handler (mouse, key, string and device sensors, keyboard commands).
    CDeviceHandler* GetDeviceHandler() const { return deviceHandler; }

    // Mouse events: the pixel point is converted to the screen point, then the event is offered.
    int OnMouseMove(uint32_t flags, const Point3<float>& pixel);
    int OnMouseWheel(uint32_t flags, int16_t delta, const Point3<float>& pixel);
    int OnButtonDown(uint32_t flags, int button, const Point3<float>& pixel, bool doubleClick);
    int OnButtonDblClk(uint32_t flags, int button, const Point3<float>& pixel);
    int OnButtonUp(uint32_t flags, int button, const Point3<float>& pixel);
    int OnMouseLeave(const Point3<float>& pixel);
    int OnKeyDown(uint32_t flags, int key);
    int OnKeyUp(uint32_t flags, int key);
    int OnChar(uint32_t flags, int8_t character);

    // Ends every sensor interaction of every handler, then clears the touch sensors' over state.
    int EndSensors(bool cancel) override;
    void OnNavigationModeChanged(_NavigationMode effective, _NavigationMode selected) override;
    // Every handler's timer step, then the navigation's timed moves; answers 1.
    int OnTimer();

    // While on, mouse events go only to navigation consumers; it ends itself after a drag.
    bool GetNavigationOnly() const { return navigationOnly; }
    void SetNavigationOnly(bool on) { navigationOnly = on; }

private:
    // Visits the registrations of the start of the walk in order, each only while its handler
    // is still registered, until visit answers true. A handler may register, unregister or end
    // others (a key that replaces the world): those taken out are not visited, and the ones Term
    // lets go stay alive until the outermost walk is over, the running one among them.
    template <class Visit> void Walk(const Visit& visit);
    template <class Call> int OfferMouse(uint32_t bit, const Call& call);
    template <class Call> int Offer(uint32_t bit, const Call& call);
    bool IsRegistered(const IEventHandler* handler) const;
    // Deletes and releases the built-in handlers Term let go during a walk.
    void FreeRetired();
    Point3<float> ToScreen(const Point3<float>& pixel) const;

    IEventDispatchContext* player = nullptr;  // the player, not owned
    std::vector<_handler> handlers;
    CDefaultEventHandler* navigationHandler = nullptr;  // owned
    CDeviceHandler* deviceHandler = nullptr;            // one reference held
    bool navigationOnly = false;
    bool lastNavigating = false;  // IsNavigating of the last handler given a mouse event
    int walking = 0;              // walks under way, nested ones included
    std::vector<CDefaultEventHandler*> retiredNavigation;  // owned, freed after the walk
    std::vector<CDeviceHandler*> retiredDevices;           // one reference each
};
