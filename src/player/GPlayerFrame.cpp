// GPlayer: drawing one frame: the clock, the camera on the bound viewpoint, the viewport, the
// clear, the render method's passes over the world with the headlight, and the statistics kept
// from frame to frame. Also the window size, the viewport inside it and pixel conversions.

#include "base/GReporter.h"
#include "nodes/shape/SnLightNode.h"
#include "player/GPlayer.h"
#include "player/SnScene.h"
#include "player/SnSceneInfo.h"
#include "render/GBBoxTraversal.h"
#include "render/GCamera.h"
#include "render/GNode.h"
#include "render/GRenderDevice.h"
#include "render/GRenderMethod.h"
#include "render/GRenderMethodStereo.h"
#include "render/GRenderState.h"
#include "render/GSnglRenderTraversal.h"
#include "render/GTime.h"
#include "render/GglRenderState.h"
#include "scenegraph/SnKindOf.h"
#include "view/CNavigation.h"
#include "view/GCameraValue.h"
#include "view/SnBackgroundNode.h"
#include "view/SnFog.h"
#include "view/SnNavigationInfo.h"
#include "view/SnViewpointNode.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kUnusedTexturePeriod = 1024;
constexpr int kRestingTextureLoads = 10;
constexpr int kNavigatingTextureLoads = 5;
constexpr int kPreloadTextureLoads = 200;
constexpr int kRestingSceneLoads = 10;
constexpr int kNavigatingSceneLoads = 5;
constexpr int kPreloadSceneLoads = 30;
constexpr int kUnusedContainerPeriod = 4096;
constexpr float kHeadlightAmbient = 0.0f;
constexpr float kHeadlightIntensity = 1.0f;

// The unit view direction of a camera; a zero-length direction is used as it is.
Point3<float> ViewDirection(const GCamera& camera)
{
    Point3<float> d = camera.target - camera.position;
    const float length = d.Length();
    return length > 0 ? d * (1.0f / length) : d;
}

// Load levels of a frame's traversal for image textures, movies and sounds: the options' modes
// (0 when switched off, so the files are never requested). While the first frame is pending, a
// preload level below -1 holds all three back and one above 0 raises those that are on to the
// preload level.
void SetMediaLoadModes(GTraversal& t, int textures, int movies, int sounds, int preload)
{
    constexpr int kImages = 1, kMovies = 2, kSounds = 3, kPreloadLoads = 3;
    t.loadModes[kImages] = textures;
    t.loadModes[kMovies] = movies;
    t.loadModes[kSounds] = sounds;
    if (preload < -1) {
        t.loadModes[kImages] = t.loadModes[kMovies] = t.loadModes[kSounds] = 0;
    } else if (preload > 0) {
        // Preloading never loads what an option switched off.
        for (int mode : {kImages, kMovies, kSounds})
            if (t.loadModes[mode] > 0)
                t.loadModes[mode] = kPreloadLoads;
    }
}

}  // namespace

BBox3<float> GPlayer::ComputeWorldBox()
{
    GBBoxTraversal t;
    t.player = this;
    t.InitializeAttributes();
    TraverseWithoutAvatar(t);
    return t.worldBox;
}

