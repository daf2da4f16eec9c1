// Pictures as worlds: a PNG opened as the world or named by an Inline draws on a quad of its
// proportions, and a stereo image or movie is shown through a StereoTexture that hands each view
// its part of the pair (the eyes' halves of a split picture are kept beside the world).

#include "player/GPlayer.h"

#include "../media/ImageFixtures.h"
#include "base/GString.h"
#include "player/SnScene.h"
#include "render/GglRenderState.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnMFString.h"
#include "scenegraph/SnSFImage.h"
#include "scenegraph/SnSFNode.h"
#include "scenegraph/SnSFNumber.h"
#include "scenegraph/SnSFVec.h"
#include "support/OffscreenPlayer.h"
#include "support/WarningLog.h"
#include "view/CNavigation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// An RGB PNG whose left half is one colour and right half another; rows top first.
fixtures::Bytes TwoColourPng(int width, int height, const uint8_t (&left)[3],
                             const uint8_t (&right)[3], bool vertical = false)
{
    fixtures::PngSpec spec;
    spec.width = width;
    spec.height = height;
    spec.colorType = 2;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool first = vertical ? y < height / 2 : x < width / 2;
            const uint8_t* c = first ? left : right;
            spec.rows.insert(spec.rows.end(), {c[0], c[1], c[2]});
        }
    return fixtures::Png(spec);
}

constexpr uint8_t kRed[3] = {255, 0, 0};
constexpr uint8_t kBlue[3] = {0, 0, 255};

class GPlayerPictureWorld : public OffscreenPlayerTest {
protected:
    // Draws frames until the pixel is no longer black (the workers decode between frames).
    Rgba Settle(int x, int y)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        Rgba px {0, 0, 0, 0};
        for (int frame = 0; frame < 3 || (px[0] + px[1] + px[2] == 0); ++frame) {
            player->OnIdle();
            player->DrawScene(rect, GPlayer::kDrawNoSwap);
            px = Pixel(x, y);
            if (std::chrono::steady_clock::now() > deadline)
                break;
            std::this_thread::yield();
        }
        return px;
    }
    // The texture node of the picture an Inline shows, once the Inline has loaded.
    static SnNode* PictureTextureOf(SnNode* inlineNode)
    {
        const auto child = [](SnNode* node, const char* field) -> SnNode* {
            auto* f = node ? dynamic_cast<SnSFNode*>(node->getField(field)) : nullptr;
            return f ? f->getValue() : nullptr;
        };
        auto* children =
            inlineNode ? dynamic_cast<SnMFNode*>(inlineNode->getField("children")) : nullptr;
        SnNode* shape = children && children->getNum() > 0 ? children->get1(0) : nullptr;
        return child(child(shape, "appearance"), "texture");
    }
    // Draws frames until the Inline and its picture have loaded (the workers read and decode
    // between frames), then two more so the texture is defined; answers whether they loaded.
    // The deadline only ends a load that never comes.
    bool WaitForPicture(SnNode* inlineNode)
    {
        const auto loaded = [](SnNode* node) {
            auto* f = node ? dynamic_cast<SnSFBool*>(node->getField("isLoaded")) : nullptr;
            return f && f->getValue();
        };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!(loaded(inlineNode) && loaded(PictureTextureOf(inlineNode)))) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            player->OnIdle();
            player->DrawScene(rect, GPlayer::kDrawNoSwap);
            std::this_thread::yield();
        }
        for (int frame = 0; frame < 2; ++frame) {
            player->OnIdle();
            player->DrawScene(rect, GPlayer::kDrawNoSwap);
        }
        return true;
    }
    static bool IsRed(const Rgba& px) { return px[0] > 200 && px[1] < 40 && px[2] < 40; }
    static bool IsBlue(const Rgba& px) { return px[0] < 40 && px[1] < 40 && px[2] > 200; }
    static bool IsBlack(const Rgba& px) { return px[0] < 10 && px[1] < 10 && px[2] < 10; }

    fixtures::TempDir files;
};

