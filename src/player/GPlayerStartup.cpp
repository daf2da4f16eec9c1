// GPlayer: the start of the renderer on the host's first paint, the user folder and its
// configuration, the default nodes, and the shut-down before the host lets the player go.

#include "app/GHostWindow.h"
#include "base/GReporter.h"
#include "geometry/GShell.h"
#include "geometry/GShellBox.h"
#include "nodes/animation/CInterpolatorAsVrmlScript.h"
#include "player/GPlayer.h"
#include "player/GViewController.h"
#include "player/SnScene.h"
#include "player/SnSceneInfo.h"
#include "render/GCamera.h"
#include "render/GOpenglDeviceGLX.h"
#include "render/GRenderMethod.h"
#include "render/GRenderMethodStereo.h"
#include "render/GRenderState.h"
#include "render/GTime.h"
#include "resources/GResourceManager.h"
#include "scenegraph/SnDB.h"
#include "scenegraph/SnNodeFactory.h"

#include <Poco/AutoPtr.h>
#include <Poco/File.h>
#include <Poco/Path.h>
#include <Poco/ThreadPool.h>
#include <Poco/Util/LayeredConfiguration.h>
#include <Poco/Util/PropertyFileConfiguration.h>

namespace {

constexpr int kDefaultWindowSize = 300;
constexpr int kOpenGLDevice = 2;
constexpr int kFallbackDepthBits = 16;
constexpr int kLoaderThreadsMin = 1;
constexpr int kLoaderThreadsMax = 8;
constexpr int kLoaderIdleSeconds = 60;
constexpr int kQuadStereo = 2;

}  // namespace

SnNode* GPlayer::NewBuiltInNode(const char* typeName)
{
    return SnDB::newBuiltInNode(typeName);
}

// Creates the folder if need be and returns it with a trailing separator, so that a file name can
// be appended directly: a home of /home/u gives /home/u/orvane/. An exception from Poco gives an
// empty string.
GString GPlayer::GetInstallDirectory()
{
    try {
        Poco::Path folder(Poco::Path::home());
        folder.pushDirectory("orvane");
        Poco::File(folder).createDirectories();
        return GString(folder.toString().c_str());
    } catch (const Poco::Exception&) {
        return GString();
    }
}

// The new, empty configuration takes the old one's place before the file is looked at, so a
// missing or unreadable file leaves an empty configuration, not a null pointer or stale settings.
void GPlayer::loadConfiguration(const char* path)
{
    auto* layered = new Poco::Util::LayeredConfiguration;
    if (configuration)
        configuration->release();
    configuration = layered;
    try {
        if (path && Poco::File(path).exists()) {
            Poco::AutoPtr<Poco::Util::PropertyFileConfiguration> file(
                new Poco::Util::PropertyFileConfiguration(path));
            layered->add(file);
            layered->setString("application.configDir", path);
        }
    } catch (const Poco::Exception& e) {
        if (GReporter* reporter = GetReporter())
            reporter->Warning("Cannot read the settings file %s: %s", path,
                              e.displayText().c_str());
    }
}

void GPlayer::InitDefaultNodes()
{
    defaultAppearance.set(NewBuiltInNode("Appearance"), true);
    defaultMaterial.set(NewBuiltInNode("Material"), true);
    defaultLineProperties.set(NewBuiltInNode("LineProperties"), true);
    defaultBox.set(CreateBox(nullptr, Point3<float>(0, 0, 0), Point3<float>(2, 2, 2)), true);
}

// A second call does nothing, so Initialize can run again without making a second pool. The pool
// starts with 1 thread, grows to at most 8, and may drop extra threads that stay idle for more
// than 60 seconds.
void GPlayer::StartLoaderPool()
{
    if (resourceManager)
        return;
    loaderPool = new Poco::ThreadPool("GResourceManager", kLoaderThreadsMin, kLoaderThreadsMax,
                                      kLoaderIdleSeconds);
    // The manager is built on the pool, so the pool has to outlive it: Term releases the manager
    // first and deletes the pool after. The AddRef here is paired with that Release.
    resourceManager = new GResourceManager(*loaderPool);
    resourceManager->AddRef();
}

