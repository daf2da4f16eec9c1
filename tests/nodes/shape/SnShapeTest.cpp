// Shape: children given without a field name, its box, and the current shape and appearance in
// the render traversal.

#include "nodes/shape/SnShape.h"

#include <gtest/gtest.h>

#include "nodes/shape/SnAppearance.h"
#include "nodes/shape/SnBox.h"
#include "nodes/shape/SnLightNode.h"
#include "nodes/shape/SnMaterial.h"
#include "render/GBBoxTraversal.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnMetadata.h"
#include "support/NodeRef.h"

// Checks how a Shape takes its children, answers for its box and sets the render state. A child
// goes to the field for its kind, and a Material alone is put into an Appearance made for it. The
// box comes from the declared size if there is one, otherwise from the geometry. A render visit
// makes the Shape's appearance current even without geometry, and leaves no current shape behind.
TEST(SnShape, AMaterialAloneIsWrappedInAnAppearance)
{
    auto shape = MakeNode<SnShape>();
    auto first = MakeNode<SnMaterial>();
    auto second = MakeNode<SnMaterial>();
    EXPECT_EQ(shape->addChild(first.get()), 1);
    auto* made = static_cast<SnAppearance*>(shape->appearance.getValue());
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(made->IsA(SnAppearance::info));
    EXPECT_EQ(made->material.getValue(), first.get());
    EXPECT_EQ(shape->addChild(second.get()), 1);  // replaces it in the same Appearance
    EXPECT_EQ(shape->appearance.getValue(), made);
    EXPECT_EQ(made->material.getValue(), second.get());

    // Replaces the made Appearance. The test has only a plain pointer to that one, so it isn't
    // used from here on.
    auto own = MakeNode<SnAppearance>();
    EXPECT_EQ(shape->addChild(own.get()), 1);
    EXPECT_EQ(shape->appearance.getValue(), own.get());
    auto info = MakeNode<SnMetadataInteger>();
    EXPECT_EQ(shape->addChild(info.get()), 1);
    EXPECT_EQ(shape->metadata.getValue(), info.get());
    auto light = MakeNode<SnSpotLight>();
    EXPECT_EQ(shape->addChild(light.get()), 0);
    EXPECT_EQ(shape->geometry.getValue(), nullptr);
}

TEST(SnShape, DeclaredBoxWinsWhenAnyComponentIsPositive)
{
    auto shape = MakeNode<SnShape>();
    BBox3<float> box;
    EXPECT_FALSE(shape->getBBox(box));  // no geometry, no declared box
    shape->bboxCenter.setValue(Point3<float>(1, 1, 1));
    // One positive component is enough for the declared box. Around the centre 1 1 1, x runs from
    // 1 - 1 = 0 to 1 + 1 = 2, while y and z stay at 1.
    shape->bboxSize.setValue(Point3<float>(2, 0, 0));
    ASSERT_TRUE(shape->getBBox(box));
    EXPECT_EQ(box.min, Point3<float>(0, 1, 1));
    EXPECT_EQ(box.max, Point3<float>(2, 1, 1));
}

TEST(SnShape, RenderVisitMakesItsAppearanceCurrent)
{
    auto a = MakeNode<SnShape>();
    auto b = MakeNode<SnShape>();
    auto bare = MakeNode<SnShape>();
    auto shared = MakeNode<SnAppearance>();
    a->appearance.set(shared.get(), false);
    b->appearance.set(shared.get(), false);
    GglRenderTraversal t;
    EXPECT_EQ(a->Do(t), 0);  // no geometry: nothing drawn
    EXPECT_EQ(t.currentShape, nullptr);
    EXPECT_EQ(t.currentAppearance, shared.get());
    t.appearanceApplied = true;  // as the first geometry would
    // Another Shape with the same Appearance doesn't clear the flag, so the state needn't be
    // applied again between the two.
    EXPECT_EQ(b->Do(t), 0);
    EXPECT_TRUE(t.appearanceApplied);  // the shared appearance stays applied
    // A Shape without an Appearance must not keep the one of the Shape before it, so the current
    // one becomes null and counts as not applied.
    EXPECT_EQ(bare->Do(t), 0);
    EXPECT_EQ(t.currentAppearance, nullptr);
    EXPECT_FALSE(t.appearanceApplied);

    t.facesFilled = false;  // a render method's own pass
    // In such a pass the Shape leaves the current appearance alone: it stays null although this
    // Shape has one.
    EXPECT_EQ(a->Do(t), 0);
    EXPECT_EQ(t.currentAppearance, nullptr);
}

TEST(SnShape, ANewGeometryNeedsANewBox)
{
    auto shape = MakeNode<SnShape>();
    auto look = MakeNode<SnAppearance>();
    // Cleared by hand so that the next two changes show which of them sets it again.
    shape->clearFlags(SnNode::bboxToCompute);
    shape->appearance.set(look.get(), true);
    EXPECT_FALSE(shape->getFlags() & SnNode::bboxToCompute);
    // Even setting null over null counts as a change of geometry and asks for a new box.
    shape->geometry.set(nullptr, true);
    EXPECT_TRUE(shape->getFlags() & SnNode::bboxToCompute);
    EXPECT_EQ(shape->checkForDefaultValues(0), 0);
    EXPECT_TRUE(shape->geometry.isDefaultValue());
    EXPECT_FALSE(shape->appearance.isDefaultValue());
}

TEST(SnShape, GeometryAnswersForTheShape)
{
    auto shape = MakeNode<SnShape>();
    auto box = MakeNode<SnBox>();
    // The box is centred on the origin, so half of each edge gives the corners: 2, 4, 6 become 1,
    // 2, 3 to either side.
    box->size.setValue(Point3<float>(2, 4, 6));
    EXPECT_EQ(shape->addChild(box.get()), 1);
    EXPECT_EQ(shape->geometry.getValue(), box.get());
    BBox3<float> bounds;
    ASSERT_TRUE(shape->getBBox(bounds));
    EXPECT_EQ(bounds.min, Point3<float>(-1, -2, -3));
    EXPECT_EQ(bounds.max, Point3<float>(1, 2, 3));

    GBBoxTraversal t;
    t.InitializeAttributes();
    EXPECT_GE(shape->Traverse(t), 0);
    EXPECT_EQ(t.worldBox.max, Point3<float>(1, 2, 3));
    // The current shape is set back after the visit, so nothing visited later is taken as part of
    // this one.
    EXPECT_EQ(t.currentShape, nullptr);
}
