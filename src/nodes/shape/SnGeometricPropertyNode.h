#pragma once
// SnGeometricPropertyNode: the base of the colour nodes. It holds the node that the colour
// classes register as their "metadata" field.

#include "scenegraph/SnNode.h"
#include "scenegraph/SnSFNode.h"

class SnGeometricPropertyNode : public SnNode {
    SN_NODE_DECLARE_ABSTRACT(SnGeometricPropertyNode);

public:
    SnGeometricPropertyNode();

    SnSFNode metadata;
};
