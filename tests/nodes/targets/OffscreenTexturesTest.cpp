// BufferTexture and OffscreenDCTexture: textures whose pixels come neither from a file nor from
// the scene.

#include <gtest/gtest.h>

#include <string>

#include "nodes/targets/SnBufferTexture.h"
#include "nodes/targets/SnOffscreenDCTexture.h"
#include "player/SnScene.h"
#include "render/GTexture.h"
#include "scenegraph/SnSFBool.h"
#include "support/OffscreenPlayer.h"

namespace {

// The argument is pasted in as VRML text, so it can carry a DEF name by which a test finds the
// node again. The black diffuse and white emissive colours make the box white without any light,
// which is the value the second test reads when no texture applies.
std::string Quad(const std::string& texture)
{
    return "#VRML V2.0 utf8\nShape { appearance Appearance { material Material { diffuseColor 0 "
           "0 0 emissiveColor 1 1 1 } texture " +
        texture + " } geometry Box { size 9 9 0.01 } }\n";
}

}  // namespace

using OffscreenTextures = OffscreenPlayerTest;

TEST_F(OffscreenTextures, ADefaultBufferTextureIsAnEmpty128SquareThatKeepsItsSizeUntilUnloaded)
{
    Show(Quad("DEF B BufferTexture { }").c_str());
    // The cast is unchecked: the null assertion below catches a missing name, but not a B of
    // another node type.
    auto* buffer = static_cast<SnBufferTexture*>(player->getWorld()->getNode(GName("B")));
    ASSERT_NE(nullptr, buffer);
    ASSERT_NE(nullptr, buffer->getTexture());
    EXPECT_TRUE(buffer->getTexture()->Ok());
    EXPECT_EQ(128, buffer->getTexture()->width);
    EXPECT_EQ(128, buffer->getTexture()->height);
    EXPECT_EQ(22, buffer->FormatCode());
    EXPECT_EQ(0ul, buffer->UsageFlags());
    EXPECT_NE(0u, buffer->glPixelFormat) << "the layout is kept for code that fills it";
    // A usable texture object is not enough to count as loaded: Ok() holds above while isLoaded
    // stays false.
    EXPECT_FALSE(buffer->isLoaded.getValue());

    // A new size waits for an unload; the next use makes the texture at that size.
    buffer->pixelWidth.setValue(64);
    ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    EXPECT_EQ(128, buffer->getTexture()->width);
    SnSFBool yes;
    yes.setValue(true);
    // Calling the handler directly drops the texture at once, before any frame is drawn.
    buffer->set_unload(&yes);
    EXPECT_EQ(nullptr, buffer->getTexture());
    ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    ASSERT_NE(nullptr, buffer->getTexture());
    EXPECT_EQ(64, buffer->getTexture()->width);

    // "parameter" words become usage flags, and a "format" entry replaces the field's format.
    buffer->parameter.set("[\"nomipmap\" \"compress\" \"format=A8R8G8B8\"]");
    // Two words give two bits, 0x400000 | 0x100; the "format=" entry adds none and instead moves
    // FormatCode() from 22 to 21. Both are read before the next draw.
    EXPECT_EQ(0x400100ul, buffer->UsageFlags());
    EXPECT_EQ(21, buffer->FormatCode());
    EXPECT_NE(0u, buffer->pendingChanges);
    ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    EXPECT_EQ(0u, buffer->pendingChanges) << "defined again at the next application";
}

TEST_F(OffscreenTextures, AnOffscreenTextureWithoutAThumbnailDrawsUntexturedAndSaysNotLoaded)
{
    Show(Quad("DEF O OffscreenDCTexture { showThumb TRUE }").c_str());
    auto* offscreen = static_cast<SnOffscreenDCTexture*>(player->getWorld()->getNode(GName("O")));
    ASSERT_NE(nullptr, offscreen);
    EXPECT_EQ(nullptr, offscreen->getTexture());
    // Being defined does not imply having a texture: getTexture() is null just above. Unloading
    // clears this state below, and the draw after it must still give plain white.
    EXPECT_TRUE(offscreen->isDefined());
    EXPECT_EQ(Text(Pixel(32, 32)), "255 255 255") << "the material's colour, no texture";
    SnSFBool yes;
    yes.setValue(true);
    offscreen->set_unload(&yes);
    EXPECT_FALSE(offscreen->isDefined());
    EXPECT_FALSE(offscreen->isLoaded.getValue());
    ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    EXPECT_EQ(Text(Pixel(32, 32)), "255 255 255");
}
