// The user's own avatar: loaded from its URL (the default one when that fails), bound into the
// world behind a Transform and a Switch, seen in the third-person view, hidden from the
// viewer's own queries, given gestures and sized from its box or its avatarSize.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/GName.h"
#include "nodes/grouping/SnSwitch.h"
#include "nodes/texture/SnImageTexture.h"
#include "player/SnScene.h"
#include "render/GCamera.h"
#include "resources/GFile.h"
#include "scenegraph/SnSFNode.h"
#include "scenegraph/SnSFNumber.h"
#include "support/OffscreenPlayer.h"
#include "view/CNavigation.h"

namespace {

// A red box 0.6 wide reaching from the eye 1.6 down, after an information node and a light
// that are not the avatar.
const char* const kRedFigure = "#VRML V2.0 utf8\nWorldInfo {}\nDirectionalLight {}\n"
                               "Transform { children Transform { translation 0 -0.8 0 children "
                               "Shape { appearance Appearance { material Material { diffuseColor "
                               "0 0 0 emissiveColor 1 0 0 } } geometry Box { size 0.6 1.6 0.6 } } "
                               "} }\n";

// An avatar that places, switches and animates itself, recording what it was sent.
const char* const kScriptedAvatar = R"(#VRML V2.0 utf8
PROTO Figure [
  eventIn SFVec3f set_translation eventIn SFRotation set_rotation eventIn SFInt32 set_whichChoice
  eventIn SFTime set_gesture1 eventIn SFTime set_gesture3 eventIn SFInt32 set_gesture
  eventIn SFTime enterWorld eventIn SFTime leaveWorld eventIn SFTime beginMove eventIn SFTime endMove
  exposedField MFFloat avatarSize [ 0.3 1.8 0.5 ]
  exposedField SFInt32 choice -7 exposedField SFInt32 gesture -7 exposedField SFTime played -1
  exposedField SFTime entered -1 exposedField SFTime left -1
  exposedField SFTime began -1 exposedField SFTime ended -1
] {
  Group { children [ Script {
    eventIn SFInt32 set_whichChoice IS set_whichChoice eventIn SFTime set_gesture1 IS set_gesture1
    eventIn SFInt32 set_gesture IS set_gesture eventIn SFTime enterWorld IS enterWorld
    eventIn SFTime leaveWorld IS leaveWorld eventIn SFRotation set_rotation IS set_rotation
    eventIn SFVec3f set_translation IS set_translation
    eventIn SFTime beginMove IS beginMove eventIn SFTime endMove IS endMove
    eventOut SFTime began IS began eventOut SFTime ended IS ended
    eventOut SFInt32 choice IS choice eventOut SFInt32 gesture IS gesture
    eventOut SFTime played IS played eventOut SFTime entered IS entered eventOut SFTime left IS left
    url "vrmlscript:
      function set_whichChoice(v) { choice = v; }
      function set_gesture1(t) { played = t; }
      function set_gesture(v) { gesture = v; }
      function enterWorld(t) { entered = t; }
      function leaveWorld(t) { left = t; }
      function beginMove(t) { began = t; }
      function endMove(t) { ended = t; }
      function set_rotation(r) { }
      function set_translation(p) { }"
  } ] }
}
Figure {}
)";

// Loads avatars from files written into the test's directory and judges them by one probed pixel
// and by the player's binding state. The tests load a world, request an avatar, wait until it
// arrives and then show or bind it, since arrival alone binds nothing.
class OwnAvatar : public ManualClockPlayerTest {
protected:
    // Loads a world without geometry, so anything drawn or measured later comes from the avatar.
    void LoadWorld()
    {
        Load("#VRML V2.0 utf8\nNavigationInfo { type \"FLY\" }\nViewpoint { position 0 1.6 5 }\n");
        // A fatal assertion only returns from the function it stands in, so a failure inside a
        // helper has to be asked for here, and again by each test after LoadWorld.
        if (HasFatalFailure())
            return;
        // On black the red channel of the probed pixel stays low until the red figure covers it.
        player->renderState->SetBackgroundColor(RGBAColor(0, 0, 0, 1));
        Frame();
        ASSERT_NE(nullptr, player->navigation);
        // Without smoothing or collision the camera takes a new offset directly, so a test needs
        // only a frame or two instead of waiting for the view to settle.
        player->navigation->smoothing = false;
        player->navigation->thirdPersonSmoothingTau = 0;
        player->navigation->thirdPersonCollision = false;
    }
    void Frame()
    {
        // The manual clock has to move before SetTheTime and the draw, so that each frame sees a
        // time 0.05 s later than the last.
        clock.now += 0.05;
        player->SetTheTime();
        player->DrawScene(rect, GPlayer::kDrawNoSwap);
    }
    std::string Write(const char* name, const char* text)
    {
        const std::string path = dir + "/" + name;
        // The stream is a temporary, destroyed at the end of this statement, so the file is
        // flushed and closed before a caller hands its path to the player.
        std::ofstream(path) << text;
        return path;
    }
    // Runs the player until the own avatar node arrived (bounded by a time-out).
    void WaitForAvatar()
    {
        // The limit uses real time because the manual clock does not move inside this loop. A
        // time-out ends the loop without a failure, so the caller has to check myAvatar. With an
        // avatar already present the loop ends at once, so it cannot be used to wait for a
        // replacement.
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (!player->myAvatar.getValue() && std::chrono::steady_clock::now() < end)
            player->CheckTasks();
    }
    // Puts the distance in the first component of the offset: 3 gives the third-person view and 0
    // returns to the eye.
    void SetOffset(float back)
    {
        const Point3<float> offset(back, 0, 0);
        player->navigation->setPositionOffset(&offset);
    }
    // Red channel of one fixed pixel. The tests read a value below 50 as background and one above
    // 200 as the figure, whose emissive colour is pure red.
    int RedBelowTheEye() { return Pixel(32, 18)[0]; }
};

}  // namespace

