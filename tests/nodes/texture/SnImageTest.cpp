// The Image node and the scaled image: field tables and records, reading a file into "image"
// with the alpha rewrite, scaled sizes, scaling from a source without GL, and drawing through
// the player into a 64 x 64 offscreen frame.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <utility>

#include "media/ImageFixtures.h"
#include "nodes/texture/SnImage.h"
#include "nodes/texture/SnPixelTexture.h"
#include "render/GTraversal.h"
#include "scenegraph/SnSFNode.h"
#include "support/NodeTestSupport.h"
#include "support/OffscreenPlayer.h"

namespace {

template <class T> T* Made()
{
    auto* node = new T;
    node->AddRef();
    return node;
}

// The alpha of every pixel of an RGBA picture, or -1 when they differ or there is no alpha.
int CommonAlpha(const SnSFImage& field)
{
    const Image& p = field.getValue();
    if (p.components != 4 || !p.pixels)
        return -1;
    const int first = p.pixels[3];
    for (int i = 0; i < p.width * p.height; ++i)
        if (p.pixels[i * 4 + 3] != first)
            return -1;
    return first;
}

}  // namespace

TEST(SnImageNodes, TablesRecordsAndNames)
{
    SnNode* image = newNodeByTypeName("Image");
    ASSERT_NE(nullptr, image);
    EXPECT_STREQ("SnImage", image->Id()->name);
    EXPECT_EQ("exposedField url MFString = []\n"
              "exposedField repeatS SFBool = TRUE\n"
              "exposedField repeatT SFBool = TRUE\n"
              "exposedField image SFImage = 0 0 0\n"
              "exposedField alpha SFFloat = 1\n"
              "exposedField alphaColor SFColor = 0 0 0\n"
              "exposedField metadata SFNode = x3d\n",
              describeFieldTable(image));
    EXPECT_EQ(0u, image->getFlags() & SnNode::interfaceFixed);
    image->Release();

    // Files cannot name the scaled image.
    EXPECT_EQ(nullptr, newNodeByTypeName("ScaledImage"));
    auto* scaled = Made<SnScaledImage>();
    for (const TypeInfo* record :
         {&SnImage::info, &SnImageTexture::info, &SnTexture::info, &SnAttribute::info})
        EXPECT_TRUE(scaled->IsA(*record)) << record->name;
    EXPECT_FALSE(scaled->IsA(SnPixelTexture::info));
    EXPECT_EQ("exposedField url MFString = []\n"
              "exposedField repeatS SFBool = TRUE\n"
              "exposedField repeatT SFBool = TRUE\n"
              "exposedField image SFImage = 0 0 0\n"
              "exposedField alpha SFFloat = 1\n"
              "exposedField alphaColor SFColor = 0 0 0\n"
              "exposedField srcImage SFNode = NULL\n"
              "exposedField scale SFEnum = NONE\n"
              "exposedField scaleFactor SFVec2f = 1 1\n"
              "exposedField filter SFBool = FALSE\n"
              "exposedField metadata SFNode = x3d\n",
              describeFieldTable(scaled));
    // The mode names are the class's.
    EXPECT_TRUE(scaled->scale.set("BY_FACTOR"));
    EXPECT_EQ(SnScaledImage::scaleByFactor, scaled->scale.getValue());
    EXPECT_FALSE(scaled->scale.set("HALF"));
    scaled->Release();
}

TEST(SnImageNodes, ScaledSizeTable)
{
    auto* s = Made<SnScaledImage>();
    const struct {
        int mode;
        float fx, fy;
        int w, h;
        int width, height;
    } cases[] = {
        {SnScaledImage::scaleNone, 7, 7, 30, 20, 30, 20},
        {SnScaledImage::scaleToSize, 64, 32, 30, 20, 64, 32},
        // A zero side keeps the aspect ratio, truncated.
        {SnScaledImage::scaleToSize, 256, 0, 300, 200, 256, 170},
        {SnScaledImage::scaleToSize, 0, 100, 300, 200, 150, 100},
        {SnScaledImage::scaleToSize, 0, 0, 300, 200, 0, 0},
        {SnScaledImage::scaleByFactor, 0.5f, 0.5f, 3, 3, 1, 1},
        {SnScaledImage::scaleByFactor, 0.5f, 0.5f, 256, 128, 128, 64},
        // The window here is 640 x 480.
        {SnScaledImage::scaleToWindow, 0.5f, 0.25f, 3, 3, 320, 120},
        // Factors past any integer are held at its bounds (the picture's cap refuses them).
        {SnScaledImage::scaleToSize, 3e38f, -3e38f, 30, 20, INT32_MAX, INT32_MIN},
        {SnScaledImage::scaleByFactor, 3e38f, 3e38f, 30, 20, INT32_MAX, INT32_MAX},
        // No factor at all gives a zero side, which keeps the aspect ratio.
        {SnScaledImage::scaleToWindow, NAN, 1, 3, 3, 480, 480},
    };
    for (const auto& c : cases) {
        s->scale.setValue(c.mode);
        s->scaleFactor.setValue(Point2d<float>(c.fx, c.fy));
        int width = -1, height = -1;
        s->ScaledSize(c.w, c.h, 640, 480, width, height);
        EXPECT_EQ(c.width, width) << c.mode << " " << c.fx << " " << c.fy;
        EXPECT_EQ(c.height, height) << c.mode << " " << c.fx << " " << c.fy;
    }
    s->Release();
}