TEST_F(GPlayerPictureWorld, APngOpenedAsTheWorldDrawsOnATwoToOneQuad)
{
    const std::string png = files.Write("wide.png", TwoColourPng(200, 100, kRed, kBlue));
    ASSERT_EQ(0, player->LoadUrl(png.c_str()));
    ASSERT_NE(nullptr, player->getWorld());
    EXPECT_TRUE(player->getWorld()->is2D.getValue());
    EXPECT_EQ(NAV_SLIDE2D, player->navigation->getNavigationMode());
    player->renderState->SetBackgroundColor(RGBAColor(0, 0, 0, 1));

    // Seen from the default view the quad is small: its halves left and right of the centre,
    // and the box of its pixels twice as wide as high.
    EXPECT_TRUE(IsRed(Settle(kSize / 2 - 4, kSize / 2))) << Text(Pixel(kSize / 2 - 4, kSize / 2));
    EXPECT_TRUE(IsBlue(Pixel(kSize / 2 + 4, kSize / 2))) << Text(Pixel(kSize / 2 + 4, kSize / 2));
    int left = kSize, right = -1, bottom = kSize, top = -1;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            if (!IsBlack(Pixel(x, y))) {
                left = std::min(left, x);
                right = std::max(right, x);
                bottom = std::min(bottom, y);
                top = std::max(top, y);
            }
    ASSERT_GT(top, bottom);
    EXPECT_NEAR(2.0, double(right - left + 1) / double(top - bottom + 1), 0.3);
}

TEST_F(GPlayerPictureWorld, APngInlineDraws)
{
    files.Write("wide.png", TwoColourPng(200, 100, kRed, kBlue));
    const std::string world = files.Write(
        "world.wrl",
        "#VRML V2.0 utf8\nViewpoint { position 0 0 2 }\nDEF I Inline { url \"wide.png\" }\n");
    ASSERT_EQ(0, player->LoadUrl(world.c_str()));
    player->renderState->SetBackgroundColor(RGBAColor(0, 0, 0, 1));
    ASSERT_TRUE(WaitForPicture(player->getWorld()->getNode(GName("I"))));
    EXPECT_TRUE(IsRed(Pixel(kSize / 4, kSize / 2))) << Text(Pixel(kSize / 4, kSize / 2));
    EXPECT_TRUE(IsBlue(Pixel(3 * kSize / 4, kSize / 2)));
}

TEST_F(GPlayerPictureWorld, ASideBySideStereoImageIsSplitIntoTheEyesTextures)
{
    WarningLog log;
    player->SetHostWindow(nullptr);
    struct Case {
        const char* type;
        int width, height;
        bool vertical;
        int eyeWidth, eyeHeight;
    };
    const Case cases[] = {
        {"SPLIT-HORIZONTAL", 16, 6, false, 8, 6},
        {"SPLIT-VERTICAL", 8, 12, true, 8, 6},
    };
    for (const Case& c : cases) {
        const std::string png =
            files.Write("pair.png", TwoColourPng(c.width, c.height, kRed, kBlue, c.vertical));
        ASSERT_EQ(0, player->ReadStereoImage(c.type, png.c_str(), nullptr)) << c.type;
        EXPECT_STREQ(c.type, player->world.stereoImageMode.getString());
        for (int eye = 0; eye < 2; ++eye) {
            SnNode* texture = player->world.stereoEyeTextures[eye].get();
            ASSERT_NE(nullptr, texture) << c.type << " eye " << eye;
            const Image& image = dynamic_cast<SnSFImage*>(texture->getField("image"))->getValue();
            ASSERT_EQ(c.eyeWidth, image.width) << c.type;
            ASSERT_EQ(c.eyeHeight, image.height) << c.type;
            ASSERT_EQ(3, image.components);
            // The left eye sees the left (or upper) half, red; the right eye blue, everywhere.
            const int n = image.width * image.height;
            int matching = 0;
            for (int i = 0; i < n; ++i) {
                const unsigned char* p = image.pixels + i * 3;
                matching += eye == 0 ? (p[0] == 255 && p[2] == 0) : (p[0] == 0 && p[2] == 255);
            }
            EXPECT_EQ(n, matching) << c.type << " eye " << eye;
        }
        EXPECT_EQ(NAV_SLIDE, player->navigation->getNavigationMode());
        EXPECT_TRUE(log.said("shows only the left view")) << log.all();
        log.warnings.clear();
    }
    // A side-by-side stereo JPEG opened as the world is split the same way.
    std::vector<uint8_t> rgb;
    for (int i = 0; i < 16 * 6; ++i)
        rgb.insert(rgb.end(), {uint8_t(i % 16 < 8 ? 255 : 0), 0, uint8_t(i % 16 < 8 ? 0 : 255)});
    const std::string jps = files.Write("pair.jps", fixtures::Jpeg(16, 6, 3, rgb));
    ASSERT_EQ(0, player->LoadUrl(jps.c_str()));
    EXPECT_STREQ("SPLIT-HORIZONTAL", player->world.stereoImageMode.getString());
    ASSERT_TRUE(player->world.stereoEyeTextures[1]);
    const Image& right =
        dynamic_cast<SnSFImage*>(player->world.stereoEyeTextures[1]->getField("image"))->getValue();
    EXPECT_EQ(8, right.width);
    EXPECT_EQ(6, right.height);

    // The left eye's half is what the window shows.
    player->renderState->SetBackgroundColor(RGBAColor(0, 0, 0, 1));
    EXPECT_TRUE(IsRed(Settle(kSize / 2, kSize / 2))) << Text(Pixel(kSize / 2, kSize / 2));
}

