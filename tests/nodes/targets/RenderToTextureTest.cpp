// Render-to-texture nodes drawn through the player: the composite texture's own scene, the group
// that draws its children into composite textures, and what a shape shows of them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nodes/targets/SnCompositeTexture3D.h"
#include "nodes/targets/SnGroupRenderToTexture.h"
#include "player/SnScene.h"
#include "render/GglRenderTraversal.h"
#include "render/GglTexture.h"
#include "support/OffscreenPlayer.h"

namespace {

// A red box seen by whatever camera draws it: a third of a composite texture's own view across.
constexpr const char* kRedBox =
    "Shape { appearance Appearance { material Material { diffuseColor 0 0 0 emissiveColor 1 0 0 "
    "} } geometry Box { size 0.5 0.5 0.5 } }";

// A wide flat box facing the default view, textured with `texture`, lit only by its emissive
// white so that the texture's colours show as they are.
std::string Screen(const std::string& texture)
{
    // The default VRML viewpoint stands 10 units away with a field of view of 0.785, so it sees
    // about 8.3 units across at the origin. A 9 unit box therefore overfills a square window, and
    // a pixel near the border still shows the texture rather than the background.
    return "Shape { appearance Appearance { material Material { diffuseColor 0 0 0 emissiveColor "
           "1 1 1 } texture " +
        texture + " } geometry Box { size 9 9 0.01 } }\n";
}

// Each test loads a world, draws with Frame() or sets the target by hand, then judges window
// pixels, texels read back from the device or the nodes' own state. The clock moves only when a
// test steps it, so times can be compared for equality.
class RenderToTexture : public ManualClockPlayerTest {
protected:
    void Frame()
    {
        // The step comes before the draw, so two frames carry different times. An unchanged
        // LastUpdateTime() after another frame then means the texture was not drawn again.
        clock.now += 1.0 / 60;
        // Black has to be set before drawing, because the Dark() checks read places where nothing
        // but the clear colour is expected.
        player->renderState->SetBackgroundColor(RGBAColor(0, 0, 0, 1));
        DrawAsWindow();
    }
    // Gives null both when the world has no node of that name and when the node is of another
    // type. The IsA check is what makes the downcast valid, so callers test the result before
    // using it.
    template <class T> T* Node(const char* name)
    {
        SnNode* node = player->getWorld()->getNode(GName(name));
        return node && node->IsA(T::info) ? static_cast<T*>(node) : nullptr;
    }
    // The two tests leave a gap between them: a half covered edge such as 127 0 0 is neither
    // reddish nor dark, so a sample that drifts onto an edge fails instead of passing by chance.
    bool Reddish(const Rgba& px) { return px[0] > 150 && px[1] < 60 && px[2] < 60; }
    bool Dark(const Rgba& px) { return px[0] < 40 && px[1] < 40 && px[2] < 40; }
};

}  // namespace

TEST_F(RenderToTexture, AGroupDrawsItsRedBoxIntoTheTextureAQuadShows)
{
    // Wrapping kRedBox in std::string is what lets the pieces be joined with +, as two plain
    // literals cannot be. The pointer from c_str() belongs to a temporary that lives until the end
    // of this statement, so it is valid for the whole Load call.
    Load(("#VRML V2.0 utf8\n"
          "GroupRenderToTexture { outputTexture DEF T CompositeTexture3D { pixelWidth 64 "
          "pixelHeight 64 } children [ " +
          std::string(kRedBox) + " ] }\n" + Screen("USE T"))
             .c_str());
    Frame();
    Frame();
    EXPECT_TRUE(Reddish(Pixel(32, 32))) << Text(Pixel(32, 32));
    EXPECT_TRUE(Dark(Pixel(8, 8))) << "the box is not drawn into the frame: " << Text(Pixel(8, 8));
    auto* texture = Node<SnCompositeTexture3D>("T");
    ASSERT_NE(nullptr, texture);
    EXPECT_TRUE(texture->Usable());
    EXPECT_EQ(64, texture->getTexture()->width);
}

