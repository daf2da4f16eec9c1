#pragma once
// SnViewpointGroup: the "ViewpointGroup" node. It gathers viewpoints and nested viewpoint
// groups for the world's viewpoint list. With a non-zero size it is a proximity region: its
// viewpoints are offered only while the viewer is inside the box of size around center, and
// displayed tells whether that is so. It is not a grouping node: only drawing and the
// scene-information pass look at its children.

#include <cstdint>

#include "base/math/BBox3.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnNodeMetadata.h"
#include "scenegraph/SnSFBool.h"
#include "scenegraph/SnSFString.h"
#include "scenegraph/SnSFVec.h"

class GPathTraversal;
class IViewpointRegistry;

class SnViewpointGroup : public SnChildNode {
    SN_NODE_DECLARE(SnViewpointGroup);

public:
    SnViewpointGroup();

    using SnChildNode::Do;
    // Proximity and registration: 0 when the traversal does not evaluate proximity, else 1.
    int Do(GglRenderTraversal& t) override;
    // Lists the group's viewpoints while it is displayed; answers 1.
    int Do(GPathTraversal& t, IViewpointRegistry& info);
    // Only viewpoints and viewpoint groups are taken (1); any other node is refused (0).
    int addChild(SnNode* child) override;
    // center - size / 2 to center + size / 2; answers whether it is not empty.
    bool getBBoxEx(BBox3<float>& box);
    int OnFieldChanged(SnField* field) override;

    SnSFVec3f center;
    SnSFVec3f size;
    SnMFNode children;
    SnSFString description;
    SnSFBool displayed;
    SnSFBool retainUserOffsets;

    enum Listing : int32_t { kNothingPending = 0, kEntered = 1, kLeft = 2 };
    int16_t infiniteSize = -1;  // -1 unknown, 0 finite, 1 every component at least 1e30
    int32_t listing = kNothingPending;

private:
    void setDisplayed(GglRenderTraversal& t, bool on);
};
