// Every geometry node type (and FontStyle) is made by the node factories under its type name and
// carries its complete field table: names in registration order, kinds, flag words and defaults.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/GString.h"
#include "nodes/shape/SnImageElevationGrid.h"
#include "scenegraph/SnDB.h"
#include "scenegraph/SnField.h"
#include "scenegraph/SnFieldData.h"
#include "scenegraph/SnFieldEntry.h"
#include "scenegraph/SnNode.h"
#include "scenegraph/SnNodeFactory.h"
#include "support/NodeTableCheck.h"

namespace {

enum {
    F = SnFieldKindField,
    E = SnFieldKindExposedField,
    I = SnFieldKindEventIn,
    H = SnFieldKindEventInHandler
};

// One expected field. Its place in the list matters, because row i is compared with entry i and
// field i of the node. A null value skips both text comparisons, so rows that do have a field use
// it too: metadata, and the family and justify lists of FontStyle, whose node value and registered
// default differ.
struct Row {
    const char* name;
    int kind;
    // Compared as a whole word, so an extra bit fails the test just as a missing one does.
    int flags;
    const char* value;  // the default as text; nullptr for an event without one
};

// One node type's expectations. The last two members have initialisers, so an ordinary table stops
// after its rows and is taken as a built-in type that the factory makes by name.
struct Table {
    const char* typeName;
    const char* className;
    bool x3dOnlyType;  // known to the X3D factory only
    std::vector<Row> rows;
    // When set, the type name must first fail in the node factory, and only then is the node made
    // through this function.
    RTFactory make = nullptr;  // for a type without a type name: its class's factory
    bool builtIn = true;       // node flag 4
};

// Five points, the first repeated to close the outline. The tables' text form puts brackets round
// a list of several values and writes an empty one as [], but a list holding a single value has
// none: Extrusion's scale reads 1 1, not [1 1].
const char* const kSquare = "[1 1, 1 -1, -1 -1, -1 1, 1 1]";

// The three indexed triangle types share these rows, so a change here alters the expectations for
// all of them. The result is returned by value and each table keeps its own copy. Unlike most
// tables here, metadata carries flag 4 and a NULL default that is compared.
std::vector<Row> indexedTriangleRows()
{
    return {{"set_index", H, 4, nullptr},
            {"color", E, 4, "NULL"},
            {"coord", E, 4, "NULL"},
            {"normal", E, 4, "NULL"},
            {"texCoord", E, 4, "NULL"},
            {"fogCoord", E, 4, "NULL"},
            {"metadata", E, 4, "NULL"},
            {"ccw", F, 4, "TRUE"},
            {"colorPerVertex", F, 4, "TRUE"},
            {"index", F, 4, "[]"},
            {"normalPerVertex", F, 4, "TRUE"},
            {"solid", F, 4, "TRUE"},
            {"useTransparentQuality", E, 0, "0"}};
}

// Built on the first call and kept for the rest of the run, so the returned reference stays valid
// while the test walks it.
const std::vector<Table>& tables()
{
    // A new node type is added as one more entry, with its rows in the order the class registers
    // its fields. ImageElevationGrid comes last and is the one entry that fills in the two
    // optional members: no type name makes it, and its built-in flag must be clear.
    static const std::vector<Table> all = {
        {"Box",
         "SnBox",
         false,
         {{"size", F, 4, "2 2 2"},
          {"solid", E, 2, "TRUE"},
          {"useTransparentQuality", E, 0, "0"},
          {"metadata", E, 2, nullptr}}},
        {"Cone",
         "SnCone",
         false,
         {{"bottomRadius", F, 4, "1"},
          {"height", F, 4, "2"},
          {"side", F, 4, "TRUE"},
          {"bottom", F, 4, "TRUE"},
          {"solid", E, 2, "TRUE"},
          {"useTransparentQuality", E, 0, "0"},
          {"metadata", E, 2, nullptr}}},
        {"Cylinder",
         "SnCylinder",
         false,
         {{"bottom", F, 4, "TRUE"},
          {"height", F, 4, "2"},
          {"radius", F, 4, "1"},
          {"side", F, 4, "TRUE"},
          {"top", F, 4, "TRUE"},
          {"solid", E, 2, "TRUE"},
          {"useTransparentQuality", E, 0, "0"},
          {"metadata", E, 2, nullptr}}},
        {"Sphere",
         "SnSphere",
         false,
         {{"radius", F, 4, "1"},
          {"solid", E, 2, "TRUE"},
          {"useTransparentQuality", E, 0, "0"},
          {"metadata", E, 2, nullptr}}},
        {"IndexedFaceSet",
         "SnIndexedFaceSet",
         false,
         {{"set_colorIndex", H, 4, nullptr},
          {"set_coordIndex", H, 4, nullptr},
          {"set_normalIndex", H, 4, nullptr},
          {"set_texCoordIndex", H, 4, nullptr},
          {"color", E, 4, "NULL"},
          {"coord", E, 4, "NULL"},
          {"normal", E, 4, "NULL"},
          {"texCoord", E, 4, "NULL"},
          {"ccw", F, 4, "TRUE"},
          {"colorIndex", F, 4, "[]"},
          {"colorPerVertex", F, 4, "TRUE"},
          {"convex", F, 4, "TRUE"},
          {"coordIndex", F, 4, "[]"},
          {"creaseAngle", F, 4, "0"},
          {"normalIndex", F, 4, "[]"},
          {"normalPerVertex", F, 4, "TRUE"},
          {"solid", F, 4, "TRUE"},
          {"texCoordIndex", F, 4, "[]"},
          {"useTransparentQuality", E, 0, "0"},
          {"metadata", E, 2, nullptr}}},
        {"Extrusion",
         "SnExtrusion",
         false,
         {{"set_crossSection", I, 4, nullptr},
          {"set_orientation", I, 4, nullptr},
          {"set_scale", I, 4, nullptr},
          {"set_spine", I, 4, nullptr},
          {"beginCap", F, 4, "TRUE"},
          {"ccw", F, 4, "TRUE"},
          {"convex", F, 4, "TRUE"},
          {"creaseAngle", F, 4, "0"},
          {"crossSection", F, 4, kSquare},
          {"endCap", F, 4, "TRUE"},
          {"orientation", F, 4, "[]"},
          {"scale", F, 4, "1 1"},
          {"solid", F, 4, "TRUE"},
          {"spine", F, 4, "[0 0 0, 0 1 0]"},
          {"metadata", E, 2, nullptr},
          {"useTransparentQuality", E, 0, "0"}}},
        {"ElevationGrid",
         "SnElevationGrid",
         false,
         {{"set_height", H, 4, nullptr},
          {"color", E, 4, "NULL"},
          {"normal", E, 4, "NULL"},
          {"texCoord", E, 4, "NULL"},
          {"height", F, 4, "[]"},
          {"ccw", F, 4, "TRUE"},
          {"colorPerVertex", F, 4, "TRUE"},
          {"creaseAngle", F, 4, "0"},
          {"normalPerVertex", F, 4, "TRUE"},
          {"solid", F, 4, "TRUE"},
          {"xDimension", F, 4, "0"},
          {"xSpacing", F, 4, "1"},
          {"zDimension", F, 4, "0"},
          {"zSpacing", F, 4, "1"},
          {"metadata", E, 2, nullptr},
          {"useTransparentQuality", E, 0, "0"}}},
        {"TriangleSet",
         "SnTriangleSet",
         false,
         {{"color", E, 4, "NULL"},
          {"coord", E, 4, "NULL"},
          {"normal", E, 4, "NULL"},
          {"texCoord", E, 4, "NULL"},
          {"ccw", F, 4, "TRUE"},
          {"colorPerVertex", F, 4, "TRUE"},
          {"normalPerVertex", F, 4, "TRUE"},
          {"solid", F, 4, "TRUE"},
          {"metadata", E, 2, nullptr},
          {"useTransparentQuality", E, 0, "0"}}},
        {"TriangleStripSet",
         "SnTriangleStripSet",
         false,
         {{"color", E, 4, "NULL"},
          {"coord", E, 4, "NULL"},
          {"normal", E, 4, "NULL"},
          {"texCoord", E, 4, "NULL"},
          {"ccw", F, 4, "TRUE"},
          {"colorPerVertex", F, 4, "TRUE"},
          {"normalPerVertex", F, 4, "TRUE"},
          {"solid", F, 4, "TRUE"},
          {"stripCount", E, 4, "[]"},
          {"metadata", E, 2, nullptr},
          {"useTransparentQuality", E, 0, "0"}}},
        {"TriangleFanSet",
         "SnTriangleFanSet",
         false,
         {{"color", E, 4, "NULL"},
          {"coord", E, 4, "NULL"},
          {"normal", E, 4, "NULL"},
          {"texCoord", E, 4, "NULL"},
          {"ccw", F, 4, "TRUE"},
          {"colorPerVertex", F, 4, "TRUE"},
          {"normalPerVertex", F, 4, "TRUE"},
          {"solid", F, 4, "TRUE"},
          {"fanCount", E, 4, "[]"},
          {"metadata", E, 2, nullptr},
          {"useTransparentQuality", E, 0, "0"}}},
        {"IndexedTriangleSet", "SnIndexedTriangleSet", false, indexedTriangleRows()},
        {"IndexedTriangleStripSet", "SnIndexedTriangleStripSet", false, indexedTriangleRows()},
        {"IndexedTriangleFanSet", "SnIndexedTriangleFanSet", false, indexedTriangleRows()},
        {"IndexedLineSet",
         "SnIndexedLineSet",
         false,
         {{"set_colorIndex", H, 4, nullptr},
          {"set_coordIndex", H, 4, nullptr},
          {"color", E, 4, "NULL"},
          {"coord", E, 4, "NULL"},
          {"colorIndex", F, 4, "[]"},
          {"colorPerVertex", F, 4, "TRUE"},
          {"coordIndex", F, 4, "[]"},
          {"metadata", E, 2, nullptr}}},
        {"LineSet",
         "SnLineSet",
         false,
         {{"color", E, 0, "NULL"},
          {"coord", E, 0, "NULL"},
          {"vertexCount", E, 0, "[]"},
          {"metadata", E, 2, nullptr}}},
        {"PointSet",
         "SnPointSet",
         false,
         {{"color", E, 4, "NULL"}, {"coord", E, 4, "NULL"}, {"metadata", E, 2, nullptr}}},
        {"FontStyle",
         "SnFontStyle",
         false,
         {{"family", F, 4, nullptr},
          {"horizontal", F, 4, "TRUE"},
          {"justify", F, 4, nullptr},
          {"language", F, 4, ""},
          {"leftToRight", F, 4, "TRUE"},
          {"size", F, 4, "1"},
          {"spacing", F, 4, "1"},
          {"style", F, 4, "PLAIN"},
          {"topToBottom", F, 4, "TRUE"},
          {"metadata", E, 2, nullptr}}},
        {"Text",
         "SnText",
         false,
         {{"string", E, 4, "[]"},
          {"length", E, 4, "[]"},
          {"fontStyle", E, 4, "NULL"},
          {"maxExtent", E, 4, "0"},
          {"metadata", E, 2, nullptr},
          {"solid", E, 2, "FALSE"},
          {"useTransparentQuality", E, 0, "0"},
          {"maxSize", E, 0, "-1 -1"}}},
        {"ImageElevationGrid",
         "SnImageElevationGrid",
         false,
         {{"xDimension", E, 0, "0"},
          {"xSpacing", E, 0, "0"},
          {"zDimension", E, 0, "0"},
          {"zSpacing", E, 0, "0"},
          {"color", E, 0, "NULL"},
          {"colorPerVertex", E, 0, "TRUE"},
          {"normal", E, 0, "NULL"},
          {"normalPerVertex", E, 0, "TRUE"},
          {"texCoord", E, 0, "NULL"},
          {"ccw", E, 0, "TRUE"},
          {"solid", E, 0, "TRUE"},
          {"creaseAngle", E, 0, "0"},
          {"height", E, 0, "[]"},
          {"heightScale", E, 0, "1"},
          {"heightImage", E, 0, "NULL"},
          {"colorImage", E, 0, "NULL"},
          {"colorPerHeight", E, 0, "FALSE"},
          {"useTransparentQuality", E, 0, "0"},
          {"metadata", E, 2, nullptr}},
         &SnImageElevationGrid::New,
         false},
    };
    return all;
}

using nodetable::textOf;

// The tests below call the SnDB factories without creating them, so these must exist by the time a
// test body runs.
class GeometryFieldTables : public nodetable::FactoriesTest { };

}  // namespace