TEST_F(RenderToTexture, DisabledGroupDrawsItsChildrenInPlaceAndNoOverlay)
{
    // The scale of 8 widens the 0.5 box to 4 units, about half of the default view. This makes it
    // large enough to be looked for away from the centre once the group is enabled.
    Load(("#VRML V2.0 utf8\n"
          "DEF G GroupRenderToTexture { enabled FALSE outputTexture CompositeTexture3D { } "
          "children [ Transform { scale 8 8 1 children " +
          std::string(kRedBox) +
          " } ] outputChildren [ Shape { appearance Appearance { material Material { "
          "diffuseColor 0 0 0 emissiveColor 0 1 0 } } geometry Box { size 0.2 0.2 0.01 } } ] }\n")
             .c_str());
    Frame();
    EXPECT_TRUE(Reddish(Pixel(32, 32))) << Text(Pixel(32, 32));
    // Enabled: the children go to the texture only, the overlay's small green square is drawn
    // over the frame at the centre.
    Node<SnGroupRenderToTexture>("G")->enabled.setValue(true);
    Frame();
    const Rgba centre = Pixel(32, 32);
    EXPECT_GT(centre[1], 200) << Text(centre);
    EXPECT_LT(centre[0], 60) << Text(centre);
    // The centre is covered by the overlay, so the check for children drawn in place has to be
    // made beside it. The 4 unit red box would span roughly pixels 16 to 48, which includes 20.
    EXPECT_TRUE(Dark(Pixel(20, 32))) << Text(Pixel(20, 32));
}

TEST_F(RenderToTexture, AGroupContainingItselfDrawsItsChildrenOnce)
{
    Load(("#VRML V2.0 utf8\n"
          "DEF G GroupRenderToTexture { outputTexture DEF T CompositeTexture3D { pixelWidth 32 "
          "pixelHeight 32 } children [ " +
          std::string(kRedBox) + " ] }\n" + Screen("USE T"))
             .c_str());
    auto* group = Node<SnGroupRenderToTexture>("G");
    ASSERT_NE(nullptr, group);
    // The group becomes its own child, which the world text above does not express. A draw that
    // followed the children without noticing this would recurse without end, so the frames
    // returning at all is part of what is tested.
    group->children.append(group);
    Frame();
    Frame();
    EXPECT_TRUE(Reddish(Pixel(32, 32))) << Text(Pixel(32, 32));
    group->children.remove(group);  // ends the reference cycle
}

TEST_F(RenderToTexture, UpdateNoneKeepsTheFirstPictureAndAnUnusableEntryStopsTheGroup)
{
    Load(("#VRML V2.0 utf8\n"
          "DEF G GroupRenderToTexture { outputTexture DEF T CompositeTexture3D { update "
          "\"NEXT_FRAME_ONLY\" } children [ " +
          std::string(kRedBox) + " ] }\n" + Screen("USE T"))
             .c_str());
    auto* texture = Node<SnCompositeTexture3D>("T");
    ASSERT_NE(nullptr, texture);
    Frame();
    // The group never turns NEXT_FRAME_ONLY into NONE; the texture's own update does.
    EXPECT_EQ(texture->update.getValue(), GString("NEXT_FRAME_ONLY"));
    // Set by hand, because the group left the field as it was. The red seen after the next two
    // frames can then only come from texels drawn in the first one.
    texture->update.setValue(GString("NONE"));
    Frame();
    Frame();
    // The group stops (-4) before binding: the texture keeps its last picture.
    EXPECT_TRUE(Reddish(Pixel(32, 32))) << Text(Pixel(32, 32));
}

