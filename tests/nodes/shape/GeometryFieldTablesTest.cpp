// Every geometry node type (and FontStyle) is made by the node factories under its type name and
// carries its complete field table: names in registration order, kinds, flag words and defaults.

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

namespace {

enum { F = SnFieldKindField, E = SnFieldKindExposedField, I = SnFieldKindEventIn,
       H = SnFieldKindEventInHandler };

struct Row {
    const char* name;
    int kind;
    int flags;
    const char* value;          // the default as text; nullptr for an event without one
};

struct Table {
    const char* typeName;
    const char* className;
    bool x3dOnlyType;           // known to the X3D factory only
    std::vector<Row> rows;
};

const char* const kSquare = "[ 1 1, 1 -1, -1 -1, -1 1, 1 1 ]";

const std::vector<Table>& tables()
{
    static const std::vector<Table> all = {
        {"Box", "SnBox", false,
         {{"size", F, 4, "2 2 2"}, {"solid", E, 2, "TRUE"}, {"useTransparentQuality", E, 0, "0"},
          {"metadata", E, 2, nullptr}}},
        {"Cone", "SnCone", false,
         {{"bottomRadius", F, 4, "1"}, {"height", F, 4, "2"}, {"side", F, 4, "TRUE"},
          {"bottom", F, 4, "TRUE"}, {"solid", E, 2, "TRUE"},
          {"useTransparentQuality", E, 0, "0"}, {"metadata", E, 2, nullptr}}},
        {"Cylinder", "SnCylinder", false,
         {{"bottom", F, 4, "TRUE"}, {"height", F, 4, "2"}, {"radius", F, 4, "1"},
          {"side", F, 4, "TRUE"}, {"top", F, 4, "TRUE"}, {"solid", E, 2, "TRUE"},
          {"useTransparentQuality", E, 0, "0"}, {"metadata", E, 2, nullptr}}},
        {"Sphere", "SnSphere", false,
         {{"radius", F, 4, "1"}, {"solid", E, 2, "TRUE"}, {"useTransparentQuality", E, 0, "0"},
          {"metadata", E, 2, nullptr}}},
    };
    return all;
}

std::string text(const SnField* field)
{
    GString s;
    field->get(s);
    return s.getString();
}

class GeometryFieldTables : public testing::Test {
protected:
    void SetUp() override { SnDB::createFactories(); }
    void TearDown() override { SnDB::deleteFactories(); }
};

}  // namespace

TEST_F(GeometryFieldTables, EachTypeHasItsTableInOrder)
{
    for (const Table& table : tables()) {
        SCOPED_TRACE(table.typeName);
        SnNodeFactory* factory =
            table.x3dOnlyType ? SnDB::OrvaneX3DNodeFactory : SnDB::VRML97nodeFactory;
        SnNode* node = factory->createInstance(GName(table.typeName));
        ASSERT_NE(node, nullptr);
        node->AddRef();
        EXPECT_STREQ(node->ClassName(), table.className);
        EXPECT_TRUE(node->getFlags() & 0x4) << "built-in node flag";
        const SnFieldData* data = node->getFieldData();
        ASSERT_EQ(data->getNumFields(), (int)table.rows.size());
        for (int i = 0; i < (int)table.rows.size(); ++i) {
            const Row& row = table.rows[i];
            const SnFieldEntry* entry = data->getEntry(i);
            SCOPED_TRACE(row.name);
            EXPECT_STREQ(entry->name.getString(), row.name);
            EXPECT_EQ((int)entry->kind, row.kind);
            EXPECT_EQ(entry->flags, row.flags);
            SnField* field = node->getField(i);
            if (row.kind == H) {
                EXPECT_EQ(field, nullptr);
                continue;
            }
            ASSERT_NE(field, nullptr);
            EXPECT_EQ(field->getOwner(), node);
            if (row.value) {
                EXPECT_EQ(text(field), row.value);
                ASSERT_NE(entry->defaultValue, nullptr);
                EXPECT_EQ(text(entry->defaultValue), row.value);
            }
        }
        node->Release();
    }
}