TEST_F(OwnAvatar, ThirdPersonViewShowsTheAvatarLoadedFromItsUrl)
{
    LoadWorld();
    ASSERT_FALSE(HasFatalFailure());
    SnSFString url;
    url.setValue(GString(Write("me.wrl", kRedFigure).c_str()));
    player->set_myAvatarURL(&url);
    WaitForAvatar();
    ASSERT_NE(nullptr, player->myAvatar.getValue());
    EXPECT_EQ(nullptr, player->boundAvatar.getValue()) << "not bound before it is shown";
    // This frame is still drawn from the eye, so the avatar has arrived but must not be visible.
    Frame();
    EXPECT_LT(RedBelowTheEye(), 50);

    SetOffset(3);
    // Two frames pass before the picture is judged, so the checks do not need the change of view
    // and the first drawing of the avatar to fall into the same frame.
    Frame();
    Frame();
    Keep("avatar-third-person");
    ASSERT_TRUE(player->thirdPersonView);
    ASSERT_NE(nullptr, player->boundAvatar.getValue());
    // Wrapped: a Switch around a Transform around the file's Transform.
    EXPECT_TRUE(player->boundAvatar.getValue()->IsA(SnSwitch::info));
    // boundAvatar holds the outermost wrapper, and that is the node which has to be found among
    // the world's children.
    EXPECT_GE(player->getWorld()->children.find(player->boundAvatar.getValue()), 0);
    // The box is 1.6 high and centred 0.8 below the figure's origin, so it reaches from 0 down to
    // -1.6 and covers the probed pixel.
    EXPECT_GT(RedBelowTheEye(), 200) << Text(Pixel(32, 18));
    // The box's height below the eye became the avatar height.
    EXPECT_NEAR(1.6f, player->avatarHeight, 1e-4f);

    // The viewer's own box query does not see the avatar; drawing sees it again after.
    const BBox3<float> box = player->ComputeWorldBox();
    // The world has no shapes of its own, so an empty box shows that the avatar was left out.
    EXPECT_TRUE(box.IsEmpty());
    Frame();
    EXPECT_GT(RedBelowTheEye(), 200);

    SetOffset(0);  // back to the eye: the avatar is switched off, still bound
    Frame();
    EXPECT_FALSE(player->avatarShown);
    EXPECT_NE(nullptr, player->boundAvatar.getValue());
    EXPECT_LT(RedBelowTheEye(), 50);
}

TEST_F(OwnAvatar, AWorldReplacedWhileTheAvatarIsHiddenShowsItAgainFromBehind)
{
    LoadWorld();
    ASSERT_FALSE(HasFatalFailure());
    SnSFString url;
    url.setValue(GString(Write("me.wrl", kRedFigure).c_str()));
    player->set_myAvatarURL(&url);
    WaitForAvatar();
    // The avatar has to be bound to the first world before it is hidden, or the replacement below
    // would have no old binding to deal with.
    SetOffset(3);
    Frame();
    SetOffset(0);  // hidden, still bound to the first world's wrappers
    Frame();
    LoadWorld();
    ASSERT_FALSE(HasFatalFailure());
    SetOffset(3);
    Frame();
    Frame();
    EXPECT_TRUE(player->avatarShown);
    // getWorld now returns the second world, so finding the wrapper here proves that the avatar
    // moved over instead of staying with the replaced one.
    EXPECT_GE(player->getWorld()->children.find(player->boundAvatar.getValue()), 0);
    EXPECT_GT(RedBelowTheEye(), 200);
}

