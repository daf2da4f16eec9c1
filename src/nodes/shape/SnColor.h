#pragma once
// The colour property nodes: per-vertex or per-face colours that geometry nodes index. SnColorNode
// is the kind that covers both; it has no node type name of its own. A colour node takes no
// children (its metadata can still be set as a field) and tells its owners of changes without a
// redraw request of its own.

#include "nodes/shape/SnGeometricPropertyNode.h"
#include "scenegraph/SnMFColor.h"
#include "scenegraph/SnMFVec.h"

class SnColorNode : public SnGeometricPropertyNode {
    SN_NODE_DECLARE(SnColorNode);

public:
    SnColorNode();
};

class SnColor : public SnColorNode {
    SN_NODE_DECLARE(SnColor);

public:
    SnColor();

    SnMFColor color;
};

class SnColorRGBA : public SnColorNode {
    SN_NODE_DECLARE(SnColorRGBA);

public:
    SnColorRGBA();

    SnMFColorRGBA color;
};