TEST(SnImageNodes, ScalingFromASourceWithoutARenderState)
{
    GTraversal t;
    auto* pixels = Made<SnPixelTexture>();
    ASSERT_TRUE(pixels->image.set("4 2 3 0xFF0000 0x00FF00 0x0000FF 0xFFFFFF "
                                  "0x000000 0x111111 0x222222 0x333333"));
    auto* s = Made<SnScaledImage>();
    auto* events = new EventCounter;
    s->image.addConnection(events, false);

    // Without a source there is nothing to scale.
    EXPECT_EQ(1, s->ApplyScale(t));
    EXPECT_FALSE(s->isLoadedImage());

    s->srcImage.set(pixels, true);
    s->scale.setValue(SnScaledImage::scaleByFactor);
    s->scaleFactor.setValue(Point2d<float>(0.5f, 0.5f));
    EXPECT_EQ(1, s->ApplyScale(t));
    EXPECT_TRUE(s->isLoadedImage());
    EXPECT_TRUE(s->isDefinePending());
    EXPECT_EQ(2, s->image.getValue().width);
    EXPECT_EQ(1, s->image.getValue().height);
    EXPECT_EQ(1, events->count);
    // Loaded: nothing to do until a scaling field changes.
    EXPECT_EQ(1, s->ApplyScale(t));
    EXPECT_EQ(1, events->count);

    // A changed factor undefines the node, which scales again.
    s->scaleFactor.setValue(Point2d<float>(1, 1));
    EXPECT_FALSE(s->isLoadedImage());
    EXPECT_EQ(1, s->ApplyScale(t));
    EXPECT_EQ(4, s->image.getValue().width);
    EXPECT_EQ(2, events->count);

    // TO_SIZE 0 0 leaves the picture as it is.
    s->scale.setValue(SnScaledImage::scaleToSize);
    s->scaleFactor.setValue(Point2d<float>(0, 0));
    EXPECT_EQ(1, s->ApplyScale(t));
    EXPECT_EQ(4, s->image.getValue().width);
    EXPECT_EQ(2, events->count);

    // The window size needs a render state.
    s->scale.setValue(SnScaledImage::scaleToWindow);
    EXPECT_EQ(-1, s->ApplyScale(t));

    // An ImageTexture is not a source; neither is the node itself.
    auto* texture = Made<SnImageTexture>();
    s->scale.setValue(SnScaledImage::scaleNone);
    s->srcImage.set(texture, true);
    EXPECT_EQ(0, s->ApplyScale(t));
    s->srcImage.set(s, true);
    EXPECT_EQ(0, s->ApplyScale(t));
    s->srcImage.set(nullptr, true);

    // The alpha is rewritten on each scaling once it is set.
    s->srcImage.set(pixels, true);
    s->alpha.setValue(0.5f);
    EXPECT_EQ(1, s->ApplyScale(t));
    EXPECT_EQ(127, CommonAlpha(s->image));

    texture->Release();
    s->Release();
    pixels->Release();
}

