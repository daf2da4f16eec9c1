// The CAD structure nodes drawn and walked: an assembly draws as its plain-group equivalent,
// layers hide children by index, and the browser's own Part hides, fades and restyles its
// subtree.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/GFindAllNodeTraversal.h"
#include "nodes/cad/SnCADFace.h"
#include "nodes/cad/SnCADLayer.h"
#include "nodes/cad/SnPart.h"
#include "player/SnScene.h"
#include "render/GglRenderState.h"
#include "support/NodeTestSupport.h"
#include "support/OffscreenPlayer.h"

namespace {

// The drawing tests put this header in front of a scene text, show it on an offscreen player and
// judge the result by its pixels. Each goes through the same steps: Show a scene, stop if that
// failed, then read pixels or a whole Frame before the next Show replaces the picture. The last
// test draws nothing: it reads nodes from text and checks their fields, their answers to walks and
// the order of their field tables.
const char* const kX3d = "#X3D V3.0 utf8\nPROFILE Full\n";

// The black diffuse colour leaves only the emissive one, so a panel shows the given colour
// whatever light falls on it. The argument is the three numbers of a colour as text, such as "1 0
// 0".
std::string Panel(const char* colour)
{
    return std::string("Shape { appearance Appearance { material Material { diffuseColor 0 0 "
                       "0 emissiveColor ") +
        colour + " } } geometry Box { size 1 1 0.1 } }";
}

}  // namespace

class CadDrawing : public OffscreenPlayerTest {
protected:
    // Takes every second pixel in both directions, row by row, so that two frames can be compared
    // element by element at a quarter of the reads.
    std::vector<Rgba> Frame()
    {
        std::vector<Rgba> all;
        for (int y = 0; y < kSize; y += 2)
            for (int x = 0; x < kSize; x += 2)
                all.push_back(Pixel(x, y));
        return all;
    }
};

TEST_F(CadDrawing, AssemblyDrawsLikeItsPlainGroupEquivalent)
{
    const std::string red = Panel("1 0 0"), green = Panel("0 1 0"), blue = Panel("0 0 1");
    // The scene goes through each way of holding a shape: a part with a face, a part inside a
    // layer, and a part in a nested assembly that holds the Shape directly.
    const std::string cad = std::string(kX3d) +
        "CADAssembly { name \"engine\" children [ CADPart { name \"block\" translation -2 0 0 "
        "rotation 0 0 1 0.5 children [ CADFace { name \"top\" shape " +
        red +
        " } ] } CADLayer { name \"paint\" children [ CADPart { translation 2 1 0 scale 2 "
        "1 1 children [ CADFace { shape " +
        green + " } ] } ] } CADAssembly { children [ CADPart { translation 0 -2 0 children [ " +
        blue + " ] } ] } ] }\n";
    // The same tree in plain nodes: a CADPart becomes a Transform, an assembly or a layer becomes
    // a Group, and a CADFace gives way to its shape.
    const std::string plain = std::string(kX3d) +
        "Group { children [ Transform { translation -2 0 0 rotation 0 0 1 0.5 children [ " + red +
        " ] } Group { children [ Transform { translation 2 1 0 scale 2 1 1 children [ " + green +
        " ] } ] } Group { children [ Transform { translation 0 -2 0 children [ " + blue +
        " ] } ] } ] }\n";
    Show(plain.c_str());
    // An ASSERT that fails inside a helper only returns from that helper, so the test has to ask
    // for the failure itself before it reads any pixels.
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<Rgba> expected = Frame();
    int lit = 0;
    for (const Rgba& px : expected)
        lit += px[0] + px[1] + px[2] > 200;
    EXPECT_GT(lit, 20) << "the plain world draws something";
    Show(cad.c_str());
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(expected, Frame());
}

TEST_F(CadDrawing, LayerDrawsOnlyChildrenWithoutAFalseFlag)
{
    // Three panels left, middle, right; visible [TRUE FALSE] hides the middle one only.
    const std::string world = std::string(kX3d) + "CADLayer { visible [ TRUE FALSE ] children [ " +
        "Transform { translation -2 0 0 children " + Panel("1 0 0") + " } " +
        "Transform { children " + Panel("0 1 0") + " } " +
        "Transform { translation 2 0 0 children " + Panel("0 0 1") + " } ] }\n";
    Show(world.c_str());
    ASSERT_FALSE(HasFatalFailure());
    // A panel 2 units off centre lands about 15 pixels from column 32. The third child has no
    // entry in visible and still counts as shown. Each check reads the channel of that panel's own
    // colour.
    EXPECT_GT(Pixel(32 - 15, 32)[0], 200) << Text(Pixel(17, 32));
    EXPECT_LT(Pixel(32, 32)[1], 50) << Text(Pixel(32, 32));
    EXPECT_GT(Pixel(32 + 15, 32)[2], 200) << Text(Pixel(47, 32));
}

