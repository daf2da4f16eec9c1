#pragma once
// Checks a node class's field table against its expected rows: order, names, value types,
// kinds, entry flags, and the values a new node holds (and, for fields and exposed fields, the
// defaults the table keeps). Shared by the node-class test folders.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/GName.h"
#include "base/GString.h"
#include "scenegraph/SnDB.h"
#include "scenegraph/SnField.h"
#include "scenegraph/SnFieldData.h"
#include "scenegraph/SnFieldEntry.h"
#include "scenegraph/SnNode.h"
#include "scenegraph/SnNodeFactory.h"

namespace nodetable {

enum Kind {
    F = SnFieldKindField,
    E = SnFieldKindExposedField,
    I = SnFieldKindEventIn,
    O = SnFieldKindEventOut,
    H = SnFieldKindEventInHandler
};

struct Row {
    const char* name;
    const char* type;  // "SFVec3f" and the like
    Kind kind;
    int flags;          // 2: X3D only
    const char* value;  // the text of a new node's value; null for H
};

struct Case {
    const char* typeName;    // created by the factory; null: by the class record
    const TypeInfo* record;  // the class expected
    std::vector<Row> rows;
};

inline std::string textOf(const SnField* field)
{
    GString text;
    field->get(text);
    return text.getString();
}

// Creates the node (by name from factory, or through the record), checks it, releases it.
inline void check(SnNodeFactory* factory, const Case& c)
{
    const std::string what = c.typeName ? c.typeName : c.record->name;
    SnNode* node = c.typeName ? factory->createInstance(GName(c.typeName))
                              : dynamic_cast<SnNode*>(TypeId(c.record).New());
    ASSERT_NE(node, nullptr) << what;
    node->AddRef();
    EXPECT_STREQ(node->ClassName(), c.record->name) << what;
    const SnFieldData* table = node->getFieldData();
    ASSERT_NE(table, nullptr) << what;
    EXPECT_EQ(table->getNumFields(), (int)c.rows.size()) << what;
    for (int i = 0; i < (int)c.rows.size() && i < table->getNumFields(); ++i) {
        const Row& row = c.rows[i];
        const SnFieldEntry* entry = table->getEntry(i);
        const std::string where = what + "." + row.name;
        EXPECT_STREQ(entry->name.getString(), row.name) << what << " field " << i;
        EXPECT_STREQ(entry->getType(), row.type) << where;
        EXPECT_EQ((int)entry->kind, (int)row.kind) << where;
        EXPECT_EQ(entry->flags, row.flags) << where;
        if (row.kind == H) {
            EXPECT_FALSE(entry->hasStorage()) << where;
            EXPECT_NE(entry->handler, nullptr) << where;
            continue;
        }
        const SnField* field = node->getField(i);
        ASSERT_NE(field, nullptr) << where;
        EXPECT_EQ(field->getOwner(), node) << where;
        EXPECT_EQ(textOf(field), row.value) << where;
        // A node field's NULL needs no stored default.
        if ((row.kind == F || row.kind == E) && std::string(row.type) != "SFNode") {
            ASSERT_NE(entry->defaultValue, nullptr) << where;
            EXPECT_EQ(textOf(entry->defaultValue), row.value) << where;
        }
    }
    node->Release();
}

// Owns the node factories for one test.
class FactoriesTest : public testing::Test {
protected:
    void SetUp() override { SnDB::createFactories(); }
    void TearDown() override { SnDB::deleteFactories(); }
};

// Which factories make a type name: the VRML97 one, and the one with the own extension nodes.
struct FactoryName {
    const char* name;
    bool vrml97;
    bool own;
};

inline void checkFactoryNames(const std::vector<FactoryName>& names)
{
    for (const FactoryName& e : names) {
        for (auto [factory, wanted] : {std::pair {SnDB::VRML97nodeFactory, e.vrml97},
                                       std::pair {SnDB::OrvaneNodeFactory, e.own}}) {
            SnNode* node = factory->createInstance(GName(e.name));
            EXPECT_EQ(node != nullptr, wanted) << e.name;
            if (node) {
                node->AddRef();
                node->Release();
            }
        }
    }
}

}  // namespace nodetable
