// The MPEG-4 coding data that node classes take from the one coding table: node codes, the DEF,
// IN, OUT and DYN counts, per-field numbers and categories, and the fields left uncoded.

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <iterator>
#include <string>

#include "io/GioTraversal.h"
#include "nodes/animation/SnSequencerNode.h"
#include "nodes/grouping/SnGroup.h"
#include "nodes/layers/SnBitmap.h"
#include "nodes/layers/SnCircle.h"
#include "nodes/layers/SnCurve2D.h"
#include "nodes/layers/SnLayer2D.h"
#include "nodes/layers/SnLayer3D.h"
#include "nodes/layers/SnLayout.h"
#include "nodes/layers/SnMaterial2D.h"
#include "nodes/layers/SnMaterialKey.h"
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
#include "scenegraph/SnNodeFactory.h"
#include "support/NodeTableCheck.h"

namespace {

// Makes a fresh node through the class record instead of a constructor call, so a class with no
// header included here can be made too. The cast gives null when the created object is not an
// SnNode, so callers assert the result before they use it.
Ref<SnNode> Make(const TypeInfo* record)
{
    return Ref<SnNode>(dynamic_cast<SnNode*>(TypeId(record).New()));
}

}  // namespace

// Checks in two directions: the node code and four counts against fixed numbers, then each number
// of each map back to the field entry that holds it. The second part catches a table whose counts
// are right but whose numbers are swapped or shifted.
TEST(BifsCoding, ClassesTakeTheirCodesAndCounts)
{
    // One expected row per class: the node code, then how many fields have a number in the def,
    // in, out and dyn maps. The counts differ where a field takes part in some maps only:
    // SnExtrusion has 10 def numbers, 4 in numbers and none in the other two.
    struct Case {
        // Points straight at the class's static record, so a misspelt class fails to compile. The
        // longer list further down uses names and has to look them up at run time.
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
    // A missing node or table ends the whole test, because the lines after it would dereference
    // null. A wrong number is only recorded, so one run can report mismatches for several classes.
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
                // Two steps: getIndexOf turns a map and a coding number into a position in the
                // field table, and getEntry fetches the entry there. For SnLayout, in number 4
                // leads to the entry of "size".
                SnFieldEntry* e = table->getEntry(table->getIndexOf(map, id));
                ASSERT_TRUE(e) << c.record->name << " map " << map << " id " << id;
                // The order has to match the map numbers 0 to 3, that is def, in, out, dyn,
                // because ids is indexed with the same map value as the counts. Reordering it
                // would compare, say, an in number with an out number.
                const int16_t ids[4] = {e->defId, e->inId, e->outId, e->dynId};
                EXPECT_EQ(ids[map], id) << c.record->name << " " << e->name.getString();
            }
    }
}

// Looks closely at single entries: one field with numbers in all four maps, one that holds nodes,
// one that cannot be animated and one that is not coded at all.
TEST(BifsCoding, FieldsCarryTheirCategoriesAndBounds)
{
    Ref<SnNode> layout = Make(&SnLayout::info);
    SnFieldData* table = layout->getFieldData();
    const SnFieldEntry* size = table->getEntry(table->getFieldIndex("size"));
    ASSERT_TRUE(size);
    // The same field has a different number in each map. SnLayout has 14 in numbers against 12 def
    // numbers, and the two extra ones come before size, so its def number 2 becomes in number 4.
    // Its dyn number is 0, the first of that map's three.
    EXPECT_EQ(size->defId, 2);
    EXPECT_EQ(size->inId, 4);
    EXPECT_EQ(size->outId, 2);
    EXPECT_EQ(size->dynId, 0);
    EXPECT_EQ(size->bifsByte1, 12);  // quantisation
    EXPECT_EQ(size->bifsByte3, 12);  // animation
    EXPECT_EQ(size->minimum, 0.0f);
    // FLT_MAX stands for no upper limit. A field without any limits has -FLT_MAX as its minimum,
    // while size may not go below zero.
    EXPECT_EQ(size->maximum, FLT_MAX);
    const SnFieldEntry* children = table->getEntry(table->getFieldIndex("children"));
    EXPECT_EQ(children->bifsCoding, 0);  // node data type
    // A def number and a table index are different things: the index counts the table's entries,
    // the number only the fields coded in that map. They have to be converted through getIndexOf,
    // even where they happen to agree.
    EXPECT_EQ(table->getIndexOf(BifsBounds::def, 0), table->getFieldIndex("children"));
    const SnFieldEntry* wrap = table->getEntry(table->getFieldIndex("wrap"));
    // -1 means the field has no number in that map. A field without a dyn number has no animation
    // category either, so the two checks belong together.
    EXPECT_EQ(wrap->dynId, -1);
    EXPECT_EQ(wrap->bifsByte3, -1);  // not animatable

    // Fields past the coded ones carry nothing and do not count among the coded fields.
    Ref<SnNode> shape = Make(&SnShape::info);
    SnFieldData* shapeTable = shape->getFieldData();
    const SnFieldEntry* metadata = shapeTable->getEntry(shapeTable->getFieldIndex("metadata"));
    ASSERT_TRUE(metadata);
    EXPECT_EQ(metadata->defId, -1);
    EXPECT_EQ(metadata->inId, -1);
    // The table does hold metadata, as the lookup above shows, yet the count of coded fields stays
    // at 2. Code that walks the whole table must therefore not use this count as its length.
    EXPECT_EQ(shapeTable->bounds.counts[BifsBounds::all], 2);
    // The width follows from the count: two def numbers, 0 and 1, fit in one bit. Had metadata
    // been counted, the third number would need two bits and the coded stream would no longer line
    // up.
    EXPECT_EQ(shapeTable->bounds.widths[BifsBounds::def], 1);

    // A class outside the MPEG-4 node set keeps the table without data.
    Ref<SnNode> lines = Make(&SnLineProperties::info);
    EXPECT_EQ(lines->GetNodeCode(), -1);
    // The coding table is searched by the class's type name, prefix included, and null is the
    // answer for a class it does not list. The node code of -1 above is the same fact seen from
    // the node.
    EXPECT_EQ(FindBifsClass("SnLineProperties"), nullptr);
    for (int i = 0; i < lines->getFieldData()->getNumFields(); ++i)
        EXPECT_EQ(lines->getFieldData()->getEntry(i)->defId, -1);
}

