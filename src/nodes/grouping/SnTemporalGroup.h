#pragma once
// The MPEG-4 temporal grouping nodes. They carry their field sets so that such nodes can be
// kept, copied, routed to and written; every traversal treats them as a Group, and nothing
// reads their time fields. No node type name creates them: only their New factories do.

#include "nodes/grouping/SnGroup.h"
#include "scenegraph/SnMFNumber.h"
#include "scenegraph/SnMFString.h"
#include "scenegraph/SnSFBool.h"
#include "scenegraph/SnSFNumber.h"
#include "scenegraph/SnSFVec.h"

class SnTemporalTransform : public SnGroup {
    SN_NODE_DECLARE(SnTemporalTransform);

public:
    SnTemporalTransform();

    SnMFString url;
    SnSFTimeAbs startTime {-1};
    SnSFTime optimalDuration {-1};
    SnSFBool active;  // FALSE
    SnSFFloat speed {1};
    SnSFVec2f scalability {1, 1};
    SnMFInt32 stretchMode;
    SnMFInt32 shrinkMode;
    SnSFTime maxDelay {0};
    SnSFTime actualDuration {-1};  // eventOut
};

class SnTemporalGroup : public SnGroup {
    SN_NODE_DECLARE(SnTemporalGroup);

public:
    SnTemporalGroup();

    SnMFFloat priority;
    SnSFBool costart;           // FALSE
    SnSFBool coend;             // FALSE
    SnSFBool meet;              // FALSE
    SnSFBool isActive;          // eventOut, FALSE
    SnSFInt32 activeChild {0};  // eventOut
};
