#pragma once
// SnCADPart: the node "CADPart": a named Transform holding the faces of one part of a CAD
// model.

#include "nodes/grouping/SnTransform.h"
#include "scenegraph/SnSFString.h"

class SnCADPart : public SnTransform {
    SN_NODE_DECLARE(SnCADPart);

public:
    SnCADPart();

    SnSFString name;  // a label only
};