void GPlayer::UpdateGlobalCamera()
{
    if (!viewCamera || !globalCamera)
        return;
    auto* bound = dynamic_cast<SnViewpointNode*>(boundViewpoint.getValue());
    // The bound viewpoint's fields changed: the camera is taken from it again.
    if (viewpointChanged && bound) {
        viewpointChanged = false;
        SetCamera(bound, nullptr, false, 0);
        return;
    }
    // The bound viewpoint's frame is measured again, so moving parents carry the user along.
    if (bound && boundViewpointPath.getLength() > 0) {
        Matrix matrix;
        boundViewpointPath.getMatrix(matrix, boundViewpointPath.getLength() - 1, 0);
        viewpointMatrixIsIdentity = matrix.kind == MK_IDENTITY;
        viewpointMatrix = matrix;
        viewpointMatrixInverse.SetToInverse(matrix);
        UpdateGlobalNavigationValues();
    }
    const int changes = globalCamera->changeCount;
    *globalCamera = *viewCamera;
    if (!viewpointMatrixIsIdentity) {
        globalCamera->Transform(viewpointMatrix);
        // A depth range the viewpoint fixed is in its own units.
        if (!globalCamera->autoZRange) {
            const float scale = TransformValue(viewpointMatrix, 1);
            globalCamera->zNear *= scale;
            globalCamera->zFar *= scale;
        }
    }
    UpdateDefaultZRange();
    globalCamera->changeCount = std::max(changes, viewCamera->changeCount);
    // The view is published when it moved, and on every frame until the first one is shown so
    // that scripts started with the world see it once.
    Vector3t<float> axis;
    float angle = 0;
    ConvertCameraToOrientation(globalCamera->position, globalCamera->target, globalCamera->up, axis,
                               angle);
    const Rotation orientation(axis.x, axis.y, axis.z, angle);
    const float fov = float(globalCamera->GetFovY());
    const bool moved = firstFramePending ||
        globalCamera->position != viewpointPosition.getValue() ||
        !(orientation == viewpointOrientation.getValue()) || fov != viewpointFieldOfView.getValue();
    if (moved) {
        viewpointPosition.setValue(globalCamera->position);
        viewpointOrientation.setValue(orientation);
        viewpointFieldOfView.setValue(fov);
    }
}

void GPlayer::UpdateRenderViewport()
{
    int w = windowRect.width, h = windowRect.height;
    if (viewportRelative[2] > 0 && viewportRelative[3] > 0) {
        viewportRect = GRectInt(int(w * viewportRelative[0]), int(h * viewportRelative[1]),
                                int(w * viewportRelative[2]), int(h * viewportRelative[3]));
        w = viewportRect.width;
        h = viewportRect.height;
    } else if (viewportSet) {
        w = viewportRect.width;
        h = viewportRect.height;
    } else {
        viewportRect = GRectInt();
    }
    const double aspect = h > 0 ? double(w) / h : 1.0;
    for (GCamera* camera : {viewCamera, globalCamera, thirdPersonCamera}) {
        if (!camera)
            continue;
        camera->aspect = aspect;
        camera->pixelWidth = w;
        camera->pixelHeight = h;
    }
    renderSize.setValue(Point2d<float>(float(w), float(h)));
}

void GPlayer::Resize(int width, int height)
{
    if (width < 1 || height < 1)
        return;
    windowRect = GRectInt(0, 0, width, height);
    if (renderDevice)
        renderDevice->MakeCurrent();
    if (renderState)
        renderState->SetSize(width, height);
    if (dummyRenderMethod)
        dummyRenderMethod->SetSize(width, height);
    if (solidEdgesRenderMethod)
        solidEdgesRenderMethod->SetSize(width, height);
    if (stereoRenderMethod)
        stereoRenderMethod->SetSize(width, height);
    const float aspect = float(width) / float(height);
    windowSize.setValue(Point2d<float>(float(width), float(height)));
    windowAspect.setValue(aspect);
    UpdateRenderViewport();
    setRedraw();
}

void GPlayer::OnMove(const tagRECT& screenRect)
{
    if (renderDevice)
        renderDevice->OnMove(screenRect.left, screenRect.top);
    if (stereoRenderMethod) {
        stereoRenderMethod->OnMove(GRectInt(screenRect.left, screenRect.top,
                                            screenRect.right - screenRect.left,
                                            screenRect.bottom - screenRect.top));
        setRedraw();
    }
}

void GPlayer::Screen2Pixel(const Point3<float>& in, Point3<float>& out) const
{
    const GRectInt& r =
        viewportRect.width > 0 && viewportRect.height > 0 ? viewportRect : windowRect;
    const float u = (in.x + 1) * 0.5f, v = (in.y + 1) * 0.5f;
    if (renderState) {
        out.x = r.x + u * (r.width - 1);
        out.y = float(windowRect.height + r.y - 1 - std::trunc(v * (r.height - 1)));
    } else {
        const double w = viewCamera ? viewCamera->pixelWidth : 1;
        const double hc = viewCamera ? viewCamera->pixelHeight : 1;
        out.x = float(u * (w - 1));
        out.y = float(std::trunc((hc - 1) - std::trunc(v * (hc - 1))));
    }
    out.z = in.z;
}

