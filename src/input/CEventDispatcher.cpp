#include "input/CEventDispatcher.h"

#include "input/CDefaultEventHandler.h"
#include "input/CDeviceHandler.h"
#include "input/GMultiSensorHandler.h"
#include "player/GPlayer.h"
#include "view/CNavigation.h"

#include <algorithm>

RT_IMPLEMENT_TYPE(CEventDispatcher, RTRoot)

namespace {
constexpr size_t kReservedHandlers = 256;
}

CEventDispatcher::CEventDispatcher()
{
    handlers.reserve(kReservedHandlers);
}

CEventDispatcher::~CEventDispatcher()
{
    Term();
}

void CEventDispatcher::Init(GPlayer* owner)
{
    player = owner;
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
        deviceHandler->Release();
        deviceHandler = nullptr;
    }
    if (player && player->picking.sensorHandler)
        UnregisterHandler(player->picking.sensorHandler.get());
    if (navigationHandler) {
        UnregisterHandler(navigationHandler);
        delete navigationHandler;
        navigationHandler = nullptr;
    }
}

void CEventDispatcher::Flush()
{
    if (player && player->picking.sensorHandler)
        player->picking.sensorHandler->Flush();
}

int CEventDispatcher::RegisterHandler(IEventHandler* handler, uint32_t mask, int32_t priority)
{
    const _handler entry {handler, mask, priority < 0 ? kLastPriority : priority};
    if (priority < 0 || handlers.empty()) {
        handlers.push_back(entry);
    } else if (priority <= handlers.front().priority) {
        // Among equal priorities the handler registered last is offered first.
        handlers.insert(handlers.begin(), entry);
    } else {
        auto at = std::find_if(handlers.begin() + 1, handlers.end(),
                               [&](const _handler& h) { return h.priority >= priority; });
        handlers.insert(at, entry);
    }
    return int(handlers.size());
}

void CEventDispatcher::UnregisterHandler(IEventHandler* handler)
{
    handlers.erase(std::remove_if(handlers.begin(), handlers.end(),
                                  [&](const _handler& h) { return h.handler == handler; }),
                   handlers.end());
}

Point3<float> CEventDispatcher::ToScreen(const Point3<float>& pixel) const
{
    Point3<float> screen;
    if (player)
        player->Pixel2Screen(pixel, screen, 0);
    return screen;
}

// A handler may register or unregister others while it runs, so the list is walked by index
// over a copy of the registrations taken at the start.
template <class Call> int CEventDispatcher::OfferMouse(uint32_t bit, const Call& call)
{
    const std::vector<_handler> list = handlers;
    int result = 0;
    for (const _handler& h : list) {
        if (!(h.mask & bit))
            continue;
        if (navigationOnly && !h.handler->IsNavigationConsumer())
            continue;
        result = call(h.handler);
        const bool navigating = h.handler->IsNavigating();
        if (navigationOnly && lastNavigating && !navigating)
            navigationOnly = false;
        lastNavigating = navigating;
        if (result > 0)
            break;
    }
    return result;
}

template <class Call> int CEventDispatcher::Offer(uint32_t bit, const Call& call)
{
    const std::vector<_handler> list = handlers;
    int result = 0;
    for (const _handler& h : list) {
        if (!(h.mask & bit))
            continue;
        result = call(h.handler);
        if (result > 0)
            break;
    }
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
    const std::vector<_handler> list = handlers;
    for (const _handler& h : list)
        h.handler->EndSensors(cancel);
    if (player)
        player->ClearTouchSensorsIsOver();
    return 0;
}

void CEventDispatcher::OnNavigationModeChanged(_NavigationMode effective, _NavigationMode selected)
{
    const std::vector<_handler> list = handlers;
    for (const _handler& h : list)
        h.handler->OnNavigationModeChanged(effective, selected);
}

int CEventDispatcher::OnTimer()
{
    const std::vector<_handler> list = handlers;
    for (const _handler& h : list)
        h.handler->OnTimer();
    if (player && player->navigation)
        player->navigation->OnTimer();
    return 1;
}