// Layout and Form hold their fields and otherwise are Groups; no world file names them.
TEST(LayoutAndForm, KeepTheirFieldsAndAreNotInTheFactory)
{
    Ref<SnNode> node = Make(&SnLayout::info);
    // Make was given this class's own record, so the cast needs no run-time check. The pointer
    // owns nothing; node keeps the object alive until the end of the test.
    auto* layout = static_cast<SnLayout*>(node.get());
    // Asserted rather than expected, because the next line reads element 0.
    ASSERT_EQ(layout->justify.getNum(), 1);
    EXPECT_STREQ(layout->justify[0].getString(), "BEGIN");
    EXPECT_EQ(layout->size.getValue().x, -2.0f);
    EXPECT_EQ(layout->size.getValue().y, 0.0f);
    EXPECT_TRUE(layout->IsA(SnGroup::info));
    // The field lookup answers -1 for a name the class does not have. Being a Group by type does
    // not bring a bboxSize field with it here.
    EXPECT_EQ(layout->getFieldData()->getFieldIndex("bboxSize"), -1);
    Ref<SnNode> form = Make(&SnForm::info);
    // The seven agree with the counts tested above for SnForm: five fields with a def number plus
    // two that only take input, which makes the seven in numbers. That leaves no place for
    // metadata.
    EXPECT_EQ(form->getFieldData()->getNumFields(), 7);
    EXPECT_EQ(form->getFieldData()->getFieldIndex("metadata"), -1);
}

namespace {

// Walks the linked list of class records from its root and compares whole names, case and the Sn
// prefix included. The tests can so cover classes whose headers are not included. The search is
// linear.
const TypeInfo* RecordNamed(const char* name)
{
    for (const TypeInfo* t = TypeInfo::root; t; t = t->next)
        if (std::strcmp(t->name, name) == 0)
            return t;
    // No record has this name, which is how a misspelt or unregistered class shows up in the
    // tables below.
    return nullptr;
}

// One field's coding data as the node coding tables give it.
struct FieldCase {
    // The class name as its record spells it, prefix included, since RecordNamed looks for an
    // exact match.
    const char* type;
    const char* field;
    // In the first four, -1 means no number in that map. The markers for "none" differ after that:
    // quantisation uses 0, while animation and nodeType use -1. For nodeType 0 is a real value,
    // the one carried by the children of SnLayout.
    int def, in, out, dyn, quantisation, animation, nodeType;
    // Fields without limits are listed as -FLT_MAX to FLT_MAX, not as zeros, because 0 is a real
    // bound for many fields.
    float minimum, maximum;
};

// Takes a half-open range so that arrays of any length can share it. A failed assertion returns
// from this helper only: the remaining rows are skipped, but the calling test goes on with its own
// checks after the call.
void ExpectFields(const FieldCase* begin, const FieldCase* end)
{
    for (const FieldCase* c = begin; c != end; ++c) {
        // The label, such as "SnFog.set_bind", goes into each message, since the line number of a
        // failure is the same for every row.
        const std::string where = std::string(c->type) + "." + c->field;
        Ref<SnNode> node = Make(RecordNamed(c->type));
        ASSERT_TRUE(node) << where;
        SnFieldData* table = node->getFieldData();
        const SnFieldEntry* e = table->getEntry(table->getFieldIndex(c->field));
        ASSERT_TRUE(e) << where;
        EXPECT_EQ(e->defId, c->def) << where;
        EXPECT_EQ(e->inId, c->in) << where;
        EXPECT_EQ(e->outId, c->out) << where;
        EXPECT_EQ(e->dynId, c->dyn) << where;
        EXPECT_EQ(e->bifsByte1, c->quantisation) << where;
        EXPECT_EQ(e->bifsByte3, c->animation) << where;
        EXPECT_EQ(e->bifsCoding, c->nodeType) << where;
        // Both bounds are compared exactly, so a row needs the very float the table holds.
        // Full-turn limits are not interchangeable: creaseAngle ends at 6.2831855f in
        // SnIndexedFaceSet but at 6.28319f in SnExtrusion.
        EXPECT_EQ(e->minimum, c->minimum) << where;
        EXPECT_EQ(e->maximum, c->maximum) << where;
    }
}

}  // namespace

