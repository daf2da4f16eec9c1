// Binding: the viewpoint stack with its isBound and bindTime events in order, animated and
// jumping binds, the bound viewpoint's frame, the other kinds' stacks, fragments, values and
// saved cameras.

#include "player/GPlayer.h"

#include "base/math/Rotation.h"
#include "nodes/shape/SnLightNode.h"
#include "player/SnScene.h"
#include "player/SnSceneInfo.h"
#include "render/GCamera.h"
#include "render/GRenderState.h"
#include "scenegraph/SnConnectionBase.h"
#include "scenegraph/SnDB.h"
#include "support/OffscreenPlayer.h"
#include "view/GCameraValue.h"
#include "view/SnNavigationInfo.h"
#include "view/SnViewpoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Writes "<node>.<field>=<value>" for every change of the field it is attached to.
class BindEventLog : public SnConnectionBase {
public:
    // The vector is kept by reference, so it has to exist whenever a logged field can still
    // change.
    BindEventLog(std::vector<std::string>& out, std::string label)
        : out(out), label(std::move(label))
    {
    }
    // Tells the two events apart by the type of the field that fired. The bindTime entry carries
    // no value, because the time differs from run to run while the expected list is fixed text.
    int OnTrigger(SnField* source) override
    {
        if (auto* flag = dynamic_cast<SnSFBool*>(source))
            out.push_back(label + ".isBound=" + (flag->getValue() ? "TRUE" : "FALSE"));
        else
            out.push_back(label + ".bindTime");
        return 0;
    }
    // Shared by all logs of a test, which is what puts the events of different nodes into one
    // sequence.
    std::vector<std::string>& out;
    std::string label;
};

// Compares component by component with an absolute tolerance, so a failure names the axis that is
// off.
void expectNear(const Point3<float>& a, const Point3<float>& b, double tolerance = 1e-3)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(a[i], b[i], tolerance) << "component " << i;
}

// Gives typed access to the nodes of the loaded world by their DEF names, sends them bind events
// and collects what they send out. The tests then compare that log with the player's bound nodes
// and stacks.
class GPlayerBinding : public OffscreenPlayerTest {
protected:
    template <class T> T* Node(const char* name)
    {
        // The check is not fatal, because gtest allows fatal assertions only in functions that
        // return void. A failure is recorded and the pointer is still returned.
        SnNode* node = player->getWorld()->getNode(GName(name));
        EXPECT_TRUE(node && node->IsA(T::info)) << name;
        return static_cast<T*>(node);
    }
    SnViewpoint* Viewpoint(const char* name) { return Node<SnViewpoint>(name); }

    // Attached after loading, so the events of the world's initial bind are not in the log.
    void Log(SnViewpoint* node, const char* label)
    {
        node->isBound.addConnection(new BindEventLog(events, label), false);
        node->bindTime.addConnection(new BindEventLog(events, label), false);
    }

    static void SetBind(SnBindableNode* node, bool value)
    {
        // Calls the eventIn directly with a local field, so no route or script is needed to bind a
        // node.
        SnSFBool event(value);
        node->set_bind(&event);
    }

    // Null when nothing is bound, which is also the case while an animated bind is still on its
    // way.
    SnNode* Bound() const { return player->boundViewpoint.getValue(); }

    std::vector<std::string> events;
};

// A and B jump by default, while C has jump FALSE and is reached by animation. C also has no
// description, so stepping through the viewpoints passes over it.
constexpr const char* kThreeViewpoints = "#VRML V2.0 utf8\n"
                                         "DEF A Viewpoint { position 0 0 5 description \"A\" }\n"
                                         "DEF B Viewpoint { position 0 0 7 description \"B\" }\n"
                                         "DEF C Viewpoint { position 1 0 9 jump FALSE }\n"
                                         "Shape { geometry Box { } }\n";

}  // namespace

