// The Avatar node: once its file is read it wraps the avatar node where it cannot be placed,
// hidden or touched itself, and its own fields drive the wrappers by routes; gestures reach the
// avatar's numbered gesture eventIns.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

#include "input/SnTouchSensor.h"
#include "nodes/grouping/SnSwitch.h"
#include "nodes/grouping/SnTransform.h"
#include "player/SnAvatar.h"
#include "player/SnScene.h"
#include "scenegraph/SnSFNumber.h"
#include "support/OffscreenPlayer.h"

namespace {

class AvatarNode : public OffscreenPlayerTest {
protected:
    // Writes the avatar file, loads a world with the Avatar A and draws until it is in place.
    SnAvatar* LoadAvatar(const char* file, const char* fields = "")
    {
        // The stream is a temporary, destroyed at the end of this statement, so the file is
        // flushed and closed before Show can ask for it.
        std::ofstream(dir + "/figure.wrl") << file;
        Show((std::string("#VRML V2.0 utf8\nDEF A Avatar { url \"figure.wrl\" ") + fields + " }\n")
                 .c_str());
        auto* avatar = dynamic_cast<SnAvatar*>(player->getWorld()->getNode(GName("A")));
        // On a timeout the avatar is still returned, with avatarNode empty, and a missing node A
        // gives null at once; callers therefore check both before going on.
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (avatar && !avatar->avatarNode.getValue() && std::chrono::steady_clock::now() < end) {
            player->CheckTasks();
            player->DrawScene(rect, GPlayer::kDrawNoSwap);
        }
        return avatar;
    }
};

}  // namespace

TEST_F(AvatarNode, AShapeIsWrappedInATransformWithATouchSensorAndASwitch)
{
    // The position is given in the world file, before any wrapper exists, so a route alone could
    // not deliver it: it has to be sent when the wrappers are put in place.
    SnAvatar* avatar =
        LoadAvatar("#VRML V2.0 utf8\nWorldInfo {}\nShape { geometry Box {} }\n", "position 1 2 3");
    ASSERT_NE(nullptr, avatar);
    SnNode* shape = avatar->avatarNode.getValue();
    ASSERT_NE(nullptr, shape);
    EXPECT_STREQ("Shape", shape->GetType()) << "the WorldInfo is passed over";
    ASSERT_EQ(1, avatar->children.getNum());
    // From the outside in: the Avatar's one child is the Switch, its first choice is the
    // Transform, and the Transform holds WorldInfo, Shape and, last at index 2, the sensor.
    auto* hider = dynamic_cast<SnSwitch*>(avatar->children.get1(0));
    ASSERT_NE(nullptr, hider);
    auto* placer = dynamic_cast<SnTransform*>(hider->choice.get1(0));
    ASSERT_NE(nullptr, placer);
    EXPECT_EQ(Point3<float>(1, 2, 3), placer->translation.getValue()) << "position sent";
    ASSERT_EQ(3, placer->children.getNum()) << "both root nodes and the touch sensor";
    EXPECT_TRUE(placer->children.get1(2)->IsA(SnTouchSensor::info));

    // Nothing is drawn between setting a field and reading the wrapper, so the routes must have
    // delivered by the time setValue returns.
    avatar->position.setValue(Point3<float>(4, 5, 6));
    EXPECT_EQ(Point3<float>(4, 5, 6), placer->translation.getValue()) << "routed";
    // A Switch draws none of its choices at -1, which is how the avatar is hidden.
    avatar->whichChoice.setValue(-1);
    EXPECT_EQ(-1, hider->whichChoice.getValue()) << "routed";

    // The node pointers taken above hold no reference, so none of them is used once the avatar is
    // unloaded.
    EXPECT_TRUE(avatar->Unload());
    EXPECT_EQ(nullptr, avatar->avatarNode.getValue());
    EXPECT_EQ(nullptr, avatar->getBinding().transformTarget.get());
}

TEST_F(AvatarNode, GesturesCountFromOneAndOthersGoAsNumbers)
{
    // The prototype has its own set_translation, set_rotation and set_whichChoice, so it needs no
    // wrappers. Its outputs start at -1 and -7, values that neither call below can produce, so a
    // change proves that the event arrived.
    SnAvatar* avatar = LoadAvatar(R"(#VRML V2.0 utf8
PROTO Figure [ eventIn SFVec3f set_translation eventIn SFRotation set_rotation
  eventIn SFInt32 set_whichChoice eventIn SFTime set_gesture1 eventIn SFInt32 set_gesture
  exposedField SFTime played -1 exposedField SFInt32 gesture -7 ] {
  Script { eventIn SFTime set_gesture1 IS set_gesture1 eventIn SFInt32 set_gesture IS set_gesture
    eventOut SFTime played IS played eventOut SFInt32 gesture IS gesture
    url "vrmlscript: function set_gesture1(t) { played = t; } function set_gesture(v) { gesture = v; }" }
}
Figure {}
)");
    ASSERT_NE(nullptr, avatar);
    SnNode* figure = avatar->avatarNode.getValue();
    ASSERT_NE(nullptr, figure);
    EXPECT_EQ(figure, avatar->children.get1(0)) << "places and hides itself: no wrappers";
    SnSFInt32 gesture;
    // Gesture 1 has an eventIn of its own, set_gesture1, which takes a time: played moves from -1
    // to a time of 0 or more.
    gesture.setValue(1);
    avatar->set_gesture(&gesture);
    EXPECT_GE(static_cast<SnSFTime*>(figure->getField("played"))->getValue(), 0);
    // There is no gesture eventIn numbered 0, so this value goes to set_gesture as a plain number
    // and gesture changes from -7 to 0.
    gesture.setValue(0);
    avatar->set_gesture(&gesture);
    EXPECT_EQ(0, static_cast<SnSFInt32*>(figure->getField("gesture"))->getValue());
}