// Codes and counts of the bindable, sensor, animation, media, grouping and geometry classes,
// as the node coding tables give them.
TEST(BifsCoding, EveryCodedClassTakesItsCodeAndCounts)
{
    // Same columns as in the first test, but with the class given by name. The five humanoid
    // classes have code -1 and still have counts, so a missing node code does not mean that a
    // class has no field numbers.
    struct Case {
        const char* type;
        int code, def, in, out, dyn;
    } cases[] = {
        {"SnViewpoint", 96, 5, 5, 6, 3},
        {"SnNavigationInfo", 61, 5, 6, 6, 0},
        {"SnBackground", 10, 10, 11, 11, 4},
        {"SnBackground2D", 11, 2, 3, 3, 1},
        {"SnFog", 42, 3, 4, 4, 2},
        {"SnTimeSensor", 91, 5, 5, 9, 0},
        {"SnTouchSensor", 92, 1, 1, 7, 0},
        {"SnPlaneSensor", 67, 5, 5, 8, 0},
        {"SnPlaneSensor2D", 68, 5, 5, 8, 0},
        {"SnSphereSensor", 84, 3, 3, 6, 0},
        {"SnCylinderSensor", 29, 6, 6, 9, 0},
        {"SnDiscSensor", 31, 5, 5, 8, 0},
        {"SnProximitySensor", 75, 3, 3, 8, 0},
        {"SnProximitySensor2D", 74, 3, 3, 8, 0},
        {"SnVisibilitySensor", 97, 3, 3, 6, 0},
        {"SnScalarInterpolator", 78, 2, 3, 3, 0},
        {"SnColorInterpolator", 18, 2, 3, 3, 0},
        {"SnPositionInterpolator", 72, 2, 3, 3, 0},
        {"SnPositionInterpolator2D", 73, 2, 3, 3, 0},
        {"SnOrientationInterpolator", 65, 2, 3, 3, 0},
        {"SnCoordinateInterpolator", 25, 2, 3, 3, 0},
        {"SnCoordinateInterpolator2D", 26, 2, 3, 3, 0},
        {"SnNormalInterpolator", 63, 2, 3, 3, 0},
        {"SnBooleanFilter", 301, 0, 1, 3, 0},
        {"SnBooleanToggle", 302, 1, 2, 1, 0},
        {"SnBooleanTrigger", 303, 0, 1, 1, 0},
        {"SnIntegerTrigger", 304, 1, 2, 2, 0},
        {"SnTimeTrigger", 305, 0, 1, 1, 0},
        {"SnBooleanSequencer", 307, 2, 5, 3, 0},
        {"SnIntegerSequencer", 308, 2, 5, 3, 0},
        {"SnNodeSequencer", 309, 2, 5, 3, 0},
        {"SnAudioClip", 4, 6, 6, 8, 1},
        {"SnSound", 81, 10, 9, 9, 6},
        {"SnSound2", 329, 19, 18, 18, 8},
        {"SnMovieTexture", 60, 7, 5, 7, 1},
        {"SnImageTexture", 46, 3, 1, 1, 0},
        {"SnPixelTexture", 66, 3, 1, 1, 0},
        {"SnTextureTransform", 90, 4, 4, 4, 4},
        {"SnCompositeTexture2D", 19, 5, 7, 5, 0},
        {"SnCompositeTexture3D", 20, 7, 9, 7, 0},
        {"SnElevationGrid", 32, 13, 4, 3, 1},
        {"SnTriangleSet", 325, 9, 5, 5, 0},
        {"SnTriangleStripSet", 323, 9, 5, 5, 0},
        {"SnTriangleFanSet", 324, 9, 5, 5, 0},
        {"SnIndexedTriangleSet", 327, 11, 7, 6, 0},
        {"SnIndexedTriangleStripSet", 328, 11, 7, 6, 0},
        {"SnIndexedTriangleFanSet", 326, 11, 7, 6, 0},
        {"SnFontStyle", 43, 9, 0, 0, 0},
        {"SnText", 88, 4, 4, 4, 2},
        {"SnDirectionalLight", 30, 5, 5, 5, 4},
        {"SnPointLight", 69, 7, 7, 7, 6},
        {"SnSpotLight", 85, 10, 10, 10, 9},
        {"SnAnchor", 0, 4, 6, 4, 0},
        {"SnBillboard", 12, 2, 4, 2, 0},
        {"SnCollision", 16, 3, 4, 3, 0},
        {"SnOrderedGroup", 64, 2, 4, 2, 0},
        {"SnSwitch", 86, 2, 2, 2, 0},
        {"SnLOD", 52, 3, 1, 1, 0},
        {"SnTemporalTransform", 112, 10, 12, 11, 2},
        {"SnTemporalGroup", 113, 5, 4, 4, 0},
        {"SnHumanoid", -1, 19, 19, 15, 4},
        {"SnJoint", -1, 13, 15, 13, 5},
        {"SnSegment", -1, 9, 9, 7, 0},
        {"SnSite", -1, 7, 9, 7, 0},
        {"SnDisplacer", -1, 3, 3, 3, 0},
        {"SnColor", 17, 1, 1, 1, 1},
        {"SnCoordinate", 23, 1, 1, 1, 1},
        {"SnNormal", 62, 1, 1, 1, 1},
        {"SnTextureCoordinate", 89, 1, 1, 1, 1},
        {"SnBox", 14, 1, 0, 0, 0},
        {"SnCone", 22, 4, 0, 0, 0},
        {"SnCylinder", 28, 5, 0, 0, 0},
        {"SnSphere", 83, 1, 0, 0, 0},
        {"SnIndexedLineSet", 49, 5, 4, 2, 0},
        {"SnPointSet", 70, 2, 2, 2, 0},
        {"SnWorldInfo", 99, 2, 0, 0, 0},
        {"SnTransform", 93, 6, 8, 6, 5},
        {"SnCoordinate2D", 24, 1, 1, 1, 1},
        {"SnIndexedFaceSet2D", 48, 8, 6, 3, 0},
        {"SnIndexedLineSet2D", 50, 5, 4, 2, 0},
        {"SnPointSet2D", 71, 2, 2, 2, 0},
    };
    // The columns can be read together. SnTimeSensor has 5 def, 5 in and 9 out numbers, so four of
    // its fields only send output, and "time" with out number 8 is the last of them.
    for (const Case& c : cases) {
        const TypeInfo* record = RecordNamed(c.type);
        ASSERT_TRUE(record) << c.type;
        Ref<SnNode> node = Make(record);
        ASSERT_TRUE(node) << c.type;
        SnFieldData* table = node->getFieldData();
        // For the humanoid rows this expects -1 while the counts below are still compared, so the
        // two must stay independent.
        EXPECT_EQ(node->GetNodeCode(), c.code) << c.type;
        EXPECT_EQ(table->bounds.counts[BifsBounds::def], c.def) << c.type;
        EXPECT_EQ(table->bounds.counts[BifsBounds::in], c.in) << c.type;
        EXPECT_EQ(table->bounds.counts[BifsBounds::out], c.out) << c.type;
        EXPECT_EQ(table->bounds.counts[BifsBounds::dyn], c.dyn) << c.type;
    }
}

