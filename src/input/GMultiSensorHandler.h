#pragma once
// GMultiSensorHandler: the dispatcher's pointing-device sensor handler. It runs
// the player's pick under the pointer for every mouse event, keeps one
// GSensorHandler per sensor a press collected and forwards the press, the
// moves, ray updates and the release to each of them. It follows an Anchor
// pressed with the button on the release, and hands a press no sensor needs
// over to navigation once the pointer has moved.

#include <cstdint>
#include <vector>

#include "base/Ref.h"
#include "input/GEventHandler.h"

class GSensorHandler;
class SnNode;

class GMultiSensorHandler : public GEventHandler {
    RT_DECLARE_TYPE(GMultiSensorHandler);

public:
    // Pick result bits.
    enum PickBits : int32_t {
        kPickHandled = 0x1,
        kPickSensor = 0x2,
        kPickAnchor = 0x4,
        kPickNeedsDrag = 0x10,
    };
    // Pick actions.
    enum Action : int { kActionMove = 1, kActionPress = 3, kActionDoubleClick = 6 };
    // A press hands over to navigation once the pointer moved farther than this,
    // in pixels.
    static constexpr float kNavigationSlack = 3.0f;

    GMultiSensorHandler() = default;
    explicit GMultiSensorHandler(IEventDispatchContext* owner) : GEventHandler(owner) { }
    ~GMultiSensorHandler() override;

    // Takes a reference on the handler and lists it.
    void add(GSensorHandler* handler);
    // Takes the handler at index out of the list, keeping the order, and releases
    // it.
    void remove(int index);
    // Releases the pressed Anchor and unbinds every listed handler in place; they
    // answer 2 to the next press and go then.
    void Flush();
    int Count() const { return int(handlers.size()); }

    int OnMouseMove(uint32_t flags, const Point3<float>& pixel,
                    const Point3<float>& screen) override;
    int OnButtonDown(uint32_t flags, int button, const Point3<float>& pixel,
                     const Point3<float>& screen, bool doubleClick) override;
    int OnButtonDblClk(uint32_t flags, int button, const Point3<float>& pixel,
                       const Point3<float>& screen) override;
    int OnButtonUp(uint32_t flags, int button, const Point3<float>& pixel,
                   const Point3<float>& screen) override;
    // A lost capture unbinds the handlers without ending their sensors.
    int OnCaptureChanged() override;
    int OnUpdateRayHit(const Point3<float>& pixel, const Point3<float>& screen, int) override;
    int OnFocusChanged(bool) override { return 0; }
    int OnMouseLeave(const Point3<float>&, const Point3<float>&) override { return 0; }
    // Ends every sensor (cancel: no touchTime) and forgets the press.
    int EndSensors(bool cancel) override;

private:
    // Calls op on every listed handler in order; one answering 2 is removed and
    // the next takes its index. Answers the largest answer, 0 for an empty list.
    template <class Op> int forward(Op op);
    // GAME navigation while it runs: every mouse event passes the sensors by.
    bool gameNavigationActive() const;
    bool classicNavigation() const;
    int pick(const Point3<float>& screen, uint32_t flags, int action, bool doubleClick);

    std::vector<GSensorHandler*> handlers;
    Ref<SnNode> pressedAnchor;
    int32_t pressResult = 0;
    bool pressed = false;
    bool navigationDrag = false;
};
