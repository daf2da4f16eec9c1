#pragma once
// IEventDispatchContext: the browser as the event dispatcher, its input handlers and the sensors
// see it. Beyond the navigation context it carries what the window's events reach: the pick
// under the pointer and the world ray, the pressed Anchor, the device sensors and the Browser's
// event fields, the window (capture, full screen, cursor) and the keyboard's switches. The player
// implements it; a sensor reaches it from its IBrowserContext (From), so the input builds and
// links below the player.

#include "view/INavigationContext.h"

#include <cstdint>

class CDefaultNavigation;
class CEventDispatcher;
class GCamera;
class GMultiSensorHandler;
class GRenderMethodStereo;
class GTraversal;
struct GDeviceSensorLists;
class SnNode;
class SnSFBool;
class SnSFInt32;
class SnSFNode;
template <class T> struct RayRange3;

// The Browser fields the input handlers write.
struct GEventFields {
    SnSFNode& event;
    SnSFInt32& eventMask;
    SnSFBool& isNavigating;
};

class IEventDispatchContext : public INavigationContext {
public:
    // The event dispatch context of a browser context; null for null.
    static IEventDispatchContext* From(IBrowserContext* context)
    {
        return dynamic_cast<IEventDispatchContext*>(context);
    }

    // --- Dispatch ---
    virtual CEventDispatcher& Dispatcher() = 0;
    // The user's input slot of the navigation.
    virtual CDefaultNavigation* DefaultNavigation() const = 0;
    // The pointing-device sensor handler, made on first use; and the one there is (or null).
    virtual GMultiSensorHandler* GetSensorHandler() = 0;
    virtual GMultiSensorHandler* ExistingSensorHandler() const = 0;
    virtual GEventFields EventFields() = 0;
    // The world's device, key and mouse sensors; null without scene information.
    virtual GDeviceSensorLists* DeviceSensorLists() = 0;

    // --- Pointer and picking ---
    virtual void Pixel2Screen(const Point3<float>& in, Point3<float>& out, float z) const = 0;
    // The camera the pointer looks through, and the world ray through a window point.
    virtual GCamera* GetPointerCamera() const = 0;
    virtual void ComputeWorldRay(const Point3<float>& point, RayRange3<float>& ray) = 0;
    // Walks the world, with or without the user's own avatar.
    virtual int Traverse(GTraversal& t) = 0;
    virtual int TraverseWithoutAvatar(GTraversal& t) = 0;
    // The default Appearance, Material and LineProperties nodes by GTraversal's slot, then the
    // default Box; null for any other slot.
    static constexpr int kDefaultNodeSlots = 4;
    virtual SnNode* DefaultNode(int slot) const = 0;
    // Bits of the last pick with a hit; the Anchor under the pointer at the last press.
    virtual int32_t PickResult() const = 0;
    virtual SnNode* PendingAnchor() const = 0;
    virtual int ExecuteAnchorNode(SnNode* anchor) = 0;
    virtual void ClearTouchSensorsIsOver() = 0;

    // --- Window ---
    virtual int SetCapture() = 0;
    virtual int ReleaseCapture() = 0;
    virtual bool GetFullScreen() const = 0;
    virtual int SetFullScreen(bool on) = 0;
    virtual int ToggleFullScreen() = 0;
    // The host's frame counter on or off; false without a host.
    virtual bool ToggleFrameCounter() = 0;
    virtual int getWindowSizeX() const = 0;
    virtual int getWindowSizeY() const = 0;
    // The window's cursor hidden or shown; nothing without a window's cursor holder.
    virtual void HideCursor(bool hide) = 0;
    virtual bool IsCursorHidden() const = 0;

    // --- Keys ---
    virtual GRenderMethodStereo* StereoRenderMethod() const = 0;
    virtual void AnimateCameraStop() = 0;
    virtual int SetViewpoint(int index, bool animate) = 0;
    virtual void ResetCamera(bool defaultView, bool perspective, int viewMode, bool animate) = 0;
    // The culling switches the keyboard toggles.
    virtual bool& OcclusionCulling() = 0;
    virtual bool& ViewCulling() = 0;

protected:
    ~IEventDispatchContext() = default;
};
