#pragma once
// SnGroupingNode: the abstract base of every node that holds children: the declared box, the
// children list and the addChildren/removeChildren events that edit it. It also offers the
// pieces of field table that the grouping classes share; each class registers them in its own
// order.

#include "nodes/shape/SnBoundedObject.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnNodeMetadata.h"

class SnFieldRegistration;

class SnGroupingNode : public SnChildNode, public SnBoundedObject {
    SN_NODE_DECLARE_ABSTRACT(SnGroupingNode);

public:
    // Node flag of the standard VRML97/X3D/MPEG-4 node classes; extension classes clear it so
    // that writers give their interface.
    static constexpr uint32_t standardNode = 0x4;

    SnGroupingNode();

    // A metadata node goes into "metadata"; any other node is appended to children (no duplicate
    // test) and children is notified. Answers 1 when taken, 0 when refused.
    int addChild(SnNode* child) override;

    // Handlers of the addChildren and removeChildren eventIns (an MFNode value). addChildren
    // adds each node not yet present, lights first; removeChildren removes each listed node (all
    // of them when the value is children itself). A null or empty list changes nothing.
    void addChildren(SnField* nodes);
    void removeChildren(SnField* nodes);

    SnMFNode children;

protected:
    // Shared table pieces. flags is the entry flag word (SnFieldEntry::x3dOnly).
    void registerBBoxFields(SnFieldRegistration& r, int flags = 0);  // bboxSize, bboxCenter
    void registerChildrenField(SnFieldRegistration& r);
    void registerChildEvents(SnFieldRegistration& r);  // addChildren, removeChildren
    void setStandardNode(bool standard);
};
