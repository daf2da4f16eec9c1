#include "player/GFrameDrawing.h"

#include "base/GReporter.h"
#include "geometry/GCreaseNormalJobs.h"
#include "nodes/shape/SnLightNode.h"
#include "player/GCreaseNormalWalk.h"
#include "player/GPlayer.h"
#include "player/SnScene.h"
#include "player/SnSceneInfo.h"
#include "render/GCamera.h"
#include "render/GNode.h"
#include "render/GRenderDevice.h"
#include "render/GRenderMethod.h"
#include "render/GRenderMethodStereo.h"
#include "render/GRenderState.h"
#include "render/GSnglRenderTraversal.h"
#include "render/GTime.h"
#include "render/GglRenderState.h"
#include "view/CNavigation.h"
#include "view/SnBackgroundNode.h"
#include "view/SnFog.h"
#include "view/SnNavigationInfo.h"

#include <algorithm>
#include <iterator>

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
// How long a frame of a world whose walks far pass what its file holds may wait for the driver
// (with the walk's own work, frames of about a second where shapes cover the window).
constexpr double kDriverWaitSeconds = 0.75;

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

int GFrameDrawing::Draw(const tagRECT& rect, int flags)
{
    Frame f;
    f.rect = rect;
    f.flags = flags;
    if (!BeginFrame(f) || !UpdateCamera(f)) {
        frameDrawn = true;
        return 0;
    }
    player.beginFrame.setValue(player.AdvanceClock());
    ApplyBoundNodes();
    ClearAndSetViewport(f);
    BeginScene(f);

    // The scene traversal draws with OpenGL; another kind of state draws only the clear.
    auto* glState = dynamic_cast<GglRenderState*>(player.renderState);
    nurbsSurfacesDrawn = 0;
    if (player.worldScene && glState)
        DrawWorld(f, *glState);
    else
        TakeCameraChanges();

    EndFrame(f);
    KeepStatistics(f);
    CleanUp();
    frameDrawn = true;
    return 1;
}

bool GFrameDrawing::BeginFrame(Frame& f)
{
    if (!player.renderDevice || !player.renderState)
        return false;
    f.start = GTime::GetGlobalTime() * 1000;
    f.width = f.rect.right - f.rect.left;
    f.height = f.rect.bottom - f.rect.top;
    // A window of no size has nothing to draw into.
    if (f.width < 1 || f.height < 1)
        return false;
    player.renderDevice->MakeCurrent();
    if (degrade && !player.degradeActive)
        player.SetDegradeMode();
    f.saved.Save(*player.renderState, {GRV_BUFFERMODE});
    if (f.width != player.windowRect.width || f.height != player.windowRect.height)
        player.Resize(f.width, f.height);
    return true;
}

bool GFrameDrawing::UpdateCamera(Frame& f)
{
    // The user's navigation moves the view camera before the global camera follows it.
    if (player.navigation)
        player.navigation->FlushState(true);
    player.UpdateGlobalCamera();
    player.PlaceAvatar(player.viewpointOrientation.getValue());
    f.camera = player.globalCamera ? player.globalCamera : player.viewCamera;
    if (!f.camera)
        return false;
    if (player.navigation && player.sceneInfo && !player.editMode)
        player.navigation->Update_viewpointThirdPerson_Fields();
    // The frame is seen through the third-person camera while that view is on.
    f.drawing =
        player.thirdPersonView && player.thirdPersonCamera ? player.thirdPersonCamera : f.camera;
    return true;
}

void GFrameDrawing::ApplyBoundNodes()
{
    // A field of the bound NavigationInfo changed, or it was bound again.
    if (player.bindables.navigationChanged) {
        player.bindables.navigationChanged = false;
        if (SnNode* node = player.boundNavigationInfo.getValue();
            node && node->IsA(SnNavigationInfo::info))
            static_cast<SnNavigationInfo*>(node)->Apply(&player);
    }
    // Fog distances follow the bound viewpoint's scale, which a moving parent may change.
    const float scale = player.viewpointMatrixIsIdentity
        ? 1.0f
        : GPlayer::TransformValue(player.viewpointMatrix, 1);
    if (scale != player.bindables.fogScale && player.boundFog.getValue())
        player.bindables.fogChanged = true;
    if (player.bindables.fogChanged) {
        player.bindables.fogChanged = false;
        player.bindables.fogScale = scale;
        if (SnNode* node = player.boundFog.getValue(); node && node->IsA(SnFog::info))
            static_cast<SnFog*>(node)->Apply(&player);
    }
}