TEST_F(CadDrawing, HiddenPartIsNotDrawnAndFadedPartRestoresTheRenderState)
{
    Show((std::string(kX3d) + "DEF P Part { visible FALSE children [ " + Panel("1 0 0") + " ] }\n")
             .c_str());
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_LT(Pixel(32, 32)[0], 50) << Text(Pixel(32, 32));

    // A quarter opacity over black: about a quarter of the colour, and the state put back.
    Show((std::string(kX3d) + "DEF P Part { transparency 0.25 children [ " + Panel("1 1 1") +
          " ] }\n")
             .c_str());
    ASSERT_FALSE(HasFatalFailure());
    const Rgba faded = Pixel(32, 32);
    // Transparency 0.25 works as opacity in this node: white over black comes to about 255 * 0.25
    // = 64. Read as a share to let through, it would give about 191 and fail the upper bound.
    EXPECT_GT(faded[0], 40) << Text(faded);
    EXPECT_LT(faded[0], 100) << Text(faded);
    GRenderState* state = player->renderState;
    // Both values are read after the frame is done. If the faded alpha or a switched-off depth
    // write stayed behind, it would also apply to whatever is drawn next.
    EXPECT_FLOAT_EQ(1.0f, state->GetGlobalAlpha());
    EXPECT_TRUE(state->depthWrite);

    // One appearance for the whole subtree, and the Shapes after the Part have their own again.
    Show((std::string(kX3d) +
          "Part { appearance Appearance { material Material { diffuseColor 0 0 0 emissiveColor "
          "0 1 0 } } children [ Transform { translation -1 0 0 children " +
          Panel("1 0 0") + " } ] } Transform { translation 1 0 0 children " + Panel("0 0 1") +
          " }\n")
             .c_str());
    ASSERT_FALSE(HasFatalFailure());
    // One unit is about 8 pixels here. The left panel is red in its own appearance, so green with
    // no red shows that the Part's appearance took its place. The right one stands after the Part
    // and must still be blue.
    const Rgba left = Pixel(32 - 8, 32), right = Pixel(32 + 8, 32);
    EXPECT_GT(left[1], 200) << Text(left);
    EXPECT_LT(left[0], 50) << Text(left);
    EXPECT_GT(right[2], 200) << Text(right);
}

TEST(CadNodes, FaceTakesOneShapeAndLayerHidesFromPlainWalksOnly)
{
    NodeTextWorld world = NodeTextWorld::fromText(
        "#X3D V3.0 utf8\nPROFILE Full\nDEF F CADFace { shape DEF A Shape {} }\n"
        "DEF L CADLayer { visible [ FALSE FALSE ] children [ DEF X Shape {} DEF Y Shape {} ] }\n"
        "DEF P Part {} DEF Q Assembly {}\n");
    ASSERT_TRUE(world.ok()) << world.reporter.all();
    auto* face = dynamic_cast<SnCADFace*>(world.def("F"));
    ASSERT_NE(nullptr, face);
    SnNode* second = newNodeByTypeName("Shape");
    // The face already holds shape A from the text. It has room for one shape, so adding another
    // succeeds with 1 and puts the new one in A's place.
    EXPECT_EQ(1, face->addChild(second));
    EXPECT_EQ(second, face->shape.getValue()) << "a second shape replaces the first";
    // Gives up the reference that came with creating the node, after the last use of the pointer
    // here.
    second->Release();

    auto* layer = dynamic_cast<SnCADLayer*>(world.def("L"));
    ASSERT_NE(nullptr, layer);
    GTraversal plain;
    // Both children are flagged FALSE, so a plain walk finds nothing to visit and the layer
    // answers as culled.
    EXPECT_EQ(GDO_CULLED, layer->TraverseChildren(plain));
    GFindAllNodeTraversal find(world.def("Y"));
    find.InitializeAttributes();
    world.scene->Traverse(find);
    EXPECT_EQ(1, find.count) << "a visit-all walk still reaches hidden children";

    // Assembly lists appearance before transparency; Part the other way round.
    const std::string part = describeFieldTable(world.def("P"));
    const std::string assembly = describeFieldTable(world.def("Q"));
    // The spaces around each name keep it from matching inside a longer field name. Only the order
    // of the two positions counts, not the positions themselves.
    EXPECT_LT(part.find(" transparency "), part.find(" appearance "));
    EXPECT_GT(assembly.find(" transparency "), assembly.find(" appearance "));
    EXPECT_STREQ("Assembly", world.def("Q")->GetType());
}