// A few fields per class against the tables: numbers, categories, bounds and node data types.
TEST(BifsCoding, FieldsOfTheBindableSensorAndMediaNodes)
{
    // The rows show how one-way fields shift the others. In SnViewpoint, set_bind has in number 0
    // and no other, which pushes fieldOfView from def 0 to in 1 and position from def 3 to in 4.
    // isBound has only an out number, 5, the last of the six out numbers.
    const FieldCase cases[] = {
        {"SnViewpoint", "set_bind", -1, 0, -1, -1, 0, -1, -1, -FLT_MAX, FLT_MAX},
        {"SnViewpoint", "fieldOfView", 0, 1, 0, 0, 6, 8, -1, 0, 3.1415927f},
        {"SnViewpoint", "position", 3, 4, 3, 2, 1, 1, -1, -FLT_MAX, FLT_MAX},
        {"SnViewpoint", "isBound", -1, -1, 5, -1, 0, -1, -1, -FLT_MAX, FLT_MAX},
        {"SnNavigationInfo", "visibilityLimit", 4, 5, 4, -1, 11, -1, -1, 0, FLT_MAX},
        {"SnBackground", "skyColor", 9, 10, 9, 3, 4, 4, -1, 0, 1},
        {"SnBackground", "topUrl", 7, 8, 7, -1, 0, -1, -1, -FLT_MAX, FLT_MAX},
        {"SnFog", "visibilityRange", 2, 2, 2, 1, 11, 7, -1, 0, FLT_MAX},
        {"SnFog", "set_bind", -1, 3, -1, -1, 0, -1, -1, -FLT_MAX, FLT_MAX},
        {"SnTouchSensor", "touchTime", -1, -1, 6, -1, 0, -1, -1, -FLT_MAX, FLT_MAX},
        {"SnPlaneSensor", "offset", 4, 4, 4, -1, 1, -1, -1, -FLT_MAX, FLT_MAX},
        {"SnPlaneSensor2D", "offset", 4, 4, 4, -1, 12, -1, -1, -FLT_MAX, FLT_MAX},
        {"SnCylinderSensor", "diskAngle", 1, 1, 1, -1, 6, -1, -1, 0, 6.28319f},
        {"SnCylinderSensor", "trackPoint", -1, -1, 8, -1, 0, -1, -1, -FLT_MAX, FLT_MAX},
        {"SnDiscSensor", "minAngle", 3, 3, 3, -1, 6, -1, -1, -6.28319f, 6.28319f},
        {"SnProximitySensor", "exitTime", -1, -1, 7, -1, 0, -1, -1, -FLT_MAX, FLT_MAX},
        {"SnVisibilitySensor", "size", 2, 2, 2, -1, 11, -1, -1, 0, FLT_MAX},
        {"SnTimeSensor", "time", -1, -1, 8, -1, 0, -1, -1, -FLT_MAX, FLT_MAX},
        {"SnColorInterpolator", "key", 0, 1, 0, -1, 8, -1, -1, 0, 1},
        {"SnColorInterpolator", "keyValue", 1, 2, 1, -1, 4, -1, -1, 0, 1},
        {"SnOrientationInterpolator", "value", -1, -1, 2, -1, 0, -1, -1, -FLT_MAX, FLT_MAX},
        {"SnBooleanToggle", "toggle", 0, 1, 0, -1, 0, -1, -1, -FLT_MAX, FLT_MAX},
        {"SnNodeSequencer", "keyValue", 1, 4, 1, -1, 0, -1, 37, -FLT_MAX, FLT_MAX},
        {"SnAudioClip", "pitch", 2, 2, 2, 0, 0, 7, -1, 0, FLT_MAX},
        {"SnAudioClip", "isActive", -1, -1, 7, -1, 0, -1, -1, -FLT_MAX, FLT_MAX},
        {"SnSound", "source", 8, 8, 8, -1, 0, -1, 3, -FLT_MAX, FLT_MAX},
        {"SnSound", "spatialize", 9, -1, -1, -1, 0, -1, -1, -FLT_MAX, FLT_MAX},
        {"SnSound2", "updateVelocity", 10, 9, 9, -1, 0, -1, -1, -FLT_MAX, FLT_MAX},
        {"SnSound2", "outsideConeAngle", 13, 12, 12, 7, 11, 7, -1, 0, FLT_MAX},
        {"SnMovieTexture", "repeatT", 6, -1, -1, -1, 0, -1, -1, -FLT_MAX, FLT_MAX},
        {"SnMovieTexture", "duration", -1, -1, 5, -1, 0, -1, -1, -FLT_MAX, FLT_MAX},
        {"SnTextureTransform", "scale", 2, 2, 2, 2, 7, 12, -1, -FLT_MAX, FLT_MAX},
        {"SnElevationGrid", "height", 3, -1, -1, 0, 11, 7, -1, -FLT_MAX, FLT_MAX},
        {"SnElevationGrid", "zSpacing", 12, -1, -1, -1, 11, -1, -1, 0, FLT_MAX},
        {"SnIndexedTriangleSet", "metadata", 5, 6, 5, -1, 0, -1, 38, -FLT_MAX, FLT_MAX},
        {"SnIndexedTriangleSet", "index", 8, -1, -1, -1, 14, -1, -1, -1, 2147483648.0f},
        {"SnTriangleFanSet", "fanCount", 8, 4, 4, -1, 14, -1, -1, -1, 2147483648.0f},
        {"SnText", "fontStyle", 2, 2, 2, -1, 0, -1, 20, -FLT_MAX, FLT_MAX},
        {"SnSpotLight", "radius", 9, 9, 9, 8, 11, 7, -1, 0, FLT_MAX},
        {"SnSpotLight", "on", 8, 8, 8, -1, 0, -1, -1, -FLT_MAX, FLT_MAX},
        {"SnCollision", "collideTime", -1, -1, 2, -1, 0, -1, -1, -FLT_MAX, FLT_MAX},
        {"SnLOD", "range", 2, -1, -1, -1, 11, -1, -1, 0, FLT_MAX},
        {"SnTemporalTransform", "scalability", 6, 8, 6, 1, 0, 12, -1, -1, FLT_MAX},
        {"SnTemporalGroup", "costart", 2, -1, -1, -1, 0, -1, -1, -FLT_MAX, FLT_MAX},
        {"SnCompositeTexture3D", "viewpoint", 6, 8, 6, -1, 0, -1, 32, -FLT_MAX, FLT_MAX},
        {"SnHumanoid", "skin", 13, 13, 9, -1, 0, -1, 1, -FLT_MAX, FLT_MAX},
        {"SnJoint", "translation", 11, 11, 11, 4, 1, 1, -1, -FLT_MAX, FLT_MAX},
    };
    ExpectFields(std::begin(cases), std::end(cases));
    // Fields after the coded ones and classes derived for this system's own nodes carry none.
    Ref<SnNode> viewpoint = Make(RecordNamed("SnViewpoint"));
    SnFieldData* table = viewpoint->getFieldData();
    EXPECT_EQ(table->getEntry(table->getFieldIndex("centerOfRotation"))->defId, -1);
    // Counts each coded field once, however many maps it is in. SnViewpoint has five fields with a
    // def number, set_bind as input only and two that only send output, which makes 8; adding up
    // the map counts would give far more.
    EXPECT_EQ(table->bounds.counts[BifsBounds::all], 8);
    Ref<SnNode> touch2 = Make(RecordNamed("SnTouchSensor2"));
    ASSERT_TRUE(touch2);
    // The code 92 of SnTouchSensor must not be carried over to this class, or a coded scene would
    // name a different node from the one it holds.
    EXPECT_EQ(touch2->GetNodeCode(), -1);
}

