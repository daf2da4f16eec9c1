#pragma once
// GFrameDrawing: the player's frame drawing, one per player. DrawScene runs its stages in order:
// begin frame, camera, bound nodes, clear and viewport, frame matrices, the world's passes
// (background, lights, opaque, transparent, layers, foreground), the region sensors and load
// counts after the passes, end frame, statistics and the periodic clean-ups. It keeps the
// statistics and the matrices from frame to frame; everything else it reads from its player.

#include "base/math/BBox3.h"
#include "base/math/Matrix.h"
#include "geometry/GCreaseNormalJobs.h"
#include "player/GFuzzyLogic.h"
#include "player/WinCompat.h"
#include "render/GRenderStateScope.h"
#include "render/GRenderTypes.h"

#include <cstdint>

class GCamera;
class GPlayer;
class GRenderMethod;
class GSnglRenderTraversal;
class GglRenderState;
class GglRenderTraversal;

class GFrameDrawing {
public:
    explicit GFrameDrawing(GPlayer& player) : player(player) { }
    GFrameDrawing(const GFrameDrawing&) = delete;
    GFrameDrawing& operator=(const GFrameDrawing&) = delete;

    // One frame (GPlayer::DrawScene): 1 when drawn, 0 when there is no device or render state
    // to draw with.
    int Draw(const tagRECT& rect, int flags);
    // After a frame that drew NURBS surfaces, moves NurbsTesselationScale by at most 0.2
    // towards the target frame rate (mode bit 2, a target of 1 or more): 0.01 .. 50.
    void SteerNurbsTessellation(double frameSeconds);
    // Programs the scene's global lights in the slots from `slot` on; answers the next free slot.
    int ApplyGlobalLights(int slot, GCamera* camera);
    // Draws the separate background node, else the bound background, in a render pass.
    void DrawBackground(GglRenderTraversal& traversal);
    // The statistics of a new world: no frame drawn yet.
    void ResetStatistics();

    // Options that shape the frame (named after their options).
    bool clearFrame = true;  // "clear"; on for each new world
    bool globalPointLights = true;
    bool occlusionCulling = false;
    bool occlusionCullingGeometry = false;
    int32_t occlusionVisiblePixels = 0;
    int32_t occlusionCullingVertexLimit = 128;
    bool degrade = false;
    int32_t primitiveTessellation = 16;
    float NurbsTesselationScale = 1.0f;
    int32_t NurbsTessellationMode = 3;
    float NurbsTargetFps = 30.0f;

    // The clock a frame's waits for the driver are timed on, in seconds: null for the system's;
    // and the one the walk's own work is timed on: null for its thread's processor time, or
    // with a clock given, that clock less the waits (tests give their own).
    double (*clock)() = nullptr;
    double (*walkClock)() = nullptr;

    // Shapes the last frame drew (a statistic).
    int64_t shapesDrawn = 0;
    // NURBS surfaces the last frame drew.
    int32_t nurbsSurfacesDrawn = 0;
    // What the crease normals computed ahead came to in the last frame that filed any.
    GCreaseNormalJobs::Counts creaseNormalCounts;
    int32_t globalLightFrame = 0;  // counts the frames that applied global lights
    // Steers NurbsTesselationScale towards NurbsTargetFps after frames that drew NURBS surfaces
    // (mode bit 2).
    GFuzzyLogic frameRateController;

    // Statistics kept from frame to frame.
    static constexpr int kFrameHistorySize = 8;
    struct FrameRecord {
        double time = 0;  // ms
        int triangles = 0;
        int primitives = 0;
    };
    bool frameDrawn = false;
    Matrix viewProjectionMatrix, viewProjectionMatrixInverse;
    Matrix viewMatrix, viewMatrixInverse;
    BBox3<float> drawnBox;
    int frameCount = 0;
    double lastFrameTime = 0;  // ms
    double frameInterval = 0;  // ms
    double lastFrameEnd = 0;   // ms
    FrameRecord frameHistory[kFrameHistorySize];
    int frameHistoryIndex = 0;
    double minFrameTime = 0, maxFrameTime = 0;
    float averageFrameTime = 0;
    int averageTriangles = 0, averagePrimitives = 0;
    int failedEndScenes = 0;

private:
    // What one frame's stages hand on to each other.
    struct Frame {
        tagRECT rect {};
        int flags = 0;
        int width = 0, height = 0;
        double start = 0;            // ms
        GSavedRenderState saved;     // the buffer mode, given back when the frame ends
        GCamera* camera = nullptr;   // the global camera, else the view camera
        GCamera* drawing = nullptr;  // the camera the frame is seen through
        GRectInt frameRect;
        GRenderMethod* method = nullptr;
        int trianglesBefore = 0, drawCallsBefore = 0;
    };

    // The render device made current, degrade mode and the window size; false when there is
    // nothing to draw into.
    bool BeginFrame(Frame& f);
    // The navigation flushed, the global camera on the bound viewpoint, the avatar placed; false
    // without a camera.
    bool UpdateCamera(Frame& f);
    // The bound NavigationInfo and fog applied again when they changed.
    void ApplyBoundNodes();
    // The viewport, the background's clear colour, the clear and the drawing area.
    void ClearAndSetViewport(Frame& f);
    // The drawing camera's matrices, the render state's scene begun and the render method.
    void BeginScene(Frame& f);
    // The render method's passes over the world with the frame's load limits.
    void DrawWorld(Frame& f, GglRenderState& glState);
    void ConfigureTraversal(GSnglRenderTraversal& t, GglRenderState& glState, const Frame& f);
    void DrawPass(GSnglRenderTraversal& t, const Frame& f, int pass);
    // The cameras' changes are shown: navigation's timer asks for no frame for them again.
    void TakeCameraChanges();
    // The headlight along the view direction, then the global lights.
    void SetUpLights(GSnglRenderTraversal& t, const Frame& f);
    void DrawOpaque(GSnglRenderTraversal& t, const Frame& f);
    void DrawTransparent(GSnglRenderTraversal& t);
    void DrawForeground(GSnglRenderTraversal& t);
    // Region sensors not found again leave; running loads ask for another frame.
    void AfterPasses(GSnglRenderTraversal& t);
    // The scene ended and presented, the buffer mode restored.
    void EndFrame(const Frame& f);
    void KeepStatistics(const Frame& f);
    // Load counts cleared, the periodic releases, the scene information brought up to date and
    // endFrame sent.
    void CleanUp();

    GPlayer& player;
};