TEST_F(GPlayerBinding, BindAThenBAndBackWithEventsInOrder)
{
    Load(kThreeViewpoints);
    SnViewpoint *a = Viewpoint("A"), *b = Viewpoint("B");
    // The first viewpoint of the file is bound by loading alone.
    ASSERT_EQ(Bound(), a);
    EXPECT_TRUE(a->isBound.getValue());
    Log(a, "A");
    Log(b, "B");

    player->DrawScene(rect, GPlayer::kDrawNoSwap);
    player->world.firstFramePending = false;  // as the host window does after its first paint
    // Emptied so that the last message can only come from the bind that follows.
    host.messages.clear();
    SetBind(b, true);
    EXPECT_EQ(Bound(), b);
    EXPECT_FALSE(a->isBound.getValue());
    ASSERT_FALSE(host.messages.empty());
    EXPECT_EQ(host.messages.back(), "Viewpoint:B");
    // The stack holds only the waiting nodes. The bound one is kept in boundViewpoint, so two
    // viewpoints in use give a stack of one.
    ASSERT_EQ(player->boundViewpointStack.getNum(), 1);
    EXPECT_EQ(player->boundViewpointStack.get1(0), a);
    // globalCamera is compared after a draw, which brings it to the newly bound viewpoint.
    player->DrawScene(rect, GPlayer::kDrawNoSwap);
    expectNear(player->globalCamera->position, Point3<float>(0, 0, 7));

    // Binding the bound node again: FALSE then TRUE, the stack as it was.
    SetBind(b, true);
    EXPECT_EQ(player->boundViewpointStack.getNum(), 1);

    SetBind(b, false);
    EXPECT_EQ(Bound(), a);
    EXPECT_EQ(player->boundViewpointStack.getNum(), 0);
    EXPECT_FALSE(b->isBound.getValue());

    // The node that leaves reports before the one that takes over, and each sends isBound before
    // bindTime. Three binds with two events for each of two nodes give twelve entries.
    const std::vector<std::string> expected = {
        "A.isBound=FALSE", "A.bindTime", "B.isBound=TRUE", "B.bindTime",  // bind B
        "B.isBound=FALSE", "B.bindTime", "B.isBound=TRUE", "B.bindTime",  // bind B again
        "B.isBound=FALSE", "B.bindTime", "A.isBound=TRUE", "A.bindTime",  // unbind B
    };
    EXPECT_EQ(events, expected);
}

TEST_F(GPlayerBinding, FalseToAStackedNodeOnlyTakesItOffTheStack)
{
    Load(kThreeViewpoints);
    SnViewpoint *a = Viewpoint("A"), *b = Viewpoint("B");
    SetBind(b, true);
    // Logging starts once A is waiting on the stack, so an empty log means that taking it off
    // sends nothing.
    Log(a, "A");
    SetBind(a, false);
    EXPECT_EQ(Bound(), b);
    EXPECT_EQ(player->boundViewpointStack.getNum(), 0);
    EXPECT_TRUE(events.empty());
    // With the stack now empty there is no viewpoint to return to, so none is bound.
    SetBind(b, false);
    EXPECT_EQ(Bound(), nullptr);
}

TEST_F(GPlayerBinding, ANonJumpBindAnimatesOverTheDurationThenBinds)
{
    Load(kThreeViewpoints);
    SnViewpoint *a = Viewpoint("A"), *c = Viewpoint("C");
    player->DrawScene(rect, GPlayer::kDrawNoSwap);
    const double start = 100;
    player->setTime(start);
    player->frame.lastFrameTime = 0;
    SetBind(c, true);
    // The old viewpoint waits on the stack unbound; the new one is bound at the end only.
    EXPECT_FALSE(a->isBound.getValue());
    EXPECT_EQ(Bound(), nullptr);
    ASSERT_NE(player->cameraAnimation, nullptr);
    // The default duration is 1.2 seconds, which the times below are fractions of.
    EXPECT_NEAR(player->cameraAnimation->endTime - player->cameraAnimation->startTime, 1.2, 1e-9);

    player->setTime(start + 0.6);
    // The step returns 1 while the animation runs and 2 when it ends.
    EXPECT_EQ(player->AnimateCameraStep(), 1);
    EXPECT_NEAR(player->cameraAnimation->fraction, 0.5, 1e-6);
    // Halfway between A at z 5 and C at z 9 is 7. The bounds are wide, because only a place well
    // between the two ends matters.
    const float z = player->viewCamera->position.z;
    EXPECT_GT(z, 5.5f);
    EXPECT_LT(z, 8.5f);
    // Time goes back here, so the fraction must follow from the current time and not from a sum of
    // steps. The motion is eased: 0.3 of 1.2 is 0.25, and (1 - cos(pi * 0.25)) / 2 = 0.146447.
    player->setTime(start + 0.3);
    player->AnimateCameraStep();
    EXPECT_NEAR(player->cameraAnimation->fraction, 0.146447, 1e-5);

    player->setTime(start + 1.2);
    EXPECT_EQ(player->AnimateCameraStep(), 2);
    // Reaching the end removes the animation, and only then is C bound.
    EXPECT_EQ(player->cameraAnimation, nullptr);
    EXPECT_EQ(Bound(), c);
    EXPECT_TRUE(c->isBound.getValue());
    player->DrawScene(rect, GPlayer::kDrawNoSwap);
    expectNear(player->globalCamera->position, Point3<float>(1, 0, 9));
}