void GPlayer::Pixel2Screen(const Point3<float>& in, Point3<float>& out, float z) const
{
    const GRectInt& r =
        viewportRect.width > 0 && viewportRect.height > 0 ? viewportRect : windowRect;
    // A one-pixel extent maps everything to its centre.
    auto ratio = [](double a, double b) { return b != 0 ? a / b : 0.5; };
    double x, y;
    if (renderState) {
        x = ratio(in.x - r.x, r.width - 1);
        y = ratio(windowRect.height - 1 - in.y - r.y, r.height - 1);
    } else {
        const double w = viewCamera ? viewCamera->pixelWidth : 1;
        const double hc = viewCamera ? viewCamera->pixelHeight : 1;
        x = ratio(in.x, w - 1);
        y = ratio(hc - in.y, hc - 1);
    }
    out.x = float(2 * x - 1);
    out.y = float(2 * y - 1);
    out.z = z;
}

void GPlayer::DrawBackground(GglRenderTraversal& t)
{
    // The background lies around the eye behind everything the world draws; its transparent
    // parts are drawn at once, never after the world's.
    const int deferral = t.transparencyDeferral;
    t.transparencyDeferral = 0;
    if (SnNode* node = activeBackground.getValue()) {
        const bool fog = renderState->fogOn;
        if (fog) {
            renderState->fogOn = false;
            renderState->SetFogEnable();
        }
        static_cast<GNode*>(node)->Do(t);
        if (fog) {
            renderState->fogOn = true;
            renderState->SetFogEnable();
        }
    } else if (SnNode* bound = boundBackground.getValue();
               bound && bound->IsA(SnBackgroundNode::info)) {
        static_cast<SnBackgroundNode*>(bound)->Apply(t, false);
    }
    t.transparencyDeferral = deferral;
}

int GPlayer::DrawStereoBuffers()
{
    auto* glState = dynamic_cast<GglRenderState*>(renderState);
    if (!stereoRenderMethod || !glState)
        return 0;
    if (renderDevice)
        renderDevice->MakeCurrent();
    GSnglRenderTraversal t;
    t.renderState = glState;
    t.player = this;
    t.InitializeAttributes();
    stereoRenderMethod->Begin(t);
    stereoRenderMethod->End(t);
    renderState->SwapBuffers();
    return 1;
}

