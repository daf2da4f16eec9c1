// Skinning drawn through the player: joints carry the skin points they list by their weights,
// the result is written back into the skin's Coordinate before the skin is drawn.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "nodes/hanim/SnHumanoid.h"
#include "nodes/hanim/SnJoint.h"
#include "nodes/shape/SnCoordinate.h"
#include "player/SnScene.h"
#include "support/OffscreenPlayer.h"
#include "support/WarningLog.h"

namespace {

// A torso (points 0-3) hanging below the origin and an arm (points 4-7) reaching right from the
// shoulder at (0.5, 0, 0), each listed by its own joint.
const char* const kFigure = R"(#VRML V2.0 utf8
DEF FIGURE Humanoid {
  skin [ Shape {
    appearance Appearance { material Material { diffuseColor 0 0 0 emissiveColor 1 1 1 } }
    geometry IndexedFaceSet {
      solid FALSE
      coord DEF SKIN Coordinate { point [ -0.5 -2 0, 0.5 -2 0, 0.5 0 0, -0.5 0 0,
                                          0.5 -0.5 0, 2.5 -0.5 0, 2.5 0 0, 0.5 0 0 ] }
      coordIndex [ 0 1 2 3 -1 4 5 6 7 -1 ]
    }
  } ]
  skinCoord USE SKIN
  skeleton [ DEF ROOT Joint {
    name "HumanoidRoot"
    skinCoordIndex [ 0 1 2 3 ]
    children [ DEF SHOULDER Joint { name "l_shoulder" center 0.5 0 0 skinCoordIndex [ 4 5 6 7 ] } ]
  } ]
}
)";

Point3<float> SkinPoint(GPlayer* player, int i)
{
    auto* coordinate = dynamic_cast<SnCoordinate*>(player->getWorld()->getNode(GName("SKIN")));
    if (!coordinate || i >= coordinate->point.getNum())
        return Point3<float>(NAN, NAN, NAN);
    return coordinate->point[i];
}

void ExpectNear(const Point3<float>& got, const Point3<float>& want, const char* what)
{
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

// One humanoid with one Coordinate of `points`, the joints given as text, drawn once.
std::string SkinWorld(const std::string& points, const std::string& joints)
{
    return "#VRML V2.0 utf8\nDEF FIGURE Humanoid { skin [ Shape { geometry PointSet { coord "
           "DEF SKIN Coordinate { point [ " +
        points + " ] } } } ] skinCoord USE SKIN skeleton [ " + joints + " ] }\n";
}

}  // namespace

class HumanoidSkin : public OffscreenPlayerTest { };

TEST_F(HumanoidSkin, ShoulderRotationMovesTheArmPointsAndTheArmIsDrawnThere)
{
    Show(kFigure);
    ASSERT_FALSE(HasFatalFailure());
    // At rest every joint matrix is the identity: the skin is drawn where it is modelled.
    ExpectNear(SkinPoint(player, 5), Point3<float>(2.5f, -0.5f, 0), "arm tip at rest");
    ExpectNear(SkinPoint(player, 0), Point3<float>(-0.5f, -2, 0), "torso at rest");
    // The arm reaches right of the torso at shoulder height; nothing above the shoulder.
    EXPECT_GT(Pixel(47, 30)[0], 200) << Text(Pixel(47, 30));
    EXPECT_LT(Pixel(38, 44)[0], 50) << Text(Pixel(38, 44));

    auto* shoulder = dynamic_cast<SnJoint*>(player->getWorld()->getNode(GName("SHOULDER")));
    ASSERT_NE(nullptr, shoulder);
    shoulder->rotation.setValue(Rotation(0, 0, 1, float(M_PI / 2)));
    ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    // A quarter turn about the shoulder raises the arm; the torso stays.
    ExpectNear(SkinPoint(player, 5), Point3<float>(1.0f, 2.0f, 0), "arm tip raised");
    ExpectNear(SkinPoint(player, 4), Point3<float>(1.0f, 0, 0), "arm root raised");
    ExpectNear(SkinPoint(player, 0), Point3<float>(-0.5f, -2, 0), "torso stays");
    EXPECT_LT(Pixel(47, 30)[0], 50) << Text(Pixel(47, 30));
    EXPECT_GT(Pixel(38, 44)[0], 200) << Text(Pixel(38, 44));

    // A script writing the Coordinate does not change the rest pose: the next frame rewrites it.
    auto* skin = dynamic_cast<SnCoordinate*>(player->getWorld()->getNode(GName("SKIN")));
    skin->point.set1(0, Point3<float>(9, 9, 9));
    ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    ExpectNear(SkinPoint(player, 0), Point3<float>(-0.5f, -2, 0), "rest pose kept");
}

