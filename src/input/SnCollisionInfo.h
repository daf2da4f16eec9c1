#pragma once
// SnCollisionInfo: the record of a collision query for scripts: whether the shape of one
// geometry node, placed by a first matrix, touches a shape under a second node (or the world)
// placed by a second matrix, with the touching triangle of the other shape. It has no node type
// name; a change of one of its fields is not passed on to the node.

#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnMFNumber.h"
#include "scenegraph/SnNodeMetadata.h"
#include "scenegraph/SnSFMatrix.h"
#include "scenegraph/SnSFVec.h"

class IEventDispatchContext;
class Matrix;

class SnCollisionInfo : public SnNodeMetadata {
    SN_NODE_DECLARE(SnCollisionInfo);

public:
    SnCollisionInfo();

    int Do(GTraversal& traversal) override { return 0; }
    int OnFieldChanged(SnField* field) override { return 0; }

    // Collides geometry node a, placed by matrixA (null: its own frame), with the shapes under
    // b (null: the player's world) placed by matrixB (null: the identity); 1 when a touch filled
    // the record. A first node that is no geometry node, or yields no shell, gives 0.
    int OnTrigger(IEventDispatchContext* player, SnNode* a, const Matrix* matrixA, SnNode* b,
                  const Matrix* matrixB, int);

    SnMFNode hitPath;
    SnSFVec3f hitNormal;
    SnSFVec3f hitPoint;
    SnSFVec2f hitTexCoord;
    SnSFVec3f hitNormalLocal;
    SnSFVec3f hitPointLocal;
    SnSFMatrix hitMatrix;
    SnMFInt32 hitInfo;
};