int GPlayer::DrawScene(const tagRECT& rect, int flags)
{
    if (!renderDevice || !renderState) {
        frameDrawn = true;
        return 0;
    }
    const double frameStart = GTime::GetGlobalTime() * 1000;
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    // A window of no size has nothing to draw into.
    if (width < 1 || height < 1) {
        frameDrawn = true;
        return 0;
    }
    renderDevice->MakeCurrent();
    if (degrade && !degradeActive)
        SetDegradeMode();
    const int bufferMode = renderState->bufferMode;
    if (width != windowRect.width || height != windowRect.height)
        Resize(width, height);

    // The user's navigation moves the view camera before the global camera follows it.
    if (navigation)
        navigation->FlushState(true);
    UpdateGlobalCamera();
    PlaceAvatar(viewpointOrientation.getValue());
    GCamera* camera = globalCamera ? globalCamera : viewCamera;
    if (!camera) {
        frameDrawn = true;
        return 0;
    }
    if (navigation && sceneInfo && !editMode)
        navigation->Update_viewpointThirdPerson_Fields();
    // The frame is seen through the third-person camera while that view is on.
    GCamera* drawing = thirdPersonView && thirdPersonCamera ? thirdPersonCamera : camera;
    beginFrame.setValue(AdvanceClock());
    // A field of the bound NavigationInfo changed, or it was bound again.
    if (navigationChanged) {
        navigationChanged = false;
        if (SnNode* node = boundNavigationInfo.getValue();
            node && node->IsA(SnNavigationInfo::info))
            static_cast<SnNavigationInfo*>(node)->Apply(this);
    }
    // Fog distances follow the bound viewpoint's scale, which a moving parent may change.
    const float scale = viewpointMatrixIsIdentity ? 1.0f : TransformValue(viewpointMatrix, 1);
    if (scale != fogScale && boundFog.getValue())
        fogChanged = true;
    if (fogChanged) {
        fogChanged = false;
        fogScale = scale;
        if (SnNode* node = boundFog.getValue(); node && node->IsA(SnFog::info))
            static_cast<SnFog*>(node)->Apply(this);
    }

    GRectInt frameRect = windowRect;
    renderState->SetViewport(frameRect);
    // A field of the bound background changed: its clear colour counts from this frame on.
    if (SnNode* node = boundBackground.getValue();
        useBackground && node && node->IsA(SnBackgroundNode::info)) {
        if (backgroundChanged) {
            backgroundChanged = false;
            static_cast<SnBackgroundNode*>(node)->Apply(this);
        }
        const Point3<float>& c = backgroundColor;
        renderState->SetBackgroundColor(RGBAColor(c.x, c.y, c.z, 1));
    }
    if ((flags & kDrawDepthOnly) || !clearFrame)
        renderState->Clear(false, true, false, false);
    else
        renderState->Clear();

    if (flags & kDrawIntoRect) {
        renderState->SetViewportAbs(rect.left, rect.top, width, height);
        renderState->GetViewport(frameRect);
    } else if (viewportRect.width > 0 && viewportRect.height > 0) {
        frameRect = viewportRect;
        renderState->SetViewport(viewportRect);
    } else if (!fullScreen) {
        renderState->GetViewport(frameRect);
        if (frameRect.width != width || frameRect.height != height) {
            renderState->SetViewportAbs(rect.left, rect.top, width, height);
            renderState->GetViewport(frameRect);
        }
    }
    clearRedraw();

    drawing->UpdateViewProjectionMatrix();
    viewProjectionMatrix = drawing->worldToProjection;
    viewProjectionMatrixInverse.SetToInverse(viewProjectionMatrix);
    viewMatrix = drawing->viewMatrix;
    viewMatrixInverse.SetToInverse(viewMatrix);
    renderState->BeginScene();

    if (!dummyRenderMethod) {
        dummyRenderMethod = new GRenderMethodDummy;
        dummyRenderMethod->Init(renderState);
    }
    GRenderMethod* method =
        stereoRenderMethod ? static_cast<GRenderMethod*>(stereoRenderMethod) : dummyRenderMethod;
    const int trianglesBefore = renderState->triangles;
    const int drawCallsBefore = renderState->drawCalls;

    // The scene traversal draws with OpenGL; another kind of state draws only the clear.
    auto* glState = dynamic_cast<GglRenderState*>(renderState);
    nurbsSurfacesDrawn = 0;
    if (worldScene && glState) {
        // Scene files taken in and texture definitions per frame: many while a world is
        // preloaded, few at rest and fewer textures while the user moves, so frames stay quick.
        const bool preloading = firstFramePending && preloadLevel > 0;
        textureLoadLimit = preloading ? kPreloadTextureLoads
            : isNavigating.getValue() ? kNavigatingTextureLoads
                                      : kRestingTextureLoads;
        sceneLoadLimit = preloading   ? kPreloadSceneLoads
            : isNavigating.getValue() ? kNavigatingSceneLoads
                                      : kRestingSceneLoads;
        GSnglRenderTraversal t;
        t.renderState = glState;
        t.player = this;
        t.texturesOn = texturing && useTextures;
        SetMediaLoadModes(t, textureMode, movieMode, useSound ? soundMode : 0,
                          firstFramePending ? preloadLevel : 0);
        t.viewCulling = viewCulling && (!firstFramePending || preloadLevel < 0);
        t.occlusionTest = occlusionCulling && glState->hasOcclusionQueries;
        t.occlusionSamples = occlusionVisiblePixels;
        t.geometryFlag = occlusionCullingGeometry && glState->hasOcclusionQueries;
        t.op38Value = occlusionCullingVertexLimit;
        t.tessellation = primitiveTessellation;
        t.inlineDepthLimit = maxInlineDepth;
        t.nurbsQuality = NurbsTesselationScale;
        t.nurbsMode = NurbsTessellationMode;
        t.InitializeAttributes();
        t.viewport = frameRect;
        t.windowRect = frameRect;
        t.SetCamera(camera);
        method->SetCamera(t, camera);
        method->Begin(t);
        for (int pass = 0; pass < method->GetNumPathes(); ++pass) {
            method->BeginPath(t, pass);
            for (GCamera* c : {viewCamera, globalCamera, thirdPersonCamera})
                if (c)
                    c->changeCount = 0;
            method->SetPhysicalCamera(t, drawing);
            if (pass > 0)
                t.InvalidateAppearanceCache();
            if (useBackground)
                DrawBackground(t);

            // The headlight shines along the view direction, set in world space under the
            // camera's view matrix.
            int lights = 0;
            if (headlight) {
                const float white[3] = {1, 1, 1};
                GLightHandle handle;
                if (renderState->SetDirectionalLight(handle, lights, kHeadlightAmbient,
                                                     kHeadlightIntensity, white,
                                                     ViewDirection(*drawing)) > 0)
                    ++lights;
            }
            renderState->lightScale = lightScale;
            lights = ApplyGlobalLights(lights, drawing);
            renderState->SetMaxLight(lights - 1);
            t.SetDefinedLights(lights);
            t.globalLights = globalPointLights;
            t.transparencyDeferral = 1;
            t.layerMode = 1;  // layers queue themselves and are drawn over the scene

            // The solid and hidden-line modes draw the world in their own two passes.
            if (solidEdgesRenderMethod)
                solidEdgesRenderMethod->Traverse(t, worldScene);
            else
                Traverse(t);
            t.RenderTransparentElements(0);
            renderState->SetMaxLight(-1);
            t.RenderLayerElements(0);
            for (int i = 0; i < foreground.getNum(); ++i)
                if (SnNode* node = foreground.get1(i))
                    node->Traverse(t);
            if (foreground.getNum() > 0) {
                t.RenderTransparentElements(0);
                t.RenderLayerElements(0);
            }
            t.InvalidateAppearanceCache();
            method->EndPath(t);
        }
        method->End(t);
        // Region sensors the frame did not find inside or visible again leave.
        if (activeVisibilitySensors.getNum() > 0)
            InActivateVisibilitySensors();
        if (activeProximitySensors.getNum() > 0)
            InActivateProximitySensors();
        if (activeZones.getNum() > 0)
            InActivateZones();
        // Loads still running, or textures waiting for a later frame, want another frame.
        pendingLoadsLastFrame = t.requestsStarted +
            (texturesCounted >= textureLoadLimit || completedLoads >= sceneLoadLimit ? 1 : 0);
        // Scene files taken in change the world's box and its lists.
        if (completedLoads > 0) {
            sceneInfoDirty++;
            boundingBoxOutdated = true;
        }
        if (pendingLoadsLastFrame > 0)
            setRedraw();
        nurbsSurfacesDrawn = t.nurbsSurfacesDrawn;
    }

    failedEndScenes = renderState->EndScene() < 0 ? failedEndScenes + 1 : 0;
    renderState->Finish();
    renderState->SetMaxLight(-1);
    if (!(flags & kDrawNoSwap))
        renderState->SwapBuffers();
    if (renderState->bufferMode != bufferMode)
        renderState->SetBufferMode(bufferMode);

    const double frameEnd = GTime::GetGlobalTime() * 1000;
    if (frameEnd > frameStart) {
        lastFrameTime = frameEnd - frameStart;
        SteerNurbsTessellation(lastFrameTime / 1000);
        frameInterval = frameEnd - lastFrameEnd;
        const FrameRecord record {lastFrameTime, renderState->triangles - trianglesBefore,
                                  renderState->drawCalls - drawCallsBefore};
        if (firstFramePending)
            std::fill(std::begin(frameHistory), std::end(frameHistory), record);
        frameHistory[frameHistoryIndex] = record;
        frameHistoryIndex = (frameHistoryIndex + 1) % kFrameHistorySize;
        if (frameHistoryIndex == 1) {
            minFrameTime = maxFrameTime = lastFrameTime;
        } else {
            minFrameTime = std::min(minFrameTime, lastFrameTime);
            maxFrameTime = std::max(maxFrameTime, lastFrameTime);
        }
    }
    double timeSum = 0;
    long triangleSum = 0, primitiveSum = 0;
    for (const FrameRecord& record : frameHistory) {
        timeSum += record.time;
        triangleSum += record.triangles;
        primitiveSum += record.primitives;
    }
    averageFrameTime = float(0.125 * timeSum);
    averageTriangles = int(0.125 * double(triangleSum));
    averagePrimitives = int(0.125 * double(primitiveSum));
    lastFrameEnd = frameEnd;

    ++frameCount;
    ClearFrameCounts();
    renderReset = false;
    if (frameCount % kUnusedContainerPeriod == 0) {
        renderState->DeleteUnusedContainer();
    } else if (frameCount % kUnusedTexturePeriod == 0) {
        renderState->DeleteUnusedTextures();
        renderState->DeleteUnusedLights();
        if (!renderState->keepUnrenderedTextures)
            renderState->ReleaseUnrenderedTextures(1);
    }
    // Sounds no render pass reached in this frame fall silent.
    if (sceneInfo)
        sceneInfo->MuteUnrenderedSounds(currentTime);
    if (sceneInfoDirty > 0 && !sceneInfoLock)
        UpdateSceneInfo(true, false);
    // A script asked for one check of the Inlines.
    if (inlineUnloadPending) {
        inlineUnloadPending = false;
        UnloadUnusedInlines();
    }
    endFrame.setValue(AdvanceClock());
    frameDrawn = true;
    return 1;
}

