// Boxes measured outside a frame see the world as the viewer does: a Billboard turned towards
// the camera of the view is measured turned.

#include <gtest/gtest.h>

#include <string>

#include "nodes/grouping/SnCullGroup.h"
#include "player/GSnBBoxTraversal.h"
#include "player/SnScene.h"
#include "support/OffscreenPlayer.h"

namespace {

class ViewerFacingBoxes : public OffscreenPlayerTest { };

// A bar 4 long in x on a Billboard, seen from the +x axis: turned to face the viewer, the bar
// lies along z.
TEST_F(ViewerFacingBoxes, CullGroupAndMeasureTakeTheViewCamera)
{
    Show(R"(#VRML V2.0 utf8
Viewpoint { position 10 0 0 orientation 0 1 0 1.5708 }
DEF C CullGroup { children Billboard { axisOfRotation 0 1 0
  children Shape { geometry Box { size 4 0.2 0.2 } } } }
)");
    SnNode* node = player->getWorld()->getNode(GName("C"));
    ASSERT_NE(nullptr, node);
    ASSERT_TRUE(node->IsA(SnCullGroup::info));
    BBox3<float> cached, measured;
    ASSERT_TRUE(static_cast<SnCullGroup*>(node)->getBBox(cached));
    ASSERT_TRUE(GSnBBoxTraversal::Measure(node, measured));
    for (const BBox3<float>& box : {cached, measured}) {
        EXPECT_NEAR(box.max.z - box.min.z, 4, 1e-3);
        EXPECT_NEAR(box.max.x - box.min.x, 0.2, 1e-3);
    }
}

// A child 7 m along a Billboard's z axis, seen from 45 degrees off that axis, turns to stand
// 3 m before the eye: the world box the automatic near plane is taken from holds it turned, so it
// is drawn in the first frame and in later, culled ones. A bare shape follows the Billboard. The
// same world also stands, viewpoint and all, under a moved, turned and scaled Transform.
TEST_F(ViewerFacingBoxes, ABillboardsChildOffItsAxisStandsBeyondTheNearPlane)
{
    const std::string world = R"(
Viewpoint { position 9.0711 1 7.0711 orientation 0 1 0 0.7854 }
Transform { translation 2 1 0 children Billboard { children Transform { translation 0 0 7
  children Shape { appearance Appearance { material Material { diffuseColor 0 0 0
    emissiveColor 1 0 0 } } geometry Box { size 0.4 0.4 0.4 } } } } }
Shape { appearance Appearance { material Material { diffuseColor 0 0 0 emissiveColor 0 1 0 } }
  geometry IndexedFaceSet { coord Coordinate { point [1 2.5 0, 1.5 2.5 0, 1.5 3 0, 1 3 0] }
    coordIndex [0 1 2 3] solid FALSE } }
)";
    const std::string header = "#VRML V2.0 utf8\nNavigationInfo { headlight FALSE }\n";
    for (bool placed : {false, true}) {
        SCOPED_TRACE(placed ? "under a Transform" : "at the root");
        Load((header +
              (placed ? "Transform { translation -3 0.5 1 rotation 0 1 0 0.4 scale 1.5 1.5 1.5 "
                        "children [" +
                       world + "] }\n"
                      : world))
                 .c_str());
        ASSERT_FALSE(HasFatalFailure());
        player->renderState->SetBackgroundColor(RGBAColor(0, 0, 0, 1));
        for (int frame = 0; frame < 3; ++frame) {
            SCOPED_TRACE(frame);
            DrawAsWindow();
            ASSERT_FALSE(HasFatalFailure());
            int red = 0, green = 0;
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x) {
                    const Rgba p = Pixel(x, y);
                    red += p[0] > 200 && p[1] < 60 && p[2] < 60;
                    green += p[1] > 200 && p[0] < 60 && p[2] < 60;
                }
            // The box, 0.4 wide at 3 m, covers about a tenth of the frame's width.
            EXPECT_GT(red, 20);
            EXPECT_GT(green, 4);
        }
        if (placed)
            continue;
        // The world box holds the turned child, 3 m from the eye along the view.
        const BBox3<float> box = player->GetSceneBoundingBox();
        const float turned[3] = {9.0711f - 0.7071f * 3, 1, 7.0711f - 0.7071f * 3};
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_LE((&box.min.x)[axis], turned[axis]) << axis;
            EXPECT_GE((&box.max.x)[axis], turned[axis]) << axis;
        }
    }
}

}  // namespace
