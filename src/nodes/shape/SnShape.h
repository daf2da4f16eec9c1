#pragma once
// SnShape: the Shape node, the leaf that pairs one appearance with one geometry. It draws nothing
// itself: in each traversal it is the current shape while it makes its appearance current and
// visits its geometry, whose answer it answers. In the render traversal the appearance is only
// made current; the first geometry actually drawn applies it.

#include "nodes/shape/SnBoundedObject.h"
#include "scenegraph/SnNodeMetadata.h"
#include "scenegraph/SnSFNode.h"

class SnShape : public SnChildNode, public SnBoundedObject {
    SN_NODE_DECLARE(SnShape);

public:
    SnShape();

    using SnChildNode::Do;
    int Do(GTraversal& t) override;
    int Do(GBBoxTraversal& t) override;
    int Do(GglRenderTraversal& t) override;
    int Do(GPathTraversal& t) override;

    // The declared box when any component of bboxSize is above 0, else the geometry's box;
    // false (box untouched) without geometry.
    bool getBBox(BBox3<float>& box);
    // Readers place unnamed children here: an appearance or a geometry takes its field; a
    // Material, texture or texture transform goes into the Appearance (made when there is none).
    int addChild(SnNode* child) override;
    // Marks an empty appearance or geometry as default; answers 0.
    int checkForDefaultValues(int flags) override;
    // A new geometry needs a new box; any other change only a redraw.
    int OnFieldChanged(SnField* field) override;
    int OnChildChanged(SnNode* child) override;

    SnSFNode appearance;
    SnSFNode geometry;

private:
    // Visits the geometry as the current shape; 0 without one.
    int visitGeometry(GTraversal& t);
};