// The world of a stereo picture: a StereoTexture named STEREOTEXTURE with the layout and the
// pictures' textures on a rectangle of one view's proportions, a SLIDE NavigationInfo and a
// WorldInfo that names the pair; a movie plays inside the StereoTexture on a 4:3 rectangle.
TEST_F(GPlayerPictureWorld, AStereoWorldShowsItsPicturesThroughAStereoTexture)
{
    player->SetHostWindow(nullptr);
    const std::string pair = files.Write("pair.png", TwoColourPng(16, 6, kRed, kBlue));
    const std::string other = files.Write("other.png", TwoColourPng(4, 4, kBlue, kBlue));
    const auto field = [](SnNode* node, const char* name) -> std::string {
        SnField* f = node ? node->getField(name) : nullptr;
        GString text;
        if (f)
            f->get(text);
        return text.c_str();
    };
    const auto child = [](SnNode* node, const char* name) -> SnNode* {
        auto* f = node ? dynamic_cast<SnSFNode*>(node->getField(name)) : nullptr;
        return f ? f->getValue() : nullptr;
    };
    struct Case {
        const char* type;
        const char* left;
        const char* right;
        int textures;
        float aspect;
    };
    const std::string clip = files.Path() + "/clip.mpg";
    const Case cases[] = {
        {"SPLIT-HORIZONTAL", pair.c_str(), nullptr, 1, 8.0f / 6},
        {"LEFT-RIGHT", pair.c_str(), other.c_str(), 2, 16.0f / 6},
        {"LEFT-RIGHT", pair.c_str(), nullptr, 1, 16.0f / 6},
        {"SPLIT-HORIZONTAL", clip.c_str(), nullptr, 1, 4.0f / 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.left);
        ASSERT_EQ(0, player->ReadStereoImage(c.type, c.left, c.right));
        SnScene* world = player->getWorld();
        ASSERT_NE(nullptr, world);
        SnNode* stereo = world->getNode(GName("STEREOTEXTURE"));
        ASSERT_NE(nullptr, stereo);
        EXPECT_STREQ("SnStereoTexture", stereo->Id()->name);
        EXPECT_EQ(c.type, field(stereo, "type"));
        auto* textures = dynamic_cast<SnMFNode*>(stereo->getField("texture"));
        ASSERT_NE(nullptr, textures);
        ASSERT_EQ(c.textures, textures->getNum());
        const bool movie = c.left == clip.c_str();
        SnNode* first = textures->get1(0);
        EXPECT_STREQ(movie ? "SnMovieTexture" : "SnImageTexture", first->Id()->name);
        EXPECT_EQ(c.left, field(first, "url"));
        EXPECT_EQ("FALSE", field(first, "repeatS"));
        EXPECT_EQ("FALSE", field(first, "repeatT"));
        // On OpenGL the left picture keeps its own texture size; the right one and a movie do not.
        const auto parameter = [](SnNode* node) {
            auto* f = dynamic_cast<SnMFString*>(node->getField("parameter"));
            return f && f->getNum() == 1 ? std::string((*f)[0].c_str()) : std::string();
        };
        EXPECT_EQ(movie ? "subtexture" : "", parameter(first));
        if (movie) {
            EXPECT_EQ(first, world->getNode(GName("STEREOMOVIE")));
            EXPECT_EQ("TRUE", field(first, "loop"));
            EXPECT_EQ("0", field(first, "startTime"));
        }
        if (c.textures == 2) {
            EXPECT_EQ(c.right, field(textures->get1(1), "url"));
            EXPECT_EQ("subtexture", parameter(textures->get1(1)));
        }
        // Root nodes: WorldInfo, NavigationInfo, the shape of the rectangle (the saved default
        // view follows).
        ASSERT_GE(world->children.getNum(), 3);
        SnNode* info = world->children.get1(0);
        EXPECT_NE(std::string::npos,
                  field(info, "info").find(std::string("StereoFormat:") + c.type));
        EXPECT_EQ(world->getNode(GName("NAVIGATIONINFO")), world->children.get1(1));
        EXPECT_EQ("SLIDE", field(world->children.get1(1), "type"));
        SnNode* shape = world->children.get1(2);
        EXPECT_EQ(stereo, child(child(shape, "appearance"), "texture"));
        SnNode* geometry = child(shape, "geometry");
        ASSERT_NE(nullptr, geometry);
        if (auto* size = dynamic_cast<SnSFVec2f*>(geometry->getField("size"))) {
            EXPECT_FLOAT_EQ(c.aspect, size->getValue().x);
            EXPECT_FLOAT_EQ(1.0f, size->getValue().y);
        }
        EXPECT_EQ(NAV_SLIDE, player->navigation->getNavigationMode());
    }
    // The one view drawn shows the left half of a side-by-side pair, and nothing of the right.
    ASSERT_EQ(0, player->ReadStereoImage("SPLIT-HORIZONTAL", pair.c_str(), nullptr));
    player->renderState->SetBackgroundColor(RGBAColor(0, 0, 0, 1));
    EXPECT_TRUE(IsRed(Settle(kSize / 2, kSize / 2))) << Text(Pixel(kSize / 2, kSize / 2));
    int red = 0, blue = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            red += IsRed(Pixel(x, y));
            blue += IsBlue(Pixel(x, y));
        }
    EXPECT_GT(red, kSize * kSize / 4);
    EXPECT_EQ(0, blue);
}

TEST_F(GPlayerPictureWorld, AnUnreadableStereoImageAnswersTheReadersCodeAndKeepsTheWorld)
{
    const std::string png = files.Write("one.png", TwoColourPng(4, 4, kRed, kRed));
    ASSERT_EQ(0, player->ReadStereoImage("MONO", png.c_str(), nullptr));
    SnScene* world = player->getWorld();
    const std::string missing = files.Path() + "/missing.png";
    EXPECT_LT(player->ReadStereoImage("SPLIT-HORIZONTAL", missing.c_str(), nullptr), 0);
    const std::string broken = files.Write("broken.png", "not a picture at all");
    EXPECT_LT(player->ReadStereoImage("MONO", broken.c_str(), nullptr), 0);
    EXPECT_EQ(world, player->getWorld());
    EXPECT_STREQ("MONO", player->world.stereoImageMode.getString());
    EXPECT_LT(player->ReadStereoImage("MONO", "", nullptr), 0);
}

}  // namespace
