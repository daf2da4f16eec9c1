#pragma once
// SnUpdateCommand: one change of the world scheduled for a world time, kept in the world scene's
// updates list until it is done. Replacing a field value and moving a field from one value to
// another over a duration are executed; the other MPEG-4 update commands exist only as text.

#include "base/Ref.h"
#include "scenegraph/SnField.h"
#include "scenegraph/SnNode.h"
#include "scenegraph/SnSFNode.h"
#include "scenegraph/SnSFNumber.h"

class SnScene;
struct SnFieldEntry;

class SnUpdateCommand : public SnNode {
    SN_NODE_DECLARE(SnUpdateCommand);

public:
    enum Command {
        insertAt = 0,
        appendOrInsert = 1,
        insertNode = 2,
        deleteNode = 3,
        deleteField = 4,
        deleteRoute = 5,
        replaceNode = 6,
        replaceField = 7,
        replaceIndexed = 8,
        replaceRoute = 9,
        replaceScene = 10,
        appendTo = 11,
        replaceFieldValue = 12,
        interpolateField = 13,
    };
    enum Position { positionIndexed = 0, positionLast = 2 };
    // What Exec answers.
    enum Result { done = 1, keep = 2, unknownCommand = 0 };

    explicit SnUpdateCommand(double time = 0, int command = insertAt, int position = positionLast,
                             int index = 0);

    // Runs the command at world time t: answers keep while it must stay, done (or
    // unknownCommand for a code beyond the table) when it can be removed.
    int Exec(SnScene* scene, double t);
    using SnNode::Do;
    // Writes the command as its MPEG-4 update text ("REPLACE N.F BY V" and its kin) in the
    // classic encodings; an interpolation writes nothing, and so does the XML encoding, which
    // has no such statements.
    int Do(ISceneWriter& writer) override;

    SnSFTime at;    // when the command becomes due
    SnSFNode node;  // the target node

    int command;
    int position;
    int index;
    short targetField = -1;  // index of the target eventIn in the node's field table
    Ref<SnField> value;      // the value sent; for an interpolation the working value
    Ref<SnField> from, to;   // the ends of an interpolation
    double duration = 1.0;   // seconds; a negative one finishes at once
};
