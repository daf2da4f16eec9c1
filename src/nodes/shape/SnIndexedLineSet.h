#pragma once
// SnIndexedLineSet: the IndexedLineSet node: polylines given as runs of indices into a
// Coordinate node, with optional colours per vertex or per polyline.

#include "nodes/shape/SnGeometryNode.h"
#include "scenegraph/SnMFNumber.h"
#include "scenegraph/SnSFNode.h"

class SnIndexedLineSet : public SnGeometryNode {
    SN_NODE_DECLARE(SnIndexedLineSet);

public:
    SnIndexedLineSet();

    // eventIn handlers: each sets its index field.
    void set_colorIndex(SnField* value);
    void set_coordIndex(SnField* value);

    SnSFNode color;
    SnSFNode coord;
    SnMFInt32 colorIndex;
    SnSFBool colorPerVertex{true};
    SnMFInt32 coordIndex;
};