TEST_F(HumanoidSkin, WeightsAddUpAsGivenAndUnlistedPointsGoToTheOrigin)
{
    // Point 0 is shared 0.5/0.25 by two identity joints, point 1 belongs to a joint that moves
    // it up by 1 with weight 0.5 and to an identity joint with 0.5, point 2 is listed by none.
    Show(SkinWorld("2 0 0, 0 2 0, 3 3 3",
                   "Joint { skinCoordIndex [ 0 ] skinCoordWeight [ 0.5 ] } "
                   "Joint { skinCoordIndex [ 0 1 ] skinCoordWeight [ 0.25 0.5 ] } "
                   "Joint { translation 0 1 0 skinCoordIndex [ 1 ] skinCoordWeight [ 0.5 ] }")
             .c_str());
    ASSERT_FALSE(HasFatalFailure());
    ExpectNear(SkinPoint(player, 0), Point3<float>(1.5f, 0, 0), "0.75 of the rest point");
    ExpectNear(SkinPoint(player, 1), Point3<float>(0, 2.5f, 0), "mean of the two carried");
    ExpectNear(SkinPoint(player, 2), Point3<float>(0, 0, 0), "unlisted point");
}

TEST_F(HumanoidSkin, OutOfRangeIndexesAreSkippedWithOneWarningAndKeepTheirWeight)
{
    WarningLog log;
    Show(SkinWorld("1 0 0, 0 1 0",
                   "Joint { translation 0 0 1 skinCoordIndex [ -1 0 2 1 ] "
                   "skinCoordWeight [ 0.3 1 0.3 1 ] }")
             .c_str(),
         3);
    ASSERT_FALSE(HasFatalFailure());
    // The weights at the skipped positions are consumed: points 0 and 1 take weight 1.
    ExpectNear(SkinPoint(player, 0), Point3<float>(1, 0, 1), "point 0");
    ExpectNear(SkinPoint(player, 1), Point3<float>(0, 1, 1), "point 1");
    int said = 0;
    for (const std::string& w : log.warnings)
        said += w.find("skinCoordIndex entries outside the 2 skin points") != std::string::npos;
    EXPECT_EQ(1, said) << log.all();
}

TEST_F(HumanoidSkin, WeightsThatDoNotSumToOneAreUsedAsGivenAndReportedOnce)
{
    WarningLog log;
    Show(SkinWorld("2 0 0", "Joint { skinCoordIndex [ 0 ] skinCoordWeight [ 0.5 ] }").c_str(), 2);
    ASSERT_FALSE(HasFatalFailure());
    ExpectNear(SkinPoint(player, 0), Point3<float>(1, 0, 0), "half weight");
    int said = 0;
    for (const std::string& w : log.warnings)
        said += w.find("do not sum to one") != std::string::npos;
    EXPECT_EQ(1, said) << log.all();
}

