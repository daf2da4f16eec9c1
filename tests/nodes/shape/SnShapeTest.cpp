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

TEST(SnShape, AMaterialAloneIsWrappedInAnAppearance)
{
    Ref<SnShape> shape;
    Ref<SnMaterial> first, second;
    EXPECT_EQ(shape->addChild(first.node), 1);
    auto* made = static_cast<SnAppearance*>(shape->appearance.getValue());
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(made->IsA(SnAppearance::info));
    EXPECT_EQ(made->material.getValue(), first.node);
    EXPECT_EQ(shape->addChild(second.node), 1);  // replaces it in the same Appearance
    EXPECT_EQ(shape->appearance.getValue(), made);
    EXPECT_EQ(made->material.getValue(), second.node);

    Ref<SnAppearance> own;
    EXPECT_EQ(shape->addChild(own.node), 1);
    EXPECT_EQ(shape->appearance.getValue(), own.node);
    Ref<SnMetadataInteger> info;
    EXPECT_EQ(shape->addChild(info.node), 1);
    EXPECT_EQ(shape->metadata.getValue(), info.node);
    Ref<SnSpotLight> light;
    EXPECT_EQ(shape->addChild(light.node), 0);
    EXPECT_EQ(shape->geometry.getValue(), nullptr);
}

TEST(SnShape, DeclaredBoxWinsWhenAnyComponentIsPositive)
{
    Ref<SnShape> shape;
    BBox3<float> box;
    EXPECT_FALSE(shape->getBBox(box));  // no geometry, no declared box
    shape->bboxCenter.setValue(Point3<float>(1, 1, 1));
    shape->bboxSize.setValue(Point3<float>(2, 0, 0));
    ASSERT_TRUE(shape->getBBox(box));
    EXPECT_EQ(box.min, Point3<float>(0, 1, 1));
    EXPECT_EQ(box.max, Point3<float>(2, 1, 1));
}

TEST(SnShape, RenderVisitMakesItsAppearanceCurrent)
{
    Ref<SnShape> a, b, bare;
    Ref<SnAppearance> shared;
    a->appearance.set(shared.node, false);
    b->appearance.set(shared.node, false);
    GglRenderTraversal t;
    EXPECT_EQ(a->Do(t), 0);  // no geometry: nothing drawn
    EXPECT_EQ(t.currentShape, nullptr);
    EXPECT_EQ(t.currentAppearance, shared.node);
    t.appearanceApplied = true;  // as the first geometry would
    EXPECT_EQ(b->Do(t), 0);
    EXPECT_TRUE(t.appearanceApplied);  // the shared appearance stays applied
    EXPECT_EQ(bare->Do(t), 0);
    EXPECT_EQ(t.currentAppearance, nullptr);
    EXPECT_FALSE(t.appearanceApplied);

    t.facesFilled = false;  // a render method's own pass
    EXPECT_EQ(a->Do(t), 0);
    EXPECT_EQ(t.currentAppearance, nullptr);
}

TEST(SnShape, ANewGeometryNeedsANewBox)
{
    Ref<SnShape> shape;
    Ref<SnAppearance> look;
    shape->clearFlags(SnNode::bboxToCompute);
    shape->appearance.set(look.node, true);
    EXPECT_FALSE(shape->getFlags() & SnNode::bboxToCompute);
    shape->geometry.set(nullptr, true);
    EXPECT_TRUE(shape->getFlags() & SnNode::bboxToCompute);
    EXPECT_EQ(shape->checkForDefaultValues(0), 0);
    EXPECT_TRUE(shape->geometry.isDefaultValue());
    EXPECT_FALSE(shape->appearance.isDefaultValue());
}

TEST(SnShape, GeometryAnswersForTheShape)
{
    Ref<SnShape> shape;
    Ref<SnBox> box;
    box->size.setValue(Point3<float>(2, 4, 6));
    EXPECT_EQ(shape->addChild(box.node), 1);
    EXPECT_EQ(shape->geometry.getValue(), box.node);
    BBox3<float> bounds;
    ASSERT_TRUE(shape->getBBox(bounds));
    EXPECT_EQ(bounds.min, Point3<float>(-1, -2, -3));
    EXPECT_EQ(bounds.max, Point3<float>(1, 2, 3));

    GBBoxTraversal t;
    t.InitializeAttributes();
    EXPECT_GE(shape->Traverse(t), 0);
    EXPECT_EQ(t.worldBox.max, Point3<float>(1, 2, 3));
    EXPECT_EQ(t.currentShape, nullptr);
}