TEST_F(RenderToTexture, ACompositeTextureDrawsItsOwnSceneFromItsOwnCamera)
{
    Load(("#VRML V2.0 utf8\n" +
          Screen("DEF T CompositeTexture3D { pixelWidth 32 pixelHeight 32 children [ " +
                 std::string(kRedBox) + " ] }"))
             .c_str());
    Frame();
    auto* texture = Node<SnCompositeTexture3D>("T");
    ASSERT_NE(nullptr, texture);
    EXPECT_TRUE(Reddish(Pixel(32, 32))) << Text(Pixel(32, 32));
    // The box is a third of the texture's view, about 21 of 64 pixels, and the slightly oversized
    // screen stretches that to about 23. It spans roughly pixels 20 to 44, so 12 lies outside it.
    EXPECT_TRUE(Dark(Pixel(12, 12))) << Text(Pixel(12, 12));
    // Equal times show that the texture was drawn within this very frame, before the shape that
    // shows it, and not one frame late.
    EXPECT_DOUBLE_EQ(texture->LastUpdateTime(), player->getTime());
}

TEST_F(RenderToTexture, NextFrameOnlyDrawsOnceThenReadsNone)
{
    Load(("#VRML V2.0 utf8\n" +
          Screen("DEF T CompositeTexture3D { update \"NEXT_FRAME_ONLY\" children [ " +
                 std::string(kRedBox) + " ] }"))
             .c_str());
    auto* texture = Node<SnCompositeTexture3D>("T");
    ASSERT_NE(nullptr, texture);
    Frame();
    EXPECT_EQ(texture->update.getValue(), GString("NONE"));
    // Kept for comparison after the next frame, whose time is 1/60 second later.
    const double drawnAt = texture->LastUpdateTime();
    Frame();
    EXPECT_DOUBLE_EQ(texture->LastUpdateTime(), drawnAt) << "NONE draws no more";
    EXPECT_TRUE(Reddish(Pixel(32, 32))) << Text(Pixel(32, 32));
}

TEST_F(RenderToTexture, ADeviceResetKeepsThePicture)
{
    // With NONE from the start the texture must still get a first picture, which the check before
    // the reset relies on.
    Load(("#VRML V2.0 utf8\n" +
          Screen("DEF T CompositeTexture3D { update \"NONE\" children [ " + std::string(kRedBox) +
                 " ] }"))
             .c_str());
    Frame();
    ASSERT_TRUE(Reddish(Pixel(32, 32))) << Text(Pixel(32, 32));
    // The device's copy of the picture is given up here while the update field still reads NONE.
    // The next frame has to draw the scene anew in spite of that value.
    player->ReleaseDeviceObjects();
    Frame();
    EXPECT_TRUE(Reddish(Pixel(32, 32))) << "drawn again after the reset: " << Text(Pixel(32, 32));
}

TEST_F(RenderToTexture, AMultiTextureDrawsItsCompositeTextureBeforeSettingUpItsStages)
{
    Load(("#VRML V2.0 utf8\n" +
          Screen("MultiTexture { texture [ DEF T CompositeTexture3D { pixelWidth 32 pixelHeight "
                 "32 children [ " +
                 std::string(kRedBox) + " ] } ] }"))
             .c_str());
    Frame();
    auto* texture = Node<SnCompositeTexture3D>("T");
    ASSERT_NE(nullptr, texture);
    // The composite texture is reached only through the MultiTexture, and the equal times show
    // that it was still drawn in this frame. The pixel check then shows that the stage samples the
    // finished picture.
    EXPECT_DOUBLE_EQ(texture->LastUpdateTime(), player->getTime());
    EXPECT_TRUE(Reddish(Pixel(32, 32))) << Text(Pixel(32, 32));
}