void GFrameDrawing::ClearAndSetViewport(Frame& f)
{
    GRenderState* renderState = player.renderState;
    f.frameRect = player.windowRect;
    renderState->SetViewport(f.frameRect);
    // A field of the bound background changed: its clear colour counts from this frame on.
    if (SnNode* node = player.boundBackground.getValue();
        player.useBackground && node && node->IsA(SnBackgroundNode::info)) {
        if (player.bindables.backgroundChanged) {
            player.bindables.backgroundChanged = false;
            static_cast<SnBackgroundNode*>(node)->Apply(&player);
        }
        const Point3<float>& c = player.bindables.backgroundColor;
        renderState->SetBackgroundColor(RGBAColor(c.x, c.y, c.z, 1));
    }
    if ((f.flags & GPlayer::kDrawDepthOnly) || !clearFrame)
        renderState->Clear(false, true, false, false);
    else
        renderState->Clear();

    if (f.flags & GPlayer::kDrawIntoRect) {
        renderState->SetViewportAbs(f.rect.left, f.rect.top, f.width, f.height);
        renderState->GetViewport(f.frameRect);
    } else if (player.viewportRect.width > 0 && player.viewportRect.height > 0) {
        f.frameRect = player.viewportRect;
        renderState->SetViewport(player.viewportRect);
    } else if (!player.fullScreen) {
        renderState->GetViewport(f.frameRect);
        if (f.frameRect.width != f.width || f.frameRect.height != f.height) {
            renderState->SetViewportAbs(f.rect.left, f.rect.top, f.width, f.height);
            renderState->GetViewport(f.frameRect);
        }
    }
    player.clearRedraw();
}

void GFrameDrawing::BeginScene(Frame& f)
{
    GRenderState* renderState = player.renderState;
    f.drawing->UpdateViewProjectionMatrix();
    viewProjectionMatrix = f.drawing->worldToProjection;
    viewProjectionMatrixInverse.SetToInverse(viewProjectionMatrix);
    viewMatrix = f.drawing->viewMatrix;
    viewMatrixInverse.SetToInverse(viewMatrix);
    renderState->BeginScene();

    if (!player.dummyRenderMethod) {
        player.dummyRenderMethod = new GRenderMethodDummy;
        player.dummyRenderMethod->Init(renderState);
    }
    f.method = player.stereoRenderMethod ? static_cast<GRenderMethod*>(player.stereoRenderMethod)
                                         : player.dummyRenderMethod;
    f.trianglesBefore = renderState->triangles;
    f.drawCallsBefore = renderState->drawCalls;
}

void GFrameDrawing::DrawWorld(Frame& f, GglRenderState& glState)
{
    // Scene files taken in and texture definitions per frame: many while a world is
    // preloaded, few at rest and fewer textures while the user moves, so frames stay quick.
    const bool preloading = player.world.firstFramePending && player.world.preloadLevel > 0;
    player.textureLoadLimit = preloading ? kPreloadTextureLoads
        : player.isNavigating.getValue() ? kNavigatingTextureLoads
                                         : kRestingTextureLoads;
    player.sceneLoadLimit = preloading   ? kPreloadSceneLoads
        : player.isNavigating.getValue() ? kNavigatingSceneLoads
                                         : kRestingSceneLoads;
    GSnglRenderTraversal t;
    ConfigureTraversal(t, glState, f);
    // The frame that first shows a world builds every shell: the crease normals of its face sets
    // are computed ahead on workers while it draws.
    GCreaseNormalJobs creaseJobs;
    GCreaseNormalWalk creaseWalk(&creaseJobs);
    if (player.world.firstFramePending)
        if (const int workers = GCreaseNormalJobs::WorkersForThisMachine(); workers > 0) {
            player.Traverse(creaseWalk);
            creaseJobs.Start(workers);
        }
    {
        GCreaseNormalJobs::Scope ahead(&creaseJobs);
        f.method->SetCamera(t, f.camera);
        f.method->Begin(t);
        for (int pass = 0; pass < f.method->GetNumPathes(); ++pass)
            DrawPass(t, f, pass);
        f.method->End(t);
    }
    creaseJobs.Finish();
    if (creaseJobs.getJobCount() > 0)
        creaseNormalCounts = creaseJobs.getCounts();
    creaseWalk.held.clear();
    shapesDrawn = t.shapesDrawn;
    AfterPasses(t);
}

