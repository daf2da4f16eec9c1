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
    for (SnSFRotation* r : {&viewpointOrientation, &viewpointOrientationThirdPerson})
        r->editValue() = Rotation(0, 0, 1, 0);

    InstallScriptCalls();
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    setBrowser(this);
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
    r.eventIn("set_navigationMode", SN_FIELD_HANDLER(GPlayer::set_navigationMode), SnSFString::info,
              SnSFStringClass);
    r.field("navigationMode", navigationMode, exposed);
    r.field("argument", argument, exposed);
    r.field("sharedZone", sharedZone, exposed);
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
    r.field("experimental_navigationFilterS_out", experimental_navigationFilterS_out, out);
    r.field("experimental_navigationFilterD_out", experimental_navigationFilterD_out, out);
    // The navigation writes these and reads back what a script answered into them.
    r.field("experimental_navigationFilterS_in", experimental_navigationFilterS_in,
            SnFieldKindEventIn);
    r.field("experimental_navigationFilterD_in", experimental_navigationFilterD_in,
            SnFieldKindEventIn);
    r.field("experimental_filterNavigation", experimental_filterNavigation, exposed);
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
    userFolder = GetInstallDirectory();
    setName(GName("Browser"));
    name.setValue(GString("Pellir3D"));
    version.setValue(GString("7.218"));

    viewCamera = new GCamera;
    globalCamera = new GCamera;
    thirdPersonCamera = new GCamera;

    currentFile = new GFile;
    currentFile->AddRef();

    lastClockTime = worldStartTime = globalClock->GetGlobalTime();
    navigation->Init(this);
    defaultNavigation = new CDefaultNavigation(navigation);
    dispatcher.Init(this);
}

GPlayer::~GPlayer()
{
    // Releasing nodes that point back to the player must not start its destruction again.
    AddRef();
    Term();
    DeleteBrowserConnections();
    boundViewpoint.deleteConnections();
    delete sceneInfo;
    sceneInfo = nullptr;
    protoScenes.deleteAll();
    delete cameraAnimation;
    cameraAnimation = nullptr;
    delete viewCamera;
    delete globalCamera;
    delete thirdPersonCamera;
    viewCamera = globalCamera = thirdPersonCamera = nullptr;
    if (currentFile)
        currentFile->Release();
    currentFile = nullptr;
    dispatcher.Term();
    delete defaultNavigation;
    defaultNavigation = nullptr;
    delete navigation;
    navigation = nullptr;
}

void GPlayer::experimental_navigationFilter_in_dummy(SnField*) { }

GReporter* GPlayer::GetReporter() const
{
    if (hostWindow)
        if (GReporter* reporter = hostWindow->GetReporter())
            return reporter;
    return hostReporter ? hostReporter : GReporter::current;
}

int GPlayer::CheckTasks()
{
    if (!resourceManager)
        return 0;
    int collected = 0;
    Poco::NotificationQueue& results = resourceManager->resultQueue();
    while (Poco::AutoPtr<Poco::Notification> note = results.dequeueNotification()) {
        auto* loaded = dynamic_cast<ResourceLoadedNotification*>(note.get());
        if (!loaded || !loaded->file || loaded->result == kLoadPending)
            continue;
        GFile* file = loaded->file;
        file->workerPhase = 0;
        resourceManager->RemovePending(file);
        if (!(file->flags & kFileNeverShare))
            resourceManager->AddCompleted(file);
        checkCreateVrmlFromUrl(file);
        ++resourceManager->completedLoadCount;
        ++collected;
    }
    const int requested = resourceManager->requestedCount;
    const int finished = resourceManager->finishedCount;
    if (hostWindow) {
        ShowProgress(requested, finished);
    } else if (GReporter* reporter = GetReporter(); collected && requested > 0 && reporter) {
        if (finished != requested)
            reporter->Status("Loading %d/%d resources", finished, requested);
        else
            reporter->Status("Loaded %d resources", finished);
    }
    // Scripts that follow the loading hear of every change of the counts.
    if (onResourcesLoaded.getConnections()) {
        const Point2d<float> counts {float(finished), float(requested)};
        const Point2d<float>& sent = onResourcesLoaded.getValue();
        if (sent.x != counts.x || sent.y != counts.y)
            onResourcesLoaded.setValue(counts);
    }
    if (collected)
        setRedraw();
    return collected;
}

void GPlayer::ShowProgress(int requested, int loaded)
{
    constexpr int kProgressTextMax = 128;
    GStringT<char> text;
    if (requested >= 1 && !firstFramePending) {
        if (loaded == requested)
            text.FormatN(kProgressTextMax, "Loaded %d resources", loaded);
        else
            text.FormatN(kProgressTextMax, "Loading %d/%d resources", loaded, requested);
    }
    // The same text is not sent twice; an empty one after a text clears the status field.
    if (text == lastProgressMessage)
        return;
    lastProgressMessage = text;
    hostWindow->Message(text.c_str(), kMessageProgress);
}

void GPlayer::RegisterPending(SnExternProto* proto)
{
    if (proto && !IsPending(proto))
        pendingProtos.push_back(proto);
}

void GPlayer::UnRegisterPending(SnExternProto* proto)
{
    pendingProtos.erase(std::remove(pendingProtos.begin(), pendingProtos.end(), proto),
                        pendingProtos.end());
}

bool GPlayer::IsPending(SnExternProto* proto) const
{
    return std::find(pendingProtos.begin(), pendingProtos.end(), proto) != pendingProtos.end();
}

void GPlayer::addProtoScene(ISceneScope* scope)
{
    auto* scene = dynamic_cast<SnScene*>(scope);
    if (!scene || protoScenes.find(scene) >= 0)
        return;
    scene->deleteSceneGraph();
    protoScenes.append(scene);
}

SnProto* GPlayer::getProto(const char* url, const char* name) const
{
    const bool named = url && *url;
    if (named)
        for (int i = 0; i < protoScenes.getNum(); i++) {
            auto* scene = static_cast<SnScene*>(protoScenes.get1(i));
            if (scene && scene->worldUrl.getValue() == url)
                return scene->getProto(name);
        }
    // A file already open as the world or as an Inline gives its PROTO without another load.
    const SnScene* open = nullptr;
    if (worldScene && (!named || worldScene->worldUrl.getValue() == url))
        open = worldScene;
    else if (named && sceneInfo)
        open = sceneInfo->FindInline(url);
    SnProto* proto = open ? open->getProto(name) : nullptr;
    // An EXTERNPROTO found there may be the one asking: its own file load settles it.
    return proto && !proto->IsA(SnExternProto::info) ? proto : nullptr;
}
