#pragma once
// SnParticles: the particle-system geometry node. Every rendered frame it advances a simulation:
// particles leave a point, a sphere around it or the surface of an emitter geometry, move under
// gravity and a per-axis acceleration, grow, fade towards a fade colour and end when their life
// is over, when they have faded out or (with sparks on) when they touch the ground plane y = 0,
// where each spawns a burst of sparks. They are drawn as quads facing the viewer or as copies of
// the node in `geometry`, in the look of the Shape's appearance.
//
// Records are recycled through a free list: a steady system allocates nothing after warming up,
// and only Term gives records back. Live particles and sparks are capped (kMaxLiveParticles,
// kMaxLiveSparks), and so are the triangles of geometry copies drawn in a frame
// (kMaxCopiedTriangles), so no field value makes the node grow or crawl without bound.

#include <cstdint>
#include <vector>

#include "base/Array.h"
#include "base/Ref.h"
#include "base/math/BBox3.h"
#include "base/math/Matrix.h"
#include "base/math/Point3.h"
#include "base/math/Quaternation.h"
#include "geometry/GFaceList.h"
#include "nodes/particles/ParticleRandom.h"
#include "nodes/shape/SnGeometryNode.h"
#include "scenegraph/SnSFColor.h"
#include "scenegraph/SnSFRotation.h"
#include "scenegraph/SnSFVec.h"

class GShell;

class SnParticles : public SnGeometryNode {
    SN_NODE_DECLARE(SnParticles);

public:
    // Live particles at most, whatever maxParticles says (a negative value, "no cap", too).
    static constexpr int kMaxLiveParticles = 100000;
    // Sparks alive at most, and sparks spawned by one impact at most.
    static constexpr int kMaxLiveSparks = 100000;
    static constexpr int kMaxSparksPerImpact = 1000;
    // Particles one step may emit at most.
    static constexpr double kMaxEmittedPerStep = 100000;
    // Triangles the copies of `geometry` may add up to in one frame (live particles and their
    // trails times the triangles of one copy); past it the remaining copies wait for the next
    // frame's, and the node says so once. One copy is always drawn.
    static constexpr int64_t kMaxCopiedTriangles = 1000000;

    // One particle or spark; every member is set when it is emitted.
    struct PARTICLE_LIST {
        PARTICLE_LIST* next = nullptr;
        int isSpark = 0;
        float radius = 0;
        Point3<float> position, velocity;
        Quaternation orientation;  // from (0, -1, 0) to the velocity, kept with directionAlign
        Point3<float> startPosition, startVelocity;
        double birthTime = 0;
        double lifeLeft = 0;
        float fadeStart = 0;   // seconds after birth at which fading begins
        float fadeWeight = 1;  // 1 at birth, falls to 0: the weight of the start colour
        Point3<float> startColor;
        float startAlpha = 1;
        Point3<float> endColor;
        float endAlpha = 1;
        float sortKey = 0;  // squared distance to the viewer
    };

    // Sampling state of the emitter geometry's surface.
    struct SURFACE_EMITTER {
        ParticleRandom seed {12329926};
        Ref<GShell> shell;
        GFaceList triangles;  // runs of four ints: 3 and three vertex indices
        IntArray triangleFaces;
        int vertexCount = 0;
        int triangleCount = 0;
    };

    SnParticles();
    ~SnParticles() override;

    // --- Simulation (SnParticlesSimulation.cpp) ---
    // One step at world time `time` of `step` seconds, with the viewer at `distance` for the
    // level of detail and the node placed by `model`. 1, or 0 when a record cannot be had.
    int Update(double time, double step, float distance, const Matrix& model);
    // (Re)builds the surface emitter when the emitter changed.
    void InitGenerator(GTraversal& t);
    // The frame step the render entry runs before drawing: the smoothed step from the world
    // clock, the viewer distance, then InitGenerator and Update. 0 when the clock did not move.
    int FrameStep(GglRenderTraversal& t);

    // --- Drawing (SnParticlesRender.cpp) ---
    using SnGeometryNode::Do;
    // Culls by the node's box, defers to the transparent pass under a transparent look,
    // simulates, then draws quads or geometry copies. -4 culled, -3 deferred, else 1 when
    // something was simulated or drawn, 0 when nothing was.
    int Do(GglRenderTraversal& t) override;
    // Adds the declared box (else the emitter sphere) to the walk; the particles never count.
    int Do(GBBoxTraversal& t) override;
    // Particles are never picked: 0.
    int Do(GRaySelectTraversal& t) override;
    // Every record as quads placed by the orientation matrix O; 1.
    int RenderBillboard(GglRenderTraversal& t, const Matrix& orientation);
    // The geometry node once per record copy, scaled by the radius and tinted; 1.
    int RenderGeometry(GglRenderTraversal& t);
    // Fills sortList far to near from the viewer; the number of records.
    int SortParticles(const Point3<float>& viewer);
    static int CompareParticle(PARTICLE_LIST* const* a, PARTICLE_LIST* const* b);
    // The declared box; the empty box and false when bboxSize.x is negative.
    bool getBBox(BBox3<float>& box) override;

