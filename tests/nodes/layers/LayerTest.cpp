// Layers drawn and picked over the world: X3D layer sets with layers and viewports, Layer3D
// rectangles, depth order and picking, and global lights kept to their layer.

#include <gtest/gtest.h>

#include <string>

#include "input/GMultiSensorHandler.h"
#include "nodes/layers/SnLayer.h"
#include "nodes/layers/SnLayerGroup.h"
#include "nodes/layers/SnLayerSet.h"
#include "nodes/layers/SnViewport.h"
#include "player/SnScene.h"
#include "scenegraph/SnSFBool.h"
#include "scenegraph/SnSFVec.h"
#include "support/OffscreenPlayer.h"

namespace {

constexpr const char* kX3dHeader = "#X3D V3.0 utf8\nPROFILE Immersive\n";

// A flat box of the given emissive colour, w × w, at depth z.
std::string Panel(const char* colour, float w, float z = 0)
{
    return "Transform { translation 0 0 " + std::to_string(z) +
        " children Shape { appearance Appearance { material Material { diffuseColor 0 0 0 "
        "emissiveColor " +
        colour + " } } geometry Box { size " + std::to_string(w) + " " + std::to_string(w) +
        " 0.1 } } }";
}

// A box lit only by lights: white diffuse, no emissive colour.
std::string LitPanel(float w)
{
    return "Shape { appearance Appearance { material Material { diffuseColor 1 1 1 } } geometry "
           "Box { size " +
        std::to_string(w) + " " + std::to_string(w) + " 0.1 } }";
}

bool IsOver(GPlayer* player, const char* name)
{
    SnNode* node = player->getWorld()->getNode(GName(name));
    auto* over = node ? dynamic_cast<SnSFBool*>(node->getField("isOver")) : nullptr;
    return over && over->getValue();
}

}  // namespace

TEST(LayerRect, FractionsPixelsAndNegativeSizes)
{
    const GRectInt parent(0, 0, 200, 100);
    struct Case {
        float tx, ty, sx, sy;
        bool pixels;
        GRectInt expected;
    } cases[] = {
        {0, 0, -1, -1, false, GRectInt(0, 0, 200, 100)},           // defaults fill the parent
        {0, 0, 0.5f, 0, false, GRectInt(0, 0, 100, 100)},          // height 0 takes the width
        {0.75f, 0, -0.5f, 0.5f, false, GRectInt(50, 0, 100, 50)},  // a width to the left
        {0, 0, -1, 0.25f, false, GRectInt(0, 0, 200, 25)},         // the whole width
        {0.5f, 0.5f, 30, -1, true, GRectInt(100, 50, 30, 100)},    // pixels
    };
    for (const Case& c : cases) {
        const GRectInt r = SnLayerGroup::getViewportRect(parent, Point2d<float>(c.tx, c.ty),
                                                         Point2d<float>(c.sx, c.sy), c.pixels);
        EXPECT_EQ(r, c.expected) << c.tx << " " << c.sx << " " << c.sy;
    }
    GRectInt outside =
        SnLayerGroup::getViewportRect(parent, Point2d<float>(1, 0), Point2d<float>(1, 1), false);
    EXPECT_EQ(SnLayerPasses::ClipRect(parent, outside), GDO_CULLED);
    GRectInt wide =
        SnLayerGroup::getViewportRect(parent, Point2d<float>(0, 0), Point2d<float>(1.5f, 1), false);
    EXPECT_EQ(SnLayerPasses::ClipRect(parent, wide), 0);
    EXPECT_EQ(wide, parent);
    EXPECT_EQ(SnLayerGroup::AspectModeOf("fit"), FITY);  // exact names only
    EXPECT_EQ(SnLayerGroup::AspectModeOf("STRETCH"), STRETCH);
}

