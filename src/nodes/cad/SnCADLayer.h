#pragma once
// SnCADLayer: the node "CADLayer": a Group whose children can be hidden one by one through
// visible (one flag per child index; a child without a flag is visible). Every walk but those
// that must reach every node sees only the visible children.

#include "nodes/grouping/SnGroup.h"
#include "scenegraph/SnMFBool.h"
#include "scenegraph/SnSFString.h"

class SnCADLayer : public SnGroup {
    SN_NODE_DECLARE(SnCADLayer);

public:
    SnCADLayer();

    using SnGroup::Do;
    // Culled by the declared box, else the visible children. Unlike a Group the layer opens no
    // attribute level: its lights reach what follows it.
    int Do(GglRenderTraversal& t) override;
    // A Group's pick without applying sensors among the children; hidden children are not hit.
    int Do(GRaySelectTraversal& t) override;

    // The visible children only (all of them in a walk that visits all); -4 when none was
    // visited, outside a visit-all walk.
    int TraverseChildren(GTraversal& t) override;
    int TraverseChildren(GPathTraversal& t) override;

    SnSFString name;  // a label only
    SnMFBool visible;

private:
    bool isVisible(int index) const;
};
