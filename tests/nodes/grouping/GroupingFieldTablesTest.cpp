// Every grouping node type made through the node factories by its type name: class, standard
// flag, and the complete field table in registration order with kinds, X3D-only entries and
// defaults.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "GroupingTestSupport.h"
#include "scenegraph/SnDB.h"
#include "scenegraph/SnFieldData.h"
#include "scenegraph/SnFieldEntry.h"
#include "scenegraph/SnNode.h"
#include "scenegraph/SnNodeFactory.h"

namespace {

constexpr SnFieldType F = SnFieldKindField;
constexpr SnFieldType E = SnFieldKindExposedField;
constexpr SnFieldType In = SnFieldKindEventInHandler;
constexpr SnFieldType Out = SnFieldKindEventOut;
// Serves both as the flag written in the rows and as the mask applied to an entry's flags, so
// other flag bits a table entry carries are not compared.
constexpr int X = SnFieldEntry::x3dOnly;

// One expected field. The row's position in its list is the index the field must have in the
// node's table, so moving a row changes what is tested.
struct Row {
    const char* name;
    SnFieldType kind;
    int flags;
    // Null and the empty string mean different things: null demands that the node has no field
    // object at that index, while "" (the description of Anchor) demands a field whose default
    // prints as nothing.
    const char* value;  // the default as text; null for events without storage
};

// The expected result of one factory call. typeName goes to the factory and className is what the
// made node must report; the two differ most for a name such as Switch, which yields SnSwitch or
// SnSwitchX3D depending on the factory.
struct NodeCase {
    const char* typeName;
    const char* className;
    bool standard;  // node flag 4
    std::vector<Row> fields;
    // Stands last with a default so that a case can leave it out. Only the second Collision and
    // the second Switch set it.
    bool x3dMeanings = false;  // made by the factory with the X3D meanings
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// NodeCase. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const NodeCase& c, std::ostream* os)
{
    *os << c.typeName << (c.x3dMeanings ? " (X3D meaning)" : "");
}

// The rows from here to metadata are shared by many cases, so an edit to one changes the
// expectation for each type that lists it.
const Row addChildren {"addChildren", In, 0, nullptr};
const Row removeChildren {"removeChildren", In, 0, nullptr};
const Row children {"children", E, 0, "[]"};
const Row bboxSize {"bboxSize", E, 0, "-1 -1 -1"};
const Row bboxCenter {"bboxCenter", E, 0, "0 0 0"};
// Same names and defaults as the two rows above, but flagged X3D-only. The CollisionX3D, SwitchX3D
// and LODX3D tables use these; Group, Transform and the other types with a plain box use the
// unflagged pair.
const Row bboxSizeX3D {"bboxSize", E, X, "-1 -1 -1"};
const Row bboxCenterX3D {"bboxCenter", E, X, "0 0 0"};
const Row metadata {"metadata", E, X, "NULL"};

std::vector<NodeCase> cases()
{
    // An event out still has storage here, so it carries a default text and is checked like a
    // field, unlike the event-in rows with null.
    const Row collideTime {"collideTime", Out, 0, "-1"};
    const Row whichChoice {"whichChoice", E, 0, "-1"};
    // Registration order differs between types and is part of the expectation: Group has
    // addChildren at index 0 and bboxSize at 3, MatrixTransform starts with bboxSize, and Anchor
    // and Inline list bboxCenter before bboxSize. The matrix default is one text with a tab after
    // each group of four numbers, the last included.
    return {
        {"Group",
         "SnGroup",
         true,
         {addChildren, removeChildren, children, bboxSize, bboxCenter, metadata}},
        {"Transform",
         "SnTransform",
         true,
         {addChildren,
          removeChildren,
          {"center", E, 0, "0 0 0"},
          {"rotation", E, 0, "0 0 1 0"},
          {"scale", E, 0, "1 1 1"},
          {"scaleOrientation", E, 0, "0 0 1 0"},
          {"translation", E, 0, "0 0 0"},
          children,
          bboxSize,
          bboxCenter,
          metadata}},
        {"MatrixTransform",
         "SnMatrixTransform",
         false,
         {bboxSize,
          bboxCenter,
          metadata,
          {"matrix", E, 0, "1 0 0 0\t0 1 0 0\t0 0 1 0\t0 0 0 1\t"},
          children,
          addChildren,
          removeChildren}},
        {"Collision",
         "SnCollision",
         true,
         {addChildren,
          removeChildren,
          children,
          {"collide", E, 0, "TRUE"},
          {"proxy", F, 0, "NULL"},
          collideTime,
          bboxSize,
          bboxCenter,
          metadata}},
        {"CollisionX3D",
         "SnCollisionX3D",
         true,
         {bboxSizeX3D,
          bboxCenterX3D,
          metadata,
          {"enabled", E, 0, "TRUE"},
          {"proxy", E, 0, "NULL"},
          collideTime,
          {"isActive", Out, 0, "FALSE"},
          children,
          addChildren,
          removeChildren}},
        {"Collision",
         "SnCollisionX3D",
         true,
         {bboxSizeX3D,
          bboxCenterX3D,
          metadata,
          {"enabled", E, 0, "TRUE"},
          {"proxy", E, 0, "NULL"},
          collideTime,
          {"isActive", Out, 0, "FALSE"},
          children,
          addChildren,
          removeChildren},
         true},
        {"Selection",
         "SnSelection",
         false,
         {bboxSize,
          bboxCenter,
          metadata,
          {"collide", E, 0, "TRUE"},
          {"select", E, 0, "TRUE"},
          {"proxy", E, 0, "NULL"},
          children,
          addChildren,
          removeChildren}},
        {"StaticGroup",
         "SnStaticGroup",
         false,
         {children, addChildren, removeChildren, bboxSize, bboxCenter, metadata}},
        {"Billboard",
         "SnBillboard",
         true,
         {addChildren,
          removeChildren,
          children,
          {"axisOfRotation", E, 0, "0 1 0"},
          bboxSize,
          bboxCenter,
          metadata}},
        {"HUD",
         "SnHUD",
         false,
         {bboxSize,
          bboxCenter,
          metadata,
          {"align", E, 0, "[]"},
          children,
          addChildren,
          removeChildren}},
        {"Switch", "SnSwitch", true, {{"choice", E, 0, "[]"}, whichChoice, metadata}},
        {"SwitchX3D",
         "SnSwitchX3D",
         true,
         {bboxSizeX3D, bboxCenterX3D, metadata, whichChoice, children, addChildren,
          removeChildren}},
        {"Switch",
         "SnSwitchX3D",
         true,
         {bboxSizeX3D, bboxCenterX3D, metadata, whichChoice, children, addChildren, removeChildren},
         true},
        {"LOD",
         "SnLOD",
         true,
         {{"level", E, 0, "[]"}, {"center", F, 0, "0 0 0"}, {"range", F, 0, "[]"}, metadata}},
        {"LODX3D",
         "SnLODX3D",
         true,
         {bboxSizeX3D,
          bboxCenterX3D,
          metadata,
          {"center", E, 0, "0 0 0"},
          {"range", E, 0, "[]"},
          {"forceTransitions", E, 0, "FALSE"},
          {"level", Out, 0, "0"},
          children,
          addChildren,
          removeChildren}},
        {"Anchor",
         "SnAnchor",
         true,
         {addChildren,
          removeChildren,
          children,
          {"description", E, 0, ""},
          {"parameter", E, 0, "[]"},
          {"url", E, 0, "[]"},
          bboxCenter,
          bboxSize,
          metadata}},
        {"Inline",
         "SnInline",
         true,
         {{"url", E, 0, "[]"},
          bboxCenter,
          bboxSize,
          metadata,
          {"load", E, 0, "TRUE"},
          children,
          addChildren,
          removeChildren,
          {"set_unload", In, 0, nullptr},
          {"isLoaded", Out, 0, "FALSE"}}},
    };
}

class GroupingFieldTables : public ::testing::TestWithParam<NodeCase> { };

// Makes the node, checks its class and flag, then walks the table and the expected rows side by
// side by index.
TEST_P(GroupingFieldTables, FactoryMakesTheClassWithItsTable)
{
    const NodeCase& c = GetParam();
    // The factory pointers are read inside the test body, when GroupingFactories::SetUp has
    // already run; read during static initialization they would be taken before createFactories.
    SnNodeFactory* factory = c.x3dMeanings ? SnDB::OrvaneX3DNodeFactory : SnDB::OrvaneNodeFactory;
    ASSERT_NE(factory, nullptr);
    SnNode* node = factory->createInstance(GName(c.typeName));
    ASSERT_NE(node, nullptr) << c.typeName;
    // The test holds its own reference while it looks at the node and gives it back with the
    // Release at the end.
    node->AddRef();
    EXPECT_STREQ(node->ClassName(), c.className);
    EXPECT_EQ((node->getFlags() & 0x4) != 0, c.standard);

    const SnFieldData* table = node->getFieldData();
    ASSERT_NE(table, nullptr);
    // This has to stop the test on a mismatch, because the loop uses one index for both lists.
    // With equal counts neither c.fields[i] nor getEntry(i) can run past its end.
    ASSERT_EQ(table->getNumFields(), (int)c.fields.size());
    for (int i = 0; i < (int)c.fields.size(); i++) {
        const Row& row = c.fields[i];
        const SnFieldEntry* entry = table->getEntry(i);
        // Adds a label such as "Transform.rotation" to a failure inside this pass of the loop,
        // which otherwise would show only the source line.
        SCOPED_TRACE(std::string(c.typeName) + "." + row.name);
        EXPECT_STREQ(entry->name.getString(), row.name);
        EXPECT_EQ(entry->kind, row.kind);
        EXPECT_EQ(entry->flags & X, row.flags);
        SnField* field = node->getField(i);
        // Event-in handlers have no field object, so there is no owner, default mark or text to
        // check, and the pass must end before field is dereferenced.
        if (!row.value) {
            EXPECT_EQ(field, nullptr);
            continue;
        }
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->getOwner(), node);
        // The default mark is tested apart from the value: a constructor that set the right value
        // as an ordinary change would pass the text comparison below but fail here.
        EXPECT_TRUE(field->isDefaultValue());
        GString text;
        field->get(text);
        EXPECT_STREQ(text.getString(), row.value);
    }
    node->Release();
}

INSTANTIATE_TEST_SUITE_P(Types, GroupingFieldTables, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<NodeCase>& info) {
                             // The suffix keeps the test names unique, which GoogleTest requires,
                             // since Collision and Switch occur twice. The second Switch case
                             // becomes Switch_X3DMeaning. Names may hold only letters, digits and
                             // underscores, so a type name with other characters would need
                             // converting.
                             return std::string(info.param.typeName) +
                                 (info.param.x3dMeanings ? "_X3DMeaning" : "");
                         });

}  // namespace
