/*
 * Holds the answer to a script's request until its file is loaded, then passes it to one eventIn.
 * Loading is inherited from the Inline; node and nodeEvent name the receiver, and SendEvent reads
 * them when called, so they and children must be set by then. The requesting script is kept
 * through its counted handle rather than by the node itself.
 */
#include "player/SnCreateVrmlFromUrl.h"

#include "nodes/grouping/SnGroupingNode.h"
#include "scenegraph/SnFieldData.h"
#include "scenegraph/SnFieldEntry.h"
#include "scenegraph/SnFieldRegistration.h"
#include "scenegraph/SnSFNode.h"
#include "script/SnScript.h"
#include "script/SnScriptHandle.h"

SN_NODE_IMPLEMENT(SnCreateVrmlFromUrl, SnInline)

SnCreateVrmlFromUrl::SnCreateVrmlFromUrl() : nodeEvent(-1)
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("bboxSize", bboxSize, SnFieldKindExposedField);
    r.field("bboxCenter", bboxCenter, SnFieldKindExposedField);
    addMetadataField(r);
    registerChildrenField(r);
    registerChildEvents(r);
    r.field("url", url, SnFieldKindExposedField);
    r.field("isLoaded", isLoaded, SnFieldKindEventOut);
    r.field("node", node, SnFieldKindExposedField);
    r.field("nodeEvent", nodeEvent, SnFieldKindExposedField);
    setStandardNode(false);
}

SnCreateVrmlFromUrl::~SnCreateVrmlFromUrl()
{
    if (requester)
        requester->Release();
}

void SnCreateVrmlFromUrl::setRequester(SnScript* script)
{
    if (requester)
        requester->Release();
    requester = script ? script->getHandle() : nullptr;
    if (requester)
        requester->AddRef();
}

SnScript* SnCreateVrmlFromUrl::getRequester() const
{
    return requester ? requester->getNode() : nullptr;
}

bool SnCreateVrmlFromUrl::SendEvent()
{
    const int index = nodeEvent.getValue();
    SnNode* receiver = node.getValue();
    // nodeEvent starts at -1, so a request without a receiver ends here.
    if (index < 0 || !receiver)
        return false;
    SnFieldData* table = receiver->getFieldData();
    const SnFieldEntry* entry = table ? table->getEntry(index) : nullptr;
    if (!entry)
        return false;
    // An SFNode eventIn can take one node only, so it gets this node, with the loaded roots as its
    // children; other eventIns get the children list itself.
    if (entry->valueClass == SnSFNodeClass) {
        SnSFNode self;
        self.set(this, false);
        return SnNode::sendEventIn(&self, receiver, short(index)) >= 0;
    }
    return SnNode::sendEventIn(&children, receiver, short(index)) >= 0;
}