TEST_F(GPlayerBinding, AnAnimationOfNoDurationJumps)
{
    Load(kThreeViewpoints);
    // With no duration, elapsed time over duration would be 0 / 0. The last check makes sure that
    // no NaN reaches the camera.
    player->viewpointAnimationDuration = 0;
    player->frame.lastFrameTime = 0;
    player->setTime(50);
    SetBind(Viewpoint("C"), true);
    // An animation object is still created, and its first step completes it.
    ASSERT_NE(player->cameraAnimation, nullptr);
    EXPECT_EQ(player->AnimateCameraStep(), 2);
    EXPECT_EQ(Bound(), Viewpoint("C"));
    EXPECT_TRUE(std::isfinite(player->viewCamera->position.z));
}

TEST_F(GPlayerBinding, AViewpointUnderATransformIsSeenFromItsWorldPlace)
{
    Load("#VRML V2.0 utf8\n"
         "DEF T Transform { translation 10 5 10 rotation 0 1 0 1.5708 scale 2 2 2\n"
         "  children Viewpoint { position 0 0 3 } }\n"
         "Shape { geometry Box { } }\n");
    player->DrawScene(rect, GPlayer::kDrawNoSwap);
    // (0, 0, 3) scaled by 2, turned a quarter about +Y to (6, 0, 0), then moved.
    expectNear(player->globalCamera->position, Point3<float>(16, 5, 10));
    Point3<float> view = player->globalCamera->target - player->globalCamera->position;
    // The viewpoint looks along -Z, and the quarter turn about +Y takes that to -X.
    expectNear(view.Normalized(), Point3<float>(-1, 0, 0));
    // The field of view is an angle, so the parent's scale of 2 leaves the default of pi / 4 as it
    // is.
    EXPECT_NEAR(player->globalCamera->GetFovY(), M_PI / 4, 1e-5);
    EXPECT_FALSE(player->viewpointMatrixIsIdentity);

    // Moving the parent carries the user along on the next frame.
    auto* t = player->getWorld()->getNode(GName("T"));
    ASSERT_TRUE(t);
    // Only the translation is cleared. Rotation and scale still take (0, 0, 3) to (6, 0, 0).
    t->getField("translation")->set("0 0 0");
    player->DrawScene(rect, GPlayer::kDrawNoSwap);
    expectNear(player->globalCamera->position, Point3<float>(6, 0, 0));
}

TEST_F(GPlayerBinding, NavigationInfoStackOfThree)
{
    Load("#VRML V2.0 utf8\n"
         "DEF A NavigationInfo { } DEF B NavigationInfo { } DEF C NavigationInfo { }\n");
    auto *a = Node<SnNavigationInfo>("A"), *b = Node<SnNavigationInfo>("B"),
         *c = Node<SnNavigationInfo>("C");
    ASSERT_EQ(player->boundNavigationInfo.getValue(), a);
    SetBind(b, true);
    SetBind(c, true);
    EXPECT_EQ(player->boundNavigationInfo.getValue(), c);
    // A and B wait while C is bound. Each unbind below brings back the one that was bound last,
    // first B and then A.
    ASSERT_EQ(player->boundNavigationInfoStack.getNum(), 2);
    SetBind(c, false);
    EXPECT_EQ(player->boundNavigationInfo.getValue(), b);
    EXPECT_EQ(player->boundNavigationInfoStack.getNum(), 1);
    SetBind(b, false);
    EXPECT_EQ(player->boundNavigationInfo.getValue(), a);
    EXPECT_EQ(player->boundNavigationInfoStack.getNum(), 0);
    EXPECT_TRUE(a->isBound.getValue());
    EXPECT_FALSE(b->isBound.getValue());
    EXPECT_FALSE(c->isBound.getValue());
}

