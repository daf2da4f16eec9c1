// The MPEG-4 coding numbers of the humanoid nodes: counts, per-field numbers, categories and node
// data types, and no node class code of their own.

#include <gtest/gtest.h>

#include "base/Ref.h"
#include "nodes/hanim/SnDisplacer.h"
#include "nodes/hanim/SnHumanoid.h"
#include "nodes/hanim/SnJoint.h"
#include "nodes/hanim/SnSegment.h"
#include "nodes/hanim/SnSite.h"
#include "scenegraph/SnFieldData.h"
#include "scenegraph/SnFieldEntry.h"

namespace {

// Creates the object through its type record. A class that is not a node gives a null Ref, which
// the tests catch with ASSERT_TRUE before using it.
Ref<SnNode> Make(const TypeInfo* record)
{
    return Ref<SnNode>(dynamic_cast<SnNode*>(TypeId(record).New()));
}

// Finds the entry in two steps, name to index and index to entry. The pointer belongs to the
// node's table, so the node must outlive it.
const SnFieldEntry* Entry(SnNode* node, const char* name)
{
    SnFieldData* table = node->getFieldData();
    return table ? table->getEntry(table->getFieldIndex(name)) : nullptr;
}

}  // namespace

TEST(HumanoidCoding, ClassesTakeTheirCountsWithoutANodeCode)
{
    // The four numbers are the sizes of the DEF, IN, OUT and DYN numberings of each class. A
    // numbering of size 19 has the ids 0 to 18.
    struct Case {
        const TypeInfo* record;
        int def, in, out, dyn;
    } cases[] = {
        {&SnHumanoid::info, 19, 19, 15, 4}, {&SnJoint::info, 13, 15, 13, 5},
        {&SnSegment::info, 9, 9, 7, 0},     {&SnSite::info, 7, 9, 7, 0},
        {&SnDisplacer::info, 3, 3, 3, 0},
    };
    for (const Case& c : cases) {
        Ref<SnNode> node = Make(c.record);
        ASSERT_TRUE(node) << c.record->name;
        SnFieldData* table = node->getFieldData();
        ASSERT_TRUE(table) << c.record->name;
        // These classes have no node code, so their field numbers must be available without one.
        EXPECT_EQ(-1, node->GetNodeCode()) << c.record->name;
        EXPECT_EQ(c.def, table->bounds.counts[BifsBounds::def]) << c.record->name;
        EXPECT_EQ(c.in, table->bounds.counts[BifsBounds::in]) << c.record->name;
        EXPECT_EQ(c.out, table->bounds.counts[BifsBounds::out]) << c.record->name;
        EXPECT_EQ(c.dyn, table->bounds.counts[BifsBounds::dyn]) << c.record->name;
        // Every number in use leads back to the entry that carries it (the Humanoid's DEF 12
        // is not used).
        for (int map = 0; map < 4; ++map)
            for (int id = 0; id < table->bounds.counts[map]; ++id) {
                // Goes from a number to a field index. A negative index marks an unused number and
                // is skipped, so gaps are allowed, but a number that is in use must resolve.
                const int index = table->getIndexOf(map, id);
                if (index < 0)
                    continue;
                SnFieldEntry* e = table->getEntry(index);
                ASSERT_TRUE(e) << c.record->name << " map " << map << " id " << id;
                // The order has to match the map numbers 0 to 3, since ids[map] picks the number
                // to compare. For the Humanoid's center, DEF number 2 must lead to an entry whose
                // defId is again 2.
                const int16_t ids[4] = {e->defId, e->inId, e->outId, e->dynId};
                EXPECT_EQ(ids[map], id) << c.record->name << " " << e->name.getString();
            }
    }
}

TEST(HumanoidCoding, FieldsCarryTheirNumbersCategoriesAndNodeTypes)
{
    // The Refs keep the three nodes alive while the table below holds raw pointers to them.
    Ref<SnNode> humanoid = Make(&SnHumanoid::info);
    Ref<SnNode> joint = Make(&SnJoint::info);
    Ref<SnNode> segment = Make(&SnSegment::info);
    // A -1 in the first four columns means that the field has no number in that map. set_fraction
    // can only be received, so it has an IN number alone, and skeleton has just a DEF number. The
    // numbers are separate per map: center is 2, 4, 0 and 0. The translation's DYN number 3 is the
    // highest that the Humanoid's count of 4 allows.
    struct Case {
        SnNode* node;
        const char* field;
        int def, in, out, dyn, quantisation, animation, nodeType;
    } cases[] = {
        {humanoid.get(), "set_fraction", -1, 0, -1, -1, 0, -1, -1},
        {humanoid.get(), "set_skinCoord", -1, 3, -1, -1, 0, -1, 1},
        {humanoid.get(), "center", 2, 4, 0, 0, 1, 1, -1},
        {humanoid.get(), "skeleton", 3, -1, -1, -1, 0, -1, 1},
        {humanoid.get(), "skin", 13, 13, 9, -1, 0, -1, 1},
        {humanoid.get(), "skinCoord", 14, 14, 10, -1, 0, -1, 10},
        {humanoid.get(), "skinNormal", 15, 15, 11, -1, 0, -1, 25},
        {humanoid.get(), "scale", 8, 8, 4, 2, 7, 11, -1},
        {humanoid.get(), "translation", 16, 16, 12, 3, 1, 1, -1},
        // No numbers, but the node data type of the field it sets.
        {humanoid.get(), "set_skinNormal", -1, -1, -1, -1, 0, -1, 25},
        {joint.get(), "limitOrientation", 3, 3, 3, -1, 10, -1, -1},
        {joint.get(), "scaleOrientation", 7, 7, 7, 3, 10, 10, -1},
        {joint.get(), "removeChildren", -1, 14, -1, -1, 0, -1, 1},
        {segment.get(), "coord", 4, 2, 2, -1, 0, -1, 10},
        {segment.get(), "centerOfMass", 2, 0, 0, -1, 0, -1, -1},
    };
    for (const Case& c : cases) {
        const SnFieldEntry* e = Entry(c.node, c.field);
        // Stops the test on a missing field, because the lines after it read the entry.
        ASSERT_TRUE(e) << c.field;
        EXPECT_EQ(c.def, e->defId) << c.field;
        EXPECT_EQ(c.in, e->inId) << c.field;
        EXPECT_EQ(c.out, e->outId) << c.field;
        EXPECT_EQ(c.dyn, e->dynId) << c.field;
        // The last three columns are compared with bifsByte1, bifsByte3 and bifsCoding. They are
        // independent: skinCoord has a node type but no animation category, and limitOrientation
        // has a quantisation category but cannot be animated.
        EXPECT_EQ(c.quantisation, e->bifsByte1) << c.field;
        EXPECT_EQ(c.animation, e->bifsByte3) << c.field;
        EXPECT_EQ(c.nodeType, e->bifsCoding) << c.field;
    }
    // The scale entry also carries a lower bound of zero.
    EXPECT_EQ(0.0f, Entry(humanoid.get(), "scale")->minimum);
    EXPECT_EQ(-1, Entry(humanoid.get(), "metadata")->defId) << "X3D only: not coded";
}