// A setting is touched only when the profile answers for it. Those with a setter in the render
// state are compared first, so the setter is not called for an unchanged value. On/off settings
// are on for values above 0, so 0 and -1 both mean off.
void GPlayer::ApplyStartupProfile()
{
    GRenderState& rs = *renderState;
    float f = 0;
    int v = 0;
    if (GetProfile("OpenGL.mipMapLodBias", f) && f != rs.mipMapLodBias) {
        rs.mipMapLodBias = f;
        rs.SetMipMapLodBias();
    }
    if (GetProfile("OpenGL.useAutoMipMap", v))
        rs.autoMipMap = v > 0;
    if (GetProfile("OpenGL.useCompressedTextures", v))
        rs.compressedTextures = v > 0;
    if (GetProfile("OpenGL.localViewer", v) && (v > 0) != rs.localViewer) {
        rs.localViewer = v > 0;
        rs.SetLocalViewer();
    }
    if (GetProfile("OpenGL.normalize", v) && (v > 0) != rs.normalizeNormals) {
        rs.normalizeNormals = v > 0;
        rs.SetNormalize();
    }
    if (GetProfile("OpenGL.lightScale", f)) {
        lightScale = rs.lightScale = f;
        setRedraw();
    }
    if (GetProfile("General.stereoSeparation", f))
        SetStereoSeparation(f);
    if (GetProfile("General.stereoVertSeparation", f))
        SetStereoVertSeparation(f);
}

// Needs a render state that has been started. Without a hardware driver mipmap keeps the value it
// had.
void GPlayer::StartTextureFiltering(bool hardware)
{
    smooth = hardware;
    renderState->SetTextureFiltering(smooth, mipmap, textureAnisotropy);
    // The driver builds the mip-maps when it can, so filtering with them costs no upload time.
    if (hardware && renderState->hasAutoMipMap) {
        renderState->autoMipMap = true;
        mipmap = true;
        renderState->SetTextureFiltering(smooth, mipmap, textureAnisotropy);
    }
}