TEST_F(GPlayerBinding, FragmentsBindByNameOrPlaceTheCamera)
{
    Load(kThreeViewpoints, "#B");
    EXPECT_EQ(Bound(), Viewpoint("B"));
    // The index counts from 0 in file order, so B is 1.
    EXPECT_EQ(player->viewpointIndex, 1);

    Load(kThreeViewpoints, "#position=1 2 3 orientation=0 1 0 1.5708");
    // A camera placed by numbers belongs to no viewpoint, so none is bound.
    EXPECT_EQ(Bound(), nullptr);
    expectNear(player->viewCamera->position, Point3<float>(1, 2, 3));
    expectNear((player->viewCamera->target - player->viewCamera->position).Normalized(),
               Point3<float>(-1, 0, 0));
    // A position needs three numbers. An incomplete one and an unknown name both give 0, where a
    // fragment that binds gives 1.
    EXPECT_EQ(player->SetCamera("position=1 2", false), 0);
    EXPECT_EQ(player->SetCamera("nothing", false), 0);
}

TEST_F(GPlayerBinding, AnimationByValueIsTimed)
{
    Load(kThreeViewpoints);
    player->setTime(10);
    // With the last frame time at 0 the animation is expected to start at exactly the time set,
    // 10, and to end 1.2 later.
    player->frame.lastFrameTime = 0;
    Rotation none;
    EXPECT_EQ(player->setViewpointByValue(Point3<float>(0, 0, 20), none, 1), 0);
    ASSERT_NE(player->cameraAnimation, nullptr);
    EXPECT_DOUBLE_EQ(player->cameraAnimation->startTime, 10);
    EXPECT_DOUBLE_EQ(player->cameraAnimation->endTime, 11.2);
    // 12 is past the end at 11.2. The camera must stop at the target and not run on beyond z 20.
    player->setTime(12);
    EXPECT_EQ(player->AnimateCameraStep(), 2);
    expectNear(player->viewCamera->position, Point3<float>(0, 0, 20));
}

TEST_F(GPlayerBinding, SavedCamerasAndViewpointSteps)
{
    Load(kThreeViewpoints);
    EXPECT_EQ(player->SaveCamera(nullptr, false), 1);
    EXPECT_EQ(player->SaveCamera(nullptr, true), 1);
    // Three viewpoints come from the file and two were just saved. The saved ones are named by
    // their place counted from 1, so index 3 is UserViewpoint:4.
    ASSERT_EQ(player->viewpoints.getNum(), 5);
    SnNode* first = player->viewpoints.get1(3);
    SnNode* second = player->viewpoints.get1(4);
    EXPECT_STREQ(first->getName().getString(), "UserViewpoint:4");
    EXPECT_STREQ(second->getName().getString(), "UserViewpoint:5");
    // The one saved with true is also added to the world's children.
    EXPECT_GE(player->getWorld()->children.find(second), 0);
    EXPECT_EQ(static_cast<SnViewpoint*>(first)->description.getValue(), GString("UserViewpoint:4"));

    // From A, the next viewpoints offered are B, then the saved ones (C has no description).
    player->SetViewpoint(0, false);
    player->SetNextViewpoint(false);
    EXPECT_EQ(Bound(), Viewpoint("B"));
    player->SetNextViewpoint(false);
    EXPECT_EQ(Bound(), first);

    // The index is passed in the x component. 7 lies beyond the five entries, and the index ends
    // up at 0.
    EXPECT_EQ(player->ApplyCameraOp("setViewpointIndex", Point3<float>(7, 0, 0)), 0);
    EXPECT_EQ(player->viewpointIndex, 0);
    EXPECT_EQ(player->ApplyCameraOp("no such op", Point3<float>()), -1);
    EXPECT_EQ(player->ApplyCameraOp("view TOP", Point3<float>()), 0);
    // Seen from above, the view runs down the Y axis, so -Z becomes the upward direction of the
    // picture.
    expectNear(player->viewCamera->up, Point3<float>(0, 0, -1));
}

