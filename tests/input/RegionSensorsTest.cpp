// Proximity and visibility sensors in the offscreen player: entering reports in the frame that
// finds the viewer inside (or the box in view), leaving after the first frame that does not.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "EventLog.h"
#include "base/Ref.h"
#include "input/SnMenuSensor.h"
#include "input/SnProximitySensor.h"
#include "input/SnVisibilitySensor.h"
#include "player/SnScene.h"
#include "player/SnSceneInfo.h"
#include "render/GCamera.h"
#include "render/GSnglRenderTraversal.h"
#include "support/OffscreenPlayer.h"
#include "view/SnViewpointGroup.h"

namespace {

class RegionSensors : public OffscreenPlayerTest {
protected:
    SnNode* def(const char* name) { return player->getWorld()->getNode(GName(name)); }
    // Places the eye at world point p looking at target, then draws a frame at world time t.
    void FrameAt(const Point3<float>& p, const Point3<float>& target, double t)
    {
        GCamera* camera = player->viewCamera;
        camera->position = p;
        camera->target = target;
        camera->up = Point3<float>(0, 1, 0);
        camera->OnChanged();
        player->setTime(t);
        ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    }

    EventLog log;
};

const Point3<float> kOrigin(0, 0, 0);

}  // namespace

TEST_F(RegionSensors, AProximitySensorReportsEnteringInOneFrameAndLeavingAfterIt)
{
    Show(R"(#VRML V2.0 utf8
DEF Scaled Transform { scale 2 2 2 children DEF Near ProximitySensor { size 2 2 2 } }
DEF Never ProximitySensor { }
DEF Everywhere ProximitySensor { size 1e30 1e30 1e30 }
)");
    if (HasFatalFailure())
        return;
    auto* near = dynamic_cast<SnProximitySensor*>(def("Near"));
    auto* never = dynamic_cast<SnProximitySensor*>(def("Never"));
    auto* everywhere = dynamic_cast<SnProximitySensor*>(def("Everywhere"));
    ASSERT_TRUE(near && never && everywhere);
    EXPECT_TRUE(everywhere->isActive.getValue());  // from the first frame
    log.watch(near, {"isActive", "enterTime", "position", "orientation", "exitTime"});

    FrameAt({0, 0, 10}, kOrigin, 1);
    EXPECT_EQ(log.take(), "");
    // Within 2 world units of the centre under the scale: inside, the position in the
    // sensor's own units. The face of the box counts as inside.
    FrameAt({0, 0, 2}, kOrigin, 2);
    EXPECT_EQ(log.take(), "isActive=TRUE enterTime=2 position=0 0 1 orientation=0 0 1 0");
    FrameAt({0, 0, 2}, kOrigin, 3);
    EXPECT_EQ(log.take(), "");  // standing still sends nothing
    FrameAt({0, 0, 1}, kOrigin, 4);
    EXPECT_EQ(log.take(), "position=0 0 0.5");
    FrameAt({0, 0, 2.2f}, kOrigin, 5);
    EXPECT_EQ(log.take(), "exitTime=5 isActive=FALSE");
    EXPECT_EQ(player->activeProximitySensors.find(near), -1);

    // Disabling an active sensor lets it leave at the end of the next frame.
    FrameAt({0, 0, 1}, kOrigin, 6);
    log.take();
    near->enabled.setValue(false);
    FrameAt({0, 0, 1}, kOrigin, 7);
    EXPECT_EQ(log.take(), "exitTime=7 isActive=FALSE");
    EXPECT_FALSE(never->isActive.getValue());
    EXPECT_TRUE(everywhere->isActive.getValue());
}

TEST_F(RegionSensors, TheOrientationIsRightUnderARotatedTransform)
{
    Show(R"(#VRML V2.0 utf8
Transform { rotation 0 0 1 1.5708 children DEF Near ProximitySensor { size 100 100 100 } }
)");
    if (HasFatalFailure())
        return;
    auto* near = dynamic_cast<SnProximitySensor*>(def("Near"));
    ASSERT_TRUE(near);
    FrameAt({0, 0, 10}, kOrigin, 1);
    ASSERT_TRUE(near->isActive.getValue());
    // The eye looks down -z with y up in the world: in the sensor's frame, turned a quarter
    // about z, its up vector is +x, so the viewer is rolled by -90 degrees.
    const Rotation r = near->orientation.getValue();
    EXPECT_NEAR(std::fabs(r.z), 1, 1e-4);
    EXPECT_NEAR(r.z * r.angle, -1.5708, 1e-3);
    const Point3<float> p = near->position.getValue();
    EXPECT_NEAR(p.z, 10, 1e-4);
    EXPECT_NEAR(p.x * p.x + p.y * p.y, 0, 1e-6);
}