    // --- Lifecycle ---
    // The generators start from the browser's clock (a world run on a stepped clock repeats).
    void InitAfterSetBrowser() override;
    // Frees every record and the surface emitter.
    void Term() override;
    int OnFieldChanged(SnField* field) override;
    // Asks for a redraw while enabled: 1, else 0.
    int OnTimeChange(double time) override;
    // A geometry node or Shape becomes `geometry`; anything else is refused (0).
    int addChild(SnNode* child) override;

    // No shell: the node is drawn from its records.
    int BuildShell(GTraversal&) override { return 0; }
    bool isOutside(const Point3<float>&) const override { return false; }
    bool isSolid() const override { return false; }
    bool isConvex() const override { return false; }

    // The drawn colour of a record: start and end blended by the fade weight.
    static void DrawnColor(const PARTICLE_LIST& p, Point3<float>& rgb, float& alpha);
    // The trail copies of a record moving at velocity v with at most numTrails copies.
    static int TrailCopies(const Point3<float>& v, int numTrails);

    // Read-only views for tests and tools.
    int getLiveCount() const { return liveCount; }
    int getSparkCount() const { return sparkCount; }
    const PARTICLE_LIST* getLiveList() const { return liveList; }
    int getQuadsDrawn() const { return quadsDrawn; }
    const std::vector<PARTICLE_LIST*>& getSortList() const { return sortList; }
    const SURFACE_EMITTER* getSurfaceEmitter() const { return surfaceEmitter; }
    // Records allocated and not yet given back (live and free).
    int getRecordCount() const { return recordCount; }

    SnSFVec3f bboxSize {100, 100, 100};
    SnSFVec3f bboxCenter;
    SnSFFloat lodRange {100};
    SnSFBool enabled {true};
    SnSFFloat particleRadius {0.1f};
    SnSFFloat particleRadiusVariation;
    SnSFFloat particleRadiusRate;
    SnSFNode geometry;
    SnSFVec3f emitterPosition {0, 3, 0};
    SnSFFloat emitterRadius;
    SnSFFloat emitterSpread {0.25f};
    SnSFVec3f emitVelocity {2.5f, 5, 2.5f};
    SnSFFloat emitVelocityVariation {0.5f};
    SnSFRotation emitterOrientation {0, 1, 0, 0};
    SnSFFloat creationRate {500};
    SnSFFloat creationRateVariation;
    SnSFInt32 maxParticles {500};
    SnSFTime maxLifeTime {5};
    SnSFFloat maxLifeTimeVariation;
    SnSFVec3f gravity {0, -9.8f, 0};
    SnSFVec3f acceleration;
    SnSFColor emitColor;
    SnSFFloat emitColorVariation;
    SnSFNode emitter;
    SnSFColor fadeColor;
    SnSFFloat fadeAlpha {1};
    SnSFFloat fadeRate {0.25f};
    SnSFFloat fadeStartFraction;
    SnSFInt32 numTrails;
    SnSFInt32 numSparks;
    SnSFVec3f sparkGravity {0, -5, 0};
    SnSFColor sparkFadeColor;
    SnSFBool sort;
    SnSFBool billboard {true};
    SnSFBool emitLocal {true};
    SnSFBool directionAlign;

    double lastFrameTime = 0;
    double frameStep = 0;
    Point3<float> lastEmitterPosition;
    double emitClock = 0;
    ParticleRandom variationSeed;
    ParticleRandom directionSeed;

private:
    // What WarnOnce has said, one bit each.
    enum WarningBits : uint32_t {
        warnedMaxParticles = 0x1,
        warnedCreationRate = 0x2,
        warnedEmitter = 0x4,
        warnedSparks = 0x8,
        warnedCopiedTriangles = 0x10,
    };
    void SeedFromClock(double now);
    // A record from the free list, else a new one (null when the heap refuses).
    PARTICLE_LIST* TakeRecord();
    // Unlinks nothing: pushes p onto the free list.
    void Recycle(PARTICLE_LIST* p);
    static void FreeChain(PARTICLE_LIST*& head);
    // The sparks of a particle that touched the ground, pushed at the head of the live list.
    bool SpawnSparks(const PARTICLE_LIST& p, double time);
    // A variation v applied to x with a fresh draw (no draw when v <= 0).
    float Vary(float x, float v);
    // The cap on live particles this step, with the message for an out-of-range maxParticles.
    int LiveCap();
    // The per-second rate, with the message for a negative or unusable creationRate.
    float UsableRate();
    // Says text once per node and kind (bit).
    void WarnOnce(uint32_t bit, const char* text);
    // Surface sample: position and (unnormalised) direction; false when there is nothing to
    // sample.
    bool SampleSurface(const Matrix& model, Point3<float>& position, Point3<float>& direction);

    int liveCount = 0;
    int sparkCount = 0;
    int recordCount = 0;
    PARTICLE_LIST* liveList = nullptr;
    PARTICLE_LIST* freeList = nullptr;
    std::vector<PARTICLE_LIST*> sortList;
    int quadsDrawn = 0;
    bool emitterChanged = true;
    SURFACE_EMITTER* surfaceEmitter = nullptr;
    bool registeredForTicks = false;
    bool drawing = false;  // inside this node's own drawing
    uint32_t warned = 0;
    // The triangles one copy of the geometry node draws (1 while its shell is not built).
    static int64_t CopiedTriangles(SnNode* geometry);
    // The vertex batch of the quads, kept between frames.
    std::vector<float> quadVertices;
};