TEST(LayerSetOrder, EntryZeroIsTheWorldAndOthersCountFromOne)
{
    Ref<SnLayerSet> set(new SnLayerSet);
    EXPECT_EQ(set->order.getNum(), 1);
    for (int i = 0; i < 2; ++i)
        set->layers.append(new SnLayer);
    EXPECT_EQ(set->layerOf(0), nullptr);
    EXPECT_EQ(set->layerOf(1), set->layers.get1(0));
    EXPECT_EQ(set->layerOf(2), set->layers.get1(1));
    EXPECT_EQ(set->layerOf(3), nullptr);
    EXPECT_EQ(set->layerOf(-1), nullptr);
}

TEST(ViewportClip, ClipBoundaryIsAFractionOfTheParent)
{
    Ref<SnViewport> viewport(new SnViewport);
    const GRectInt parent(10, 0, 100, 50);
    EXPECT_EQ(viewport->ClipRect(parent), parent);  // 0 1 0 1
    viewport->clipBoundary.set("[0.5 1 0 0.5]");
    EXPECT_EQ(viewport->ClipRect(parent), GRectInt(60, 0, 50, 25));
    viewport->clipBoundary.set("[1 0 0 1]");  // out of order: the whole parent
    EXPECT_EQ(viewport->ClipRect(parent), parent);
}

using LayerWorld = OffscreenPlayerTest;

// Layer 2 draws over layer 1 even where its panel lies behind layer 1's: each layer has its own
// depth; a Viewport keeps layer 3 to the right half.
TEST_F(LayerWorld, ALayerSetDrawsItsLayersInOrderEachOverTheOneBefore)
{
    const std::string world = std::string(kX3dHeader) +
        "LayerSet { order [1 2 3] layers [\n"
        "  Layer { children [ " +
        Panel("1 0 0", 40, 1) +
        " ] }\n"
        "  Layer { children [ " +
        Panel("0 1 0", 2, -2) +
        " ] }\n"
        "  Layer { viewport Viewport { clipBoundary [0.75 1 0 1] } children [ " +
        Panel("0 0 1", 40) + " ] }\n] }\n";
    Show(world.c_str());
    EXPECT_EQ(Text(Pixel(2, 32)), "255 0 0");   // layer 1
    EXPECT_EQ(Text(Pixel(32, 32)), "0 255 0");  // layer 2 over it
    EXPECT_EQ(Text(Pixel(61, 32)), "0 0 255");  // layer 3 inside its viewport
    EXPECT_EQ(Text(Pixel(44, 32)), "255 0 0");  // clipped: not left of it
}

TEST_F(LayerWorld, OrderSelectsAndRepeatsLayers)
{
    struct Case {
        const char* order;
        const char* centre;
    } cases[] = {{"[1]", "255 0 0"}, {"[2 1]", "255 0 0"}, {"[1 2]", "0 255 0"},
                 {"[0]", "0 0 0"},   {"[5 -1]", "0 0 0"},  {"[]", "0 0 0"}};
    for (const Case& c : cases) {
        const std::string world = std::string(kX3dHeader) + "LayerSet { order " + c.order +
            " layers [ Layer { children " + Panel("1 0 0", 40) + " } Layer { children " +
            Panel("0 1 0", 40) + " } ] }\n";
        Show(world.c_str());
        EXPECT_EQ(Text(Pixel(32, 32)), c.centre) << c.order;
    }
}

// A pick at the centre reaches the top layer's sensor and not the one of the layer under it.
TEST_F(LayerWorld, PickingATopLayerShapeReportsIt)
{
    const std::string world = std::string(kX3dHeader) +
        "LayerSet { order [1 2] layers [\n"
        "  Layer { children Group { children [ DEF Low TouchSensor {} " +
        Panel("1 0 0", 40) +
        " ] } }\n"
        "  Layer { children Group { children [ DEF High TouchSensor {} " +
        Panel("0 1 0", 2) + " ] } }\n] }\n";
    Show(world.c_str());
    player->CheckForSensors(0, 0, 0, 1, false);  // the pointer moved over the centre
    EXPECT_TRUE(IsOver(player, "High"));
    EXPECT_FALSE(IsOver(player, "Low"));
    player->CheckForSensors(-0.9f, -0.9f, 0, 1, false);  // a corner: only the lower layer
    EXPECT_TRUE(IsOver(player, "Low"));
    EXPECT_FALSE(IsOver(player, "High"));
}