// Walks every table and checks the node made for it in three layers: the node's class and built-in
// flag, the registered entries, and the node's own field objects. The ASSERT checks end the whole
// test, so later tables aren't looked at after one of them fails, while an EXPECT failure lets the
// walk go on.
TEST_F(GeometryFieldTables, EachTypeHasItsTableInOrder)
{
    // The two nested traces add the type name and then the field name to a failure message.
    // Without them a mismatch in the loop would show only the differing values.
    for (const Table& table : tables()) {
        SCOPED_TRACE(table.typeName);
        SnNodeFactory* factory =
            table.x3dOnlyType ? SnDB::OrvaneX3DNodeFactory : SnDB::VRML97nodeFactory;
        SnNode* node = factory->createInstance(GName(table.typeName));
        // For a class without a type name, the null answer from the factory is itself part of what
        // is tested. The pointer is then replaced by a node from the class's own function, and the
        // remaining checks are the same for both kinds.
        if (table.make) {
            EXPECT_EQ(node, nullptr) << "no type name makes it";
            node = static_cast<SnNode*>(table.make());
        }
        ASSERT_NE(node, nullptr);
        // Holds the node while its fields are examined; the Release at the end of the loop body
        // gives this reference back.
        node->AddRef();
        EXPECT_STREQ(node->ClassName(), table.className);
        EXPECT_EQ((node->getFlags() & 0x4) != 0, table.builtIn) << "built-in node flag";
        const SnFieldData* data = node->getFieldData();
        // The count has to match before the loop starts. It keeps every index i within the node's
        // entries, and it catches a field registered after the last expected row, which the loop
        // alone would never reach.
        ASSERT_EQ(data->getNumFields(), (int)table.rows.size());
        for (int i = 0; i < (int)table.rows.size(); ++i) {
            const Row& row = table.rows[i];
            const SnFieldEntry* entry = data->getEntry(i);
            SCOPED_TRACE(row.name);
            EXPECT_STREQ(entry->name.getString(), row.name);
            EXPECT_EQ((int)entry->kind, row.kind);
            EXPECT_EQ(entry->flags, row.flags);
            // Fetched by the same index as the entry, so this also checks that the node's fields
            // line up with its registered table.
            SnField* field = node->getField(i);
            // A handler event has no storage in the node, so there is no owner or value left to
            // compare and the loop moves on to the next row.
            if (row.kind == H) {
                EXPECT_EQ(field, nullptr);
                continue;
            }
            ASSERT_NE(field, nullptr);
            // Each field must point back to the very node it was taken from.
            EXPECT_EQ(field->getOwner(), node);
            // The expected text is checked twice: against the value a new node starts with and
            // against the default registered for the type. For Box's size both must read 2 2 2.
            // The null check in between ends the test before textOf is given a missing default.
            if (row.value) {
                EXPECT_EQ(textOf(field), row.value);
                ASSERT_NE(entry->defaultValue, nullptr);
                EXPECT_EQ(textOf(entry->defaultValue), row.value);
            }
        }
        node->Release();
    }
}

// Explains the null values in the FontStyle table. For family and justify the registered default
// is an empty list, while a new node already holds SERIF and BEGIN, so no single expected text
// could match both.
TEST_F(GeometryFieldTables, FontStyleListsGetTheirValuesAfterRegistration)
{
    SnNode* node = SnDB::VRML97nodeFactory->createInstance(GName("FontStyle"));
    ASSERT_NE(node, nullptr);
    node->AddRef();
    const SnFieldData* data = node->getFieldData();
    for (const char* name : {"family", "justify"}) {
        SCOPED_TRACE(name);
        // Looked up by name rather than by position, so this test doesn't depend on the order of
        // the FontStyle rows.
        const SnFieldEntry* entry = data->getEntry(data->getFieldIndex(name));
        ASSERT_NE(entry->defaultValue, nullptr);
        EXPECT_EQ(textOf(entry->defaultValue), "[]");
        // The field counts as default although its text differs from the registered one, so the
        // mark can't be read as a comparison of the two values.
        EXPECT_TRUE(node->getField(name)->isDefaultValue());
    }
    EXPECT_EQ(textOf(node->getField("family")), "SERIF");
    EXPECT_EQ(textOf(node->getField("justify")), "BEGIN");
    node->Release();
}
