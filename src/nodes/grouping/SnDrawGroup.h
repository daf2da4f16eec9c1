#pragma once
// SnDrawGroup: an extension group that changes how its children are drawn: it names the render
// path while they render (a MultiAppearance chooses its appearance by that name), can draw their
// transparent parts in place instead of sorting them with the scene, and draws entry i of drawOp
// just before child i.

#include "nodes/grouping/SnGroup.h"
#include "scenegraph/SnSFBool.h"
#include "scenegraph/SnSFString.h"

class SnDrawGroup : public SnGroup {
    SN_NODE_DECLARE(SnDrawGroup);

public:
    SnDrawGroup();

    using SnGroup::Do;
    // Culled by its declared box (-4); else the children with their drawOp entries under the
    // group's render path (when path is not empty), transparent parts flushed after each child
    // when sortedAlpha is FALSE. Render path and transparency mode are put back; the render
    // operations of drawOp end with the group when restoreOp is TRUE and stay in force after it
    // otherwise. Answers the last visit's answer, 0 without children.
    int Do(GglRenderTraversal& t) override;

    SnSFBool sortedAlpha {true};
    SnSFBool restoreOp;
    SnMFNode drawOp;
    SnSFString path;
};
