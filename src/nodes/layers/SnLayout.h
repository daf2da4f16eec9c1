#pragma once
// SnLayout and SnForm: the MPEG-4 2D arrangement groups. They keep the fields that describe
// wrapping, justification, spacing and scrolling (Layout) or sizes, groups and constraints
// (Form), and otherwise are Groups: no arrangement is computed, and their children are drawn,
// bounded and picked where their own coordinates put them. The node factory has no name for
// either, so a world file cannot create them; code and prototypes of the MPEG-4 set can.

#include "nodes/grouping/SnGroup.h"
#include "scenegraph/SnMFNumber.h"
#include "scenegraph/SnMFString.h"
#include "scenegraph/SnSFBool.h"
#include "scenegraph/SnSFNumber.h"
#include "scenegraph/SnSFVec.h"

class SnLayout : public SnGroup {
    SN_NODE_DECLARE(SnLayout);

public:
    SnLayout();

    SnSFBool wrap;
    SnSFVec2f size {-2, 0};
    SnSFBool horizontal {true};
    SnMFString justify;  // "BEGIN"
    SnSFBool leftToRight {true};
    SnSFBool topToBottom {true};
    SnSFFloat spacing {1};
    SnSFBool smoothScroll;
    SnSFBool loop;
    SnSFBool scrollVertical {true};
    SnSFFloat scrollRate;
};

class SnForm : public SnGroup {
    SN_NODE_DECLARE(SnForm);

public:
    SnForm();

    SnSFVec2f size {-2, 0};
    SnMFInt32 groups;
    SnMFString constraints;
    SnMFInt32 groupsIndex;
};