// A global light inside one layer lights that layer, not the other, and not the world.
TEST_F(LayerWorld, AGlobalLightInOneLayerDoesNotLightAnother)
{
    for (const char* light :
         {"PointLight { location 0 0 5 }", "DirectionalLight { global TRUE direction 0 0 -1 }"}) {
        const std::string world = std::string(kX3dHeader) +
            "NavigationInfo { headlight FALSE }\n"
            "LayerSet { order [1 2] layers [\n"
            "  Layer { viewport Viewport { clipBoundary [0 0.5 0 1] } children [ " +
            light + " " + LitPanel(40) +
            " ] }\n"
            "  Layer { viewport Viewport { clipBoundary [0.5 1 0 1] } children [ " +
            LitPanel(40) + " ] }\n] }\n";
        Show(world.c_str(), 3);
        EXPECT_GT(Pixel(16, 32)[0], 20) << light;  // lit (vertex lighting of a wide box)
        EXPECT_EQ(Text(Pixel(48, 32)), "0 0 0") << light;
    }
}

// Layer3D: its rectangle of the window, over the world, the higher depth over the lower, and a
// pick inside it stamped with the layer.
TEST_F(LayerWorld, Layer3DDrawsInItsRectangleByDepthAndIsPickedThroughItsCamera)
{
    const std::string world = "#VRML V2.0 utf8\n" + Panel("0 0 1", 40) +
        "\nDEF Top Layer3D { translation 0.5 0.5 size 0.5 0.5 depth 1 children [ DEF S "
        "TouchSensor {} " +
        Panel("0 1 0", 4) +
        " ] }\n"
        "Layer3D { translation 0.25 0.25 size 0.5 0.5 children " +
        Panel("1 0 0", 4) + " }\n";
    Show(world.c_str());
    EXPECT_EQ(Text(Pixel(4, 60)), "0 0 255");   // the world
    EXPECT_EQ(Text(Pixel(20, 20)), "255 0 0");  // the depth 0 layer
    EXPECT_EQ(Text(Pixel(40, 40)), "0 255 0");  // the depth 1 layer over it
    EXPECT_EQ(Text(Pixel(60, 60)), "0 255 0");
    player->CheckForSensors(0.5f, 0.5f, 0, 1, false);
    EXPECT_TRUE(IsOver(player, "S"));
    player->CheckForSensors(-0.5f, -0.5f, 0, 1, false);
    EXPECT_FALSE(IsOver(player, "S"));
}

// A PlaneSensor inside a Layer3D is dragged through the layer's camera: a quarter of the
// layer's width moves it by a quarter of the square -1..1 the layer shows, not by what the
// world's camera would make of it.
TEST_F(LayerWorld, ASensorInALayerIsDraggedThroughTheLayersCamera)
{
    Show("#VRML V2.0 utf8\n"
         "Layer3D { translation 0.5 0.5 size 0.5 0.5 children Group { children [\n"
         "  DEF Drag PlaneSensor {}\n"
         "  Shape { geometry Box { size 2 2 0.1 } } ] } }\n");
    GMultiSensorHandler& handler = *player->GetSensorHandler();
    auto pixelOf = [](float x, float y) {
        return Point3<float>((x + 1) / 2 * kSize, (1 - y) / 2 * kSize, 0);
    };
    handler.OnButtonDown(IEventHandler::kMouseFlagLeft, IEventHandler::kButtonLeft,
                         pixelOf(0.5f, 0.5f), Point3<float>(0.5f, 0.5f, 0), false);
    ASSERT_EQ(handler.Count(), 1);
    handler.OnMouseMove(IEventHandler::kMouseFlagLeft, pixelOf(0.75f, 0.5f),
                        Point3<float>(0.75f, 0.5f, 0));
    SnNode* drag = player->getWorld()->getNode(GName("Drag"));
    auto* moved = drag ? dynamic_cast<SnSFVec3f*>(drag->getField("translation")) : nullptr;
    ASSERT_NE(moved, nullptr);
    EXPECT_NEAR(moved->getValue().x, 0.4875f, 0.03f);  // on the plane z = 0.05
    EXPECT_NEAR(moved->getValue().y, 0.0f, 0.03f);
    handler.OnButtonUp(0, IEventHandler::kButtonLeft, pixelOf(0.75f, 0.5f),
                       Point3<float>(0.75f, 0.5f, 0));
}

