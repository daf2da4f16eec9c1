#pragma once
// SnCADAssembly: the node "CADAssembly": a named Group of the parts of a CAD model.

#include "nodes/grouping/SnGroup.h"
#include "scenegraph/SnSFString.h"

class SnCADAssembly : public SnGroup {
    SN_NODE_DECLARE(SnCADAssembly);

public:
    SnCADAssembly();

    SnSFString name;  // a label only
};
