#pragma once
// The Switch nodes: every traversal visits only the choice that whichChoice selects. SnSwitch is
// the VRML97 node (a child node, choices in choice), SnSwitchX3D the X3D one (a group, choices
// in children).
//
// Selection: -1 nothing, -3 every entry, 0 .. n-1 that entry (which may be null), anything else
// nothing. Traversals with the visit-all flag (writing, searching, unloading, box queries) pass
// through every choice. Neither node opens an attribute level: what a chosen child installs
// stays in force for the Switch's later siblings.

#include "nodes/grouping/SnGroup.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnNodeMetadata.h"
#include "scenegraph/SnSFNumber.h"

// The selection rule over a choice list, shared by both Switch classes.
class SnSwitchChoice {
public:
    enum { none = -1, all = -3 };

    // What the Switch stands for: null, self (every entry) or the chosen entry.
    static SnNode* eval(SnNode* self, const SnMFNode& choices, int which);
    static int traverse(const SnMFNode& choices, int which, GTraversal& t);
    // Pushes a path element for self; records the list and the index of each visited entry.
    static int traverse(SnNode* self, SnMFNode& choices, int which, GPathTraversal& t);
};

class SnSwitch : public SnChildNode {
    SN_NODE_DECLARE(SnSwitch);

public:
    SnSwitch();

    using SnChildNode::Do;
    int Do(GTraversal& t) override;
    int Do(GPathTraversal& t) override;

    // "children" names choice when the table has no field of that name.
    SnField* getField(const char* name) const override;
    using SnChildNode::getField;
    // A metadata node goes into metadata; any other node is appended to choice (notified).
    int addChild(SnNode* child) override;
    SnNode* Eval(GTraversal& t) override;         // as Eval(false)
    SnNode* Eval(bool all) override;              // all: the node itself; else what it stands for
    int OnFieldChanged(SnField* field) override;  // the box is recomputed

    SnMFNode choice;
    SnSFInt32 whichChoice;  // -1
};

class SnSwitchX3D : public SnGroup {
    SN_NODE_DECLARE(SnSwitchX3D);

public:
    SnSwitchX3D();

    using SnGroup::Do;
    int Do(GTraversal& t) override;
    int Do(GPathTraversal& t) override;
    // Culled by the declared box (-4), else what whichChoice selects; a box wholly inside
    // switches view culling off for the choice, and the switch is restored after.
    int Do(GglRenderTraversal& t) override;
    // Culled by the declared box (-4), else the path walk of what whichChoice selects; no
    // sensors apply here and the node is never a hit of its own.
    int Do(GRaySelectTraversal& t) override;

    SnNode* Eval(GTraversal& t) override;
    SnNode* Eval(bool all) override;
    int OnFieldChanged(SnField* field) override;

    SnSFInt32 whichChoice;  // -1
};