namespace {

// An emissive box of the given colour, size and place.
std::string ColourBox(const char* at, const char* colour, float size)
{
    // One size serves all three edges, so the box is a cube; to_string writes 0.2f as 0.200000,
    // which the world parser reads as a plain number.
    const std::string s = std::to_string(size);
    return std::string("Transform { translation ") + at +
        " children Shape { appearance Appearance { material Material { diffuseColor 0 0 0 "
        "emissiveColor " +
        colour + " } } geometry Box { size " + s + " " + s + " " + s + " } } }\n";
}

// The texels of one image of a texture object, RGBA rows from the bottom.
std::vector<OffscreenPlayerTest::Rgba> Image(GPlayer* player, const GTexture* texture,
                                             GLenum target, GLenum image)
{
    // For a cube map the binding point and the image differ: the texture is bound as
    // GL_TEXTURE_CUBE_MAP and one face is read from it. For a flat texture both are GL_TEXTURE_2D.
    // The binding is left at 0 and the pack alignment at 1 afterwards.
    auto* gl = static_cast<GglRenderState*>(player->renderState);
    const auto* t = static_cast<const GglRenderState::GglTexture*>(texture);
    std::vector<uint8_t> bytes(size_t(t->width * t->height * 4));
    gl->glBindTexture(target, t->name);
    gl->glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl->glGetTexImage(image, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    gl->glBindTexture(target, 0);
    std::vector<OffscreenPlayerTest::Rgba> texels(size_t(t->width * t->height));
    // The texel in column x of row y ends up at index y * width + x. In a 16 wide image, 8 * 16 +
    // 8 is column 8 of row 8, next to the middle.
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = {bytes[4 * i], bytes[4 * i + 1], bytes[4 * i + 2], bytes[4 * i + 3]};
    return texels;
}

}  // namespace

TEST_F(RenderToTexture, ACubeTargetHoldsTheSixViewsFromItsEye)
{
    // Six coloured boxes around the eye, and a white marker toward +y and +z in front of +x.
    const std::string scene = ColourBox("3 0 0", "1 0 0", 2) + ColourBox("-3 0 0", "0 1 0", 2) +
        ColourBox("0 3 0", "0 0 1", 2) + ColourBox("0 -3 0", "1 1 0", 2) +
        ColourBox("0 0 3", "0 1 1", 2) + ColourBox("0 0 -3", "1 0 1", 2) +
        ColourBox("1.5 0.8 0.8", "1 1 1", 0.2f);
    Load(("#VRML V2.0 utf8\n" +
          Screen("DEF T CompositeTexture3D { parameter \"type=cube\" pixelWidth 16 pixelHeight 16 "
                 "viewpoint Viewpoint { position 0 0 0 } children [ " +
                 scene + " ] }"))
             .c_str());
    Frame();
    auto* texture = Node<SnCompositeTexture3D>("T");
    ASSERT_NE(nullptr, texture);
    ASSERT_TRUE(texture->Usable());
    const GTexture* cube = texture->getTexture();
    ASSERT_EQ(GTexture::kindCubeMap, cube->kind);
    // Listed in the order of the cube face constants, +x, -x, +y, -y, +z, -z, which are
    // consecutive, so adding the face number to the first constant selects the matching image.
    const char* colours[6] = {"255 0 0",   "0 255 0",   "0 0 255",
                              "255 255 0", "0 255 255", "255 0 255"};
    for (int face = 0; face < 6; ++face) {
        const auto texels =
            Image(player, cube, GL_TEXTURE_CUBE_MAP, GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face));
        // A 2 unit box centred 3 away shows its near side at distance 2, covering the middle half
        // of a 90 degree view. That is texels 4 to 11 of 16, so texel 8 is well inside it.
        EXPECT_EQ(colours[face], Text(texels[8 * 16 + 8])) << "face " << face;
    }
    // Sampled toward +y and +z, the +x face shows the marker at its low s and t.
    const auto px = Image(player, cube, GL_TEXTURE_CUBE_MAP, GL_TEXTURE_CUBE_MAP_POSITIVE_X);
    // The marker's centre is at 0.8 / 1.5 = 0.533 toward +y and +z. Cube map sampling turns this
    // into s = t = (1 - 0.533) / 2 = 0.233, and 0.233 * 16 = 3.7, hence column 3 and row 3. A face
    // mirrored in s or t would show the marker at 12 instead, which the next two checks rule out.
    EXPECT_EQ("255 255 255", Text(px[3 * 16 + 3]));
    EXPECT_NE("255 255 255", Text(px[3 * 16 + 12]));
    EXPECT_NE("255 255 255", Text(px[12 * 16 + 3]));
}