void GPlayer::SteerNurbsTessellation(double frameSeconds)
{
    if (nurbsSurfacesDrawn < 1 || !(NurbsTessellationMode & 2) || NurbsTargetFps < 1 ||
        !(frameSeconds > 0))
        return;
    const float step = frameRateController.applyLogic(float(1.0 / frameSeconds));
    NurbsTesselationScale = std::clamp(NurbsTesselationScale + 0.2f * step, 0.01f, 50.0f);
}

void GPlayer::Register(SnLightNode* light)
{
    if (!light)
        return;
    light->markRegistered();
    if (!SnIsKindOf(light, "SnDirectionalLight"))
        sceneInfoDirty = std::max(sceneInfoDirty, 1);
    setRedraw();
}

int GPlayer::ApplyGlobalLights(int slot, GCamera* camera)
{
    ++globalLightFrame;
    if (!sceneInfo || !renderState)
        return slot;
    for (int i = 0; i < sceneInfo->lights.getNum(); ++i) {
        if (slot >= renderState->maxLights)
            break;
        auto* light = static_cast<SnLightNode*>(sceneInfo->lights.get1(i));
        if (!light || i >= int(sceneInfo->lightPaths.size()))
            continue;
        const SnPath& path = sceneInfo->lightPaths[size_t(i)];
        if (!light->on.getValue() || path.IsDisabledBySwitch()) {
            light->ApplyOff(renderState);
            continue;
        }
        if (!light->global.getValue() || !globalPointLights)
            continue;
        // Listed with its path, a global light shines from the first frame on: the render walk
        // skips the lights applied here and scopes any other (one met before the list has it).
        light->markRegistered();
        Matrix model;
        path.getMatrix(model, path.getLength() - 1, 0);
        if (light->Apply(renderState, slot, camera, model) != 0) {
            light->appliedGlobally = globalLightFrame;
            ++slot;
        }
    }
    return slot;
}
