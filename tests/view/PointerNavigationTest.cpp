// Ray hits and pointer-targeted navigation through the offscreen player: computeRayHit on a box
// gives the hit point and normal and a miss gives nothing; beaming at an object 10 units away
// moves 9 units over 4 s and at one 1 unit away only turns; a click on nothing says so. A
// grabbed point follows the pointer; the view is copied as viewpoint text to the clipboard; the
// player's navigator nodes.

#include <gtest/gtest.h>

#include <cstring>

#include "input/SnRayHitInfo.h"
#include "render/GCamera.h"
#include "scenegraph/SnFieldData.h"
#include "support/OffscreenPlayer.h"
#include "view/CNavigation.h"

namespace {

class PointerNavigation : public OffscreenPlayerTest {
protected:
    // A box whose front face is z = 0, seen from (0, 0, eyeZ).
    void LoadAt(float eyeZ)
    {
        const std::string world =
            "#VRML V2.0 utf8\nNavigationInfo { type \"EXAMINE\" }\nViewpoint { position 0 0 " +
            std::to_string(eyeZ) +
            " }\nTransform { translation 0 0 -1 children Shape { geometry Box {} } }\n";
        Show(world.c_str());
        nav = player->navigation;
        camera = player->viewCamera;
    }
    CNavigation* nav = nullptr;
    GCamera* camera = nullptr;
};

TEST_F(PointerNavigation, ComputeRayHitOnABoxGivesPointAndNormalAMissGivesNothing)
{
    LoadAt(10);
    Ref<SnRayHitInfo> hit = player->computeRayHit(nullptr, 0.5f, 0, 5, 0.5f, 0, -5, 0);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(0, (hit->hitPoint.getValue() - Point3<float>(0.5f, 0, 0)).Length(), 1e-5);
    EXPECT_NEAR(0, (hit->hitNormal.getValue() - Point3<float>(0, 0, 1)).Length(), 1e-5);
    EXPECT_NEAR(0, (hit->hitPointLocal.getValue() - Point3<float>(0.5f, 0, 1)).Length(), 1e-5);
    EXPECT_EQ(4, hit->hitInfo.getNum());
    EXPECT_GE(hit->hitInfo[0], 0);  // the face
    EXPECT_GT(hit->hitPath.getNum(), 0);
    EXPECT_EQ(Point3<double>(), hit->hitPointGDC.getValue());
    // Beside the box, and short of it.
    EXPECT_FALSE(player->computeRayHit(nullptr, 3, 0, 5, 3, 0, -5, 0));
    EXPECT_FALSE(player->computeRayHit(nullptr, 0, 0, 5, 0, 0, 1, 0));
    // Under the window's centre.
    Ref<SnRayHitInfo> centre = player->mouseSelect(0, 0);
    ASSERT_TRUE(centre);
    EXPECT_NEAR(0, centre->hitPoint.getValue().z, 1e-4);
}

TEST_F(PointerNavigation, BeamingStopsNineTenthsOfTheWayOrFourCollisionDistancesBefore)
{
    const struct {
        float eyeZ;
        float goalZ;
    } cases[] = {{10, 1}, {1, 1}};
    for (const auto& c : cases) {
        LoadAt(c.eyeZ);
        ASSERT_TRUE(nav->beamTo(Point3<float>(0, 0, 0), true)) << c.eyeZ;
        EXPECT_TRUE(nav->positionAnimator.active);
        EXPECT_NEAR(c.goalZ, nav->positionAnimator.to.z, 1e-3) << c.eyeZ;
        EXPECT_NEAR(4.0, nav->positionAnimator.endTime - nav->positionAnimator.startTime, 1e-9);
        EXPECT_TRUE(nav->orientationAnimator.active);
    }
    // Nothing under the pointer: a message, no move.
    LoadAt(10);
    host.messages.clear();
    EXPECT_FALSE(nav->beamTo(Point3<float>(0.95f, 0.95f, 0), true));
    EXPECT_FALSE(nav->positionAnimator.active);
    ASSERT_FALSE(host.messages.empty());
    EXPECT_EQ("Found no object under cursor", host.messages.back());
}

TEST_F(PointerNavigation, TheTargetDistanceIsTheDistanceToTheClickedObject)
{
    LoadAt(10);
    ASSERT_TRUE(nav->SetTargetDistanceTo(Point3<float>(0, 0, 0)));
    EXPECT_NEAR(10, (camera->target - camera->position).Length(), 1e-3);
    EXPECT_EQ("New camera target distance is 10", host.messages.back());
}

TEST_F(PointerNavigation, TheGrabbedPointFollowsThePointerAtItsDepth)
{
    LoadAt(10);
    nav->smoothing = false;
    ASSERT_TRUE(nav->setTranslationReferencepoint(0, 0));
    EXPECT_NEAR(0, nav->referencePointWorld.z, 1e-4);
    nav->setTranslationDelta(0.5f, -0.25f, 0);
    nav->FlushState(false);
    Point3<float> seen;
    camera->Project(Point3<float>(0, 0, 0), seen);
    EXPECT_NEAR(0.5f, seen.x, 1e-3);
    EXPECT_NEAR(-0.25f, seen.y, 1e-3);
    EXPECT_NEAR(10, camera->position.z, 1e-3);  // sideways only
    EXPECT_NEAR(0.5f, nav->referencePointView.x, 1e-6);

    // Nothing under the pointer: no reference point, and no move.
    const Point3<float> before = camera->position;
    EXPECT_FALSE(nav->setTranslationReferencepoint(0.95f, 0.95f));
    nav->setTranslationDelta(0, 0, 0);
    nav->FlushState(false);
    EXPECT_EQ(before, camera->position);
}

TEST_F(PointerNavigation, TheViewIsCopiedAsViewpointTextOrGeoViewpointTextInGeoModes)
{
    const struct {
        _NavigationMode mode;
        const char* text;
    } cases[] = {
        {NAV_EXAMINE,
         "Viewpoint \r\n{\r\n    position     0.000 0.000 10.000\r\n    orientation  0.000 "
         "0.000 1.000 0.000\r\n    fieldOfView  0.785\r\n}\r\n"},
        {NAV_GEO_FLY,
         "GeoViewpoint \r\n{\r\n\tgeoSystem\t[\"GD\",\"WE\", \"longitude_first\"]\r\n    "
         "position     1 2 3\r\n    orientation  0.000000 0.000000 1.000000 0.000000\r\n}\r\n"},
    };
    LoadAt(10);
    player->geoViewpointPositionGDC.setValue(Point3<double>(1, 2, 3));
    for (const auto& c : cases) {
        nav->setNavigationMode(c.mode, false);
        EXPECT_EQ(int(std::strlen(c.text)), nav->CopyCoordToClipBoard()) << c.mode;
        EXPECT_EQ(c.text, host.clipboard) << c.mode;
    }
}

TEST_F(PointerNavigation, ThePlayerKeepsOneNavigatorAndOneGeoNavigatorWithoutFields)
{
    LoadAt(10);
    SnNode* navigator = player->getNavigator();
    SnNode* geo = player->getGeoNavigator();
    ASSERT_TRUE(navigator && geo);
    EXPECT_EQ(navigator, player->getNavigator());
    EXPECT_EQ(geo, player->getGeoNavigator());
    EXPECT_STREQ("SnNavigator", navigator->ClassName());
    EXPECT_STREQ("SnGeoNavigator", geo->ClassName());
    for (SnNode* n : {navigator, geo}) {
        EXPECT_EQ(player, n->getBrowser());
        EXPECT_EQ(0, n->getFieldData()->getNumFields());
        EXPECT_EQ(nullptr, n->getField("enabled"));
    }
}

}  // namespace
