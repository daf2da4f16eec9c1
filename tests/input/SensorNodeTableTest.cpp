// The field tables of the sensor nodes, created through the node factory by type name (or
// through their class record when no name creates them).

#include <gtest/gtest.h>

#include "input/SnCylinderSensor.h"
#include "input/SnDiscSensor.h"
#include "input/SnLoadSensor.h"
#include "input/SnPlaneSensor.h"
#include "input/SnProximitySensor.h"
#include "input/SnSphereSensor.h"
#include "input/SnTimeSensor.h"
#include "input/SnTouchSensor.h"
#include "input/SnTriggerSensor.h"
#include "input/SnVisibilitySensor.h"
#include "scenegraph/SnDB.h"
#include "support/NodeTableCheck.h"

using namespace nodetable;

namespace {

// Compares the field table of each sensor class with rows written out by hand, giving a field's
// name, type, kind letter, a number and its default as text. Rows that several classes share are
// constants, and the two touch sensor tables grow from a common start. The first test pairs each
// table with a class record and, where there is one, a type name, and passes it to check(). The
// second lists which type names the factories know and which class records carry a factory of
// their own.
class SensorNodeTableTest : public FactoriesTest { };

// Shared by every table below except LoadSensor's, so editing this row changes what all those
// classes are expected to declare. The same holds for isActive.
const Row enabled = {"enabled", "SFBool", E, 0, "TRUE"};
const Row isActive = {"isActive", "SFBool", O, 0, "FALSE"};
// Used by the sensors that turn a drag into a value: plane, sphere, cylinder and disc, with the 2D
// plane sensor.
const Row autoOffset = {"autoOffset", "SFBool", E, 0, "TRUE"};
// TriggerSensor writes its own description row, because its number is 0 where this one has 2.
const Row description = {"description", "SFString", E, 2, ""};
const Row metadata = {"metadata", "SFNode", E, 0, "NULL"};
// Differs from the row above only in its number, 2 instead of 0. SnSensor and TimeSensor use the
// one with 0, so swapping the two constants would change the expectation. TriggerSensor and
// LoadSensor have no metadata row at all.
const Row metadataX3D = {"metadata", "SFNode", E, 2, "NULL"};
// Axis and angle, for the sphere and cylinder sensors. DiscSensor has a field of the same name
// that is a single SFFloat, so it spells out its own row.
const Row rotationOut = {"rotation", "SFRotation", O, 0, "0 0 1 0"};
// Only for the sensors with a 3D track point; PlaneSensor2D and DiscSensor declare an SFVec2f
// under the same name.
const Row trackPoint3 = {"trackPoint", "SFVec3f", O, 0, "0 0 0"};

}  // namespace

