#pragma once
// SnGeometryAttribute: the base of the per-vertex attribute nodes (coordinates, normals, texture
// coordinates and their generators). It adds nothing but its kind; concrete classes set their own
// node flags.

#include "scenegraph/SnNodeMetadata.h"

class SnGeometryAttribute : public SnAttribute {
    SN_NODE_DECLARE_ABSTRACT(SnGeometryAttribute);

public:
    SnGeometryAttribute();
};
