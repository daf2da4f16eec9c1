/*
 * Executes a scheduled update at a world time, or writes it out as update text. Exec sends the
 * stored value to the target's field at once for a replacement, while an interpolation recomputes
 * that value on each call and asks to be kept until it reaches its end. Do builds a statement from
 * small lambdas that share the stream and skip a missing target or value. The constructor takes
 * only time, command, position and index, so the target, value and interpolation ends must be set
 * before either method has anything to work on.
 */
#include "player/SnUpdateCommand.h"

#include <cmath>
#include <string>

#include "base/AStream.h"
#include "io/GioTraversal.h"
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
        // A replacement without a target or value has no effect but still answers done, so it does
        // not linger.
        if (target && value)
            SnNode::sendEventIn(value, target, targetField);
        return done;
    }
    // The text-only commands, and negative codes, also end here as done.
    if (command != interpolateField)
        return done;
    // An incomplete interpolation answers done, because keep would hold it forever.
    if (!target || !value || !from || !to)
        return done;
    // With at 10 and duration 4, time 11 gives 0.25 and keep, and time 14 gives 1.0 and done.
    double fraction = (t - at.getValue()) / duration;
    int answer = keep;
    // A negative duration would never reach the end: it lands on the target value at once, as a
    // duration of 0 does.
    if (!(fraction < 1.0) || duration <= 0) {
        fraction = 1.0;
        answer = done;
    }
    // The working value is overwritten in place and sent again on each call; from and to remain
    // the fixed ends.
    value->InterpolateFrom(from, to, float(fraction));
    SnNode::sendEventIn(value, target, targetField);
    return answer;
}

int SnUpdateCommand::Do(ISceneWriter& writer)
{
    GioTraversal& t = GioTraversal::Of(writer);
    AStream* stream = t.getStream();
    // Codes from 13 up write nothing, so replaceFieldValue (12) is the last one with a statement.
    if (!t.isWriting() || !stream || t.xmlEncoding || command >= interpolateField || command < 0)
        return 0;
    SnNode* target = node.getValue();
    // Any position other than positionLast counts as indexed.
    const bool last = position == positionLast;
    auto name = [&] {
        if (target)
            t.DoNodeName(target);
    };
    // N.F, with [I] right after it when indexed.
    auto fieldRef = [&](bool indexed) {
        name();
        stream->Sep('.');
        std::string field = target ? target->getFieldName(targetField).getString() : "";
        if (indexed)
            field += "[" + std::to_string(index) + "]";
        stream->w(field.c_str());
    };
    auto writeValue = [&] {
        if (value)
            t.DoFieldValue(value);
    };
    auto writeTarget = [&] {
        if (target)
            t.DoNode(target);
    };
    switch (command) {
    case insertAt:
        stream->w("INSERT AT");
        fieldRef(true);
        writeValue();
        break;
    case appendOrInsert:
        stream->w(last ? "APPEND TO" : "INSERT AT");
        // For field children and index 3 this gives N.children[3] after INSERT AT, but plain
        // N.children after APPEND TO.
        fieldRef(!last);
        writeValue();
        break;
    case insertNode:
        stream->w("INSERT");
        writeTarget();
        break;
    case deleteNode:
        stream->w("DELETE");
        name();
        break;
    case deleteField:
        stream->w(last ? "DELETE LAST" : "DELETE");
        fieldRef(!last);
        writeValue();
        break;
    case deleteRoute:
        stream->w("DELETE ROUTE");
        name();
        break;
    case replaceNode:
        stream->w("REPLACE");
        name();
        stream->w("BY");
        writeValue();
        break;
    case replaceField:
    case replaceFieldValue:
        stream->w("REPLACE");
        fieldRef(false);
        stream->w("BY");
        writeValue();
        break;
    case replaceIndexed:
        stream->w(last ? "REPLACE LAST" : "REPLACE");
        fieldRef(!last);
        stream->w("BY");
        writeValue();
        break;
    case replaceRoute:
        stream->w("REPLACE ROUTE");
        name();
        stream->w("BY");
        writeTarget();
        break;
    case replaceScene:
        stream->w("REPLACE SCENE BY");
        writeValue();
        break;
    case appendTo:
        stream->w("APPEND TO");
        fieldRef(false);
        writeValue();
        break;
    default:
        break;
    }
    return 1;
}
