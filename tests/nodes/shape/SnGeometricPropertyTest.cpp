// The geometric property nodes: their arrays as geometry reads them, the Coordinate's boxes, the
// children a MultiTextureCoordinate takes, and who hears of their changes.

#include <gtest/gtest.h>

#include "nodes/shape/SnColor.h"
#include "nodes/shape/SnCoordinate.h"
#include "nodes/shape/SnTextureCoordinate.h"
#include "player/GPlayer.h"
#include "render/GBBoxStack.h"
#include "render/GBBoxTraversal.h"
#include "scenegraph/SnFieldRegistration.h"
#include "scenegraph/SnMetadata.h"
#include "support/NodeRef.h"

// A geometry stand-in: holds a property node and counts the changes it hears of.
class PropertyUser : public SnNode {
    // Belongs together with SN_NODE_IMPLEMENT below, which names the same class and its base.
    SN_NODE_DECLARE(PropertyUser);

public:
    PropertyUser()
    {
        SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
        r.field("data", data, SnFieldKindExposedField);
    }
    // Returns the new count, so the first call gives 1.
    int OnChildChanged(SnNode*) override { return ++heard; }

    SnSFNode data;
    int heard = 0;
};

SN_NODE_IMPLEMENT(PropertyUser, SnNode)

TEST(SnGeometricProperty, DataAsGeometryReadsIt)
{
    // Values that getData wouldn't give, so that a 0 written by it can be told from an untouched
    // variable.
    int count = -1, dimension = -1, stride = -1;
    const float* data = nullptr;
    auto empty = MakeNode<SnCoordinate>();
    // An empty array gives 0, yet count and dimension are still filled in, so a caller can rely on
    // them but must not read data.
    EXPECT_EQ(empty->getData(count, dimension, stride, data), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(dimension, 3);
    EXPECT_EQ(data, nullptr);

    auto tc = MakeNode<SnTextureCoordinate>();
    ASSERT_TRUE(tc->point.set("[0 0, 1 0, 1 1, 0.5 0.25]"));
    EXPECT_EQ(tc->getData(count, dimension, stride, data), 1);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(dimension, 2);
    // The stride is in bytes: two floats of 4 bytes each make 8.
    EXPECT_EQ(stride, 8);
    ASSERT_NE(data, nullptr);
    // Point 3 starts at float 3 * 2 = 6, so 6 and 7 are its two coordinates.
    EXPECT_FLOAT_EQ(data[6], 0.5f);
    EXPECT_FLOAT_EQ(data[7], 0.25f);

    auto tc4 = MakeNode<SnTextureCoordinate4D>();
    ASSERT_TRUE(tc4->point.set("[1 2 3 4]"));
    EXPECT_EQ(tc4->getData(count, dimension, stride, data), 1);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(dimension, 4);
    EXPECT_EQ(stride, 16);
    EXPECT_FLOAT_EQ(data[3], 4.0f);

    auto n = MakeNode<SnNormal>();
    ASSERT_TRUE(n->vector.set("[0 1 0, 0 0 1]"));
    EXPECT_EQ(n->getData(count, dimension, stride, data), 1);
    EXPECT_EQ(stride, 12);
    // The second normal starts at float 3, and its z is two further on, at 5.
    EXPECT_FLOAT_EQ(data[5], 1.0f);
}

TEST(SnGeometricProperty, CoordinateBoxes)
{
    auto c = MakeNode<SnCoordinate>();
    // Starts with corners that no point here has, so any write by a failed getBBox would show.
    BBox3<float> box(Point3<float>(7, 7, 7), Point3<float>(8, 8, 8));
    EXPECT_FALSE(c->getBBox(box));
    EXPECT_EQ(box.min, Point3<float>(7, 7, 7));  // untouched
    {
        GBBoxTraversal t;
        t.InitializeAttributes();
        // Without points the traversal gets neither a box nor a count, so an empty Coordinate
        // doesn't pull the origin into the world box.
        EXPECT_EQ(c->Traverse(t), 0);
        EXPECT_TRUE(t.worldBox.IsEmpty());
        EXPECT_EQ(GBBoxStack::Current(t)->count, 0);
    }
    ASSERT_TRUE(c->point.set("[1 2 3]"));
    // A single point is enough: the box has no size, with min equal to max, but the answer is
    // true.
    ASSERT_TRUE(c->getBBox(box));
    EXPECT_EQ(box.min, Point3<float>(1, 2, 3));
    EXPECT_EQ(box.max, Point3<float>(1, 2, 3));
    // Replaces the earlier array. Each axis is taken by itself: x from -1 to 1, y from 2 to 5, z
    // from 0 to 3, so the corners are (-1, 2, 0) and (1, 5, 3), neither of them a given point.
    ASSERT_TRUE(c->point.set("[1 2 3, -1 5 0]"));
    GBBoxTraversal t;
    t.InitializeAttributes();
    EXPECT_EQ(c->Traverse(t), 1);
    EXPECT_EQ(t.worldBox.min, Point3<float>(-1, 2, 0));
    EXPECT_EQ(t.worldBox.max, Point3<float>(1, 5, 3));
    GBBoxStack* element = GBBoxStack::Current(t);
    ASSERT_NE(element, nullptr);
    // Counts boxes, not points: the two points together add one.
    EXPECT_EQ(element->count, 1);
    EXPECT_EQ(element->box.max, Point3<float>(1, 5, 3));
}

TEST(SnGeometricProperty, MultiTextureCoordinateTakesCoordinateSources)
{
    auto multi = MakeNode<SnMultiTextureCoordinate>();
    auto tc = MakeNode<SnTextureCoordinate>();
    auto tc3 = MakeNode<SnTextureCoordinate3D>();
    auto normal = MakeNode<SnNormal>();
    auto info = MakeNode<SnMetadataFloat>();
    EXPECT_EQ(multi->addChild(tc.get()), 1);
    EXPECT_EQ(multi->addChild(tc.get()), 1);  // two units, the same coordinates
    EXPECT_EQ(multi->coord.getNum(), 2);
    EXPECT_FALSE(multi->coord.isDefaultValue());
    // Only the two-dimensional node is taken here; the 3D one and the normal are refused with 0
    // and leave coord as it was.
    EXPECT_EQ(multi->addChild(tc3.get()), 0);
    EXPECT_EQ(multi->addChild(normal.get()), 0);
    // Metadata goes to its own field, so the number of coordinate entries stays at 2.
    EXPECT_EQ(multi->addChild(info.get()), 1);
    EXPECT_EQ(multi->metadata.getValue(), info.get());
    EXPECT_EQ(multi->coord.getNum(), 2);

    auto color = MakeNode<SnColor>();  // colours take no child at all
    EXPECT_EQ(color->addChild(info.get()), 0);
}

// A changed property node tells its holders through OnChildChanged, and a Coordinate also asks the
// player for a redraw. Both ways are checked separately, since a Color uses only the first.
TEST(SnGeometricProperty, ChangesReachTheGeometryThatHoldsThem)
{
    auto* player = new GPlayer;
    player->AddRef();
    {
        auto first = MakeNode<PropertyUser>();
        auto second = MakeNode<PropertyUser>();
        auto coordinate = MakeNode<SnCoordinate>();
        auto color = MakeNode<SnColor>();
        coordinate->setBrowser(player);
        color->setBrowser(player);
        // Putting the nodes in place adds nothing to heard, so the 1 checked below comes from the
        // change of point alone.
        first->data.set(coordinate.get(), false);
        second->data.set(coordinate.get(), false);
        // Clears whatever the setup may have asked for, so that the flag read below belongs to the
        // change.
        player->clearRedraw();
        ASSERT_TRUE(coordinate->point.set("[0 0 0]"));
        EXPECT_EQ(first->heard, 1);  // each user is told
        EXPECT_EQ(second->heard, 1);
        EXPECT_TRUE(player->getRedraw());

        // The first user now holds the Color in place of the Coordinate, and its count goes on
        // from 1, so one more notice makes 2.
        first->data.set(color.get(), false);
        player->clearRedraw();
        ASSERT_TRUE(color->color.set("[1 0 0]"));
        EXPECT_EQ(first->heard, 2);
        EXPECT_FALSE(player->getRedraw());  // colours ask for no redraw themselves
    }
    player->Release();
}
