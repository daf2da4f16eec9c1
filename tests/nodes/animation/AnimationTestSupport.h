#pragma once
// Helpers of the animation tests: events sent to a node's eventIn by name, as a route or a script
// delivers them, and the event log of the input tests.

#include <gtest/gtest.h>

#include "input/EventLog.h"
#include "scenegraph/SnFieldData.h"
#include "scenegraph/SnNode.h"

// Sends the value to the node's eventIn of that name (also found without "set_").
inline void sendEvent(SnNode* node, const char* eventIn, SnField&& value)
{
    const int index = node->getFieldData()->getEventInIndex(node, eventIn, true);
    ASSERT_GE(index, 0) << eventIn;
    SnNode::sendEventIn(&value, node, short(index));
}
