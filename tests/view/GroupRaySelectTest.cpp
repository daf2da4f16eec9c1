// Ray picks through the choosing and special groups: each lets through what it would draw
// (Switch, LOD), in its own frame (Billboard, HUD), in its own order (OrderedGroup), by its own
// rules (Selection, CullGroup, Anchor). Boxes stand in columns at x = 0, 3, 6; every ray runs
// down the z axis of one column.

#include <gtest/gtest.h>

#include <string>

#include "geometry/GRaySelectTraversal.h"
#include "nodes/grouping/SnLOD.h"
#include "render/GCamera.h"
#include "support/ScenePick.h"
#include "support/WorldText.h"

namespace {

using Mode = GRaySelectTraversal::Mode;
constexpr Mode kSensors = GRaySelectTraversal::PICK_SENSORS;
constexpr Mode kRay = GRaySelectTraversal::PICK_RAY;
constexpr Mode kGround = GRaySelectTraversal::PICK_GROUND;

// A unit box at (x, y, 0) under a Transform named name.
std::string BoxAt(const char* name, float x, float y = 0)
{
    return std::string("DEF ") + name + " Transform { translation " + std::to_string(x) + " " +
        std::to_string(y) + " 0 children Shape { geometry Box { size 1 1 1 } } }\n";
}

// The DEF name of the innermost named Transform on the hit's path, "" without a hit.
std::string HitName(ScenePick& pick)
{
    GHitInfo* hit = pick.t.GetHit();
    if (!hit)
        return "";
    std::string name;
    for (int i = 0; i < hit->path.getLength(); i++)
        if (SnNode* node = hit->path[i]->node.get(); node && !node->getName().isEmpty())
            name = node->getName().getString();
    return name;
}

// Picks down the column at (x, y), seen from camera when one is given.
std::string PickAt(SnNode* root, float x, float y = 0, Mode mode = kSensors,
                   GCamera* camera = nullptr)
{
    ScenePick pick(root, {x, y, 10}, {x, y, -10}, mode, camera);
    return HitName(pick);
}

}  // namespace

// whichChoice -1, -2 and out of range pick nothing; -3 every choice; an index its choice. Both
// Switch forms; the X3D one is also culled by its declared box.
TEST(GroupRaySelect, SwitchesPickOnlyTheirChoice)
{
    const struct {
        int which;
        const char* atA;
        const char* atB;
    } cases[] = {
        {-1, "", ""}, {-2, "", ""}, {-3, "A", "B"}, {0, "A", ""}, {1, "", "B"}, {2, "", ""},
    };
    for (const char* form : {"Switch { choice", "SwitchX3D { children"})
        for (const auto& c : cases) {
            worldtext::World w;
            const std::string text = std::string("#VRML V2.0 utf8\nDEF S ") + form + " [\n" +
                BoxAt("A", 0) + BoxAt("B", 3) + "] whichChoice " + std::to_string(c.which) + " }\n";
            ASSERT_EQ(w.readText(text.c_str()), 0) << w.reporter.all();
            EXPECT_EQ(PickAt(w.scene, 0), c.atA) << form << " " << c.which;
            EXPECT_EQ(PickAt(w.scene, 3), c.atB) << form << " " << c.which;
        }

    worldtext::World w;
    ASSERT_EQ(w.readText(("#VRML V2.0 utf8\nSwitchX3D { bboxCenter 0 20 0 bboxSize 1 1 1 "
                          "whichChoice -3 children [ " +
                          BoxAt("A", 0) + " ] }\n")
                             .c_str()),
              0)
        << w.reporter.all();
    EXPECT_EQ(PickAt(w.scene, 0), "");  // the declared box lies elsewhere
}