TEST_F(OwnAvatar, AFailingUrlFallsBackToTheDefaultAvatar)
{
    LoadWorld();
    ASSERT_FALSE(HasFatalFailure());
    // The fallback URL has to be set before the load that is going to fail.
    player->defaultAvatarUrl = GString(Write("default.wrl", kRedFigure).c_str());
    // The result is 1 although this file does not exist, so 1 does not mean that the requested
    // avatar was loaded.
    EXPECT_EQ(1, player->LoadAvatar((dir + "/missing.wrl").c_str()));
    WaitForAvatar();
    EXPECT_NE(nullptr, player->myAvatar.getValue());

    // Both failing: nothing arrives and the avatar received before stays.
    player->defaultAvatarUrl = GString((dir + "/no-default.wrl").c_str());
    // Kept to compare identity: the same node has to be there afterwards, not merely some avatar.
    SnNode* before = player->myAvatar.getValue();
    player->LoadAvatar((dir + "/missing-too.wrl").c_str());
    // WaitForAvatar would return at once because an avatar is already set, so a fixed number of
    // task rounds gives both failing loads a chance to run.
    for (int i = 0; i < 50; i++)
        player->CheckTasks();
    EXPECT_EQ(before, player->myAvatar.getValue());
}

TEST_F(OwnAvatar, TheShippedDefaultAvatarStandsInAndKeepsTheNavigationSizes)
{
    const std::string shipped = GPlayer::ShippedAvatarUrl().getString();
    ASSERT_FALSE(shipped.empty());
    ASSERT_TRUE(std::filesystem::exists(shipped)) << shipped << " ships with the program";
    LoadWorld();
    ASSERT_FALSE(HasFatalFailure());
    // Remembered before the avatar is bound, because binding can replace the navigation sizes with
    // measured ones.
    const float distance = player->collisionDistance;
    player->LoadAvatar((dir + "/missing.wrl").c_str());
    WaitForAvatar();
    ASSERT_NE(nullptr, player->myAvatar.getValue()) << "the shipped figure arrives";
    // Shows the avatar directly, so the sizes can be checked before any third-person frame is
    // drawn.
    EXPECT_TRUE(player->ShowAvatar(true));
    EXPECT_NEAR(1.6f, player->avatarHeight, 1e-4f) << "its feet are 1.6 below the eye";
    EXPECT_FLOAT_EQ(distance, player->collisionDistance) << "narrow enough to keep it";
    SetOffset(3);
    Frame();
    Frame();
    Keep("default-avatar-third-person");
}

TEST_F(OwnAvatar, ABareShapeIsMeasuredForTheNavigationSizes)
{
    LoadWorld();
    ASSERT_FALSE(HasFatalFailure());
    SnSFString url;
    url.setValue(
        GString(Write("shape.wrl",
                      "#VRML V2.0 utf8\nShape { geometry IndexedFaceSet { coord Coordinate "
                      "{ point [ -0.5 -1.8 -0.5, 0.5 0.2 0.5, 0.5 -1.8 0.5 ] } "
                      "coordIndex [ 0 1 2 -1 ] } }\n")
                    .c_str()));
    player->set_myAvatarURL(&url);
    WaitForAvatar();
    ASSERT_NE(nullptr, player->myAvatar.getValue());
    // Bound by hand, without a frame, so the sizes checked next come from the binding alone.
    player->BindAvatar(player->myAvatar.getValue());
    // The points reach from y -1.8 to 0.2. Only the part below the origin counts, which gives 1.8
    // and not the full extent of 2.0.
    EXPECT_NEAR(1.8f, player->avatarHeight, 1e-5f);
    // The box reaches 0.5 from the axis in x and z, so its corner lies 0.5 * sqrt(2) = 0.707 away.
    // The expected distance is a tenth more, about 0.778.
    EXPECT_NEAR(0.55 * std::sqrt(2.0), player->collisionDistance, 1e-5);
    EXPECT_EQ(player->avatarHeight, player->localAvatarHeight);
    EXPECT_EQ(player->collisionDistance, player->localCollisionDistance);
}

