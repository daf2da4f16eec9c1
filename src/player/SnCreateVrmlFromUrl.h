#pragma once
// SnCreateVrmlFromUrl: a script's createVrmlFromURL request. It loads like an Inline; once the
// load has finished the player hands the loaded root nodes (or, for an SFNode eventIn, the
// request itself) to the receiving node's eventIn.

#include "player/SnInline.h"
#include "scenegraph/SnSFNode.h"
#include "scenegraph/SnSFNumber.h"

class SnScript;
class SnScriptHandle;

class SnCreateVrmlFromUrl : public SnInline {
    SN_NODE_DECLARE(SnCreateVrmlFromUrl);

public:
    SnCreateVrmlFromUrl();
    ~SnCreateVrmlFromUrl() override;

    // The script whose call asked for the nodes (null when none did, or once it is gone): the
    // scripts among them are its made scripts.
    void setRequester(SnScript* script);
    SnScript* getRequester() const;

    // Sends the result to eventIn nodeEvent of node; false when there is no such eventIn.
    bool SendEvent();

    SnSFNode node;        // the node that receives the result
    SnSFInt32 nodeEvent;  // index of the receiving eventIn in node's field table; -1 none

private:
    SnScriptHandle* requester = nullptr;  // one count held
};
