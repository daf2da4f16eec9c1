/*
 * Constructs and destroys the browser core and chooses the reporter its messages go to. The
 * constructor sets the field defaults, publishes the fields to scripts and routes through one
 * registration table, then makes the navigation, cameras, placeholder file and clock base and
 * connects them to the player. No renderer or world is started here; that is left to Initialize
 * and the loading calls. The destructor runs Term while those parts still exist and then frees
 * them, users before what they use.
 */
#include "player/GPlayer.h"

#include "base/GReporter.h"
#include "input/GMultiSensorHandler.h"
#include "player/GViewController.h"
#include "player/SnScene.h"
#include "player/SnSceneInfo.h"
#include "render/GCamera.h"
#include "render/GTraversal.h"
#include "resources/GFile.h"
#include "resources/GResourceManager.h"
#include "scenegraph/SnExternProto.h"
#include "scenegraph/SnFieldRegistration.h"
#include "view/CDefaultNavigation.h"
#include "view/CNavigation.h"
#include "view/GCameraValue.h"

#include <Poco/AutoPtr.h>
#include <Poco/ThreadPool.h>
#include <Poco/Util/LayeredConfiguration.h>

#include <algorithm>
#include <cfloat>

SN_NODE_IMPLEMENT(GPlayer, SnNode)

GPlayer::GPlayer() : timeStop(DBL_MAX)
{
    // Every field starts at its declared default before the table takes copies of them.
    navigationMode.editValue() = GString("NONE");
    followDolly.editValue() = Point3<float>(0, 0.3f, -3);
    followPan.editValue() = Point3<float>(0, -0.1f, 0);
    thirdPersonMode.editValue() = 1;
    for (SnSFTime* t : {&time_changed, &beginFrame, &endFrame, &onLoad, &onUnload})
        t->editValue() = -1;
    // Axis z with angle 0 means no turn, and keeps the axis at unit length; an all-zero rotation
    // would have no valid axis.
    for (SnSFRotation* r : {&viewpointOrientation, &viewpointOrientationThirdPerson})
        r->editValue() = Rotation(0, 0, 1, 0);

    InstallScriptCalls();
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    // The player is a scene node and also its own browser, so the context it holds as a node is
    // itself.
    setBrowser(this);
    // An exposed field can be read, set and routed both ways, while an eventOut only sends. The
    // strings in the rows below are the names scripts and routes use, so renaming one breaks
    // worlds that refer to it.
    const SnFieldType exposed = SnFieldKindExposedField;
    const SnFieldType out = SnFieldKindEventOut;
    r.field("viewpoints", viewpoints, exposed);
    r.field("boundViewpoint", boundViewpoint, exposed);
    r.field("boundViewpointStack", boundViewpointStack, exposed);
    r.field("boundNavigationInfo", boundNavigationInfo, exposed);
    r.field("boundNavigationInfoStack", boundNavigationInfoStack, exposed);
    r.field("boundFog", boundFog, exposed);
    r.field("boundFogStack", boundFogStack, exposed);
    r.field("boundBackground", boundBackground, exposed);
    r.field("boundBackgroundStack", boundBackgroundStack, exposed);
    r.field("name", name, exposed);
    r.field("version", version, exposed);
    r.field("worldUrl", worldUrl, exposed);
    r.field("overTouchSensors", overTouchSensors, exposed);
    r.field("activeTouchSensors", activeTouchSensors, exposed);
    r.field("activeVisibilitySensors", activeVisibilitySensors, exposed);
    r.field("activeZones", activeZones, exposed);
    r.field("protoScenes", protoScenes, exposed);
    // The eventIn has its own row beside the exposed field navigationMode, so that an incoming
    // event runs the handler, which switches the mode instead of just storing the string. The
    // avatar URL and name below are paired the same way.
    r.eventIn("set_navigationMode", SN_FIELD_HANDLER(GPlayer::set_navigationMode), SnSFString::info,
              SnSFStringClass);
    r.field("navigationMode", navigationMode, exposed);
    r.field("argument", argument, exposed);
    r.field("sharedZone", sharedZone, exposed);
    // No field stands behind this eventIn: LoadAvatar has the root nodes of the avatar file
    // delivered here.
    r.eventIn("set_myAvatarNodes", SN_FIELD_HANDLER(GPlayer::set_myAvatarNodes), SnMFNode::info,
              SnMFNodeClass);
    r.eventIn("set_myAvatarURL", SN_FIELD_HANDLER(GPlayer::set_myAvatarURL), SnSFString::info,
              SnSFStringClass);
    r.eventIn("set_myAvatarName", SN_FIELD_HANDLER(GPlayer::set_myAvatarName), SnSFString::info,
              SnSFStringClass);
    r.eventIn("set_showMyAvatar", SN_FIELD_HANDLER(GPlayer::set_showMyAvatar), SnSFBool::info,
              SnSFBoolClass);
    r.eventIn("set_myAvatarGesture", SN_FIELD_HANDLER(GPlayer::set_myAvatarGesture),
              SnSFInt32::info, SnSFInt32Class);
    r.field("myAvatarGesture", myAvatarGesture, out);
    r.field("myAvatarURL", myAvatarURL, exposed);
    r.field("boundAvatar", boundAvatar, exposed);
    r.field("myAvatar", myAvatar, exposed);
    r.field("myAvatarName", myAvatarName, exposed);
    r.field("myAvatarAvatarSize", myAvatarAvatarSize, exposed);
    r.field("followDolly", followDolly, exposed);
    r.field("followOrbit", followOrbit, exposed);
    r.field("followPan", followPan, exposed);
    r.field("thirdPersonMode", thirdPersonMode, exposed);
    r.field("time_changed", time_changed, out);
    r.field("viewpointPosition", viewpointPosition, out);
    r.field("viewpointOrientation", viewpointOrientation, out);
    r.field("viewpointFieldOfView", viewpointFieldOfView, out);
    r.field("viewpointPositionThirdPerson", viewpointPositionThirdPerson, out);
    r.field("viewpointOrientationThirdPerson", viewpointOrientationThirdPerson, out);
    r.field("geoViewpointPositionGDC", geoViewpointPositionGDC, out);
    r.field("geoViewpointPositionGCC", geoViewpointPositionGCC, out);
    r.field("experimental_navigationFrameTime", experimental_navigationFrameTime, out);
    // The suffixes are seen from the player: a script listens to the "_out" fields and answers
    // into the "_in" ones.
    r.field("experimental_navigationFilterS_out", experimental_navigationFilterS_out, out);
    r.field("experimental_navigationFilterD_out", experimental_navigationFilterD_out, out);
    // The navigation writes these and reads back what a script answered into them.
    r.field("experimental_navigationFilterS_in", experimental_navigationFilterS_in,
            SnFieldKindEventIn);
    r.field("experimental_navigationFilterD_in", experimental_navigationFilterD_in,
            SnFieldKindEventIn);
    r.field("experimental_filterNavigation", experimental_filterNavigation, exposed);
    // Output only, since Resize sets the window size; scripts can watch it but not change it here.
    r.field("windowSize", windowSize, out);
    r.field("windowAspect", windowAspect, out);
    r.field("renderSize", renderSize, out);
    r.field("isRendering", isRendering, out);
    r.field("event", event, exposed);
    r.field("eventMask", eventMask, exposed);
    r.field("foreground", foreground, exposed);
    r.field("ifNotLoadedTexture", ifNotLoadedTexture, exposed);
    r.field("ui", ui, exposed);
    r.field("isNavigating", isNavigating, exposed);
    r.field("beginFrame", beginFrame, out);
    r.field("endFrame", endFrame, out);
    r.field("onLoad", onLoad, out);
    r.field("onUnload", onUnload, out);
    r.field("onResourcesLoaded", onResourcesLoaded, out);
    r.field("isMoving", isMoving, out);
    r.field("isColliding", isColliding, out);
    r.field("isFlying", isFlying, out);
    r.field("groundContact", groundContact, out);
    r.field("globalGeoSphere", globalGeoSphere, exposed);

    navigation = new CNavigation;
    // This touches the disk: the folder is created when missing, and the path is empty if that
    // fails.
    userFolder = GetInstallDirectory();
    // This names the node itself; the name field set next is separate and is what getName answers.
    setName(GName("Browser"));
    name.setValue(GString("Pellir3D"));
    version.setValue(GString("7.218"));

    viewCamera = new GCamera;
    globalCamera = new GCamera;
    thirdPersonCamera = new GCamera;

    // With this placeholder GetWorldFile has a file to answer before the first world is read. The
    // AddRef is the player's own hold, given back by Release in the destructor.
    currentFile = new GFile;
    currentFile->AddRef();

    // One reading serves both, so no time has passed between them: a reading of 100 makes both
    // 100. It comes from the system clock, because SetGlobalClock can only be called after
    // construction and leaves these two values alone.
    lastClockTime = worldStartTime = globalClock->GetGlobalTime();
    // Init receives the player only now, when the cameras, the file and the clock base exist. The
    // default navigation is built on the navigation, and the dispatcher comes last.
    navigation->Init(this);
    defaultNavigation = new CDefaultNavigation(navigation);
    dispatcher.Init(this);
}