void GFrameDrawing::ConfigureTraversal(GSnglRenderTraversal& t, GglRenderState& glState,
                                       const Frame& f)
{
    const bool firstFramePending = player.world.firstFramePending;
    const int32_t preloadLevel = player.world.preloadLevel;
    t.renderState = &glState;
    t.player = &player;
    t.texturesOn = player.texturing && player.useTextures;
    SetMediaLoadModes(t, player.textureMode, player.movieMode,
                      player.useSound ? player.soundMode : 0, firstFramePending ? preloadLevel : 0);
    t.viewCulling = player.viewCulling && (!firstFramePending || preloadLevel < 0);
    t.occlusionTest = occlusionCulling && glState.hasOcclusionQueries;
    t.occlusionSamples = occlusionVisiblePixels;
    t.geometryFlag = occlusionCullingGeometry && glState.hasOcclusionQueries;
    t.op38Value = occlusionCullingVertexLimit;
    t.tessellation = primitiveTessellation;
    t.inlineDepthLimit = player.loads.maxInlineDepth;
    t.nurbsQuality = NurbsTesselationScale;
    t.nurbsMode = NurbsTessellationMode;
    t.InitializeAttributes();
    t.viewport = f.frameRect;
    t.windowRect = f.frameRect;
    t.SetCamera(f.camera);
}

void GFrameDrawing::TakeCameraChanges()
{
    for (GCamera* c : {player.viewCamera, player.globalCamera, player.thirdPersonCamera})
        if (c)
            c->changeCount = 0;
}

void GFrameDrawing::DrawPass(GSnglRenderTraversal& t, const Frame& f, int pass)
{
    f.method->BeginPath(t, pass);
    TakeCameraChanges();
    f.method->SetPhysicalCamera(t, f.drawing);
    if (pass > 0)
        t.InvalidateAppearanceCache();
    if (player.useBackground)
        DrawBackground(t);
    SetUpLights(t, f);
    t.transparencyDeferral = 1;
    t.layerMode = 1;  // layers queue themselves and are drawn over the scene
    DrawOpaque(t, f);
    DrawTransparent(t);
    DrawForeground(t);
    t.InvalidateAppearanceCache();
    f.method->EndPath(t);
}

void GFrameDrawing::SetUpLights(GSnglRenderTraversal& t, const Frame& f)
{
    GRenderState* renderState = player.renderState;
    // The headlight shines along the view direction, set in world space under the camera's
    // view matrix.
    int lights = 0;
    if (player.headlight) {
        const float white[3] = {1, 1, 1};
        GLightHandle handle;
        if (renderState->SetDirectionalLight(handle, lights, kHeadlightAmbient, kHeadlightIntensity,
                                             white, ViewDirection(*f.drawing)) > 0)
            ++lights;
    }
    renderState->lightScale = player.lightScale;
    lights = ApplyGlobalLights(lights, f.drawing);
    renderState->SetMaxLight(lights - 1);
    t.SetDefinedLights(lights);
    t.globalLights = globalPointLights;
}

