// The player's state as the navigation and event dispatch contexts hand it out.

#include "input/SnRayHitInfo.h"
#include "player/GPlayer.h"
#include "player/GViewController.h"
#include "player/IPlayerControl.h"
#include "player/SnSceneInfo.h"
#include "render/GTraversal.h"
#include "scenegraph/SnMFNumber.h"

namespace {
// The default Box follows the three default nodes every walk is given.
constexpr int kDefaultBoxNode = GTraversal::defaultLinePropertiesNode + 1;
}  // namespace

// Gives navigation and event dispatch access to player state without their touching its members
// directly. Many accessors hand out a stored pointer, flag or reference as it is, while a few
// bundle members into a struct or look something up in the scene registry or through picking.
// Requests to the host window or player control are dropped, or answered with false or null, when
// that object is absent.
CNavigation* GPlayer::Navigation() const
{
    return navigation;
}

INavigationEvents* GPlayer::NavigationEvents()
{
    return &dispatcher;
}

void GPlayer::SaveGameModeSpeed(float speed)
{
    if (hostWindow)
        hostWindow->SaveGameModeSpeed(speed);
}

void GPlayer::SetClipboardText(const char* text)
{
    if (hostWindow)
        hostWindow->SetClipboardText(text);
}

GCamera* GPlayer::ViewCamera() const
{
    return viewCamera;
}

GCamera* GPlayer::GlobalCamera() const
{
    return globalCamera;
}

GCamera* GPlayer::ThirdPersonCamera() const
{
    return thirdPersonCamera;
}

bool GPlayer::ThirdPersonViewOn() const
{
    return thirdPersonView;
}

bool GPlayer::DirectPhysicalCamDolly() const
{
    return directPhysicalCamDolly;
}

const Rotation& GPlayer::PhysicalCameraRotation() const
{
    return physicalCameraRotation;
}

const Point3<float>& GPlayer::PhysicalCameraOffset() const
{
    return physicalCameraOffset;
}

// The animation object itself is the state: while it exists, OnIdle steps it on each tick.
bool GPlayer::CameraAnimating() const
{
    return cameraAnimation != nullptr;
}

bool GPlayer::GeoMode() const
{
    return geoMode;
}

// UpdateGlobalCamera refreshes this matrix, its inverse and the identity flag together from the
// bound viewpoint's path. The returned reference shows later updates, so copy it if one frame's
// value must be kept.
const Matrix& GPlayer::ViewpointMatrix() const
{
    return viewpointMatrix;
}

const Matrix& GPlayer::ViewpointMatrixInverse() const
{
    return viewpointMatrixInverse;
}

bool GPlayer::ViewpointMatrixIsIdentity() const
{
    return viewpointMatrixIsIdentity;
}

bool GPlayer::ViewpointMatrixInLayer(SnNode* viewpoint, Matrix& m) const
{
    if (!sceneInfo)
        return false;
    // viewpoints and viewpointPaths run in parallel, so the index found in one selects the entry
    // in the other. The size test covers a path list that is shorter: index 4 with three paths
    // returns false and leaves m untouched.
    const int at = sceneInfo->viewpoints.find(viewpoint);
    if (at < 0 || at >= int(sceneInfo->viewpointPaths.size()))
        return false;
    SnPath path = sceneInfo->viewpointPaths[size_t(at)];
    return path.getMatrixUpToLayer(m);
}

ISoundPlayer* GPlayer::CreateSoundPlayer()
{
    return hostWindow ? hostWindow->createSoundPlayer() : nullptr;
}

GNavigationValues GPlayer::NavigationValues()
{
    // The values are matched by position, so this order must follow the declaration of
    // GNavigationValues; two neighbours of the same type could be swapped without a compile error.
    return {localVisibilityLimit,   localVisibilityLimitNear,
            localCollisionDistance, collisionDistance,
            localAvatarHeight,      avatarHeight,
            localStepHeight,        stepHeight,
            localDownDirection,     downDirection};
}

GNavigationFields GPlayer::NavigationFields()
{
    // Positional as well: keep this order in step with GNavigationFields.
    return {navigationMode,
            groundContact,
            followDolly,
            followOrbit,
            followPan,
            viewpointPositionThirdPerson,
            viewpointOrientationThirdPerson,
            geoViewpointPositionGDC,
            experimental_navigationFrameTime,
            experimental_navigationFilterS_out,
            experimental_navigationFilterS_in,
            experimental_navigationFilterD_in,
            experimental_navigationFilterD_out,
            experimental_filterNavigation};
}

bool GPlayer::PickWorldPoint(float x, float y, bool withoutAvatar, Point3<float>& world)
{
    Ref<SnRayHitInfo> record(new SnRayHitInfo);
    record->attachBrowser(this);
    // A miss returns before world is written, so the caller's point keeps its old value. On a hit
    // the point is copied out, because the record ends with this call.
    if (!record->OnTrigger2D(this, x, y, withoutAvatar))
        return false;
    world = record->hitPoint.getValue();
    return true;
}

CEventDispatcher& GPlayer::Dispatcher()
{
    return dispatcher;
}

CDefaultNavigation* GPlayer::DefaultNavigation() const
{
    return defaultNavigation;
}

GMultiSensorHandler* GPlayer::ExistingSensorHandler() const
{
    // A borrowed pointer: picking keeps ownership, and null means that no handler exists yet,
    // since asking does not create one.
    return picking.sensorHandler.get();
}

GEventFields GPlayer::EventFields()
{
    return {event, eventMask, isNavigating};
}

GDeviceSensorLists* GPlayer::DeviceSensorLists()
{
    return GetSceneInfo();
}

SnNode* GPlayer::DefaultNode(int slot) const
{
    switch (slot) {
    case GTraversal::defaultAppearanceNode:
        return defaultAppearance.getValue();
    case GTraversal::defaultMaterialNode:
        return defaultMaterial.getValue();
    case GTraversal::defaultLinePropertiesNode:
        return defaultLineProperties.getValue();
    // This slot number is derived from the line properties slot, so it must stay distinct from the
    // other cases or the switch no longer compiles. Unknown slots give null.
    case kDefaultBoxNode:
        return defaultBox.getValue();
    default:
        return nullptr;
    }
}

int32_t GPlayer::PickResult() const
{
    return picking.pickResult;
}

SnNode* GPlayer::PendingAnchor() const
{
    return picking.pendingAnchor.get();
}

bool GPlayer::ToggleFrameCounter()
{
    if (!hostWindow)
        return false;
    hostWindow->ToggleFrameCounter();
    // True says that the request reached a host window, not that the counter is now shown.
    return true;
}

void GPlayer::HideCursor(bool hide)
{
    if (playerControl)
        playerControl->HideCursor(hide);
}

bool GPlayer::IsCursorHidden() const
{
    // Without a player control the cursor counts as visible.
    return playerControl && playerControl->IsCursorHidden();
}

GRenderMethodStereo* GPlayer::StereoRenderMethod() const
{
    return stereoRenderMethod;
}

// Callers get the frame's own switch by reference and can write it; a write here does not request
// a redraw.
bool& GPlayer::OcclusionCulling()
{
    return frame.occlusionCulling;
}

bool& GPlayer::ViewCulling()
{
    return viewCulling;
}