GPlayer::~GPlayer()
{
    // Releasing nodes that point back to the player must not start its destruction again.
    AddRef();
    // Term needs the cameras, navigation and dispatcher, so it runs before any of them is freed.
    Term();
    // The fields are members and outlive this body, so their connections are cut here, before the
    // objects below go.
    DeleteBrowserConnections();
    boundViewpoint.deleteConnections();
    delete sceneInfo;
    // Cleared at once, as are the pointers below, so that a call back into the player during a
    // later step finds null rather than a freed object.
    sceneInfo = nullptr;
    protoScenes.deleteAll();
    delete cameraAnimation;
    cameraAnimation = nullptr;
    delete viewCamera;
    delete globalCamera;
    delete thirdPersonCamera;
    viewCamera = globalCamera = thirdPersonCamera = nullptr;
    // The file is counted, so it is released and not deleted; another holder may still keep it.
    if (currentFile)
        currentFile->Release();
    currentFile = nullptr;
    // The dispatcher is a member whose destructor runs after this body, so Term ends its work
    // while both navigation objects still exist.
    dispatcher.Term();
    // It was constructed with the navigation, so it goes first.
    delete defaultNavigation;
    defaultNavigation = nullptr;
    delete navigation;
    navigation = nullptr;
}

void GPlayer::experimental_navigationFilter_in_dummy(SnField*) { }

// The host is asked on every call and nothing is cached, so a changed host or reporter counts from
// the next message. A host window without a reporter is treated like no window at all.
GReporter* GPlayer::GetReporter() const
{
    if (hostWindow)
        if (GReporter* reporter = hostWindow->GetReporter())
            return reporter;
    // The last fallback is returned as it stands, so the answer is null when no current reporter
    // is set.
    return hostReporter ? hostReporter : GReporter::current;
}