void GFrameDrawing::DrawOpaque(GSnglRenderTraversal& t, const Frame& f)
{
    // A world whose frame draws more uses of shapes than its file writes Shapes may draw shapes
    // that cover the window more times than a second allows, which its count cannot foresee:
    // its walk ends once it waited too long for the driver, each pass with its share. The
    // frames after draw what it drew, no less, however busy the machine or large the window
    // then, so that the picture stays. A frame slow for the walk's own work is as the count
    // foresaw it, and one slow because the machine is busy is timed by the walk's processor
    // time.
    GWorldLoading& world = player.world;
    world.CountWalks();
    const bool kept = world.walkKeptVisits != INT64_MAX && world.UsesOutnumberShapes();
    const bool timed = !kept && world.UsesOutnumberShapes();
    const int64_t visitsBefore = t.nodeVisits;
    const int64_t shapesBefore = t.shapesDrawn;
    if (kept)
        t.sharedUsesFrom = visitsBefore + world.walkKeptVisits;
    else if (timed)
        t.LimitDriverWaits(
            kDriverWaitSeconds / std::max(f.method->GetNumPathes(), 1),
            clock ? clock : +[]() { return GTime::GetGlobalTime(); },
            walkClock   ? walkClock
                : clock ? nullptr
                        : &GTime::ThreadCpuTime);
    // The solid and hidden-line modes draw the world in their own two passes.
    if (player.solidEdgesRenderMethod)
        player.solidEdgesRenderMethod->Traverse(t, player.worldScene);
    else
        player.Traverse(t);
    if (!timed && !kept)
        return;
    t.LimitDriverWaits(0, nullptr);
    if (t.stoppedByTime)
        world.KeepWhatDrew(t.sharedUsesFrom - visitsBefore, t.shapesDrawn - shapesBefore);
    // What follows the world (the foreground, the later passes) is drawn.
    t.stoppedByTime = false;
    t.sharedUsesFrom = INT64_MAX;
}

void GFrameDrawing::DrawTransparent(GSnglRenderTraversal& t)
{
    t.RenderTransparentElements(0);
    player.renderState->SetMaxLight(-1);
    t.RenderLayerElements(0);
}

void GFrameDrawing::DrawForeground(GSnglRenderTraversal& t)
{
    SnMFNode& foreground = player.foreground;
    for (int i = 0; i < foreground.getNum(); ++i)
        if (SnNode* node = foreground.get1(i))
            node->Traverse(t);
    if (foreground.getNum() > 0) {
        t.RenderTransparentElements(0);
        t.RenderLayerElements(0);
    }
}

void GFrameDrawing::AfterPasses(GSnglRenderTraversal& t)
{
    // What runs in the parts the walks left out, then region sensors the frame did not find
    // inside or visible again leave.
    player.leftOutParts.AfterFrame(t);
    if (player.activeVisibilitySensors.getNum() > 0)
        player.InActivateVisibilitySensors();
    if (player.activeProximitySensors.getNum() > 0)
        player.InActivateProximitySensors();
    if (player.activeZones.getNum() > 0)
        player.InActivateZones();
    // Loads still running, and textures or scenes waiting for a later frame for the per-frame
    // limits.
    player.pendingLoadsLastFrame = t.requestsStarted +
        (player.texturesCounted >= player.textureLoadLimit ||
                 player.completedLoads >= player.sceneLoadLimit
             ? 1
             : 0);
    // Scene files taken in change the world's box and its lists.
    if (player.completedLoads > 0) {
        player.world.sceneInfoDirty++;
        player.boundingBoxOutdated = true;
    }
    // Only loads held back by those limits want the next frame at once. A load under way asks
    // for none: the tick that collects it asks for the frame (GBackgroundLoads::CheckTasks), so
    // a world waiting for a download costs no more than a still one.
    if (player.pendingLoadsLastFrame > t.requestsStarted)
        player.setRedraw();
    nurbsSurfacesDrawn = t.nurbsSurfacesDrawn;
}

void GFrameDrawing::EndFrame(const Frame& f)
{
    GRenderState* renderState = player.renderState;
    failedEndScenes = renderState->EndScene() < 0 ? failedEndScenes + 1 : 0;
    renderState->Finish();
    renderState->SetMaxLight(-1);
    if (!(f.flags & GPlayer::kDrawNoSwap))
        renderState->SwapBuffers();
    f.saved.Restore(*renderState);
}