TEST_F(RenderToTexture, ADepthTargetHoldsTheDepthOfItsScene)
{
    // A box filling the middle of the view in front of nothing: its depth below the clear's 1.
    Load(("#VRML V2.0 utf8\n" +
          Screen("DEF T CompositeTexture3D { parameter \"type=depth\" pixelWidth 16 pixelHeight "
                 "16 children [ " +
                 std::string(kRedBox) + " ] }"))
             .c_str());
    Frame();
    auto* texture = Node<SnCompositeTexture3D>("T");
    ASSERT_NE(nullptr, texture);
    ASSERT_TRUE(texture->Usable());
    const auto* t = static_cast<const GglRenderState::GglTexture*>(texture->getTexture());
    ASSERT_EQ(GTexture::kindDepth, t->kind);
    auto* gl = static_cast<GglRenderState*>(player->renderState);
    std::vector<float> depth(size_t(t->width * t->height));
    gl->glBindTexture(GL_TEXTURE_2D, t->name);
    // Image() reads colour, which a depth texture does not have, so the depth is read here as
    // floats. Each is four bytes, so the rows have no padding at a pack alignment of 4 or less.
    gl->glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    // The box covers the middle third, about texels 5 to 10 of 16, so column 8 of row 8 is on it.
    // Column 1 of row 1 is outside and must still hold exactly the cleared value.
    EXPECT_LT(depth[8 * 16 + 8], 0.99f);
    EXPECT_FLOAT_EQ(1.0f, depth[1 * 16 + 1]);
}

TEST_F(RenderToTexture, TheChildrenStatusIsKeptAndLightsMoveFirstOnlyWhenThereAreAny)
{
    Load(("#VRML V2.0 utf8\n" +
          Screen("DEF T CompositeTexture3D { children [ " + std::string(kRedBox) +
                 " DEF L DirectionalLight { } TouchSensor { } ] }") +
          Screen("DEF U CompositeTexture3D { children [ " + std::string(kRedBox) +
                 " DEF S TouchSensor { } ] }"))
             .c_str());
    Frame();
    auto* lit = Node<SnCompositeTexture3D>("T");
    auto* plain = Node<SnCompositeTexture3D>("U");
    ASSERT_TRUE(lit && plain);
    // The three values expected in this test separate the bits: a shape alone gives 0x01, a touch
    // sensor beside it adds 0x02, and the light adds 0x10.
    EXPECT_EQ(0x13, lit->ChildStatus());
    EXPECT_EQ(0x03, plain->ChildStatus());
    EXPECT_EQ(Node<SnNode>("L"), lit->children.get1(0)) << "the light is moved first";
    EXPECT_EQ(Node<SnNode>("S"), plain->children.get1(1)) << "nothing moves without a light";
    // A change of the children is looked at again.
    plain->children.remove(Node<SnNode>("S"));
    // The test reports the change itself after the removal, and the status is read only after
    // another frame has been drawn.
    plain->children.OnChanged();
    Frame();
    EXPECT_EQ(0x01, plain->ChildStatus());
}