// The shape, geometry, property, grouping, light, 2D and humanoid families against their tables.
TEST(BifsCoding, FieldsOfTheShapeGeometryGroupingAnd2DNodes)
{
    // Short for "no limit" so that the rows stay on one line; it must remain exactly FLT_MAX,
    // because the bounds are compared for equality.
    const float M = FLT_MAX;
    // Two to the power of 31. The bounds are floats, and the largest 32-bit integer, 2147483647,
    // has no exact float: it rounds up to this value.
    const float indexMax = 2147483648.0f;
    // Near-twins differ here on purpose. The index lists of SnIndexedFaceSet start at -1, those of
    // the 2D sets at 0. The set_skinNormal row of SnHumanoid has no number in any map and still
    // carries node data type 25, so the type is kept even for a field without numbers.
    const FieldCase cases[] = {
        {"SnAppearance", "textureTransform", 2, 2, 2, -1, 0, -1, 30, -M, M},
        {"SnMaterial", "shininess", 3, 3, 3, 3, 4, 8, -1, 0, 1},
        {"SnColor", "color", 0, 0, 0, 0, 4, 4, -1, 0, 1},
        {"SnTextureCoordinate", "point", 0, 0, 0, 0, 5, 2, -1, -M, M},
        {"SnNormal", "vector", 0, 0, 0, 0, 9, 9, -1, -M, M},
        {"SnBox", "size", 0, -1, -1, -1, 11, -1, -1, 0, M},
        {"SnCone", "bottom", 3, -1, -1, -1, 0, -1, -1, -M, M},
        {"SnCylinder", "top", 4, -1, -1, -1, 0, -1, -1, -M, M},
        {"SnIndexedFaceSet", "set_texCoordIndex", -1, 3, -1, -1, 0, -1, -1, -M, M},
        {"SnIndexedFaceSet", "texCoord", 3, 7, 3, -1, 0, -1, 28, -M, M},
        {"SnIndexedFaceSet", "creaseAngle", 9, -1, -1, -1, 6, -1, -1, 0, 6.2831855f},
        {"SnIndexedFaceSet", "normalIndex", 10, -1, -1, -1, 14, -1, -1, -1, indexMax},
        {"SnExtrusion", "set_spine", -1, 3, -1, -1, 0, -1, -1, -M, M},
        {"SnExtrusion", "creaseAngle", 3, -1, -1, -1, 6, -1, -1, 0, 6.28319f},
        {"SnExtrusion", "scale", 7, -1, -1, -1, 7, -1, -1, 0, M},
        {"SnIndexedLineSet", "coord", 1, 3, 1, -1, 0, -1, 10, -M, M},
        {"SnPointSet", "color", 0, 0, 0, -1, 0, -1, 9, -M, M},
        {"SnFontStyle", "spacing", 6, -1, -1, -1, 11, -1, -1, 0, M},
        {"SnText", "maxExtent", 3, 3, 3, 1, 11, 7, -1, 0, M},
        {"SnDirectionalLight", "direction", 2, 2, 2, 2, 9, 9, -1, -M, M},
        {"SnPointLight", "attenuation", 1, 1, 1, 1, 11, 1, -1, 0, M},
        {"SnGroup", "children", 0, 2, 0, -1, 0, -1, 1, -M, M},
        {"SnTransform", "children", 1, 3, 1, -1, 0, -1, 1, -M, M},
        {"SnTransform", "scale", 3, 5, 3, 2, 7, 11, -1, 0, M},
        {"SnAnchor", "url", 3, 5, 3, -1, 0, -1, -1, -M, M},
        {"SnBillboard", "axisOfRotation", 1, 3, 1, -1, 9, -1, -1, -M, M},
        {"SnSwitch", "whichChoice", 1, 1, 1, -1, 0, -1, -1, -M, M},
        {"SnOrderedGroup", "order", 1, 3, 1, -1, 3, -1, -1, 0, M},
        {"SnIndexedFaceSet2D", "coord", 1, 4, 1, -1, 0, -1, 11, -M, M},
        {"SnIndexedFaceSet2D", "texCoordIndex", 7, -1, -1, -1, 14, -1, -1, 0, indexMax},
        {"SnIndexedLineSet2D", "colorIndex", 2, -1, -1, -1, 14, -1, -1, 0, indexMax},
        {"SnCoordinate2D", "point", 0, 0, 0, 0, 2, 2, -1, -M, M},
        {"SnCurve2D", "type", 2, 2, 2, -1, 13, -1, -1, 0, 3},
        {"SnMaterial2D", "lineProps", 2, 2, 2, -1, 0, -1, 22, -M, M},
        {"SnHumanoid", "set_skinNormal", -1, -1, -1, -1, 0, -1, 25, -M, M},
        {"SnHumanoid", "skinNormal", 15, 15, 11, -1, 0, -1, 25, -M, M},
        {"SnSegment", "coord", 4, 2, 2, -1, 0, -1, 10, -M, M},
        {"SnJoint", "limitOrientation", 3, 3, 3, -1, 10, -1, -1, -M, M},
    };
    ExpectFields(std::begin(cases), std::end(cases));

    // The sequencers' abstract base builds a table of its own beside the concrete classes' ones.
    Ref<SnNode> sequencer = Make(RecordNamed("SnIntegerSequencer"));
    ASSERT_TRUE(sequencer);
    // Read from the class's static member, because an abstract base has no instance of its own to
    // ask through getFieldData. The concrete sequencer is made first, so that the base's table is
    // there to be read.
    const SnFieldData* base = SnSequencerNode::fieldData;
    ASSERT_TRUE(base);
    // If both classes shared one table, the checks below would be looking at the concrete class's
    // numbers instead of the base's.
    ASSERT_NE(base, sequencer->getFieldData());
    EXPECT_EQ(base->nodeCode, -1);
    // The concrete sequencers have 2, 5, 3 and 0. They add keyValue, which has a def, an in and an
    // out number, and one field that only sends output: 1+1, 4+1 and 1+2.
    const int counts[4] = {1, 4, 1, 0};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(base->bounds.counts[i], counts[i]) << i;
    const SnFieldEntry* key = base->getEntry(base->getFieldIndex("key"));
    ASSERT_TRUE(key);
    // key has the last of the base's four in numbers, so three input-only fields come before it.
    // The keyValue of a concrete sequencer then continues with 4.
    EXPECT_EQ(key->inId, 3);
    EXPECT_EQ(key->bifsByte1, 8);
    EXPECT_EQ(base->getIndexOf(BifsBounds::in, 3), base->getFieldIndex("key"));
}

