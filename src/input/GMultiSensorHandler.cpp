/*
 * Leads a press, its moves and its release past the sensors under the pointer and decides whether
 * the gesture belongs to them, to an Anchor or to navigation. Button, move and ray events first
 * run the player's pick, then go through forward to the listed handlers, which leave the list by
 * answering kFinished. What the press found stays in pressResult, point and pressedAnchor for the
 * later events. Once a move sets navigationDrag, the release neither ends the sensors through
 * forward nor follows the Anchor.
 */
#include "input/GMultiSensorHandler.h"

#include <algorithm>
#include <cmath>

#include "input/GSensorHandler.h"
#include "player/GPlayer.h"
#include "view/CNavigation.h"

RT_IMPLEMENT_TYPE(GMultiSensorHandler, GEventHandler)

GMultiSensorHandler::~GMultiSensorHandler()
{
    for (GSensorHandler* h : handlers)
        h->Release();
}

void GMultiSensorHandler::add(GSensorHandler* handler)
{
    if (!handler)
        return;
    handler->AddRef();
    handlers.push_back(handler);
}

void GMultiSensorHandler::remove(int index)
{
    if (index < 0 || index >= Count())
        return;
    GSensorHandler* h = handlers[index];
    // Erased before the release, which may delete the handler, so the list holds no dangling
    // pointer at that moment.
    handlers.erase(handlers.begin() + index);
    h->Release();
}

void GMultiSensorHandler::Flush()
{
    pressedAnchor.Clear();
    for (GSensorHandler* h : handlers)
        h->Reset();
}

template <class Op> int GMultiSensorHandler::forward(Op op)
{
    int answer = 0;
    for (int i = 0; i < Count();) {
        // The handler may be the last reference's holder; keep it alive through the
        // call.
        GSensorHandler* h = handlers[i];
        h->AddRef();
        const int r = op(*h);
        answer = std::max(answer, r);
        if (r == GSensorHandler::kFinished) {
            // op may have changed the list, so the handler is looked up again. i stays put: with
            // the answers 0, 2, 1 the second handler leaves, the third slides to index 1, and
            // forward answers 2.
            auto at = std::find(handlers.begin(), handlers.end(), h);
            if (at != handlers.end())
                remove(int(at - handlers.begin()));
        } else {
            i++;
        }
        h->Release();
    }
    return answer;
}

bool GMultiSensorHandler::gameNavigationActive() const
{
    return player && player->navigation && !player->navigation->isClassicStyle() &&
        player->navigation->isActive();
}

bool GMultiSensorHandler::classicNavigation() const
{
    return !player || !player->navigation || player->navigation->isClassicStyle();
}

int GMultiSensorHandler::pick(const Point3<float>& screen, uint32_t flags, int action,
                              bool doubleClick)
{
    return player ? player->CheckForSensors(screen.x, screen.y, int(flags), action, doubleClick)
                  : 0;
}

int GMultiSensorHandler::OnButtonDown(uint32_t flags, int button, const Point3<float>& pixel,
                                      const Point3<float>& screen, bool doubleClick)
{
    if (gameNavigationActive())
        return 0;
    if (button != kButtonLeft && button != kButtonRight)
        return 0;
    pressed = true;
    point = pixel;
    pressResult = pick(screen, flags, kActionPress, false);
    if ((pressResult & kPickAnchor) && player && player->picking.pendingAnchor)
        pressedAnchor = player->picking.pendingAnchor;
    // OnLButtonDown writes its own depth into the point, so the handlers get a copy.
    Point3<float> at = screen;
    // Handlers flushed earlier have no sensor and go here.
    forward([&](GSensorHandler& h) { return h.OnLButtonDown(flags, pixel, at, doubleClick); });
    if (handlers.empty())
        return 0;
    // Under classic navigation the press is left for the navigation handler as well; under other
    // styles the sensors consume it.
    return classicNavigation() ? 0 : 1;
}

int GMultiSensorHandler::OnMouseMove(uint32_t flags, const Point3<float>& pixel,
                                     const Point3<float>& screen)
{
    if (gameNavigationActive())
        return 0;
    pick(screen, flags, kActionMove, false);
    // The distance is tested per axis: after a press at (100, 100), a move to (103, 103) stays
    // with the sensors and one to (104, 100) goes over to navigation.
    if (pressed && (pressedAnchor || !(pressResult & kPickNeedsDrag)) &&
        (std::fabs(pixel.x - point.x) > kNavigationSlack ||
         std::fabs(pixel.y - point.y) > kNavigationSlack)) {
        navigationDrag = true;
        return 0;
    }
    return forward([&](GSensorHandler& h) { return h.OnMouseMove(flags, pixel, screen); });
}

int GMultiSensorHandler::OnButtonUp(uint32_t flags, int button, const Point3<float>& pixel,
                                    const Point3<float>& screen)
{
    if (gameNavigationActive())
        return 0;
    if (button != kButtonLeft && button != kButtonRight) {
        pressResult = 0;
        return 0;
    }
    // Picked again before the sensors end, since a touch sensor's click depends on isOver at the
    // release.
    pick(screen, flags, kActionMove, false);
    if (navigationDrag) {
        // Navigation has the gesture; it ends its drag on this same release.
        navigationDrag = false;
    } else {
        const bool cancel = button == kButtonRight;
        forward([&](GSensorHandler& h) { return h.EndSensors(cancel); });
        if (pressedAnchor && player) {
            // The local reference keeps the node alive if following it leads to Flush, which
            // clears pressedAnchor.
            Ref<SnNode> anchor = pressedAnchor;
            player->ExecuteAnchorNode(anchor.get());
        }
    }
    pressed = false;
    Flush();
    pressResult = 0;
    return 0;
}

int GMultiSensorHandler::OnButtonDblClk(uint32_t flags, int, const Point3<float>&,
                                        const Point3<float>& screen)
{
    if (gameNavigationActive())
        return 0;
    const int r = pick(screen, flags, kActionDoubleClick, true);
    // A pick result consumes the double click; without one, listed handlers do so outside classic
    // navigation.
    return r != 0 || (!handlers.empty() && !classicNavigation()) ? 1 : 0;
}

int GMultiSensorHandler::OnUpdateRayHit(const Point3<float>& pixel, const Point3<float>& screen,
                                        int)
{
    if (gameNavigationActive())
        return 0;
    const int r = pick(screen, 0, kActionMove, false);
    if (handlers.empty())
        return 0;
    return forward([&](GSensorHandler& h) { return h.OnUpdateRayHit(pixel, screen, r); });
}

int GMultiSensorHandler::OnCaptureChanged()
{
    Flush();
    pressResult = 0;
    return 0;
}

int GMultiSensorHandler::EndSensors(bool cancel)
{
    // Sensor handlers answer kFinished here, so forward empties the list and Flush is left with
    // the Anchor to drop.
    forward([&](GSensorHandler& h) { return h.EndSensors(cancel); });
    pressed = false;
    Flush();
    pressResult = 0;
    return 0;
}