TEST_F(RenderToTexture, ACallerDrawsIntoTheTargetBetweenSetAndRestore)
{
    Load(("#VRML V2.0 utf8\n" +
          Screen("DEF T CompositeTexture3D { update \"NEXT_FRAME_ONLY\" pixelWidth 8 "
                 "pixelHeight 8 }"))
             .c_str());
    auto* texture = Node<SnCompositeTexture3D>("T");
    ASSERT_NE(nullptr, texture);
    // No frame is drawn in this test. A traversal holding just the render state is enough for
    // defining, setting and restoring the target.
    GglRenderTraversal t;
    t.renderState = static_cast<GglRenderState*>(player->renderState);
    EXPECT_FALSE(texture->SetRenderTarget(t)) << "not defined yet";
    ASSERT_TRUE(texture->Define(t));
    // Setting the target raises the traversal's level by one and restoring it lowers it again, so
    // the two calls must be paired or the level drifts.
    const int level = t.level;
    ASSERT_TRUE(texture->SetRenderTarget(t));
    EXPECT_EQ(level + 1, t.level);
    t.renderState->SetBackgroundColor(RGBAColor(0, 1, 0, 1));
    t.renderState->Clear(true, true, false, false);
    EXPECT_TRUE(texture->RestoreRenderTarget(t));
    EXPECT_EQ(level, t.level);
    // A caller's own set and restore uses up NEXT_FRAME_ONLY, unlike drawing through a group,
    // which leaves the field alone.
    EXPECT_EQ(texture->update.getValue(), GString("NONE"));
    const auto texels = Image(player, texture->getTexture(), GL_TEXTURE_2D, GL_TEXTURE_2D);
    EXPECT_EQ("0 255 0", Text(texels[4 * 8 + 4]));
}

// A caller drawing into the target in a stereo eye's pass: the target takes every channel, and
// the eye's colour mask and filter are the caller's again after the target is given back.
TEST_F(RenderToTexture, TheTargetGivesTheCallerItsColourMaskAndFilterBack)
{
    Load(("#VRML V2.0 utf8\n" + Screen("DEF T CompositeTexture3D { pixelWidth 8 pixelHeight 8 }"))
             .c_str());
    auto* texture = Node<SnCompositeTexture3D>("T");
    ASSERT_NE(nullptr, texture);
    GglRenderTraversal t;
    t.renderState = static_cast<GglRenderState*>(player->renderState);
    ASSERT_TRUE(texture->Define(t));
    GglRenderState& rs = *t.renderState;
    // Bit i of the mask stands for channel i in the order red, green, blue, alpha. Mask 6 is
    // binary 0110, so green and blue are written and red and alpha are not.
    struct Case {
        uint32_t mask;
        RGBAColor filter;
    } cases[] = {
        {1, RGBAColor(1, 0, 0, 1)}, {6, RGBAColor(0, 1, 1, 1)}, {15, RGBAColor(1, 1, 1, 1)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        rs.SetColorWriteMask(c.mask);
        for (RGBAColor& f : rs.colorFactors)
            f = c.filter;
        ASSERT_TRUE(texture->SetRenderTarget(t));
        EXPECT_EQ(15u, rs.colorWriteMask) << "the target holds the whole picture";
        // Green is the telling colour for the first case. If its red-only mask still held inside
        // the target, the clear could not write the green channel and the texel would not read 0
        // 255 0.
        rs.SetBackgroundColor(RGBAColor(0, 1, 0, 1));
        rs.Clear(true, true, false, false);
        EXPECT_TRUE(texture->RestoreRenderTarget(t));
        EXPECT_EQ(c.mask, rs.colorWriteMask);
        GLboolean written[4] = {};
        // The render state's record of the mask was checked above; this asks the device itself, as
        // the two could disagree.
        rs.glGetBooleanv(GL_COLOR_WRITEMASK, written);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(bool(c.mask & (1u << i)), bool(written[i])) << "channel " << i;
        for (const RGBAColor& f : rs.colorFactors)
            EXPECT_TRUE(f.r == c.filter.r && f.g == c.filter.g && f.b == c.filter.b &&
                        f.a == c.filter.a);
        const auto texels = Image(player, texture->getTexture(), GL_TEXTURE_2D, GL_TEXTURE_2D);
        EXPECT_EQ("0 255 0", Text(texels[4 * 8 + 4]));
    }
    rs.SetColorWriteMask(15);
}

TEST_F(RenderToTexture, AGroupDrawsIntoEveryOutputAndItsDepthTextureAtOnce)
{
    // Both colour outputs are filled in one pass, which needs at least two colour targets at a
    // time. Devices with fewer skip the test rather than fail it.
    if (static_cast<GglRenderState*>(player->renderState)->renderTargetLimit < 2)
        GTEST_SKIP() << "the device draws into one colour target at a time";
    // A box filling the middle of the view: picture in both outputs, depth in the depth target.
    Load(("#VRML V2.0 utf8\n"
          "GroupRenderToTexture { outputTexture [ DEF A CompositeTexture3D { pixelWidth 32 "
          "pixelHeight 32 } DEF B CompositeTexture3D { pixelWidth 32 pixelHeight 32 } ] "
          "outputDepthTexture DEF D CompositeTexture3D { parameter \"type=depth\" pixelWidth 32 "
          "pixelHeight 32 } children Transform { scale 6 6 6 children " +
          std::string(kRedBox) + " } }\n")
             .c_str());
    Frame();
    for (const char* name : {"A", "B"}) {
        auto* texture = Node<SnCompositeTexture3D>(name);
        ASSERT_TRUE(texture && texture->Usable()) << name;
        const auto texels = Image(player, texture->getTexture(), GL_TEXTURE_2D, GL_TEXTURE_2D);
        EXPECT_TRUE(Reddish(texels[16 * 32 + 16])) << name << ": " << Text(texels[16 * 32 + 16]);
        EXPECT_TRUE(Dark(texels[1 * 32 + 1])) << name << ": " << Text(texels[1 * 32 + 1]);
    }
    auto* depth = Node<SnCompositeTexture3D>("D");
    ASSERT_TRUE(depth && depth->Usable());
    const auto* t = static_cast<const GglRenderState::GglTexture*>(depth->getTexture());
    ASSERT_EQ(GTexture::kindDepth, t->kind);
    auto* gl = static_cast<GglRenderState*>(player->renderState);
    std::vector<float> values(size_t(t->width * t->height));
    gl->glBindTexture(GL_TEXTURE_2D, t->name);
    gl->glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, values.data());
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    // These are the same two places that were read from the colour outputs, so the depth has to
    // belong to the same picture: near where the box is red, cleared where it is dark.
    EXPECT_LT(values[16 * 32 + 16], 0.99f);
    EXPECT_FLOAT_EQ(1.0f, values[1 * 32 + 1]);
    // The frame is drawn into again afterwards, at its own size.
    GRectInt viewport;
    // The outputs are 32 texels wide, so a viewport left over from them would be caught here.
    player->renderState->GetViewport(viewport);
    EXPECT_EQ(kSize, viewport.width);
}