// Picking follows select and the collision modes collide: FALSE hides the subtree, a proxy
// stands for the children, and the Selection's own sensors apply to what is picked through it.
TEST(GroupRaySelect, SelectionPicksByItsSelectAndCollideFields)
{
    worldtext::World w;
    ASSERT_EQ(w.readText(("#VRML V2.0 utf8\n"
                          "Selection { select FALSE children [ " +
                          BoxAt("A", 0) + " ] }\n" + "Selection { collide FALSE children [ " +
                          BoxAt("B", 3) + " ] }\n" + "Selection { proxy " + BoxAt("P", 6, 5) +
                          " children [ DEF Touch TouchSensor { } " + BoxAt("C", 6) + " ] }\n" +
                          "Selection { bboxCenter 9 20 0 bboxSize 1 1 1 children [ " +
                          BoxAt("D", 9) + " ] }\n")
                             .c_str()),
              0)
        << w.reporter.all();
    const struct {
        float x, y;
        Mode mode;
        const char* hit;
    } cases[] = {
        {0, 0, kSensors, ""}, {0, 0, kRay, ""},     {0, 0, kGround, "A"},  {3, 0, kSensors, "B"},
        {3, 0, kGround, ""},  {6, 0, kSensors, ""}, {6, 5, kSensors, "P"}, {6, 5, kGround, "P"},
        {6, 0, kGround, ""},  {9, 0, kSensors, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PickAt(w.scene, c.x, c.y, c.mode), c.hit) << c.x << " " << c.y << " " << c.mode;

    ScenePick proxied(w.scene, {6, 5, 10}, {6, 5, -10});
    EXPECT_EQ(proxied.sensors(), "Touch");
}

// A LOD is picked at the level its distance chooses, as it is drawn; without ranges at level 0;
// without a camera at the level last drawn (none before any drawing).
TEST(GroupRaySelect, LODsPickTheLevelTheDistanceChooses)
{
    for (const char* form : {"LOD { level", "LODX3D { children"}) {
        worldtext::World w;
        ASSERT_EQ(
            w.readText((std::string("#VRML V2.0 utf8\nDEF L ") + form + " [ " + BoxAt("Near", 0) +
                        BoxAt("Far", 3) + " ] range [ 20 ] }\n" + "DEF U " + form + " [ " +
                        BoxAt("First", 6) + BoxAt("Second", 6) + " ] }\n")
                           .c_str()),
            0)
            << w.reporter.all();
        GCamera close, away;
        close.position = Point3<float>(0, 0, 10);
        away.position = Point3<float>(0, 0, 50);
        away.target = Point3<float>(0, 0, 40);
        EXPECT_EQ(PickAt(w.scene, 0, 0, kSensors, &close), "Near") << form;
        EXPECT_EQ(PickAt(w.scene, 3, 0, kSensors, &close), "") << form;
        EXPECT_EQ(PickAt(w.scene, 0, 0, kSensors, &away), "") << form;
        EXPECT_EQ(PickAt(w.scene, 3, 0, kSensors, &away), "Far") << form;
        EXPECT_EQ(PickAt(w.scene, 6, 0, kSensors, &away), "First") << form;
        EXPECT_EQ(PickAt(w.scene, 6), "First") << form;  // without ranges: level 0

        // Without a camera: the level last drawn.
        SnNode* lod = w.def("L");
        int& current = lod->IsA(SnLOD::info) ? static_cast<SnLOD*>(lod)->currentLevel
                                             : static_cast<SnLODX3D*>(lod)->currentLevel;
        EXPECT_EQ(PickAt(w.scene, 0), "") << form;
        EXPECT_EQ(PickAt(w.scene, 3), "") << form;
        current = 1;
        EXPECT_EQ(PickAt(w.scene, 3), "Far") << form;
        current = 7;  // beyond the levels: the last one
        EXPECT_EQ(PickAt(w.scene, 3), "Far") << form;
    }
}

// Billboard and HUD place their children in their own frame for picking too: the Billboard
// turned towards the viewer (its declared box tested there), the HUD in front of the eye and
// only for picking, never for ground detection.
TEST(GroupRaySelect, BillboardAndHUDPickInTheirOwnFrame)
{
    worldtext::World billboard;
    ASSERT_EQ(billboard.readText("#VRML V2.0 utf8\n"
                                 "Billboard { bboxCenter 0 0 1 bboxSize 0.5 0.5 0.5 children\n"
                                 "  DEF Turned Transform { translation 0 0 1 children Shape {\n"
                                 "    geometry Box { size 0.5 0.5 0.5 } } } }\n"),
              0)
        << billboard.reporter.all();
    // The viewer on +x: local z turns onto +x, so the child lies at (1, 0, 0).
    GCamera side;
    side.position = Point3<float>(10, 0, 0);
    side.target = Point3<float>(0, 0, 0);
    ScenePick turned(billboard.scene, {10, 0, 0}, {-10, 0, 0}, kSensors, &side);
    ASSERT_EQ(HitName(turned), "Turned");
    EXPECT_NEAR(turned.t.GetHit()->worldPoint.x, 1.25f, 1e-3);

    worldtext::World hud;
    ASSERT_EQ(hud.readText("#VRML V2.0 utf8\n"
                           "HUD { children DEF Screen Transform { translation 0 0 -3 children\n"
                           "  Shape { geometry Box { size 0.5 0.5 0.5 } } } }\n"),
              0)
        << hud.reporter.all();
    // The HUD's box is 3 units before the eye, wherever the eye is.
    GCamera eye;
    eye.position = Point3<float>(40, 0, 10);
    eye.target = Point3<float>(40, 0, 0);
    for (Mode mode : {kSensors, kRay, kGround}) {
        ScenePick pick(hud.scene, {40, 0, 10}, {40, 0, -10}, mode, &eye);
        EXPECT_EQ(HitName(pick), mode == kGround ? "" : "Screen") << mode;
        if (mode != kGround && pick.t.GetHit()) {
            EXPECT_NEAR(pick.t.GetHit()->worldPoint.z, 7.25f, 1e-3);
        }
    }
}

// An OrderedGroup walks its children by key, so of two equally near children the one with the
// lower key is found first; its sensors apply. A CullGroup is culled by the box it measures and
// always walks its children, never a distance proxy.
TEST(GroupRaySelect, OrderedAndCullGroupsWalkTheirChildren)
{
    worldtext::World w;
    ASSERT_EQ(w.readText(("#VRML V2.0 utf8\n"
                          "OrderedGroup { order [ 1 0 ] children [\n" +
                          BoxAt("First", 0) + BoxAt("Second", 0) + "DEF OT TouchSensor { } ] }\n" +
                          "CullGroup { lod TRUE range [ 0.001 ] level [ " + BoxAt("Proxy", 3, 5) +
                          " ] children [ DEF CT TouchSensor { } " + BoxAt("Kept", 3) + " ] }\n")
                             .c_str()),
              0)
        << w.reporter.all();
    ScenePick ordered(w.scene, {0, 0, 10}, {0, 0, -10});
    EXPECT_EQ(HitName(ordered), "Second");
    EXPECT_EQ(ordered.sensors(), "OT");

    GCamera far;
    far.position = Point3<float>(3, 0, 100);
    ScenePick kept(w.scene, {3, 0, 10}, {3, 0, -10}, kSensors, &far);
    EXPECT_EQ(HitName(kept), "Kept");
    EXPECT_EQ(kept.sensors(), "CT");
    EXPECT_EQ(PickAt(w.scene, 3, 5, kSensors, &far), "");  // outside the measured box
}

// A pick through nested Anchors reports the inner one alone; beside it the outer one; a plain
// ray query reports neither.
TEST(GroupRaySelect, APickThroughNestedAnchorsReportsTheInnerOne)
{
    worldtext::World w;
    ASSERT_EQ(w.readText(("#VRML V2.0 utf8\n"
                          "DEF Outer Anchor { url \"outer.wrl\" children [\n"
                          "  DEF Inner Anchor { url \"inner.wrl\" children [ " +
                          BoxAt("A", 0) + " ] }\n" + BoxAt("B", 3) + " ] }\n")
                             .c_str()),
              0)
        << w.reporter.all();
    ScenePick inner(w.scene, {0, 0, 10}, {0, 0, -10});
    EXPECT_EQ(inner.sensors(), "Inner");
    ScenePick outer(w.scene, {3, 0, 10}, {3, 0, -10});
    EXPECT_EQ(outer.sensors(), "Outer");
    ScenePick plain(w.scene, {0, 0, 10}, {0, 0, -10}, kRay);
    ASSERT_NE(plain.t.GetHit(), nullptr);
    EXPECT_EQ(plain.sensors(), "");
}

// Unculled, a group with a declared box is one hit of its own and its children are not walked.
TEST(GroupRaySelect, AnUnculledPickHitsAGroupByItsDeclaredBox)
{
    worldtext::World w;
    ASSERT_EQ(w.readText(("#VRML V2.0 utf8\nDEF Boxed Group { bboxCenter 0 20 0 bboxSize 1 1 1 "
                          "children [ " +
                          BoxAt("A", 0) + " ] }\n")
                             .c_str()),
              0)
        << w.reporter.all();
    ScenePick pick(w.scene, {0, 0, 10}, {0, 0, -10}, GRaySelectTraversal::PICK_UNCULLED);
    ASSERT_NE(pick.t.GetHit(), nullptr);
    EXPECT_EQ(pick.t.GetHit()->node, w.def("Boxed"));
    EXPECT_EQ(pick.t.GetHit()->distance, 0);
}

// A Transform whose fields are all at their defaults is picked exactly like a Group: unculled,
// its declared box is a hit of its own. A Transform that moves its children walks them.
TEST(GroupRaySelect, AnIdentityTransformIsPickedAsAGroup)
{
    const struct {
        const char* transform;
        const char* expected;  // DEF name on the hit's path
    } cases[] = {
        {"DEF Boxed Transform { bboxCenter 0 20 0 bboxSize 1 1 1 children [ ", "Boxed"},
        {"DEF Boxed Transform { translation 0 0 1 bboxCenter 0 20 0 bboxSize 1 1 1 children [ ",
         "A"},
    };
    for (const auto& c : cases) {
        worldtext::World w;
        ASSERT_EQ(
            w.readText((std::string("#VRML V2.0 utf8\n") + c.transform + BoxAt("A", 0) + " ] }\n")
                           .c_str()),
            0)
            << w.reporter.all();
        ScenePick pick(w.scene, {0, 0, 10}, {0, 0, -10}, GRaySelectTraversal::PICK_UNCULLED);
        ASSERT_NE(pick.t.GetHit(), nullptr) << c.transform;
        EXPECT_EQ(HitName(pick), c.expected) << c.transform;
        if (std::string(c.expected) == "Boxed") {
            EXPECT_EQ(pick.t.GetHit()->node, w.def("Boxed"));
            EXPECT_EQ(pick.t.GetHit()->distance, 0);
        }
    }
}
