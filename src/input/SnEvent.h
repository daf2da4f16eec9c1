#pragma once
// SnEvent: the "Event" node, the record of one input event that the device input handler fills
// for the world's routes and scripts; a listener answers through returnValue. The node does
// nothing with its fields, and a change of one is not passed on to the node.

#include "scenegraph/SnNodeMetadata.h"
#include "scenegraph/SnSFBool.h"
#include "scenegraph/SnSFNode.h"
#include "scenegraph/SnSFNumber.h"
#include "scenegraph/SnSFRotation.h"
#include "scenegraph/SnSFString.h"
#include "scenegraph/SnSFVec.h"

class SnEvent : public SnNodeMetadata {
    SN_NODE_DECLARE(SnEvent);

public:
    SnEvent();

    int Do(GTraversal& traversal) override { return 0; }
    int OnFieldChanged(SnField* field) override { return 0; }

    SnSFString type;
    SnSFBool cancelBubble;
    SnSFBool altKey;
    SnSFBool ctrlKey;
    SnSFBool shiftKey;
    SnSFInt32 button;
    SnSFInt32 keyCode;
    SnSFString character;
    SnSFVec2f client;
    SnSFVec2f screen;
    SnSFVec2f position;
    SnSFVec3f translation;
    SnSFRotation rotation;
    SnSFNode target;
    SnSFString data;
    SnSFString dataType;
    SnSFBool returnValue;
};