TEST_F(RenderToTexture, TheWorldsFogStaysBesideACompositeTextureWithAFogOfItsOwn)
{
    // A white box on the right in the world's red fog; on the left, a box showing a scene
    // drawn in a blue fog of its own, drawn before it.
    Load("#VRML V2.0 utf8\n"
         "Fog { color 1 0 0 visibilityRange 6 }\n"
         "Viewpoint { position 0 0 5 }\n"
         "Transform { translation -1.2 0 0 children Shape { appearance Appearance { material "
         "Material { } texture CompositeTexture3D { pixelWidth 16 pixelHeight 16 fog Fog { "
         "color 0 0 1 visibilityRange 3 } children Shape { geometry Box { } } } } geometry Box "
         "{ } } }\n"
         "Transform { translation 1.2 0 0 children Shape { appearance Appearance { material "
         "Material { diffuseColor 1 1 1 } } geometry Box { } } }\n");
    // The second frame would show fog state that the texture's scene left behind at the end of the
    // first.
    for (int frame = 0; frame < 2; ++frame) {
        Frame();
        const Rgba right = Pixel(50, 32);
        // The box's front is about 4 units from the eye, so linear fog of range 6 leaves (6 - 4) /
        // 6, a third, of its white. Green and blue fall to about 85 while red stays near 255.
        // Without fog green would stay high, and the blue fog of range 3 would hide the box
        // entirely in blue.
        EXPECT_GT(right[0], 200) << "frame " << frame << ": " << Text(right);
        EXPECT_LT(right[1], 120) << "frame " << frame << ": " << Text(right);
        EXPECT_LT(right[2], 120) << "frame " << frame << ": " << Text(right);
    }
}
