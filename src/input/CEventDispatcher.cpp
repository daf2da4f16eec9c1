/*
 * Passes each window event along a list of handlers sorted by ascending priority until one answers
 * above zero. Init() builds and registers the handlers, Term() takes them out again, and the On...
 * methods go through Offer() or OfferMouse(), which both rest on Walk(). Handlers may unregister
 * themselves or others, or cause Term(), while they are being called. Walk() therefore runs over a
 * copy of the list, and removed handlers wait in retired lists until the outermost walk has ended.
 */
#include "input/CEventDispatcher.h"

#include "input/CDefaultEventHandler.h"
#include "input/CDeviceHandler.h"
#include "input/GMultiSensorHandler.h"
#include "input/IEventDispatchContext.h"
#include "view/CNavigation.h"

#include <algorithm>

RT_IMPLEMENT_TYPE(CEventDispatcher, RTRoot)

namespace {
constexpr size_t kReservedHandlers = 256;
}

CEventDispatcher::CEventDispatcher()
{
    // Room is set aside up front; it is not a limit, and the list can still grow beyond it.
    handlers.reserve(kReservedHandlers);
}

CEventDispatcher::~CEventDispatcher()
{
    Term();
    FreeRetired();
}

void CEventDispatcher::Init(IEventDispatchContext* owner)
{
    player = owner;
    // The navigation handler is owned outright and ends with delete, while the device handler is
    // counted and ends with Release(). Without an owner only navigation is registered.
    if (!navigationHandler)
        navigationHandler = new CDefaultEventHandler(owner);
    RegisterHandler(navigationHandler, kNavigationMask, kNavigationPriority);
    if (owner) {
        RegisterHandler(owner->GetSensorHandler(), kSensorMask, kSensorPriority);
        if (!deviceHandler) {
            deviceHandler = new CDeviceHandler(owner);
            deviceHandler->AddRef();
        }
        RegisterHandler(deviceHandler, kDeviceMask, kDevicePriority);
    }
}

void CEventDispatcher::Term()
{
    if (deviceHandler) {
        UnregisterHandler(deviceHandler);
        // Term() may be reached from inside a call to this very handler, so it is parked rather
        // than released on the spot.
        retiredDevices.push_back(deviceHandler);
        deviceHandler = nullptr;
    }
    // The sensor handler belongs to the player, so it is only unregistered and never put in a
    // retired list.
    if (GMultiSensorHandler* sensorHandler = player ? player->ExistingSensorHandler() : nullptr)
        UnregisterHandler(sensorHandler);
    if (navigationHandler) {
        UnregisterHandler(navigationHandler);
        retiredNavigation.push_back(navigationHandler);
        navigationHandler = nullptr;
    }
    // During a walk a handler's method may still be on the stack; the end of the outermost walk
    // then does the freeing.
    if (walking == 0)
        FreeRetired();
}

void CEventDispatcher::FreeRetired()
{
    // Taken out of the members first: releasing a handler may end a walk of its own.
    std::vector<CDeviceHandler*> devices;
    devices.swap(retiredDevices);
    std::vector<CDefaultEventHandler*> navigation;
    navigation.swap(retiredNavigation);
    for (CDeviceHandler* h : devices)
        h->Release();
    for (CDefaultEventHandler* h : navigation)
        delete h;
}

void CEventDispatcher::Flush()
{
    if (GMultiSensorHandler* sensorHandler = player ? player->ExistingSensorHandler() : nullptr)
        sensorHandler->Flush();
}

int CEventDispatcher::RegisterHandler(IEventHandler* handler, uint32_t mask, int32_t priority)
{
    const _handler entry {handler, mask, priority < 0 ? kLastPriority : priority};
    // A negative priority means last: the entry goes to the very end, behind earlier ones
    // registered the same way.
    if (priority < 0 || handlers.empty()) {
        handlers.push_back(entry);
    } else if (priority <= handlers.front().priority) {
        // Among equal priorities the handler registered last is offered first.
        handlers.insert(handlers.begin(), entry);
    } else {
        // The front entry was compared above, so the search starts at the second. With priorities
        // 10, 20, 30 a new 20 stops at the old 20 and goes before it; a 25 goes before the 30, and
        // a 40 finds nothing and is appended.
        auto at = std::find_if(handlers.begin() + 1, handlers.end(),
                               [&](const _handler& h) { return h.priority >= priority; });
        handlers.insert(at, entry);
    }
    return int(handlers.size());
}

void CEventDispatcher::UnregisterHandler(IEventHandler* handler)
{
    // Removes every entry of the handler, should it be registered more than once.
    handlers.erase(std::remove_if(handlers.begin(), handlers.end(),
                                  [&](const _handler& h) { return h.handler == handler; }),
                   handlers.end());
}

Point3<float> CEventDispatcher::ToScreen(const Point3<float>& pixel) const
{
    Point3<float> screen;
    // Without a player no conversion is possible and the handlers get a default-constructed point.
    if (player)
        player->Pixel2Screen(pixel, screen, 0);
    return screen;
}

bool CEventDispatcher::IsRegistered(const IEventHandler* handler) const
{
    return std::any_of(handlers.begin(), handlers.end(),
                       [&](const _handler& h) { return h.handler == handler; });
}

