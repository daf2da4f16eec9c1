// Boxes measured outside a frame see the world as the viewer does: a Billboard turned towards
// the camera of the view is measured turned.

#include <gtest/gtest.h>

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

}  // namespace