TEST_F(HumanoidSkin, DisplacerMovesOnlyThePointsOfItsOwnJoint)
{
    Show(SkinWorld("0 0 0, 1 0 0, 2 0 0",
                   "Joint { skinCoordIndex [ 2 ] skinCoordWeight [ 0.5 ] displacers [ "
                   "Displacer { coordIndex [ 2 5 ] displacements [ 0 2 0, 9 9 9 ] weight 1 } "
                   "Displacer { coordIndex [ 0 ] displacements [ 5 5 5 ] weight 0 } ] } "
                   "Joint { skinCoordIndex [ 0 1 2 ] skinCoordWeight [ 1 1 0.5 ] }")
             .c_str());
    ASSERT_FALSE(HasFatalFailure());
    ExpectNear(SkinPoint(player, 2), Point3<float>(2, 1, 0), "half displaced, half not");
    ExpectNear(SkinPoint(player, 0), Point3<float>(0, 0, 0), "weight 0 changes nothing");
    ExpectNear(SkinPoint(player, 1), Point3<float>(1, 0, 0), "untouched");
}

TEST_F(HumanoidSkin, NewSkinCoordTakesItsPointsAsTheRestPose)
{
    Show(SkinWorld("1 0 0", "Joint { translation 0 1 0 skinCoordIndex [ 0 ] }").c_str());
    ASSERT_FALSE(HasFatalFailure());
    ExpectNear(SkinPoint(player, 0), Point3<float>(1, 1, 0), "carried");
    auto* figure = dynamic_cast<SnHumanoid*>(player->getWorld()->getNode(GName("FIGURE")));
    auto* skin = dynamic_cast<SnCoordinate*>(player->getWorld()->getNode(GName("SKIN")));
    ASSERT_TRUE(figure && skin);
    skin->point.set1(0, Point3<float>(4, 0, 0));
    SnSFNode incoming;
    incoming.set(skin, false);
    figure->set_skinCoord(&incoming);
    ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    ExpectNear(SkinPoint(player, 0), Point3<float>(4, 1, 0), "new rest pose carried");
}

TEST_F(HumanoidSkin, CulledHumanoidLeavesItsCoordinateAndNoSkinCoordDrawsTheSkeletonOnly)
{
    // Far to the left, outside the view: the declared box culls the figure.
    Show("#VRML V2.0 utf8\nDEF FIGURE Humanoid { bboxCenter -100 0 0 bboxSize 1 1 1 skin [ "
         "Shape { geometry PointSet { coord DEF SKIN Coordinate { point [ 1 0 0 ] } } } ] "
         "skinCoord USE SKIN skeleton [ Joint { translation 0 1 0 skinCoordIndex [ 0 ] } ] }\n");
    ASSERT_FALSE(HasFatalFailure());
    // The first frame draws without culling; from the second on the figure is culled and its
    // Coordinate keeps what was written into it.
    auto* skin = dynamic_cast<SnCoordinate*>(player->getWorld()->getNode(GName("SKIN")));
    ASSERT_NE(nullptr, skin);
    skin->point.set1(0, Point3<float>(5, 5, 5));
    player->world.firstFramePending = false;  // the window's first paint is over
    ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    ExpectNear(SkinPoint(player, 0), Point3<float>(5, 5, 5), "culled: not written");

    // Without skinCoord the skin is not drawn but the skeleton's segments are.
    Show("#VRML V2.0 utf8\nHumanoid { skin [ Shape { appearance Appearance { material Material "
         "{ emissiveColor 1 0 0 } } geometry Box { size 8 8 0.1 } } ] skeleton [ Joint { "
         "children [ Segment { children [ Shape { appearance Appearance { material Material { "
         "diffuseColor 0 0 0 emissiveColor 0 1 0 } } geometry Box { size 1 1 0.1 } } ] } ] } ] "
         "}\n");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_GT(Pixel(32, 32)[1], 200) << Text(Pixel(32, 32));
    EXPECT_LT(Pixel(32, 32)[0], 50) << Text(Pixel(32, 32));
    EXPECT_LT(Pixel(5, 5)[0], 50) << Text(Pixel(5, 5));
}
