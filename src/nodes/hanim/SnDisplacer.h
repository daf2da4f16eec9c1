#pragma once
// SnDisplacer: the node "Displacer" ("HAnimDisplacer"): morph offsets for listed skin points,
// scaled by weight, that a Joint holding it adds to the rest pose it reads.

#include "nodes/shape/SnGeometryAttribute.h"
#include "scenegraph/SnMFNumber.h"
#include "scenegraph/SnMFVec.h"
#include "scenegraph/SnSFNumber.h"
#include "scenegraph/SnSFString.h"

class SnDisplacer : public SnGeometryAttribute {
    SN_NODE_DECLARE(SnDisplacer);

public:
    SnDisplacer();

    SnMFInt32 coordIndex;
    SnMFVec3f displacements;
    SnSFString name;
    SnSFFloat weight;
};
