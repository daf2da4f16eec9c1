#pragma once
// SnRayHitInfo: the record of the nearest hit of one ray cast through the scene, for the
// Browser's computeRayHit and mouseSelect and for navigation's picks under the pointer. It has
// no node type name; a change of one of its fields is not passed on to the node.

#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnMFNumber.h"
#include "scenegraph/SnMFVec.h"
#include "scenegraph/SnNodeMetadata.h"
#include "scenegraph/SnSFColor.h"
#include "scenegraph/SnSFMatrix.h"
#include "scenegraph/SnSFVec.h"

class IEventDispatchContext;
class GHitInfo;
class GRaySelectTraversal;

class SnRayHitInfo : public SnNodeMetadata {
    SN_NODE_DECLARE(SnRayHitInfo);

public:
    SnRayHitInfo();

    int Do(GTraversal& traversal) override { return 0; }
    int OnFieldChanged(SnField* field) override { return 0; }

    // The ray from start to end (search coordinates) through node, or the player's world
    // without its user-interface scene; 1 when a hit filled the record.
    int OnTrigger(IEventDispatchContext* player, const Point3<float>& start,
                  const Point3<float>& end, SnNode* node);
    // The ray under a window point (-1..1, y up) through the player's world; 1 on a hit.
    int OnTrigger2D(IEventDispatchContext* player, float x, float y, bool withoutAvatar);

    SnMFNode hitPath;
    SnSFVec3f hitNormal;
    SnSFVec3f hitPoint;
    SnSFVec3d hitPointGDC;
    SnSFColor hitColor;
    SnSFVec2f hitTexCoord;
    SnMFVec3f hitMultiTexCoord;
    SnSFVec3f hitNormalLocal;
    SnSFVec3f hitPointLocal;
    SnSFVec3f hitFaceNormalLocal;
    SnSFMatrix hitMatrix;
    SnMFInt32 hitInfo;

    // Shared with the collision record: the walk set up for one kept hit with exact faces,
    // surface details, the node path and the player's cameras; and a hit's path as nodes
    // (elements that are not scene nodes as null).
    static void Prepare(GRaySelectTraversal& t, IEventDispatchContext* player);
    static void FillPath(SnMFNode& path, const GHitInfo& hit);
    // Shared with the ray-hit sensor: one value per texture-coordinate set of the hit, filled
    // quietly and then sent once.
    static void SendTexCoordSets(SnMFVec3f& field, const GHitInfo& hit);
    // Shared with the collision record: the hit's four numbers, filled quietly and sent once.
    static void SendHitNumbers(SnMFInt32& field, const GHitInfo& hit);

private:
    // The record from the walk's nearest hit.
    int Fill(GRaySelectTraversal& t);
};
