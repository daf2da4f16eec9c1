// The field tables of the viewing nodes, created through the node factory by type name (or
// through their class record when no name creates them).

#include <gtest/gtest.h>

#include "scenegraph/SnDB.h"
#include "support/NodeTableCheck.h"
#include "view/SnBackground.h"
#include "view/SnBackground2D.h"
#include "view/SnCamera.h"
#include "view/SnFog.h"
#include "view/SnNavigationInfo.h"
#include "view/SnNavigator.h"
#include "view/SnViewVolume.h"
#include "view/SnWorldInfo.h"

using namespace nodetable;

namespace {

// Keeps the expected field tables as plain data and hands each one, together with the class record
// it belongs to, to the shared check. A second test lists type names with the factories that know
// them and makes sure that the abstract bases can't be created. The fixture adds nothing of its
// own to FactoriesTest. A change to a node's fields, their order or their defaults has to be
// repeated in the rows here, or the comparison fails.
class ViewNodeTableTest : public FactoriesTest { };

// Rows that several tables share word for word. The null default stands for no default value at
// all, unlike the empty string in the description rows, which is a default that prints as nothing.
const Row setBind = {"set_bind", "SFBool", H, 0, nullptr};
// ViewVolume doesn't use this row but spells out its own isBound, because its third entry differs.
const Row isBoundOut = {"isBound", "SFBool", O, 0, "FALSE"};
// Closes the tables of Viewpoint, ViewVolume, NavigationInfo, WorldInfo and Background.
// Background2D, the two fogs and Camera have no such row.
const Row metadataX3D = {"metadata", "SFNode", E, 2, "NULL"};

}  // namespace

