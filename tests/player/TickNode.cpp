/*
 * A test node that asks for time steps through its class flags, counts them as they arrive and
 * runs an optional callback on each.
 */
#include "TickNode.h"

#include "scenegraph/SnFieldData.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(TickNode, SnNode)

int TickNode::destroyed = 0;

TickNode::TickNode()
{
    {
        // The inner scope ends the registration before fieldData is used below.
        SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    }
    fieldData->classFlags |= SnFieldData::wantsTimeSteps;
}

TickNode::~TickNode()
{
    destroyed++;
}

int TickNode::OnTimeChange(double)
{
    ticks++;
    if (onTick)
        onTick();
    return 1;
}
