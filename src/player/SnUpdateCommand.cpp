#include "player/SnUpdateCommand.h"

#include <cmath>

#include "nodes/grouping/SnGroupingNode.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnUpdateCommand, SnNode)

SnUpdateCommand::SnUpdateCommand(double time, int command, int position, int index)
    : at(time), command(command), position(position), index(index)
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("at", at, SnFieldKindExposedField);
    r.field("node", node, SnFieldKindExposedField);
    clearFlags(SnGroupingNode::standardNode);
}

int SnUpdateCommand::Exec(SnScene*, double t)
{
    if (command > interpolateField)
        return unknownCommand;
    SnNode* target = node.getValue();
    if (command == replaceField || command == replaceFieldValue) {
        if (target && value)
            SnNode::sendEventIn(value, target, targetField);
        return done;
    }
    if (command != interpolateField)
        return done;
    if (!target || !value || !from || !to)
        return done;
    double fraction = (t - at.getValue()) / duration;
    int answer = keep;
    // A negative duration would never reach the end: it lands on the target value at once, as a
    // duration of 0 does.
    if (!(fraction < 1.0) || duration <= 0) {
        fraction = 1.0;
        answer = done;
    }
    value->InterpolateFrom(from, to, float(fraction));
    SnNode::sendEventIn(value, target, targetField);
    return answer;
}