TEST(SnImageNodes, ReadingAFileIntoTheImageField)
{
    fixtures::TempDir dir;
    const std::string red = dir.Write("red.png", fixtures::PlainPng(4, 2, 255, 0, 0));
    const std::string bad = dir.Write("bad.png", fixtures::Bytes {'n', 'o', 't', ' ', 'p'});
    GTraversal t;

    // alpha 0.5 with the key colour at its default: every pixel gets alpha 0.5, one event.
    auto* image = Made<SnImage>();
    auto* events = new EventCounter;
    image->image.addConnection(events, false);
    image->alpha.setValue(0.5f);
    ASSERT_TRUE(image->url.set(("\"" + red + "\"").c_str()));
    SnSFImage* picture = image->getImage(t);
    ASSERT_EQ(&image->image, picture);
    EXPECT_EQ(4, picture->getValue().width);
    EXPECT_EQ(2, picture->getValue().height);
    EXPECT_EQ(127, CommonAlpha(*picture));
    EXPECT_EQ(1, events->count);
    EXPECT_EQ(kFileProcessed, image->getLoadState());
    EXPECT_TRUE(image->isDefinePending());
    // Loaded: asking again reads nothing.
    EXPECT_EQ(picture, image->getImage(t));
    EXPECT_EQ(1, events->count);
    // A new alpha rewrites the loaded picture and sends the event again.
    image->alpha.setValue(0.25f);
    EXPECT_EQ(63, CommonAlpha(image->image));
    EXPECT_EQ(2, events->count);
    image->Release();

    // With a key colour only pixels of that colour get the alpha; the others become opaque.
    for (const auto& [key, expected] : {std::pair<Point3<float>, int> {{1, 0, 0}, 63},
                                        std::pair<Point3<float>, int> {{0, 1, 0}, 255}}) {
        image = Made<SnImage>();
        image->alpha.setValue(0.25f);
        image->alphaColor.setValue(key);
        ASSERT_TRUE(image->url.set(("\"" + red + "\"").c_str()));
        ASSERT_NE(nullptr, image->getImage(t));
        EXPECT_EQ(expected, CommonAlpha(image->image)) << key.y;
        image->Release();
    }

    // "alpha" at its default keeps the picture's own, even with a key colour.
    image = Made<SnImage>();
    image->alphaColor.setValue(Point3<float>(1, 0, 0));
    ASSERT_TRUE(image->url.set(("\"" + red + "\"").c_str()));
    ASSERT_NE(nullptr, image->getImage(t));
    EXPECT_EQ(3, image->image.getValue().components);
    image->Release();

    // Every entry missing: not loaded, given up, no event.
    image = Made<SnImage>();
    events = new EventCounter;
    image->image.addConnection(events, false);
    ASSERT_TRUE(image->url.set(
        ("[\"" + dir.Path() + "/gone.png\" \"" + dir.Path() + "/gone2.png\"]").c_str()));
    EXPECT_EQ(nullptr, image->getImage(t));
    EXPECT_FALSE(image->isLoadedImage());
    EXPECT_EQ(kFileGivenUp, image->getLoadState());
    EXPECT_EQ(0, events->count);
    image->Release();

    // An unreadable file still marks the node loaded, with an empty picture; it is not read
    // again.
    image = Made<SnImage>();
    ASSERT_TRUE(image->url.set(("\"" + bad + "\"").c_str()));
    SnSFImage* empty = image->getImage(t);
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(nullptr, empty->getValue().pixels);
    EXPECT_TRUE(image->isLoadedImage());
    EXPECT_EQ(kFileUnusable, image->getLoadState());
    EXPECT_EQ(empty, image->getImage(t));
    EXPECT_EQ(kFileUnusable, image->getLoadState());
    image->Release();
}

class ImageDraw : public OffscreenPlayerTest {
protected:
    void SetUp() override
    {
        OffscreenPlayerTest::SetUp();
        files.Write("red.png", fixtures::PlainPng(4, 4, 255, 0, 0));
    }
    // A unit quad face-on, filling the view.
    std::string Quad(const std::string& texture)
    {
        return "#VRML V2.0 utf8\nViewpoint { position 0 0 3.41421 }\n"
               "DEF A Appearance { texture " +
            texture + " }\nShape { appearance USE A geometry Box { size 2 2 2 } }\n";
    }
    SnNode* Named(const char* name) { return player->getWorld()->getNode(GName(name)); }
    static bool Near(const Rgba& px, int r, int g, int b)
    {
        return std::abs(px[0] - r) <= 10 && std::abs(px[1] - g) <= 10 && std::abs(px[2] - b) <= 10;
    }
    fixtures::TempDir files;
};

TEST_F(ImageDraw, AnImageDrawsItsFileAndPixelsSetLater)
{
    const std::string world = Quad("DEF I Image { url \"" + files.Path() + "/red.png\" }");
    Show(world.c_str(), 2);
    EXPECT_TRUE(Near(Pixel(32, 32), 255, 0, 0)) << Text(Pixel(32, 32));
    auto* image = dynamic_cast<SnImage*>(Named("I"));
    ASSERT_NE(nullptr, image);
    EXPECT_TRUE(image->isLoadedImage());
    EXPECT_FALSE(image->isDefinePending());

    // Pixels of another size set from outside are drawn, without loading the url again.
    ASSERT_TRUE(image->image.set("2 2 3 0x0000FF 0x0000FF 0x0000FF 0x0000FF"));
    ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    EXPECT_TRUE(Near(Pixel(32, 32), 0, 0, 255)) << Text(Pixel(32, 32));
    EXPECT_EQ(2, image->image.getValue().width);
    EXPECT_EQ(kFileProcessed, image->getLoadState());
}

