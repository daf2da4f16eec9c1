#pragma once
// GRaySelectTraversal: sends a ray through the scene and collects what it meets. Pointing-device
// picking, ray queries of scripts and ground detection configure one, let the scene traverse it
// and read back GHitInfo records. Groups test their declared box against the ray before they
// descend; with nearestOnly the ray shrinks to each nearer hit, so farther subtrees are culled.
//
// Calling order: set mode, precision, the flags and the ray; SetCamera/SetPhysicalCamera;
// InitializeAttributes; traverse; read GetHit() or hits.

#include <cstdint>
#include <vector>

#include "base/math/BBox3.h"
#include "geometry/GHitInfo.h"
#include "geometry/RayRange3.h"
#include "render/GPathTraversal.h"

class GShell;
class SnNode;
class SnSFVec3f;
class rapidCollide;

class GRaySelectTraversal : public GPathTraversal {
    RT_DECLARE_TYPE(GRaySelectTraversal);

public:
    enum Mode : int32_t {
        PICK_SENSORS = 0,  // pointing-device pick: sensors and Anchors apply, solid back faces skip
        PICK_RAY = 1,      // a plain ray query
        PICK_GROUND = 2,   // ground detection: Collision nodes honoured
        PICK_UNCULLED = 3,  // as PICK_GROUND without box culling
        COLLIDE_VOLUME = 4,
        COLLIDE_NAVIGATION = 5,
        COLLIDE_CAMERA = 6,
    };

    GRaySelectTraversal();

    // Visits a node through its Do(GRaySelectTraversal&).
    int Do(GNode* node) override;
    // The matrix element and the Anchor and Inline elements that picking reads.
    void InitializeAttributes() override;

    // False when nothing below a node with this declared box can be hit; a box with a size of 0
    // or less in x is never culled, nor is anything in PICK_UNCULLED.
    bool CullCheck(const SnSFVec3f& center, const SnSFVec3f& size);
    // The same for a box in the current frame; an empty box is never culled.
    bool CullCheck(const BBox3<float>& box);
    // Tests node by its box in the current frame and records a hit; 1 on a hit.
    int CheckForHitByBox(GNode* node, const BBox3<float>& box);
    // The same test filling hit (node, distance, points, box, matrix) and giving the local ray;
    // records nothing. Above 0 when the ray crosses the box within its range.
    int CheckForHitByBox(GNode* node, const BBox3<float>& box, GHitInfo& hit,
                         RayRange3<float>& local);
    // Records hit: the first one, a nearer one (any later one with lastHitWins), or every one
    // when nearestOnly is off. With nearestOnly the ray's tMax becomes the kept distance.
    // Answers 1 when recorded, 0 when refused.
    int AppendHit(GHitInfo& hit, bool fill, bool orEqual);
    // Completes a hit from the walk: the path, the sensors of the innermost group that pushed any
    // and, with hitDetails, the innermost Inline.
    void FillHitInfo(GHitInfo& hit);
    // The nearest hit (the first of equal ones), or null.
    GHitInfo* GetHit();
    void FlushHits() { hits.clear(); }

    // Queues a layer met in layer mode 1 (null is ignored); the queue is ray-tested after the
    // scene, in the layers' drawing order, by RaySelectLayerElements.
    void AddLayerElement(GLayerElement* e);
    // -1 when nothing is queued, else DoLayerElements(first), whose elements are then deleted.
    int RaySelectLayerElements(int first) override;
    // Sorts the elements from first on and lets each test its layer in layer mode 2 inside its
    // rectangle; the last element's answer.
    int DoLayerElements(int first);

    // The world ray in the current matrix element's frame: the direction kept unit length and
    // the range scaled with it, so it still measures the same stretch of the world ray.
    RayRange3<float> LocalRay();
    // The current frame to the world.
    const Matrix& CurrentMatrix();
    // The world to the current frame.
    const Matrix& CurrentMatrixInverse();
    // The physical camera's eye in the current frame.
    Point3<float> LocalEye();

    Point3<float> pickPoint;  // the window point of a pick, in pixels
    RayRange3<float> ray;     // in world coordinates
    bool nearestOnly = true;
    bool lastHitWins = false;
    bool hitDetails = false;
    bool recordPath = false;
    std::vector<GHitInfo> hits;
    const BBox3<float>* collisionVolume = nullptr;  // the colliding box in the collision modes

    // The collision modes collide an avatar shell with the shells met, instead of a ray. Its
    // vertices 4 to 7 are the start face of the swept volume, 0 to 3 the end face; in
    // COLLIDE_NAVIGATION and above the shells search how far it moves before touching.
    GShell* avatarShell = nullptr;  // not owned, with its collision model built
    Matrix avatarMatrix;            // the avatar's frame to the world
    rapidCollide* collider = nullptr;
    Point3<float> sweepOffset;  // the part of the sweep that is always taken
    int32_t shellsTested = 0;
    uint8_t collisionTested = 0;
    int32_t precision = 0;  // 0 tests geometry by boxes only, else exact faces
    Mode mode = PICK_SENSORS;
    // Set by a geometry node before its shell is tested: back faces may not be hit; the vertex
    // order is clockwise.
    bool solid = false;
    bool clockwise = false;
};