// Calls visit for each handler until it answers true. walking counts nested walks, since a handler
// can cause another event, and only the last one to finish frees the retired handlers.
template <class Visit> void CEventDispatcher::Walk(const Visit& visit)
{
    struct Scope {
        explicit Scope(CEventDispatcher& d) : d(d) { ++d.walking; }
        ~Scope()
        {
            if (--d.walking == 0)
                d.FreeRetired();
        }
        CEventDispatcher& d;
    } scope(*this);
    // A handler registered during the walk is not in this copy and is first offered the next
    // event. One unregistered meanwhile is still in it, which is why IsRegistered() is asked
    // before each call.
    const std::vector<_handler> list = handlers;
    for (const _handler& h : list)
        if (IsRegistered(h.handler) && visit(h))
            break;
}

template <class Call> int CEventDispatcher::OfferMouse(uint32_t bit, const Call& call)
{
    int result = 0;
    Walk([&](const _handler& h) {
        if (!(h.mask & bit))
            return false;
        if (navigationOnly && !h.handler->IsNavigationConsumer())
            return false;
        result = call(h.handler);
        // The call may have unregistered the handler, and then it must not be asked any more.
        if (IsRegistered(h.handler)) {
            const bool navigating = h.handler->IsNavigating();
            // While navigationOnly is on, only navigation consumers get this far. When one of them
            // goes from navigating to not navigating, as on the button up that ends a drag, the
            // restriction is lifted at once, so handlers later in this same walk are offered the
            // event too.
            if (navigationOnly && lastNavigating && !navigating)
                navigationOnly = false;
            lastNavigating = navigating;
        }
        return result > 0;
    });
    return result;
}

// Like OfferMouse() but blind to navigationOnly, so keys and the mouse leave reach all handlers
// whose mask has the bit. The result is that of the last handler called, or 0 if none was.
template <class Call> int CEventDispatcher::Offer(uint32_t bit, const Call& call)
{
    int result = 0;
    Walk([&](const _handler& h) {
        if (!(h.mask & bit))
            return false;
        result = call(h.handler);
        return result > 0;
    });
    return result;
}

int CEventDispatcher::OnMouseMove(uint32_t flags, const Point3<float>& pixel)
{
    const Point3<float> screen = ToScreen(pixel);
    return OfferMouse(GEV_MOUSEMOVE,
                      [&](IEventHandler* h) { return h->OnMouseMove(flags, pixel, screen); });
}

int CEventDispatcher::OnMouseWheel(uint32_t flags, int16_t delta, const Point3<float>& pixel)
{
    const Point3<float> screen = ToScreen(pixel);
    return OfferMouse(GEV_MOUSEWHEEL, [&](IEventHandler* h) {
        return h->OnMouseWheel(flags, delta, pixel, screen);
    });
}

int CEventDispatcher::OnButtonDown(uint32_t flags, int button, const Point3<float>& pixel,
                                   bool doubleClick)
{
    const Point3<float> screen = ToScreen(pixel);
    // The mask bit is GEV_MOUSEDOWN even when doubleClick is true; only OnButtonDblClk() goes by
    // GEV_DBLCLICK.
    return OfferMouse(GEV_MOUSEDOWN, [&](IEventHandler* h) {
        return h->OnButtonDown(flags, button, pixel, screen, doubleClick);
    });
}

int CEventDispatcher::OnButtonDblClk(uint32_t flags, int button, const Point3<float>& pixel)
{
    const Point3<float> screen = ToScreen(pixel);
    return OfferMouse(GEV_DBLCLICK, [&](IEventHandler* h) {
        return h->OnButtonDblClk(flags, button, pixel, screen);
    });
}

int CEventDispatcher::OnButtonUp(uint32_t flags, int button, const Point3<float>& pixel)
{
    const Point3<float> screen = ToScreen(pixel);
    return OfferMouse(
        GEV_MOUSEUP, [&](IEventHandler* h) { return h->OnButtonUp(flags, button, pixel, screen); });
}

int CEventDispatcher::OnMouseLeave(const Point3<float>& pixel)
{
    const Point3<float> screen = ToScreen(pixel);
    return Offer(GEV_MOUSELEAVE, [&](IEventHandler* h) { return h->OnMouseLeave(pixel, screen); });
}

int CEventDispatcher::OnKeyDown(uint32_t flags, int key)
{
    return Offer(GEV_KEYDOWN, [&](IEventHandler* h) { return h->OnKeyDown(flags, key); });
}

int CEventDispatcher::OnKeyUp(uint32_t flags, int key)
{
    return Offer(GEV_KEYUP, [&](IEventHandler* h) { return h->OnKeyUp(flags, key); });
}

int CEventDispatcher::OnChar(uint32_t flags, int8_t character)
{
    // Typed characters follow the keydown bit.
    return Offer(GEV_KEYDOWN, [&](IEventHandler* h) { return h->OnChar(flags, character); });
}

int CEventDispatcher::EndSensors(bool cancel)
{
    // Masks are not consulted and no answer stops the walk, so each registered handler ends its
    // sensors before the player's over state is cleared.
    Walk([&](const _handler& h) {
        h.handler->EndSensors(cancel);
        return false;
    });
    if (player)
        player->ClearTouchSensorsIsOver();
    return 0;
}

void CEventDispatcher::OnNavigationModeChanged(_NavigationMode effective, _NavigationMode selected)
{
    Walk([&](const _handler& h) {
        h.handler->OnNavigationModeChanged(effective, selected);
        return false;
    });
}

int CEventDispatcher::OnTimer()
{
    Walk([](const _handler& h) {
        h.handler->OnTimer();
        return false;
    });
    // Runs after the handlers, so navigation's own tick sees what they did in theirs. The player
    // is asked for it only now, because a handler may have changed it.
    if (CNavigation* navigation = player ? player->Navigation() : nullptr)
        navigation->OnTimer();
    return 1;
}
