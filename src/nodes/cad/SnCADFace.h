#pragma once
// SnCADFace: the node "CADFace": wraps the one shape of a face of a CAD part; every walk reaches
// that shape through it.

#include "base/math/BBox3.h"
#include "scenegraph/SnNodeMetadata.h"
#include "scenegraph/SnSFString.h"

class SnCADFace : public SnNodeMetadata {
    SN_NODE_DECLARE(SnCADFace);

public:
    SnCADFace();

    using SnNodeMetadata::Do;
    // The shape's answers; 0 without a shape.
    int Do(GTraversal& t) override;
    int Do(GglRenderTraversal& t) override;
    int Do(GPathTraversal& t) override;
    // A metadata node goes to metadata; any other node becomes the shape (1).
    int addChild(SnNode* child) override;
    // The shape's box; false without a shape.
    bool getBBox(BBox3<float>& box);

    SnSFString name;  // a label only
    SnSFNode shape;
};