TEST_F(GPlayerBinding, FramingANodeShowsItWhereItStands)
{
    Load("#VRML V2.0 utf8\n"
         "Transform { translation 10 0 0 children DEF S Shape { geometry Box { } } }\n");
    SnNode* shape = player->getWorld()->getNode(GName("S"));
    ASSERT_TRUE(shape);
    EXPECT_EQ(player->SetCameraToNode(shape, 0, Point3<float>(), 1.2f, false, 0), 0);
    player->DrawScene(rect, GPlayer::kDrawNoSwap);
    // The box is centred on its own origin, so the target of x 10 comes from the parent Transform
    // alone.
    expectNear(player->globalCamera->target, Point3<float>(10, 0, 0));
    EXPECT_GT(player->globalCamera->position.z, 2.0f);
    EXPECT_EQ(player->SetCameraToNode(nullptr, 0, Point3<float>(), 1, false, 0), -1);
}

TEST_F(GPlayerBinding, AViewpointDrawnLaterJoinsTheList)
{
    Load(kThreeViewpoints);
    player->DrawScene(rect, GPlayer::kDrawNoSwap);
    EXPECT_TRUE(Viewpoint("A")->registered);
    const int before = player->GetSceneInfo()->viewpoints.getNum();
    SnNode* late = GPlayer::NewBuiltInNode("Viewpoint");
    ASSERT_TRUE(late);
    static_cast<SnViewpoint*>(late)->description.setValue(GString("late"));
    // Appending only puts the node into the world. The list grows during the draw that follows,
    // when the new viewpoint is met.
    player->getWorld()->children.append(late);
    player->DrawScene(rect, GPlayer::kDrawNoSwap);
    EXPECT_EQ(player->GetSceneInfo()->viewpoints.getNum(), before + 1);
    // The node was given no DEF name, so it is found here by its description.
    EXPECT_EQ(player->SetCamera("late", false), 1);
    EXPECT_EQ(Bound(), late);
}

class GPlayerWorldBinding : public OffscreenPlayerTest { };

// Binding a world starts it from the render settings a world expects, whatever the previous
// one left, and makes the lights at its top level light the whole world.
TEST_F(GPlayerWorldBinding, BindingAWorldResetsRenderSettingsAndGlobalisesTopLevelLights)
{
    Load("#VRML V2.0 utf8\n"
         "DEF TOP DirectionalLight { }\n"
         "Group { children DEF INNER DirectionalLight { } }\n"
         "PROTO Lamp [] { DirectionalLight { } }\n"
         "DEF LAMP Lamp { }\n");
    SnScene* world = player->getWorld();
    ASSERT_TRUE(world);
    auto global = [&](const char* name) {
        SnNode* node = world->getNode(GName(name));
        // Eval replaces the Lamp instance by the light in its body, and IsA confirms the type
        // before the unchecked cast.
        node = node ? node->Eval(false) : nullptr;
        return node && node->IsA(SnLightNode::info) &&
            static_cast<SnLightNode*>(node)->global.getValue();
    };
    EXPECT_TRUE(global("TOP"));
    EXPECT_FALSE(global("INNER"));
    EXPECT_TRUE(global("LAMP"));  // an instance counts as its first node

    GRenderState* rs = player->renderState;
    // Each setting gets the opposite of the value expected after the bind, so a setting that
    // BindScene left alone would fail its check.
    rs->fogOn = true;
    rs->normalizeNormals = false;
    rs->localColors = false;
    player->BindScene();
    EXPECT_FALSE(rs->fogOn);
    EXPECT_TRUE(rs->normalizeNormals);
    EXPECT_TRUE(rs->localColors);
}