// Every row of the coding table names a field of its class, so no row is silently dropped and no
// number shifts; every number leads back through the index maps to the entry that carries it.
TEST(BifsCoding, EveryRowNamesAFieldOfItsClass)
{
    // Walks the coding table itself instead of a list kept here, so a class added to that table is
    // checked without a change to this test.
    for (const SnBifsClass& c : BifsClasses()) {
        const TypeInfo* record = RecordNamed(c.typeName);
        ASSERT_TRUE(record) << c.typeName;  // every class of the coding tables is built
        // A record without a factory cannot make a node, so Make has nothing to offer for it.
        if (!record->factory)
            continue;  // an abstract base's own table (the sequencers' key), tested on its own
        Ref<SnNode> node = Make(record);
        ASSERT_TRUE(node) << c.typeName;
        SnFieldData* table = node->getFieldData();
        EXPECT_EQ(node->GetNodeCode(), c.nodeCode) << c.typeName;
        // A misspelt field name gives index -1 here. The message names class and field, which
        // points straight at the row to correct.
        for (const SnBifsField& f : c.fields)
            EXPECT_GE(table->getFieldIndex(f.name), 0) << c.typeName << "." << f.name;
        // Looser than the same loop in the first test: there each number below the count needs an
        // entry, while here gaps are allowed and only the entries that are found must agree.
        for (int map = 0; map < 4; ++map)
            for (int id = 0; id < table->bounds.counts[map]; ++id) {
                SnFieldEntry* e = table->getEntry(table->getIndexOf(map, id));
                if (!e)
                    continue;  // a count set beyond the numbers its fields use
                const int16_t ids[4] = {e->defId, e->inId, e->outId, e->dynId};
                EXPECT_EQ(ids[map], id) << c.typeName << " " << e->name.getString();
            }
    }
}