// Returns 0 when the renderer is ready and -1 otherwise. The order matters: the settings file is
// read first, then the pixel format is chosen, then the device and its render state are started,
// and only then are cameras and drawing defaults set on the running state.
int GPlayer::Initialize(const GHostWindow&, const tagRECT* rect, GDriverHints* hints)
{
    GTime::Init(-1);
    if (renderDeviceType == 0)
        renderDeviceType = kOpenGLDevice;
    tagRECT area;
    area.right = area.bottom = kDefaultWindowSize;
    if (rect)
        area = *rect;
    for (GCamera** camera : {&viewCamera, &globalCamera, &thirdPersonCamera})
        if (!*camera)
            *camera = new GCamera;
    // Noted early because a world may be in place before the first paint; its camera views must
    // not be overwritten by the default view further down.
    const bool worldInstalled = worldScene != nullptr;
    GString settings = GetInstallDirectory();
    settings += "orvane.properties";
    loadConfiguration(settings.getString());

    // A device that cannot start leaves the player as it was built.
    auto fail = [this]() {
        delete renderDevice;
        renderDevice = nullptr;
        renderState = nullptr;
        // Type 0 lets the next Initialize pick the OpenGL device again, and the cleared pointers
        // keep Term from using the deleted device.
        renderDeviceType = 0;
        return -1;
    };

    if (renderDeviceType == kOpenGLDevice) {
        bool software = false, doubleBuffer = true;
        int depth = 24, stencil = 0, alpha = 0;
        if (hints) {
            software = hints->software;
            doubleBuffer = hints->doubleBuffer;
            depth = hints->depthBits;
            stencil = hints->stencilBits;
            alpha = hints->alphaBits;
        }
        GOpenglDevice* device = deviceFactory ? deviceFactory() : new GOpenglDeviceGLX;
        if (!device)
            return fail();
        renderDevice = device;
        device->SetReporter(GetReporter());
        device->SetDeviceCallback(this);
        renderState = device->GetRenderState();
        if (!renderState)
            return fail();

        int answer = 0;
        GString stereoModeName;
        // The profile can raise the depth, alpha and stencil bits but not lower them: a hint of 24
        // with a profile value of 16 stays 24, while 32 gives 32. The software and double-buffer
        // settings below replace the hint either way.
        if (GetProfile("OpenGL.zdepth", answer))
            depth = std::max(depth, answer);
        if (GetProfile("OpenGL.alphaBits", answer))
            alpha = std::max(alpha, answer);
        if (GetProfile("OpenGL.stencilBits", answer))
            stencil = std::max(stencil, answer);
        GetProfile("OpenGL.stereo", answer);
        GetProfile("General.stereoMode", stereoModeName);
        if (GetProfile("General.stereoProjectionMode", answer) && answer >= 0)
            renderState->stereoProjectionMode = answer;
        if (GetProfile("OpenGL.software", answer))
            software = answer > 0;
        if (GetProfile("OpenGL.doubleBuffer", answer))
            doubleBuffer = answer > 0;

        // A result of 0 or less means the format was refused. The second try then asks for 16
        // depth bits and no alpha but the same stencil bits, and start-up fails only when that is
        // refused too.
        if (device->SetDefaultPixelFormat(software, doubleBuffer, false, depth, alpha, stencil,
                                          true) <= 0 &&
            device->SetDefaultPixelFormat(software, doubleBuffer, false, kFallbackDepthBits, 0,
                                          stencil, true) <= 0)
            return fail();
        // A device without a context leaves nothing to draw with.
        if (!device->Init() || !renderState->Init())
            return fail();

        StartTextureFiltering(device->IsHardwareDriver() != 0);

        // Quad-buffered stereo only when the user names no other mode and the device has it.
        SetStereoMode(stereoModeName.isEmpty() && renderState->stereoBuffers ? kQuadStereo : 0);
        ApplyStartupProfile();
    } else {
        // Other device types need a renderDevice set beforehand. This path returns -1 directly
        // instead of through fail, so nothing is deleted or reset.
        if (!renderDevice)
            return -1;
        if (!renderState)
            renderState = renderDevice->GetRenderState();
    }

    const int depthBits = renderDevice->GetZBits();
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    Resize(width, height);
    if (depthBits > 0)
        GCamera::SetZNearFactor(depthBits);
    renderState->SetBlendFunc(GBLEND_SRCALPHA, GBLEND_INVSRCALPHA);
    if (!worldInstalled)
        viewCamera->SetByVolume(-1, 1, -1, 1, false, false, false, FIT);
    // A height of 0 would divide by zero, so the aspect falls back to 1.0; 800 by 400 gives 2.0.
    viewCamera->aspect = height > 0 ? double(width) / height : 1.0;
    viewCamera->pixelWidth = width;
    viewCamera->pixelHeight = height;
    renderState->SetCamera(viewCamera, GDB_BACK);
    // The global camera is the view camera in world coordinates; without a world they agree.
    if (!worldInstalled)
        *globalCamera = *viewCamera;
    // This second call decides which camera the state is left with; the view camera was set just
    // before.
    renderState->SetCamera(thirdPersonView ? thirdPersonCamera : globalCamera, GDB_BACK);

    renderState->SetBackfaceCulling(true);
    renderState->SetTextureParameters();
    SetRenderMode(GRM_GOURAUD);
    renderState->SetMaterial();
    renderState->SetLitMaterial(true);
    // Vertices and normals are not drawn as points or lines of their own.
    renderState->vertices.flags &= ~RenderFlags::DRAW;
    renderState->normals.flags &= ~RenderFlags::DRAW;
    GetProfileSettings();
    InitDefaultNodes();
    renderState->SetState();
    if (maxTextureSizeExponent > 0)
        SetMaxUserTextureSize(maxTextureSizeExponent);

    if (myAvatarURL.getValue().isEmpty()) {
        GString avatar = userFolder;
        avatar += "avatar.wrl";
        myAvatarURL.setValue(avatar);
    }
    StartLoaderPool();
    getInterpolateTargetScript();
    return 0;
}

void GPlayer::DeleteBrowserConnections()
{
    // The onUnload field is not in this list: Term cuts its connections itself, after the world
    // has gone.
    SnField* fields[] = {&worldUrl,
                         &viewpointPosition,
                         &viewpointOrientation,
                         &viewpointFieldOfView,
                         &viewpointPositionThirdPerson,
                         &viewpointOrientationThirdPerson,
                         &windowSize,
                         &windowAspect,
                         &renderSize,
                         &isRendering,
                         &time_changed,
                         &beginFrame,
                         &endFrame,
                         &onLoad,
                         &onResourcesLoaded,
                         &event};
    for (SnField* field : fields)
        field->deleteConnections();
}

