#pragma once
// CInterpolatorAsVrmlScript: the player's handle on the Script node that computes the in-between
// views of a camera animation about a centre point. The node is built once from a text compiled
// into the browser, in a scene of its own (so replacing the world leaves it alone); each step
// sends it the start and destination views, the centre and the fraction, and reads the current
// position, orientation and field of view back. The script moves the centre on a straight line
// in view coordinates while the orientation turns, so the centre stays where the two views put it
// on the screen.

#include "base/Ref.h"
#include "base/math/Point3.h"
#include "base/math/Quaternation.h"

class IBrowserContext;
class ISceneScope;
class SnNode;
class SnSFFloat;
class SnSFRotation;
class SnSFVec3f;

class CInterpolatorAsVrmlScript {
public:
    CInterpolatorAsVrmlScript();
    ~CInterpolatorAsVrmlScript();
    CInterpolatorAsVrmlScript(const CInterpolatorAsVrmlScript&) = delete;
    CInterpolatorAsVrmlScript& operator=(const CInterpolatorAsVrmlScript&) = delete;

    // Builds the node for the player (its reporter takes the messages, its home URL is the
    // node's) and finds its fields.
    CInterpolatorAsVrmlScript* Init(IBrowserContext* player);
    void Term() { }
    // Whether the node was built: only then are the operations below used.
    bool IsReady() const { return scriptNode != nullptr; }

    // Each sets its fields in order and notifies them, which runs the script's functions.
    void setFrom(const Point3<float>& position, const Quaternation& orientation, float fov);
    void setDest(const Point3<float>& position, const Quaternation& orientation, float fov);
    void setCenter(const Point3<float>& center);
    void set_fraction(float fraction);
    // The view of the last fraction; null pointers are skipped.
    void getCurr(Point3<float>* position, Quaternation* orientation, float* fov) const;

    // The compiled-in text of the node.
    static const char* const kScriptText;

private:
    Ref<ISceneScope> scene;  // holds the node apart from the world
    Ref<SnNode> scriptNode;
    SnSFVec3f* fromPos = nullptr;
    SnSFRotation* fromOri = nullptr;
    SnSFFloat* fromFov = nullptr;
    SnSFVec3f* destPos = nullptr;
    SnSFRotation* destOri = nullptr;
    SnSFFloat* destFov = nullptr;
    SnSFVec3f* currPos = nullptr;
    SnSFRotation* currOri = nullptr;
    SnSFFloat* currFov = nullptr;
    SnSFVec3f* centerPos = nullptr;
    SnSFFloat* fraction = nullptr;
};
