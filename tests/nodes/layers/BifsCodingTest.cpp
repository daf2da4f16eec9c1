// The MPEG-4 coding data that node classes take from the one coding table: node codes, the DEF,
// IN, OUT and DYN counts, per-field numbers and categories, and the fields left uncoded.

#include <gtest/gtest.h>

#include <cfloat>
#include <string>

#include "nodes/grouping/SnGroup.h"
#include "nodes/layers/SnBitmap.h"
#include "nodes/layers/SnCircle.h"
#include "nodes/layers/SnCurve2D.h"
#include "nodes/layers/SnLayer2D.h"
#include "nodes/layers/SnLayer3D.h"
#include "nodes/layers/SnLayout.h"
#include "nodes/layers/SnMaterial2D.h"
#include "nodes/layers/SnRectangle.h"
#include "nodes/layers/SnTransform2D.h"
#include "nodes/shape/SnAppearance.h"
#include "nodes/shape/SnExtrusion.h"
#include "nodes/shape/SnIndexedFaceSet.h"
#include "nodes/shape/SnLineProperties.h"
#include "nodes/shape/SnMaterial.h"
#include "nodes/shape/SnShape.h"
#include "scenegraph/SnBifsCoding.h"
#include "scenegraph/SnFieldData.h"
#include "scenegraph/SnFieldEntry.h"

namespace {

Ref<SnNode> Make(const TypeInfo* record)
{
    return Ref<SnNode>(dynamic_cast<SnNode*>(TypeId(record).New()));
}

}  // namespace

TEST(BifsCoding, ClassesTakeTheirCodesAndCounts)
{
    struct Case {
        const TypeInfo* record;
        int code, def, in, out, dyn;
    } cases[] = {
        {&SnRectangle::info, 77, 1, 1, 1, 1},   {&SnCircle::info, 15, 1, 1, 1, 1},
        {&SnBitmap::info, 13, 1, 1, 1, 1},      {&SnCurve2D::info, 27, 3, 3, 3, 1},
        {&SnTransform2D::info, 94, 6, 8, 6, 5}, {&SnLayout::info, 55, 12, 14, 12, 3},
        {&SnForm::info, 44, 5, 7, 5, 1},        {&SnMaterial2D::info, 59, 4, 4, 4, 2},
        {&SnLayer2D::info, 53, 4, 6, 4, 1},     {&SnLayer3D::info, 54, 6, 8, 6, 1},
        {&SnShape::info, 80, 2, 2, 2, 0},       {&SnAppearance::info, 2, 3, 3, 3, 0},
        {&SnMaterial::info, 58, 6, 6, 6, 6},    {&SnIndexedFaceSet::info, 47, 14, 8, 4, 0},
        {&SnExtrusion::info, 34, 10, 4, 0, 0},  {&SnGroup::info, 45, 1, 3, 1, 0},
    };
    for (const Case& c : cases) {
        Ref<SnNode> node = Make(c.record);
        ASSERT_TRUE(node) << c.record->name;
        SnFieldData* table = node->getFieldData();
        ASSERT_TRUE(table) << c.record->name;
        EXPECT_EQ(node->GetNodeCode(), c.code) << c.record->name;
        EXPECT_EQ(table->bounds.counts[BifsBounds::def], c.def) << c.record->name;
        EXPECT_EQ(table->bounds.counts[BifsBounds::in], c.in) << c.record->name;
        EXPECT_EQ(table->bounds.counts[BifsBounds::out], c.out) << c.record->name;
        EXPECT_EQ(table->bounds.counts[BifsBounds::dyn], c.dyn) << c.record->name;
        // Every listed number leads back to an entry that carries it.
        for (int map = 0; map < 4; ++map)
            for (int id = 0; id < table->bounds.counts[map]; ++id) {
                SnFieldEntry* e = table->getEntry(table->getIndexOf(map, id));
                ASSERT_TRUE(e) << c.record->name << " map " << map << " id " << id;
                const int16_t ids[4] = {e->defId, e->inId, e->outId, e->dynId};
                EXPECT_EQ(ids[map], id) << c.record->name << " " << e->name.getString();
            }
    }
}

TEST(BifsCoding, FieldsCarryTheirCategoriesAndBounds)
{
    Ref<SnNode> layout = Make(&SnLayout::info);
    SnFieldData* table = layout->getFieldData();
    const SnFieldEntry* size = table->getEntry(table->getFieldIndex("size"));
    ASSERT_TRUE(size);
    EXPECT_EQ(size->defId, 2);
    EXPECT_EQ(size->inId, 4);
    EXPECT_EQ(size->outId, 2);
    EXPECT_EQ(size->dynId, 0);
    EXPECT_EQ(size->bifsByte1, 12);  // quantisation
    EXPECT_EQ(size->bifsByte3, 12);  // animation
    EXPECT_EQ(size->minimum, 0.0f);
    EXPECT_EQ(size->maximum, FLT_MAX);
    const SnFieldEntry* children = table->getEntry(table->getFieldIndex("children"));
    EXPECT_EQ(children->bifsCoding, 0);  // node data type
    EXPECT_EQ(table->getIndexOf(BifsBounds::def, 0), table->getFieldIndex("children"));
    const SnFieldEntry* wrap = table->getEntry(table->getFieldIndex("wrap"));
    EXPECT_EQ(wrap->dynId, -1);
    EXPECT_EQ(wrap->bifsByte3, -1);  // not animatable

    // Fields past the coded ones carry nothing and do not count among the coded fields.
    Ref<SnNode> shape = Make(&SnShape::info);
    SnFieldData* shapeTable = shape->getFieldData();
    const SnFieldEntry* metadata = shapeTable->getEntry(shapeTable->getFieldIndex("metadata"));
    ASSERT_TRUE(metadata);
    EXPECT_EQ(metadata->defId, -1);
    EXPECT_EQ(metadata->inId, -1);
    EXPECT_EQ(shapeTable->bounds.counts[BifsBounds::all], 2);
    EXPECT_EQ(shapeTable->bounds.widths[BifsBounds::def], 1);

    // A class outside the MPEG-4 node set keeps the table without data.
    Ref<SnNode> lines = Make(&SnLineProperties::info);
    EXPECT_EQ(lines->GetNodeCode(), -1);
    EXPECT_EQ(FindBifsClass("SnLineProperties"), nullptr);
    for (int i = 0; i < lines->getFieldData()->getNumFields(); ++i)
        EXPECT_EQ(lines->getFieldData()->getEntry(i)->defId, -1);
}

// Layout and Form hold their fields and otherwise are Groups; no world file names them.
TEST(LayoutAndForm, KeepTheirFieldsAndAreNotInTheFactory)
{
    Ref<SnNode> node = Make(&SnLayout::info);
    auto* layout = static_cast<SnLayout*>(node.get());
    ASSERT_EQ(layout->justify.getNum(), 1);
    EXPECT_STREQ(layout->justify[0].getString(), "BEGIN");
    EXPECT_EQ(layout->size.getValue().x, -2.0f);
    EXPECT_EQ(layout->size.getValue().y, 0.0f);
    EXPECT_TRUE(layout->IsA(SnGroup::info));
    EXPECT_EQ(layout->getFieldData()->getFieldIndex("bboxSize"), -1);
    Ref<SnNode> form = Make(&SnForm::info);
    EXPECT_EQ(form->getFieldData()->getNumFields(), 7);
    EXPECT_EQ(form->getFieldData()->getFieldIndex("metadata"), -1);
}