void GPlayer::SetHostWindow(GViewController* host)
{
    // Setting the same host again keeps its reporter; a change of host, null included, drops it
    // before the pointer is replaced.
    if (hostWindow && host != hostWindow)
        ForgetHostReporter();
    hostWindow = host;
}

void GPlayer::ForgetHostReporter()
{
    // The global reporter is cleared only if it is still the one this player installed; one set by
    // someone else since then stays.
    if (installedReporter && GReporter::current == installedReporter)
        GReporter::current = nullptr;
    installedReporter = nullptr;
}

// Takes the player apart in order of dependency: connections and the world first, then the loader,
// then the render methods, the render state and the device they draw with.
void GPlayer::Term()
{
    // Graphics resources are freed in the steps below, which needs this device's context to be the
    // current one.
    if (renderDevice)
        renderDevice->MakeCurrent();
    if (fullScreen)
        SetFullScreen(false);
    dispatcher.Flush();
    dispatcher.Term();
    BindAvatar(nullptr);
    DeleteBrowserConnections();
    navigatorNode = nullptr;
    geoNavigatorNode = nullptr;
    fontTextures.deleteAll();
    protoScenes.deleteAll();
    FlushBoundedNodes();
    viewpoints.deleteAll();
    BindViewpoint(nullptr);
    {
        SnSilentAssignment quietAvatar(myAvatar);
        SnSilentAssignment quietEvent(event);
        myAvatar.set(nullptr, false);
        event.set(nullptr, false);
    }
    cadUi = nullptr;
    foreground.deleteAll();
    bindables.activeBackground.set(nullptr, true);
    AnimateCameraStop();
    if (viewpointAnimationScript) {
        viewpointAnimationScript->Term();
        delete viewpointAnimationScript;
        viewpointAnimationScript = nullptr;
    }

    // Routes from onUnload still fire while the world goes.
    SetScene(nullptr, nullptr, false, true);
    onUnload.deleteConnections();

    // Pending requests are stopped before the manager, and the pool's threads are joined before
    // the manager is released, so that no pool thread is still working for it. The pool itself
    // goes last.
    if (resourceManager) {
        resourceManager->StopPending();
        resourceManager->stop();
    }
    if (loaderPool)
        loaderPool->joinAll();
    if (resourceManager)
        resourceManager->Release();
    resourceManager = nullptr;
    delete loaderPool;
    loaderPool = nullptr;
    loads.pendingProtos.clear();

    ReleaseSound();
    delete sceneInfo;
    sceneInfo = nullptr;

    // Term of a render method takes the render state, so these must go before the state is
    // released below.
    if (dummyRenderMethod) {
        dummyRenderMethod->Term(renderState);
        delete dummyRenderMethod;
        dummyRenderMethod = nullptr;
    }
    delete solidEdgesRenderMethod;
    solidEdgesRenderMethod = nullptr;
    if (stereoRenderMethod) {
        stereoRenderMethod->Term(renderState);
        delete stereoRenderMethod;
        stereoRenderMethod = nullptr;
    }
    // The state is handed back to the device that gave it, so this has to come before the device
    // is deleted.
    if (renderState) {
        renderState->Term();
        if (renderDevice)
            renderDevice->ReleaseRenderState(renderState);
        renderState = nullptr;
    }
    if (renderDevice) {
        renderDevice->Term();
        delete renderDevice;
        renderDevice = nullptr;
    }
    defaultAppearance.set(nullptr, false);
    defaultMaterial.set(nullptr, false);
    defaultLineProperties.set(nullptr, false);
    defaultBox.set(nullptr, false);
    if (configuration)
        configuration->release();
    configuration = nullptr;
    if (nodesWithLoops.getNum() > 0)
        SnSceneInfo::CheckNodesWithLoops(nodesWithLoops);
    nodesWithLoops.deleteAll();
    // Comes last, so that the steps above can still report through the reporter this player
    // installed.
    ForgetHostReporter();
}
