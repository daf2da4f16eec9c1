#pragma once
// SnMaterial2D: the node "Material2D": an unlit colour (emissiveColor) with transparency for flat
// shapes, whether their faces are filled, and the LineProperties of their outlines. The lit
// colours of the base stay in the object, black, outside the field table.

#include "nodes/shape/SnMaterial.h"
#include "scenegraph/SnSFBool.h"
#include "scenegraph/SnSFNode.h"

class GTraversal;
class SnLineProperties;

class SnMaterial2D : public SnMaterial {
    SN_NODE_DECLARE(SnMaterial2D);

public:
    SnMaterial2D();

    // lineProps evaluated for the walk when it yields a LineProperties node; else null.
    SnLineProperties* outlineProperties(GTraversal& t) const;

    SnSFBool filled;
    SnSFNode lineProps;
};