// MaterialKey: six exposed fields in coding order, read from text, written in the classic and
// MPEG-4 encodings (as a node of the MPEG-4 set), coded as node 110. No world file names it.
using MaterialKey = nodetable::FactoriesTest;

TEST_F(MaterialKey, ReadsWritesAndCodesItsFields)
{
    using namespace nodetable;
    checkFactoryNames({{"MaterialKey", false, false}});
    // The last column is the default as text. The write checks further down lean on it: isRGB is
    // left at TRUE and is therefore missing from the output.
    check(nullptr,
          {nullptr,
           &SnMaterialKey::info,
           {{"isKeyed", "SFBool", E, 0, "TRUE"},
            {"isRGB", "SFBool", E, 0, "TRUE"},
            {"keyColor", "SFColor", E, 0, "0 0 0"},
            {"lowThreshold", "SFFloat", E, 0, "0"},
            {"highThreshold", "SFFloat", E, 0, "0"},
            {"transparency", "SFFloat", E, 0, "0"}}});
    // Made from the class record, which works although no world file can name the node.
    Ref<SnNode> node = Make(&SnMaterialKey::info);
    ASSERT_TRUE(node);
    EXPECT_TRUE(node->IsA(SnAttribute::info));
    EXPECT_EQ(node->GetNodeCode(), 110);
    const SnFieldData* table = node->getFieldData();
    EXPECT_EQ(table->bounds.counts[BifsBounds::def], 6);
    // Two fewer than the def numbers, because the two SFBool fields cannot be animated. The others
    // close up: highThreshold is the fifth field, def number 4, and drops by two to dyn number 2.
    EXPECT_EQ(table->bounds.counts[BifsBounds::dyn], 4);
    const SnFieldEntry* high = table->getEntry(table->getFieldIndex("highThreshold"));
    ASSERT_TRUE(high);
    EXPECT_EQ(high->defId, 4);
    EXPECT_EQ(high->dynId, 2);
    // The same categories, 4 and 8, and the same upper bound of 1 as for the shininess of
    // SnMaterial.
    EXPECT_EQ(high->bifsByte1, 4);
    EXPECT_EQ(high->bifsByte3, 8);
    EXPECT_EQ(high->maximum, 1.0f);

    auto* key = static_cast<SnMaterialKey*>(node.get());
    // set parses text as a world file would hold it and reports whether that worked. Each value
    // set here differs from its default, since a field still at its default would not be written.
    // The fractions are exact in binary, so they can be compared without a tolerance.
    EXPECT_TRUE(key->isKeyed.set("FALSE"));
    EXPECT_TRUE(key->keyColor.set("0 1 0.5"));
    EXPECT_TRUE(key->lowThreshold.set("0.25"));
    EXPECT_TRUE(key->transparency.set("0.75"));
    EXPECT_FALSE(key->isKeyed.getValue());
    // The second of the three components. The values 0, 1 and 0.5 are all different, so a change
    // in their order would show.
    EXPECT_EQ(key->keyColor.getValue().y, 1.0f);
    EXPECT_EQ(key->lowThreshold.getValue(), 0.25f);

    GString classic;
    // The same node is written twice, once per format. Both calls are asserted, as a failed write
    // would leave no text worth searching.
    ASSERT_TRUE(GioTraversal::WriteString(node.get(), kFormatVrml, nullptr, classic));
    GString mpeg4;
    ASSERT_TRUE(GioTraversal::WriteString(node.get(), kFormatMpeg4, nullptr, mpeg4));
    // One set of expectations covers both encodings, so the field text has to be the same in each.
    // The string under test is printed with a failure, which shows the encoding concerned.
    for (const std::string& text :
         {std::string(classic.getString()), std::string(mpeg4.getString())}) {
        // The written name has no Sn prefix, unlike the type name used for the records.
        EXPECT_NE(text.find("MaterialKey {"), std::string::npos) << text;
        EXPECT_NE(text.find("isKeyed FALSE"), std::string::npos) << text;
        // Floats are written with seven decimals, so a change of number format in the writer makes
        // these three searches fail even if the values are right.
        EXPECT_NE(text.find("keyColor 0.0000000 1.0000000 0.5000000"), std::string::npos) << text;
        EXPECT_NE(text.find("lowThreshold 0.2500000"), std::string::npos) << text;
        EXPECT_NE(text.find("transparency 0.7500000"), std::string::npos) << text;
        EXPECT_EQ(text.find("isRGB"), std::string::npos) << text;  // default, not written
        // The class has a code in the MPEG-4 set, 110, so neither output may contain this remark.
        EXPECT_EQ(text.find("NOT an MPEG-4"), std::string::npos) << text;
    }
}
