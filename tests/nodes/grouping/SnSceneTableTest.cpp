// The scene root is a group: its table starts with the group's box and metadata, and its
// children field is the group's own.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/SnScene.h"
#include "scenegraph/SnFieldData.h"
#include "scenegraph/SnFieldEntry.h"

// Compares the whole table by name and order first, then the kind of each entry, and last checks
// that the scene really behaves as a group.
TEST(SnSceneTable, OrderAndChildrenOfTheGroup)
{
    SnScene* scene = new SnScene;
    scene->AddRef();
    // Field indexes follow this order, so a field registered in another place shifts those after
    // it. children and its two events come after profile and components, not directly after the
    // group's first three fields.
    const std::vector<std::string> expected = {"bboxSize",
                                               "bboxCenter",
                                               "metadata",
                                               "profile",
                                               "components",
                                               "children",
                                               "addChildren",
                                               "removeChildren",
                                               "protos",
                                               "routes",
                                               "timeSensors",
                                               "viewpoints",
                                               "createVrmlFromUrls",
                                               "worldUrl",
                                               "baseUrl",
                                               "worldInfo",
                                               "worldStartTime",
                                               "worldEndTime",
                                               "vrml2",
                                               "x3d",
                                               "is2D",
                                               "traceRoutes",
                                               "updates",
                                               "imports",
                                               "exports"};
    const SnFieldData* table = scene->getFieldData();
    std::vector<std::string> names;
    for (int i = 0; i < table->getNumFields(); i++)
        names.emplace_back(table->getEntry(i)->name.getString());
    // Comparing complete lists shows both in the message when they differ, and covers missing and
    // extra fields as well as order.
    EXPECT_EQ(names, expected);
    for (int i = 0; i < table->getNumFields(); i++) {
        const SnFieldEntry* entry = table->getEntry(i);
        // Only these two are event handlers; the other entries must be exposed fields, bookkeeping
        // ones such as routes and updates included.
        const bool event = names[i] == "addChildren" || names[i] == "removeChildren";
        EXPECT_EQ(entry->kind, event ? SnFieldKindEventInHandler : SnFieldKindExposedField)
            << names[i];
    }
    EXPECT_TRUE(scene->IsA(SnGroup::info));
    // Compares addresses, not values: the name must lead to the member inherited from
    // SnGroupingNode, not to a second list in the scene.
    EXPECT_EQ(scene->getField("children"), &static_cast<SnGroupingNode*>(scene)->children);
    // Being a group does not make the scene a standard node, so this flag must be clear.
    EXPECT_EQ(scene->getFlags() & SnGroupingNode::standardNode, 0u);
    // A new scene has not started, and its start time is -1, not 0.
    EXPECT_EQ(scene->worldStartTime.getValue(), -1);
    scene->Release();
}
