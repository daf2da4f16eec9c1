// Render-to-texture nodes drawn through the player: the composite texture's own scene, the group
// that draws its children into composite textures, and what a shape shows of them.

#include <gtest/gtest.h>

#include <string>

#include "nodes/targets/SnCompositeTexture3D.h"
#include "nodes/targets/SnGroupRenderToTexture.h"
#include "player/SnScene.h"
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
    return "Shape { appearance Appearance { material Material { diffuseColor 0 0 0 emissiveColor "
           "1 1 1 } texture " +
        texture + " } geometry Box { size 9 9 0.01 } }\n";
}

class RenderToTexture : public ManualClockPlayerTest {
protected:
    void Frame()
    {
        clock.now += 1.0 / 60;
        player->renderState->SetBackgroundColor(RGBAColor(0, 0, 0, 1));
        ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    }
    template <class T> T* Node(const char* name)
    {
        SnNode* node = player->getWorld()->getNode(GName(name));
        return node && node->IsA(T::info) ? static_cast<T*>(node) : nullptr;
    }
    bool Reddish(const Rgba& px) { return px[0] > 150 && px[1] < 60 && px[2] < 60; }
    bool Dark(const Rgba& px) { return px[0] < 40 && px[1] < 40 && px[2] < 40; }
};

}  // namespace

TEST_F(RenderToTexture, AGroupDrawsItsRedBoxIntoTheTextureAQuadShows)
{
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
    EXPECT_TRUE(Dark(Pixel(12, 12))) << Text(Pixel(12, 12));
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
    const double drawnAt = texture->LastUpdateTime();
    Frame();
    EXPECT_DOUBLE_EQ(texture->LastUpdateTime(), drawnAt) << "NONE draws no more";
    EXPECT_TRUE(Reddish(Pixel(32, 32))) << Text(Pixel(32, 32));
}

TEST_F(RenderToTexture, ADeviceResetKeepsThePicture)
{
    Load(("#VRML V2.0 utf8\n" +
          Screen("DEF T CompositeTexture3D { update \"NONE\" children [ " + std::string(kRedBox) +
                 " ] }"))
             .c_str());
    Frame();
    ASSERT_TRUE(Reddish(Pixel(32, 32))) << Text(Pixel(32, 32));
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
    EXPECT_DOUBLE_EQ(texture->LastUpdateTime(), player->getTime());
    EXPECT_TRUE(Reddish(Pixel(32, 32))) << Text(Pixel(32, 32));
}