TEST_F(ImageDraw, AnUnreadableImageDrawsUntexturedAndIsNotReadAgain)
{
    files.Write("bad.png", fixtures::Bytes {'x'});
    const std::string world = Quad("DEF I Image { url \"" + files.Path() + "/bad.png\" }");
    Show(world.c_str(), 3);
    auto* image = dynamic_cast<SnImage*>(Named("I"));
    ASSERT_NE(nullptr, image);
    EXPECT_TRUE(image->isLoadedImage());
    EXPECT_EQ(nullptr, image->getTexture());
    EXPECT_EQ(kFileUnusable, image->getLoadState());
}

TEST_F(ImageDraw, AnEmptyTargaIsRefusedAsTextureImageAndWorld)
{
    // 18 bytes: a Targa header of 0 x 0 pixels, which must never reach the scaler.
    const std::string empty = files.Write("empty.tga", fixtures::Targa(fixtures::TargaSpec {}));
    ASSERT_EQ(18u, fixtures::Targa(fixtures::TargaSpec {}).size());

    // Through the Image node, which reads the picture into its field.
    Show(Quad("DEF I Image { url \"" + empty + "\" }").c_str(), 3);
    auto* image = dynamic_cast<SnImage*>(Named("I"));
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(kFileUnusable, image->getLoadState());
    EXPECT_EQ(nullptr, image->image.getValue().pixels);
    EXPECT_EQ(nullptr, image->getTexture());

    // Through an image texture, decoded for upload.
    Show(Quad("DEF T ImageTexture { url \"" + empty + "\" }").c_str(), 3);
    ASSERT_NE(nullptr, Named("T"));

    // Opened as a world of its own: a flat world whose picture never decodes.
    ASSERT_EQ(0, player->LoadUrl(empty.c_str()));
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
}

TEST_F(ImageDraw, AScaledImageTakesItsSourceAndFollowsTheWindowSize)
{
    Show(Quad("DEF P PixelTexture { image 2 2 3 0x00FF00 0x00FF00 0x00FF00 0x00FF00 }").c_str());
    auto* scaled = Made<SnScaledImage>();
    scaled->srcImage.set(Named("P"), true);
    scaled->scale.setValue(SnScaledImage::scaleToWindow);
    scaled->scaleFactor.setValue(Point2d<float>(0.5f, 0.25f));
    auto* events = new EventCounter;
    scaled->image.addConnection(events, false);
    // The scaled image takes the PixelTexture's place in the appearance.
    SnNode* appearance = Named("A");
    ASSERT_NE(nullptr, appearance);
    auto* textureField = static_cast<SnSFNode*>(appearance->getField("texture"));
    ASSERT_NE(nullptr, textureField);
    textureField->set(scaled, true);
    ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    EXPECT_TRUE(Near(Pixel(32, 32), 0, 255, 0)) << Text(Pixel(32, 32));
    EXPECT_EQ(kSize / 2, scaled->image.getValue().width);
    EXPECT_EQ(kSize / 4, scaled->image.getValue().height);
    EXPECT_EQ(1, events->count);
    // The same window: no new scaling.
    ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    EXPECT_EQ(1, events->count);
    // Another window size scales again.
    player->Resize(32, 64);
    tagRECT narrow = rect;
    narrow.right = 32;
    ASSERT_EQ(1, player->DrawScene(narrow, GPlayer::kDrawNoSwap));
    EXPECT_EQ(16, scaled->image.getValue().width);
    EXPECT_EQ(16, scaled->image.getValue().height);
    EXPECT_EQ(2, events->count);
    scaled->Release();
}

TEST_F(ImageDraw, ReadingATextureBackIsNotProvided)
{
    const std::string world = Quad("DEF I Image { url \"" + files.Path() + "/red.png\" }");
    Show(world.c_str());
    auto* image = dynamic_cast<SnImage*>(Named("I"));
    ASSERT_NE(nullptr, image);
    // In a player: the PixelTexture is made, the read-back fails.
    SnPixelTexture* out = nullptr;
    EXPECT_EQ(0, image->GetPixelTexture(out, "width=4,height=4,format=RGB"));
    ASSERT_NE(nullptr, out);
    out->Release();
    // Outside a player nothing is made.
    auto* alone = Made<SnImage>();
    out = nullptr;
    EXPECT_EQ(0, alone->GetPixelTexture(out, "width=4"));
    EXPECT_EQ(nullptr, out);
    alone->Release();
}