TEST_F(RegionSensors, AVisibilitySensorIsVisibleInTheViewVolumeAndWithinItsLimit)
{
    Show(R"(#VRML V2.0 utf8
Shape { geometry Box { } }  # gives the view a depth range
DEF Seen VisibilitySensor { size 1 1 1 }
DEF Limited VisibilitySensor { size 1 1 1 visibilityLimit 5 }
)");
    if (HasFatalFailure())
        return;
    auto* seen = dynamic_cast<SnVisibilitySensor*>(def("Seen"));
    auto* limited = dynamic_cast<SnVisibilitySensor*>(def("Limited"));
    ASSERT_TRUE(seen && limited);
    log.watch(seen, {"isActive", "enterTime", "exitTime"});

    // The first frame, from the default view, already saw it.
    EXPECT_TRUE(seen->isActive.getValue());
    FrameAt({0, 0, 10}, kOrigin, 1);
    EXPECT_EQ(log.take(), "");
    EXPECT_FALSE(limited->isActive.getValue());  // 10 from the eye, limit 5
    EXPECT_EQ(player->activeVisibilitySensors.getNum(), 1);

    FrameAt({0, 0, 10}, {0, 0, 20}, 2);  // looking away: behind the camera
    EXPECT_EQ(log.take(), "exitTime=2 isActive=FALSE");
    EXPECT_EQ(player->activeVisibilitySensors.getNum(), 0);

    FrameAt({0, 0, 4}, kOrigin, 3);
    EXPECT_EQ(log.take(), "isActive=TRUE enterTime=3");
    EXPECT_TRUE(limited->isActive.getValue());
    FrameAt({0, 0, 6}, kOrigin, 4);
    EXPECT_FALSE(limited->isActive.getValue());
    EXPECT_TRUE(seen->isActive.getValue());
}

TEST_F(RegionSensors, AViewpointGroupOffersItsViewpointsWhileTheViewerIsInside)
{
    Show(R"(#VRML V2.0 utf8
Viewpoint { position 0 0 10 description "outside" }
Shape { geometry Box { } }
DEF Region ViewpointGroup { size 10 10 10 children [
  DEF Inner Viewpoint { position 1 0 0 description "inner" }
] }
DEF Always ViewpointGroup { children DEF Free Viewpoint { description "free" } }
)");
    if (HasFatalFailure())
        return;
    auto* region = dynamic_cast<SnViewpointGroup*>(def("Region"));
    auto* always = dynamic_cast<SnViewpointGroup*>(def("Always"));
    ASSERT_TRUE(region && always);
    const Ref<SnNode> transform(GPlayer::NewBuiltInNode("Transform"));
    ASSERT_TRUE(transform);
    EXPECT_EQ(0, region->addChild(transform.get()));
    EXPECT_EQ(region->children.getNum(), 1);
    auto listed = [&](const char* name) {
        player->UpdateSceneInfo(true, false);
        return player->GetSceneInfo()->viewpoints.find(def(name)) >= 0;
    };
    EXPECT_TRUE(always->displayed.getValue());  // zero size: always displayed
    EXPECT_TRUE(listed("Free"));

    FrameAt({5, 0, 0}, kOrigin, 1);  // on the face: inside
    EXPECT_TRUE(region->displayed.getValue());
    EXPECT_TRUE(listed("Inner"));
    FrameAt({5.1f, 0, 0}, kOrigin, 2);
    EXPECT_FALSE(region->displayed.getValue());
    EXPECT_FALSE(listed("Inner"));
}

TEST_F(RegionSensors, AMenuSensorDrawnFilesItselfOnceAndOnlyWithSceneInformation)
{
    const Ref<SnMenuSensor> menu(new SnMenuSensor);
    GSnglRenderTraversal t;
    t.player = player;
    ASSERT_EQ(player->GetSceneInfo(), nullptr);  // no world yet
    EXPECT_EQ(0, menu->Do(t));
    EXPECT_FALSE(menu->getFlags() & SnNode::registered);

    Show("#VRML V2.0 utf8\n");
    if (HasFatalFailure())
        return;
    SnSceneInfo* info = player->GetSceneInfo();
    ASSERT_TRUE(info);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(0, menu->Do(t));
    EXPECT_EQ(info->menuSensors.getNum(), 1);
    EXPECT_EQ(info->menuSensors.get1(0), menu.get());
    EXPECT_TRUE(menu->getFlags() & SnNode::registered);
}
