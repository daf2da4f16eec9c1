#pragma once
// SnCreateVrmlFromUrl: a script's createVrmlFromURL request. It loads like an Inline; once the
// load has finished the player hands the loaded root nodes (or, for an SFNode eventIn, the
// request itself) to the receiving node's eventIn.

#include "player/SnInline.h"
#include "scenegraph/SnSFNode.h"
#include "scenegraph/SnSFNumber.h"

class SnCreateVrmlFromUrl : public SnInline {
    SN_NODE_DECLARE(SnCreateVrmlFromUrl);

public:
    SnCreateVrmlFromUrl();

    // Sends the result to eventIn nodeEvent of node; false when there is no such eventIn.
    bool SendEvent();

    SnSFNode node;        // the node that receives the result
    SnSFInt32 nodeEvent;  // index of the receiving eventIn in node's field table; -1 none
};