TEST_F(OwnAvatar, BindingStartsTheLoadsOfTheAvatarsTextures)
{
    LoadWorld();
    ASSERT_FALSE(HasFatalFailure());
    // The content is no picture on purpose: only the start of the request is tested, and nothing
    // here depends on decoding.
    const std::string picture = Write("skin.png", "not decoded here");
    SnSFString url;
    url.setValue(GString(Write("textured.wrl",
                               ("#VRML V2.0 utf8\nShape { appearance Appearance { texture "
                                "DEF Skin ImageTexture { url \"" +
                                picture + "\" } } geometry Box { size 0.3 1.6 0.3 } }\n")
                                   .c_str())
                             .c_str()));
    player->set_myAvatarURL(&url);
    WaitForAvatar();
    // The file has one top-level node, the Shape, so the avatar node itself has the appearance
    // field used below.
    SnNode* figure = player->myAvatar.getValue();
    ASSERT_NE(nullptr, figure);
    SnNode* texture =
        static_cast<SnSFNode*>(
            static_cast<SnSFNode*>(figure->getField("appearance"))->getValue()->getField("texture"))
            ->getValue();
    ASSERT_NE(nullptr, texture);
    player->BindAvatar(figure);
    // Reading the avatar may already have queued it; binding must leave it requested either way.
    EXPECT_NE(kFileSetUp, static_cast<SnImageTexture*>(texture)->getFileRef().state)
        << "the texture's request started before the avatar was drawn";
}

TEST_F(OwnAvatar, ANodeThatPlacesAndSwitchesItselfIsBoundBareWithItsSizesAndGestures)
{
    LoadWorld();
    ASSERT_FALSE(HasFatalFailure());
    SnSFString url;
    url.setValue(GString(Write("scripted.wrl", kScriptedAvatar).c_str()));
    player->set_myAvatarURL(&url);
    WaitForAvatar();
    SnNode* figure = player->myAvatar.getValue();
    ASSERT_NE(nullptr, figure);
    EXPECT_TRUE(player->ShowAvatar(true));
    EXPECT_EQ(figure, player->boundAvatar.getValue()) << "no wrappers";
    // The three avatarSize values 0.3, 1.8 and 0.5 are taken in order as collision distance,
    // avatar height and step height, in place of a measured box.
    EXPECT_NEAR(0.3f, player->collisionDistance, 1e-6f);
    EXPECT_NEAR(1.8f, player->avatarHeight, 1e-6f);
    EXPECT_NEAR(0.5f, player->stepHeight, 1e-6f);
    ASSERT_EQ(3, player->myAvatarAvatarSize.getNum());
    auto field = [figure](const char* name) { return figure->getField(name); };
    // The cast is unchecked, so this helper may only be given the names of SFInt32 fields, as the
    // next one only those of SFTime fields.
    auto number = [&](const char* name) {
        return static_cast<SnSFInt32*>(field(name))->getValue();
    };
    auto time = [&](const char* name) { return static_cast<SnSFTime*>(field(name))->getValue(); };
    // The script's time fields start at -1, so a value of 0 or more proves that the event arrived.
    // The integer fields start at -7, which keeps them apart from the -1 and 0 expected below.
    EXPECT_GE(time("entered"), 0) << "enterWorld sent";

    // Only set_gesture1 counts: the numbered list stops at the missing 2.
    ASSERT_EQ(1u, player->avatarBinding.gestureEventIns.size());
    SnSFInt32 gesture;
    // Gesture numbers count from 0 while the eventIn names count from 1, so 0 selects the first
    // list entry, set_gesture1.
    gesture.setValue(0);
    player->set_myAvatarGesture(&gesture);
    EXPECT_GE(time("played"), 0) << "gesture 0 fires set_gesture1";
    gesture.setValue(4);
    player->set_myAvatarGesture(&gesture);
    EXPECT_EQ(4, number("gesture")) << "beyond the list: the number itself";

    // The user's moves reach beginMove and endMove, once per change.
    player->time_changed.setValue(42);
    EXPECT_TRUE(player->SetMoving(true));
    EXPECT_EQ(42, time("began"));
    player->time_changed.setValue(43);
    EXPECT_TRUE(player->SetMoving(true));
    EXPECT_EQ(42, time("began")) << "no change: nothing sent again";
    EXPECT_FALSE(player->SetMoving(false));
    EXPECT_EQ(43, time("ended"));

    EXPECT_FALSE(player->ShowAvatar(false));
    // A choice of -1 selects no child, as in a Switch, and 0 selects the first.
    EXPECT_EQ(-1, number("choice"));
    EXPECT_TRUE(player->ShowAvatar(true));
    EXPECT_EQ(0, number("choice"));

    // Binding null takes the avatar off: it is told to leave, and both the bound node and the
    // shown flag are cleared.
    player->BindAvatar(nullptr);
    EXPECT_GE(time("left"), 0) << "leaveWorld sent";
    EXPECT_EQ(nullptr, player->boundAvatar.getValue());
    EXPECT_FALSE(player->avatarShown);
}