void GFrameDrawing::KeepStatistics(const Frame& f)
{
    GRenderState* renderState = player.renderState;
    const double frameEnd = GTime::GetGlobalTime() * 1000;
    if (frameEnd > f.start) {
        lastFrameTime = frameEnd - f.start;
        SteerNurbsTessellation(lastFrameTime / 1000);
        frameInterval = frameEnd - lastFrameEnd;
        const FrameRecord record {lastFrameTime, renderState->triangles - f.trianglesBefore,
                                  renderState->drawCalls - f.drawCallsBefore};
        if (player.world.firstFramePending)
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
}

void GFrameDrawing::CleanUp()
{
    GRenderState* renderState = player.renderState;
    ++frameCount;
    player.ClearFrameCounts();
    player.renderReset = false;
    if (frameCount % kUnusedContainerPeriod == 0) {
        renderState->DeleteUnusedContainer();
    } else if (frameCount % kUnusedTexturePeriod == 0) {
        renderState->DeleteUnusedTextures();
        renderState->DeleteUnusedLights();
        if (!renderState->keepUnrenderedTextures)
            renderState->ReleaseUnrenderedTextures(1);
    }
    // Sounds no render pass reached in this frame fall silent.
    if (player.sceneInfo)
        player.sceneInfo->MuteUnrenderedSounds(player.currentTime);
    if (player.world.sceneInfoDirty > 0 && !player.world.sceneInfoLock)
        player.UpdateSceneInfo(true, false);
    // A script asked for one check of the Inlines.
    if (player.loads.inlineUnloadPending) {
        player.loads.inlineUnloadPending = false;
        player.UnloadUnusedInlines();
    }
    player.endFrame.setValue(player.AdvanceClock());
}

void GFrameDrawing::ResetStatistics()
{
    frameCount = 0;
    lastFrameTime = frameInterval = lastFrameEnd = 0;
    for (FrameRecord& record : frameHistory)
        record = FrameRecord();
    frameHistoryIndex = 0;
    minFrameTime = maxFrameTime = 0;
    averageFrameTime = 0;
    averageTriangles = averagePrimitives = 0;
    failedEndScenes = 0;
}

void GFrameDrawing::SteerNurbsTessellation(double frameSeconds)
{
    if (nurbsSurfacesDrawn < 1 || !(NurbsTessellationMode & 2) || NurbsTargetFps < 1 ||
        !(frameSeconds > 0))
        return;
    const float step = frameRateController.applyLogic(float(1.0 / frameSeconds));
    NurbsTesselationScale = std::clamp(NurbsTesselationScale + 0.2f * step, 0.01f, 50.0f);
}

int GFrameDrawing::ApplyGlobalLights(int slot, GCamera* camera)
{
    ++globalLightFrame;
    SnSceneInfo* sceneInfo = player.sceneInfo;
    GRenderState* renderState = player.renderState;
    if (!sceneInfo || !renderState)
        return slot;
    // The world's lights, then those filed in a pass: each lights the world while no pass above
    // it is enabled, whatever the passes were when it was filed.
    const std::pair<const SnMFNode*, const std::vector<SnPath>*> lists[] = {
        {&sceneInfo->lights, &sceneInfo->lightPaths},
        {&sceneInfo->passLights, &sceneInfo->passLightPaths}};
    for (const auto& [lights, paths] : lists)
        for (int i = 0; i < lights->getNum(); ++i) {
            if (slot >= renderState->maxLights)
                return slot;
            auto* light = static_cast<SnLightNode*>(lights->get1(i));
            if (!light || i >= int(paths->size()))
                continue;
            const SnPath& path = (*paths)[size_t(i)];
            if (SnSceneInfo::IsInEnabledPass(path))
                continue;  // the pass applies it where it draws it
            if (!light->on.getValue() || path.IsDisabledBySwitch()) {
                light->ApplyOff(renderState);
                continue;
            }
            if (!light->global.getValue() || !globalPointLights)
                continue;
            // Listed with its path, a global light shines from the first frame on: the render
            // walk skips the lights applied here and scopes any other (one met before the list
            // has it).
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

void GFrameDrawing::DrawBackground(GglRenderTraversal& t)
{
    // The background lies around the eye behind everything the world draws; its transparent
    // parts are drawn at once, never after the world's.
    const int deferral = t.transparencyDeferral;
    t.transparencyDeferral = 0;
    GRenderState* renderState = player.renderState;
    if (SnNode* node = player.bindables.activeBackground.getValue()) {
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
    } else if (SnNode* bound = player.boundBackground.getValue();
               bound && bound->IsA(SnBackgroundNode::info)) {
        static_cast<SnBackgroundNode*>(bound)->Apply(t, false);
    }
    t.transparencyDeferral = deferral;
}
