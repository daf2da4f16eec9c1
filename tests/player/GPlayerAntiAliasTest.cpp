// The "rendermethod" option on the offscreen device: the anti-aliasing method smooths a diagonal
// edge that the plain frame draws hard, a 1 by 1 resolution leaves the picture as it was, and
// "flipx" mirrors it.

#include "player/GPlayer.h"

#include "render/GRenderMethodAntiAlias.h"
#include "render/GglRenderState.h"
#include "support/OffscreenPlayer.h"
#include "support/WarningLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// A white triangle whose right side runs diagonally across the view.
constexpr const char* kSlantedTriangle =
    "#VRML V2.0 utf8\n"
    "Viewpoint { position 0 0 3 }\n"
    "Shape { appearance Appearance { material Material { diffuseColor 0 0 0 emissiveColor 1 1 1"
    " } } geometry IndexedFaceSet { solid FALSE coord Coordinate { point [ -1 -1 0, 0.7 -1 0,"
    " -0.3 1 0 ] } coordIndex [ 0 1 2 -1 ] } }\n";

class GPlayerAntiAlias : public OffscreenPlayerTest {
protected:
    // The red channel of the whole frame, bottom row first.
    std::vector<unsigned char> Frame()
    {
        EXPECT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
        auto* gl = static_cast<GglRenderState*>(player->renderState);
        std::vector<unsigned char> rgba(kSize * kSize * 4);
        gl->glReadBuffer(GL_BACK);
        gl->glPixelStorei(GL_PACK_ALIGNMENT, 1);
        gl->glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        std::vector<unsigned char> red(kSize * kSize);
        for (int i = 0; i < kSize * kSize; ++i)
            red[i] = rgba[i * 4];
        return red;
    }
    static int Intermediate(const std::vector<unsigned char>& red)
    {
        int count = 0;
        for (unsigned char v : red)
            count += v > 40 && v < 215 ? 1 : 0;
        return count;
    }
    static std::vector<unsigned char> Mirrored(const std::vector<unsigned char>& red)
    {
        std::vector<unsigned char> out(red.size());
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                out[y * kSize + x] = red[y * kSize + kSize - 1 - x];
        return out;
    }
};

TEST_F(GPlayerAntiAlias, SupersamplingSmoothsADiagonalEdgeThePlainFrameDrawsHard)
{
    Show(kSlantedTriangle);
    const std::vector<unsigned char> plain = Frame();
    ASSERT_GT(std::count(plain.begin(), plain.end(), 255), 200) << "the triangle is drawn";
    EXPECT_LE(Intermediate(plain), 2) << "the plain frame has hard edges";

    EXPECT_TRUE(player->SetOption("rendermethod", "antialias"));
    auto* method = dynamic_cast<GRenderMethodAntiAlias*>(player->dummyRenderMethod);
    ASSERT_NE(nullptr, method);
    // At 1 by 1 the one copy of weight 1 gives the picture unchanged.
    EXPECT_EQ(plain, Frame());
    EXPECT_TRUE(method->RendersToTexture());
    EXPECT_EQ(kSize, method->TargetWidth());

    EXPECT_TRUE(player->SetOption("rendermethod:resolution", "2 2"));
    const std::vector<unsigned char> smooth = Frame();
    EXPECT_EQ(4, method->copyCount);
    EXPECT_EQ(2 * kSize, method->TargetWidth());
    EXPECT_EQ(2 * kSize, method->TargetHeight());
    EXPECT_GT(Intermediate(smooth), 20) << "edge pixels blend triangle and background";
    // Inside and outside stay as they were.
    EXPECT_EQ(plain[(kSize / 2) * kSize + kSize / 4], smooth[(kSize / 2) * kSize + kSize / 4]);
    EXPECT_EQ(plain[(kSize - 2) * kSize + kSize - 2], smooth[(kSize - 2) * kSize + kSize - 2]);

    // "flipx" mirrors the picture; switched off it draws unmirrored again.
    EXPECT_TRUE(player->SetOption("rendermethod:resolution", "1 1"));
    EXPECT_TRUE(player->SetOption("rendermethod.flipx", "TRUE"));
    EXPECT_EQ(Mirrored(plain), Frame());
    EXPECT_TRUE(player->SetOption("rendermethod:flipx", "FALSE"));
    EXPECT_EQ(plain, Frame());

    // Settings that do not parse are refused with a warning; "off" returns to the plain frame.
    WarningLog log;
    player->SetHostWindow(nullptr);
    EXPECT_FALSE(player->SetOption("rendermethod:pathes", "many"));
    EXPECT_FALSE(player->SetOption("rendermethod:blendFactor", "36 1 1 1 1"));
    EXPECT_EQ(2u, log.warnings.size()) << log.all();
    EXPECT_TRUE(log.said("Browser.setOption(rendermethod:pathes,many) not supported."))
        << log.all();
    EXPECT_TRUE(player->SetOption("rendermethod", "off"));
    EXPECT_EQ(plain, Frame());
    EXPECT_EQ(nullptr, dynamic_cast<GRenderMethodAntiAlias*>(player->dummyRenderMethod));
}

TEST_F(GPlayerAntiAlias, FlipAlsoCreatesTheMethodAndOtherValuesKeepIt)
{
    EXPECT_TRUE(player->SetOption("rendermethod", "flip"));
    GRenderMethod* method = player->dummyRenderMethod;
    ASSERT_NE(nullptr, dynamic_cast<GRenderMethodAntiAlias*>(method));
    EXPECT_TRUE(player->SetOption("rendermethod", "something else"));
    EXPECT_EQ(method, player->dummyRenderMethod);
    EXPECT_TRUE(player->SetOption("rendermethod:pathes", "9"));
    EXPECT_EQ(9, static_cast<GRenderMethodAntiAlias*>(method)->copyCount);
}

}  // namespace
