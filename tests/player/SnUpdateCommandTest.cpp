/*
 * Checks the scene's timed update commands, both as they run and as they are written to text. A
 * command carries a start time, a kind, a target node with a field index, and the values to apply.
 * Tests append commands to the scene's updates list and pass a time to TriggerUpdateCommands,
 * which applies what is due and drops what is finished. An interpolation stays in the list until
 * its duration has passed. The last test instead writes the scene out while its commands are still
 * pending.
 */
#include "player/SnUpdateCommand.h"

#include "io/GioTraversal.h"
#include "nodes/grouping/SnTransform.h"
#include "player/SnScene.h"
#include "resources/GFileFormat.h"
#include "scenegraph/SnSFVec.h"
#include "support/NodeRef.h"

#include <gtest/gtest.h>

namespace {

// Makes a vector field with x as its only variable part, so one number is enough to follow a value
// through a command.
Ref<SnField> vec(float x)
{
    auto* field = new SnSFVec3f;
    field->setValue(Point3<float>(x, 0, 0));
    return Ref<SnField>(field);
}

// An interpolation of translation.x from 0 to 10 that starts at the given time. With start 0 and
// duration 2, time 0.1 gives 10 * 0.1 / 2 = 0.5.
Ref<SnUpdateCommand> moveCommand(SnNode* target, double at, double duration)
{
    Ref<SnUpdateCommand> c(new SnUpdateCommand(at, SnUpdateCommand::interpolateField));
    c->node.set(target, false);
    // The command addresses its field by index in the node's field data, not by name.
    c->targetField = short(target->getFieldData()->getFieldIndex("translation"));
    c->value = vec(0);
    c->from = vec(0);
    c->to = vec(10);
    c->duration = duration;
    return c;
}

float x(SnTransform* t)
{
    return t->translation.getValue().x;
}

}  // namespace

TEST(SnUpdateCommand, ReplaceInterpolateAndFinishTable)
{
    Ref<SnScene> scene = MakeNode<SnScene>();
    Ref<SnTransform> moved = MakeNode<SnTransform>();
    Ref<SnTransform> replaced = MakeNode<SnTransform>();

    Ref<SnUpdateCommand> replace(new SnUpdateCommand(0.5, SnUpdateCommand::replaceField));
    replace->node.set(replaced, false);
    replace->targetField = short(replaced->getFieldData()->getFieldIndex("translation"));
    replace->value = vec(7);
    scene->updates.append(replace);
    scene->updates.append(moveCommand(moved, 0, 2));
    // A command made with only a time has no node or field to change. The temporary Ref lives
    // until the append has returned, so the list can take its own reference first.
    scene->updates.append(Ref<SnUpdateCommand>(new SnUpdateCommand(0.2)).get());

    // The other two start at 0.5 and 0.2, so at 0.1 they must stay in the list and leave their
    // target alone.
    scene->TriggerUpdateCommands(0.1);  // only the interpolation is due
    EXPECT_EQ(3, scene->updates.getNum());
    EXPECT_FLOAT_EQ(0.5f, x(moved));
    EXPECT_FLOAT_EQ(0.0f, x(replaced));

    // The interpolation is halfway at 1.0, giving 10 * 1 / 2 = 5, and remains as the one pending
    // command.
    scene->TriggerUpdateCommands(1.0);  // replace and the text-only command are done
    EXPECT_EQ(1, scene->updates.getNum());
    EXPECT_FLOAT_EQ(5.0f, x(moved));
    EXPECT_FLOAT_EQ(7.0f, x(replaced));

    // Time 2.5 is past the end at 2. The value stops at the target 10 instead of running on to
    // 12.5, and the command is removed.
    scene->TriggerUpdateCommands(2.5);
    EXPECT_EQ(0, scene->updates.getNum());
    EXPECT_FLOAT_EQ(10.0f, x(moved));
}

TEST(SnUpdateCommand, ZeroOrNegativeDurationLandsOnTheTargetAtOnce)
{
    // Dividing the elapsed 0.5 by these durations would give no usable fraction: zero has no
    // quotient and -3 gives a negative one. Both must count as already finished.
    for (double duration : {0.0, -3.0}) {
        Ref<SnScene> scene = MakeNode<SnScene>();
        Ref<SnTransform> moved = MakeNode<SnTransform>();
        scene->updates.append(moveCommand(moved, 1, duration));
        scene->TriggerUpdateCommands(1.5);
        EXPECT_EQ(0, scene->updates.getNum()) << duration;
        EXPECT_FLOAT_EQ(10.0f, x(moved)) << duration;
    }
}

// Pending commands are written after the routes in their update text; an interpolation and the
// XML encoding write none.
TEST(SnUpdateCommand, WrittenAfterTheRoutes)
{
    Ref<SnScene> scene = MakeNode<SnScene>();
    Ref<SnTransform> target = MakeNode<SnTransform>();
    // The written commands refer to their target by its DEF name, so the node needs one.
    target->setName(GName("T"));
    scene->children.append(target);
    const short translation = short(target->getFieldData()->getFieldIndex("translation"));
    struct Case {
        int command, position, index;
        const char* text;
    };
    // Position 0 makes the index count and puts it in brackets. Position 2 ignores it, and the
    // same kind of command then becomes REPLACE LAST or APPEND TO.
    const Case cases[] = {
        {SnUpdateCommand::replaceField, 2, 0, "REPLACE T.translation BY 7"},
        {SnUpdateCommand::replaceIndexed, 0, 3, "REPLACE T.translation[3] BY 7"},
        {SnUpdateCommand::replaceIndexed, 2, 0, "REPLACE LAST T.translation BY 7"},
        {SnUpdateCommand::appendOrInsert, 2, 0, "APPEND TO T.translation 7"},
        {SnUpdateCommand::appendOrInsert, 0, 1, "INSERT AT T.translation[1] 7"},
        {SnUpdateCommand::deleteNode, 2, 0, "DELETE T"},
    };
    for (const Case& c : cases) {
        Ref<SnUpdateCommand> command(new SnUpdateCommand(1, c.command, c.position, c.index));
        command->node.set(target, false);
        command->targetField = translation;
        command->value = vec(7);
        scene->updates.append(command);
        scene->updates.append(moveCommand(target, 0, 2));
        GString text;
        ASSERT_TRUE(GioTraversal::WriteString(scene, kFormatVrml, nullptr, text));
        const std::string vrml = text.getString();
        const size_t at = vrml.find(c.text);
        EXPECT_NE(std::string::npos, at) << vrml;
        // After the root nodes, on a line of its own start.
        EXPECT_LT(vrml.find("Transform"), at) << vrml;
        EXPECT_EQ('\n', at > 0 ? vrml[at - 1] : '\n') << vrml;

        ASSERT_TRUE(GioTraversal::WriteString(scene, kFormatX3D, nullptr, text));
        const std::string x3d = text.getString();
        EXPECT_EQ(std::string::npos, x3d.find("REPLACE")) << x3d;
        EXPECT_EQ(std::string::npos, x3d.find("APPEND")) << x3d;
        // Empties the list so that the next case finds only its own commands in the text.
        scene->updates.deleteAll();
    }
}