TEST_F(SensorNodeTableTest, EveryClassHasItsTableInOrderWithItsDefaults)
{
    // The seven rows both touch sensors begin with. This list is not checked itself, only the two
    // copies made from it.
    const std::vector<Row> touch = {enabled,
                                    {"hitNormal", "SFVec3f", O, 0, "0 0 0"},
                                    {"hitPoint", "SFVec3f", O, 0, "0 0 0"},
                                    {"hitTexCoord", "SFVec2f", O, 0, "0 0"},
                                    isActive,
                                    {"isOver", "SFBool", O, 0, "FALSE"},
                                    {"touchTime", "SFTime", O, 0, "0"}};
    // Copies, so that appending to one table leaves the other and the common start alone.
    std::vector<Row> touch1 = touch, touch2 = touch;
    // TouchSensor ends up with 7 + 2 = 9 rows.
    touch1.insert(touch1.end(), {description, metadataX3D});
    // TouchSensor2 gets 7 + 5 = 12 rows. Its three extra fields come before description and
    // metadata, so it is not simply the TouchSensor table with rows added at the end.
    touch2.insert(touch2.end(),
                  {{"doubleClickTime", "SFTime", O, 0, "0"},
                   {"want2ndTouchTime", "SFBool", E, 0, "FALSE"},
                   {"touchTimeRMB", "SFTime", O, 0, "-1"},
                   description,
                   metadataX3D});
    // The position of a row counts as well as its content, so a new field belongs here at the
    // place where the class declares it. Similar classes do not share all defaults: maxPosition is
    // -1 -1 in PlaneSensor but 0 0 in PlaneSensor2D, and enterTime is 0 in ProximitySensor but -1
    // in ProximitySensor2D. The set_trigger and set_isActive rows have a null default, which is
    // not the same as the empty text of description.
    const Case cases[] = {
        {nullptr, &SnSensor::info, {enabled, isActive, metadata}},
        {"TimeSensor",
         &SnTimeSensor::info,
         {{"cycleInterval", "SFTime", E, 0, "1"},
          enabled,
          {"loop", "SFBool", E, 0, "FALSE"},
          {"startTime", "SFTime", E, 0, "0"},
          {"stopTime", "SFTime", E, 0, "0"},
          {"cycleTime", "SFTime", O, 0, "-1"},
          {"fraction", "SFFloat", O, 0, "0"},
          isActive,
          {"time", "SFTime", O, 0, "-1"},
          metadata}},
        {"TriggerSensor",
         &SnTriggerSensor::info,
         {{"description", "SFString", E, 0, ""},
          enabled,
          isActive,
          {"set_trigger", "SFBool", H, 0, nullptr},
          {"set_isActive", "SFBool", H, 0, nullptr},
          {"triggerTime", "SFTime", O, 0, "-1"}}},
        {"LoadSensor",
         &SnLoadSensor::info,
         {{"timeOut", "SFTime", E, 0, "-1"},
          {"watchList", "MFNode", E, 0, "[]"},
          {"isLoaded", "SFBool", O, 0, "FALSE"},
          {"loadTime", "SFTime", O, 0, "-1"},
          {"progress", "SFFloat", O, 0, "0"}}},
        {"TouchSensor", &SnTouchSensor::info, touch1},
        {"TouchSensor2", &SnTouchSensor2::info, touch2},
        {"PlaneSensor",
         &SnPlaneSensor::info,
         {autoOffset,
          enabled,
          {"maxPosition", "SFVec2f", E, 0, "-1 -1"},
          {"minPosition", "SFVec2f", E, 0, "0 0"},
          {"offset", "SFVec3f", E, 0, "0 0 0"},
          isActive,
          trackPoint3,
          {"translation", "SFVec3f", O, 0, "0 0 0"},
          description,
          metadataX3D}},
        {"PlaneSensor2D",
         &SnPlaneSensor2D::info,
         {autoOffset,
          enabled,
          {"maxPosition", "SFVec2f", E, 0, "0 0"},
          {"minPosition", "SFVec2f", E, 0, "0 0"},
          {"offset", "SFVec2f", E, 0, "0 0"},
          isActive,
          {"trackPoint", "SFVec2f", O, 0, "0 0"},
          {"translation", "SFVec2f", O, 0, "0 0"},
          metadataX3D}},
        {"SphereSensor",
         &SnSphereSensor::info,
         {autoOffset,
          enabled,
          {"offset", "SFRotation", E, 0, "0 1 0 0"},
          isActive,
          rotationOut,
          trackPoint3,
          description,
          metadataX3D}},
        {"CylinderSensor",
         &SnCylinderSensor::info,
         {autoOffset,
          {"diskAngle", "SFFloat", E, 0, "0.262"},
          enabled,
          {"maxAngle", "SFFloat", E, 0, "-1"},
          {"minAngle", "SFFloat", E, 0, "0"},
          {"offset", "SFFloat", E, 0, "0"},
          isActive,
          rotationOut,
          trackPoint3,
          description,
          metadataX3D}},
        {nullptr,
         &SnDiscSensor::info,
         {autoOffset,
          enabled,
          {"maxAngle", "SFFloat", E, 0, "-1"},
          {"minAngle", "SFFloat", E, 0, "0"},
          {"offset", "SFFloat", E, 0, "0"},
          isActive,
          {"rotation", "SFFloat", O, 0, "0"},
          {"trackPoint", "SFVec2f", O, 0, "0 0"},
          metadataX3D}},
        {"ProximitySensor",
         &SnProximitySensor::info,
         {{"center", "SFVec3f", E, 0, "0 0 0"},
          {"size", "SFVec3f", E, 0, "0 0 0"},
          enabled,
          isActive,
          {"position", "SFVec3f", O, 0, "0 0 0"},
          {"orientation", "SFRotation", O, 0, "0 0 1 0"},
          {"enterTime", "SFTime", O, 0, "0"},
          {"exitTime", "SFTime", O, 0, "0"},
          {"centerOfRotation", "SFVec3f", O, 2, "0 0 0"},
          metadataX3D}},
        {nullptr,
         &SnProximitySensor2D::info,
         {{"center", "SFVec2f", E, 0, "0 0"},
          {"size", "SFVec2f", E, 0, "0 0"},
          enabled,
          isActive,
          {"position", "SFVec2f", O, 0, "0 0"},
          {"orientation", "SFFloat", O, 0, "0"},
          {"enterTime", "SFTime", O, 0, "-1"},
          {"exitTime", "SFTime", O, 0, "-1"},
          metadataX3D}},
        {"VisibilitySensor",
         &SnVisibilitySensor::info,
         {{"center", "SFVec3f", E, 0, "0 0 0"},
          enabled,
          {"size", "SFVec3f", E, 0, "0 0 0"},
          {"enterTime", "SFTime", O, 0, "0"},
          {"exitTime", "SFTime", O, 0, "0"},
          isActive,
          metadataX3D,
          {"visibilityLimit", "SFFloat", E, 0, "0"}}},
    };
    // All cases go through the same factory, including the three whose name is null: SnSensor,
    // SnDiscSensor and SnProximitySensor2D.
    for (const Case& c : cases)
        check(SnDB::OrvaneNodeFactory, c);
}

TEST_F(SensorNodeTableTest, NamesByFactoryAndAbstractBases)
{
    // The names fall into three groups: the seven sensor types of VRML97 are true in both columns,
    // four additional types only in the second, and the last four in neither. DiscSensor and
    // ProximitySensor2D are in the last group, which is why their tables above have no type name.
    // A sensor that gains or loses a creatable name needs its row changed here.
    checkFactoryNames({
        {"TimeSensor", true, true},
        {"TouchSensor", true, true},
        {"PlaneSensor", true, true},
        {"SphereSensor", true, true},
        {"CylinderSensor", true, true},
        {"ProximitySensor", true, true},
        {"VisibilitySensor", true, true},
        {"TouchSensor2", false, true},
        {"PlaneSensor2D", false, true},
        {"TriggerSensor", false, true},
        {"LoadSensor", false, true},
        {"Sensor", false, false},
        {"GeometrySensor", false, false},
        {"DiscSensor", false, false},
        {"ProximitySensor2D", false, false},
    });
    // The two base classes differ although neither name can be created: the SnGeometrySensor
    // record has no factory, so it has no table case above, while SnSensor has one and can be
    // checked through its record.
    EXPECT_EQ(SnGeometrySensor::info.factory, nullptr);
    EXPECT_NE(SnSensor::info.factory, nullptr);
}