// A layer's background fills only its rectangle; a Layer2D draws its children flat, in order,
// the later over the earlier whatever their depth.
TEST_F(LayerWorld, ALayerBackgroundFillsItsRectangleAndALayer2DDrawsInChildOrder)
{
    Show(("#VRML V2.0 utf8\n"
          "Layer3D { size 0.5 -1 background Background { skyColor 1 1 0 } }\n"
          "Layer2D { translation 0.5 0 size 0.5 -1 children [ " +
          Panel("1 0 0", 4, 1) + " " + Panel("0 1 0", 4, -1) + " ] }\n")
             .c_str());
    EXPECT_EQ(Text(Pixel(16, 32)), "255 255 0");  // the Layer3D's sky
    EXPECT_EQ(Text(Pixel(48, 32)), "0 255 0");    // the later child over the nearer one
}

// The layer's viewpoint, placed inside a Transform of the layer, looks from where the Transform
// puts it.
TEST_F(LayerWorld, ALayerViewpointInsideTransformsFollowsThem)
{
    Show(("#VRML V2.0 utf8\n"
          "Layer3D { children [\n"
          "  Transform { translation 5 0 0 children DEF V Viewpoint { position 0 0 10 } }\n"
          "  Transform { translation 5 0 0 children " +
          Panel("0 1 0", 2) +
          " } ]\n"
          "  viewpoint USE V }\n")
             .c_str(),
         2);
    EXPECT_EQ(Text(Pixel(32, 32)), "0 255 0");
}

// The world's red fog stays red beside a Layer3D drawn in a blue fog of its own, in every frame
// after the first too.
TEST_F(LayerWorld, TheWorldsFogStaysBesideALayerWithAFogOfItsOwn)
{
    Load("#VRML V2.0 utf8\n"
         "Fog { color 1 0 0 visibilityRange 6 }\n"
         "Viewpoint { position 0 0 5 }\n"
         "Transform { translation 1.2 0.3 0 rotation 0 0 1 0.6 scale 0.7 0.7 0.7 children [\n"
         "  Layer3D { size 0.3 0.3 fog Fog { color 0 0 1 visibilityRange 3 } children Shape { "
         "geometry Box { } } }\n"
         "  Shape { appearance Appearance { material Material { diffuseColor 1 1 1 } } geometry "
         "Box { } } ] }\n");
    for (int frame = 0; frame < 3; ++frame) {
        player->renderState->SetBackgroundColor(RGBAColor(0, 0, 0, 1));
        DrawAsWindow();
        const Rgba box = Pixel(50, 36);
        EXPECT_GT(box[0], 200) << "frame " << frame << ": " << Text(box);
        EXPECT_LT(box[1], 120) << "frame " << frame << ": " << Text(box);
        EXPECT_LT(box[2], 120) << "frame " << frame << ": " << Text(box);
        const Rgba layer = Pixel(8, 8);
        EXPECT_GT(layer[2], 120) << "frame " << frame << ": the layer's fog: " << Text(layer);
    }
}
