#pragma once
// GEventHandler: the counted base of the built-in input handlers. A handler is deleted when a
// release brings its count to 0 or below; its virtual destructor lets every handler be owned
// and deleted through this one base.

#include "base/TypeInfo.h"
#include "base/math/Point3.h"
#include "input/IEventHandler.h"

class IEventDispatchContext;
struct SiSpwEvent_;  // one 3D-mouse event record

class GEventHandler : public RTRoot, public IEventHandler {
    RT_DECLARE_TYPE(GEventHandler);

public:
    GEventHandler() = default;
    explicit GEventHandler(IEventDispatchContext* owner) : player(owner) { }
    ~GEventHandler() override = default;
    GEventHandler(const GEventHandler&) = delete;
    GEventHandler& operator=(const GEventHandler&) = delete;

    void AddRef() { ++refCount; }
    void Release()
    {
        if (--refCount <= 0)
            delete this;
    }
    int32_t GetRefCount() const { return refCount; }

    void SetPlayer(IEventDispatchContext* owner) { player = owner; }
    IEventDispatchContext* GetPlayer() const { return player; }

    int OnMouseMove(uint32_t flags, const Point3<float>& pixel,
                    const Point3<float>& screen) override;
    int OnMouseWheel(uint32_t flags, int16_t delta, const Point3<float>& pixel,
                     const Point3<float>& screen) override;
    int OnKeyDown(uint32_t flags, int key) override;
    int OnKeyUp(uint32_t flags, int key) override;
    int OnChar(uint32_t flags, int8_t character) override;
    int OnTimer() override;
    int OnButtonDown(uint32_t flags, int button, const Point3<float>& pixel,
                     const Point3<float>& screen, bool doubleClick) override;
    int OnButtonDblClk(uint32_t flags, int button, const Point3<float>& pixel,
                       const Point3<float>& screen) override;
    int OnButtonUp(uint32_t flags, int button, const Point3<float>& pixel,
                   const Point3<float>& screen) override;
    int OnDrop(uint32_t flags, const char* text, const char* type, const Point3<float>& pixel,
               const Point3<float>& screen) override;
    int OnCaptureChanged() override;
    virtual int OnSpaceWareEvent(const SiSpwEvent_* event);
    int OnUpdateRayHit(const Point3<float>& from, const Point3<float>& to, int kind) override;
    int OnFocusChanged(bool gained) override;

protected:
    int32_t refCount = 0;
    IEventDispatchContext* player = nullptr;  // the player, not owned
    Point3<float> point;  // a press's pixel point (the navigation handler's drag start)
};
