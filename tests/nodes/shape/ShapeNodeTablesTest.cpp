// Shape, Appearance, Material, the geometric property nodes and the lights are made by the node
// factories under their type names and carry their complete field tables: names in registration
// order, kinds, flag words and defaults.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/GString.h"
#include "scenegraph/SnDB.h"
#include "scenegraph/SnField.h"
#include "scenegraph/SnFieldData.h"
#include "scenegraph/SnFieldEntry.h"
#include "scenegraph/SnNode.h"
#include "scenegraph/SnNodeFactory.h"
#include "support/NodeTableCheck.h"

namespace {

// The kind every field in these tables must have. Rows carry no kind of their own, so a field of
// another kind would need a new member in NodeRow.
enum { Exposed = SnFieldKindExposedField };

// One expected field. The flags are compared as a whole word and not as a mask, so an extra bit
// fails the test as surely as a missing one.
struct NodeRow {
    const char* name;
    int flags;
    const char* value;  // the default as text; nullptr: not compared
};

// One expected node type. A row's position is the field's index in the node, so moving a row
// changes what is tested.
struct NodeTable {
    const char* typeName;
    const char* className;
    // Checked in both directions: false demands that the bit is clear.
    bool builtIn;  // node flag 4
    std::vector<NodeRow> rows;
};

// Shared by the tables whose metadata field has flags 2 and comes last. TextureCoordinate3D and
// TextureCoordinate4D write out their own row, because there metadata comes first, has flags 0 and
// does have a default, NULL.
const NodeRow kMetadata = {"metadata", 2, nullptr};  // no default entry

const std::vector<NodeTable>& nodeTables()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Defaults are spelled exactly as textOf prints them: "0.2" matches where "0.20" would
    // not, a vector is three numbers with single spaces, and an empty list is "[]".
    static const std::vector<NodeTable> all = {
        {"Shape",
         "SnShape",
         true,
         {{"appearance", 4, "NULL"},
          {"geometry", 4, "NULL"},
          {"bboxSize", 2, "-1 -1 -1"},
          {"bboxCenter", 2, "0 0 0"},
          kMetadata}},
        {"Material",
         "SnMaterial",
         true,
         {{"ambientIntensity", 4, "0.2"},
          {"diffuseColor", 4, "0.8 0.8 0.8"},
          {"emissiveColor", 4, "0 0 0"},
          {"shininess", 4, "0.2"},
          {"specularColor", 4, "0 0 0"},
          {"transparency", 4, "0"},
          kMetadata}},
        {"Appearance",
         "SnAppearance",
         true,
         {{"material", 4, "NULL"},
          {"texture", 4, "NULL"},
          {"textureTransform", 4, "NULL"},
          {"fillProperties", 2, "NULL"},
          {"lineProperties", 2, "NULL"},
          {"shaders", 2, nullptr},
          kMetadata}},
        {"DirectionalLight",
         "SnDirectionalLight",
         true,
         {{"ambientIntensity", 4, "0"},
          {"color", 4, "1 1 1"},
          {"direction", 4, "0 0 -1"},
          {"intensity", 4, "1"},
          {"on", 4, "TRUE"},
          {"global", 2, "FALSE"},
          kMetadata}},
        {"PointLight",
         "SnPointLight",
         true,
         {{"ambientIntensity", 4, "0"},
          {"attenuation", 4, "1 0 0"},
          {"color", 4, "1 1 1"},
          {"intensity", 4, "1"},
          {"location", 4, "0 0 0"},
          {"on", 4, "TRUE"},
          {"radius", 4, "100"},
          {"global", 2, "TRUE"},
          kMetadata}},
        {"SpotLight",
         "SnSpotLight",
         true,
         {{"ambientIntensity", 4, "0"},
          {"attenuation", 4, "1 0 0"},
          {"beamWidth", 4, "1.5708"},
          {"color", 4, "1 1 1"},
          {"cutOffAngle", 4, "0.785398"},
          {"direction", 4, "0 0 -1"},
          {"intensity", 4, "1"},
          {"location", 4, "0 0 0"},
          {"on", 4, "TRUE"},
          {"radius", 4, "100"},
          {"global", 2, "TRUE"},
          kMetadata}},
        {"Color", "SnColor", true, {{"color", 4, "[]"}, kMetadata}},
        {"ColorRGBA", "SnColorRGBA", false, {{"color", 0, "[]"}, kMetadata}},
        {"Coordinate", "SnCoordinate", true, {{"point", 4, "[]"}, kMetadata}},
        {"Normal", "SnNormal", true, {{"vector", 4, "[]"}, kMetadata}},
        {"TextureCoordinate", "SnTextureCoordinate", true, {{"point", 4, "[]"}, kMetadata}},
        {"TextureCoordinate3D",
         "SnTextureCoordinate3D",
         false,
         {{"metadata", 0, "NULL"}, {"point", 0, "[]"}}},
        {"TextureCoordinate4D",
         "SnTextureCoordinate4D",
         false,
         {{"metadata", 0, "NULL"}, {"point", 0, "[]"}}},
        {"MultiTextureCoordinate",
         "SnMultiTextureCoordinate",
         false,
         {{"coord", 0, "[]"}, kMetadata}},
    };
    return all;
}

using nodetable::textOf;

class ShapeNodeTables : public nodetable::FactoriesTest { };

}  // namespace

// Makes one node of each type by name and compares it with its table. The nested traces put the
// type name and the field name into a failure message, since all the types run through the same
// checks.
TEST_F(ShapeNodeTables, EachTypeHasItsTableInOrder)
{
    for (const NodeTable& table : nodeTables()) {
        SCOPED_TRACE(table.typeName);
        SnNode* node = SnDB::OrvaneX3DNodeFactory->createInstance(GName(table.typeName));
        ASSERT_NE(node, nullptr);
        // Taken once the node is known to exist and given back at the end of the pass, so each
        // node lives for one table.
        node->AddRef();
        EXPECT_STREQ(node->ClassName(), table.className);
        EXPECT_EQ((node->getFlags() & 0x4) != 0, table.builtIn) << "built-in node flag";
        const SnFieldData* data = node->getFieldData();
        // Must stop the test on a mismatch, because the loop uses the row index for both getEntry
        // and getField. It also catches a field that the table does not list.
        ASSERT_EQ(data->getNumFields(), (int)table.rows.size());
        for (int i = 0; i < (int)table.rows.size(); ++i) {
            const NodeRow& row = table.rows[i];
            const SnFieldEntry* entry = data->getEntry(i);
            SCOPED_TRACE(row.name);
            EXPECT_STREQ(entry->name.getString(), row.name);
            EXPECT_EQ((int)entry->kind, (int)Exposed);
            EXPECT_EQ(entry->flags, row.flags);
            SnField* field = node->getField(i);
            ASSERT_NE(field, nullptr);
            EXPECT_EQ(field->getOwner(), node);
            // Holds for rows without a default text too, so metadata and shaders are still checked
            // for being untouched.
            EXPECT_TRUE(field->isDefaultValue());
            // The default is compared twice, in the new node's own field and in the type's entry,
            // so a node that starts with a value other than its registered one fails. Rows with
            // nullptr skip both, along with the demand that the entry has a default at all.
            if (row.value) {
                ASSERT_NE(entry->defaultValue, nullptr);
                EXPECT_EQ(textOf(field), row.value);
                EXPECT_EQ(textOf(entry->defaultValue), row.value);
            }
        }
        node->Release();
    }
}