TEST_F(ViewNodeTableTest, EveryClassHasItsTableInOrderWithItsDefaults)
{
    // Rows stand in table order, so set_bind comes first for a viewpoint but after the fog's own
    // fields. Defaults are compared as printed text: an empty list is [], several values stand in
    // brackets with commas, and a list of one is bare, as in 0 0 0 for skyColor. Each matrix row
    // ends in a tab. Equal field names can still differ between classes: position starts at 0 0 10
    // in Viewpoint and at 0 0 0 in Camera. The two navigators have no name to create them by, so
    // only their class records are given, with no rows.
    const Case cases[] = {
        {"Viewpoint",
         &SnViewpoint::info,
         {setBind,
          {"fieldOfView", "SFFloat", E, 0, "0.785398"},
          {"jump", "SFBool", E, 0, "TRUE"},
          {"orientation", "SFRotation", E, 0, "0 0 1 0"},
          {"position", "SFVec3f", E, 0, "0 0 10"},
          {"description", "SFString", F, 0, ""},
          {"bindTime", "SFTime", O, 0, "-1"},
          isBoundOut,
          {"centerOfRotation", "SFVec3f", E, 2, "0 0 0"},
          metadataX3D}},
        {"ViewVolume",
         &SnViewVolume::info,
         {setBind,
          {"fieldOfView", "SFFloat", E, 0, "0.785398"},
          {"jump", "SFBool", E, 0, "TRUE"},
          {"orientation", "SFRotation", E, 0, "0 0 1 0"},
          {"position", "SFVec3f", E, 0, "0 0 10"},
          {"centerOfRotation", "SFVec3f", E, 0, "0 0 0"},
          {"description", "SFString", E, 0, ""},
          {"bindTime", "SFTime", E, 0, "-1"},
          {"isBound", "SFBool", E, 0, "FALSE"},
          {"perspective", "SFBool", E, 0, "TRUE"},
          {"center", "SFVec2f", E, 0, "0 0"},
          {"size", "SFVec2f", E, 0, "2 2"},
          {"viewport", "MFInt32", E, 0, "[]"},
          {"nearDistance", "SFFloat", E, 0, "0.1"},
          {"farDistance", "SFFloat", E, 0, "100"},
          {"focalDistance", "SFFloat", E, 0, "10"},
          {"eyeDistance", "SFFloat", E, 0, "0.6"},
          {"eyeVertDistance", "SFFloat", E, 0, "0"},
          {"aspectMode", "SFString", E, 0, "FIT"},
          {"projectionMatrix", "SFMatrix", E, 0, "1 0 0 0\t0 1 0 0\t0 0 1 0\t0 0 0 1\t"},
          {"projectionMatrixEnabled", "SFBool", E, 0, "FALSE"},
          metadataX3D}},
        {"NavigationInfo",
         &SnNavigationInfo::info,
         {setBind,
          {"avatarSize", "MFFloat", E, 0, "[0.25, 1.6, 0.75]"},
          {"headlight", "SFBool", E, 0, "TRUE"},
          {"speed", "SFFloat", E, 0, "1"},
          {"type", "MFString", E, 0, "[WALK, ANY]"},
          {"visibilityLimit", "SFFloat", E, 0, "0"},
          isBoundOut,
          {"transitionType", "MFString", E, 2, "[TELEPORT, LINEAR, LINEAR]"},
          metadataX3D}},
        {"WorldInfo",
         &SnWorldInfo::info,
         {{"info", "MFString", F, 0, "[]"}, {"title", "SFString", F, 0, ""}, metadataX3D}},
        {"Background",
         &SnBackground::info,
         {setBind,
          {"groundAngle", "MFFloat", E, 0, "[]"},
          {"groundColor", "MFColor", E, 0, "[]"},
          {"backUrl", "MFString", E, 0, "[]"},
          {"bottomUrl", "MFString", E, 0, "[]"},
          {"frontUrl", "MFString", E, 0, "[]"},
          {"leftUrl", "MFString", E, 0, "[]"},
          {"rightUrl", "MFString", E, 0, "[]"},
          {"topUrl", "MFString", E, 0, "[]"},
          {"skyAngle", "MFFloat", E, 0, "[]"},
          {"skyColor", "MFColor", E, 0, "0 0 0"},
          isBoundOut,
          metadataX3D}},
        {"Background2D",
         &SnBackground2D::info,
         {setBind,
          {"backColor", "SFColor", E, 0, "0 0 0"},
          {"url", "MFString", E, 0, "[]"},
          isBoundOut}},
        {"Fog",
         &SnFog::info,
         {{"color", "SFColor", E, 0, "1 1 1"},
          {"fogType", "SFString", E, 0, "LINEAR"},
          {"visibilityRange", "SFFloat", E, 0, "0"},
          setBind,
          isBoundOut}},
        {"Fog2",
         &SnFog2::info,
         {{"color", "SFColor", E, 0, "1 1 1"},
          {"fogType", "SFString", E, 0, "LINEAR"},
          {"visibilityRange", "SFFloat", E, 0, "0"},
          {"visibilityStart", "SFFloat", E, 0, "0"},
          {"density", "SFFloat", E, 0, "1"},
          {"radial", "SFBool", E, 0, "FALSE"},
          setBind,
          isBoundOut}},
        {"Camera",
         &SnCamera::info,
         {setBind,
          {"orientation", "SFRotation", E, 0, "0 0 1 0"},
          {"position", "SFVec3f", E, 0, "0 0 0"},
          {"description", "SFString", E, 0, ""},
          {"bindTime", "SFTime", O, 0, "-1"},
          isBoundOut,
          {"straighten", "SFBool", H, 0, nullptr},
          {"xyz", "SFVec3f", E, 0, "0 0 0"},
          {"ypr", "SFVec3f", E, 0, "0 0 0"},
          {"yp", "SFVec3f", E, 0, "0 0 0"},
          {"examineCenter", "SFVec3f", E, 0, "0 0 0"},
          {"examineRadius", "SFFloat", E, 0, "0"},
          {"gravity", "SFBool", E, 0, "TRUE"},
          {"groundDetect", "SFBool", E, 0, "TRUE"},
          {"collide", "SFBool", E, 0, "TRUE"},
          {"moveTo", "SFVec3f", E, 0, "0 0 0"},
          {"orientTo", "SFVec3f", E, 0, "0 0 0"},
          {"duration", "SFTime", E, 0, "5"},
          {"offset", "SFVec3f", E, 0, "0 0 0"},
          {"upVector", "SFVec3f", E, 0, "0 1 0"}}},
        {nullptr, &SnNavigator::info, {}},
        {nullptr, &SnGeoNavigator::info, {}},
    };
    // The factory passed here must know every name in the list, which is why ViewVolume,
    // Background2D, Fog2 and Camera can be checked together with the VRML97 nodes.
    for (const Case& c : cases)
        check(SnDB::OrvaneNodeFactory, c);
}

TEST_F(ViewNodeTableTest, NamesByFactoryAndAbstractBases)
{
    // Each name carries one flag per factory. The five VRML97 nodes are known to both, while
    // ViewVolume, Background2D, Fog2 and Camera are known to one only. The last five have neither
    // flag: the two navigators, which match the null names in the cases above, and the three base
    // classes.
    checkFactoryNames({
        {"Viewpoint", true, true},
        {"NavigationInfo", true, true},
        {"WorldInfo", true, true},
        {"Background", true, true},
        {"Fog", true, true},
        {"ViewVolume", false, true},
        {"Background2D", false, true},
        {"Fog2", false, true},
        {"Camera", false, true},
        {"Navigator", false, false},
        {"GeoNavigator", false, false},
        {"BindableNode", false, false},
        {"ViewpointNode", false, false},
        {"BackgroundNode", false, false},
    });
    // A type record without a factory function offers no way to make an instance, whatever name is
    // asked for. The name in the message tells which of the three records failed.
    for (const TypeInfo* abstract :
         {&SnBindableNode::info, &SnViewpointNode::info, &SnBackgroundNode::info})
        EXPECT_EQ(abstract->factory, nullptr) << abstract->name;
}
