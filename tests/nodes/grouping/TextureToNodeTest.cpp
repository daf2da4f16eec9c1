// TextureToNode: the graphs a picture or movie file becomes, the quad's size rule, the handle.

#include "nodes/grouping/TextureToNode.h"

#include "../../media/ImageFixtures.h"
#include "GroupingTestSupport.h"
#include "scenegraph/SnMFNumber.h"
#include "scenegraph/SnMFString.h"
#include "scenegraph/SnMFVec.h"
#include "scenegraph/SnNode.h"
#include "scenegraph/SnSFBool.h"
#include "scenegraph/SnSFImage.h"
#include "scenegraph/SnSFNode.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A plain RGB PNG of the size.
std::string WritePng(const fixtures::TempDir& dir, const char* name, int width, int height)
{
    fixtures::PngSpec spec;
    spec.width = width;
    spec.height = height;
    spec.colorType = 2;
    // Three bytes per pixel, all 200. The cast comes first so that the whole product is computed
    // as size_t.
    spec.rows.assign(size_t(width) * height * 3, 200);
    return dir.Write(name, fixtures::Png(spec));
}

// Returns null for a null node, an unknown field or a field that is not a single node. Calls can
// therefore be nested, and a break anywhere in the chain shows up as null at the end.
SnNode* Child(SnNode* node, const char* field)
{
    auto* f = node ? dynamic_cast<SnSFNode*>(node->getField(field)) : nullptr;
    return f ? f->getValue() : nullptr;
}

// Gives the field's value as text, or an empty string when the node or the field is absent.
std::string Text(SnNode* node, const char* field)
{
    GString text;
    if (SnField* f = node ? node->getField(field) : nullptr)
        f->get(text);
    return text.getString();
}

// The factories belong to the binary's global environment (GroupingTestSupport).
class TextureToNodeTest : public ::testing::Test {
protected:
    fixtures::TempDir dir;
};

TEST_F(TextureToNodeTest, AQuadTakesThePicturesAspectOrItsPixelSize)
{
    const std::string png = WritePng(dir, "wide.png", 200, 100);
    struct Case {
        int flags;
        float x, y;
    };
    // Both cases build the quad of mode 4. With 0x4 alone, 200 by 100 pixels become the aspect 2
    // by 1. The added bit 20 in 0x100004 keeps the pixel size, 200 by 100.
    for (const Case& c : {Case {0x4, 2, 1}, Case {0x100004, 200, 100}}) {
        Ref<SnNode> handle;
        // In and out: the caller's size goes in, and the measured one replaces it when the picture
        // can be read.
        Point2d<float> size(1, 1);
        Ref<SnNode> shape = TextureToNode(kFormatPng, png.c_str(), c.flags, handle, size);
        ASSERT_TRUE(shape) << c.flags;
        EXPECT_EQ(Point2d<float>(c.x, c.y), size);
        SnNode* appearance = Child(shape.get(), "appearance");
        ASSERT_NE(nullptr, handle.get());
        // The handle receives the texture node inside the shape, not the shape that is returned.
        EXPECT_EQ(handle.get(), Child(appearance, "texture"));
        EXPECT_STREQ("ImageTexture", handle->GetType());
        EXPECT_EQ("FALSE", Text(handle.get(), "repeatS"));
        SnNode* faces = Child(shape.get(), "geometry");
        ASSERT_NE(nullptr, faces);
        EXPECT_STREQ("IndexedFaceSet", faces->GetType());
        auto* points = dynamic_cast<SnMFVec3f*>(Child(faces, "coord")->getField("point"));
        ASSERT_NE(nullptr, points);
        ASSERT_EQ(4, points->getNum());
        // The quad is centered on the origin and runs counterclockwise from the lower left. For
        // the size 2 by 1 the first corner is (-1, -0.5, 0) and the third is (1, 0.5, 0).
        const Point3<float> corners[4] = {{-c.x / 2, -c.y / 2, 0},
                                          {c.x / 2, -c.y / 2, 0},
                                          {c.x / 2, c.y / 2, 0},
                                          {-c.x / 2, c.y / 2, 0}};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(corners[i], points->getValues()[i]) << i;
        // Five indexes are expected for the four corners, so one is subtracted before comparing.
        EXPECT_EQ(4, dynamic_cast<SnMFInt32*>(faces->getField("coordIndex"))->getNum() - 1);
    }
}

TEST_F(TextureToNodeTest, LargePicturesAreMeasuredAfterTheirSidesAreBounded)
{
    // The sides of this picture stand at 4 to 1, yet the expected size is 2 by 1. That is the
    // ratio left when the width is cut to 1024 and the height stays 512.
    const std::string png = WritePng(dir, "long.png", 2048, 512);
    Ref<SnNode> handle;
    Point2d<float> size(1, 1);
    Ref<SnNode> shape = TextureToNode(kFormatPng, png.c_str(), 0x4, handle, size);
    ASSERT_TRUE(shape);
    EXPECT_EQ(Point2d<float>(2, 1), size);
}

// The Bitmap sizes itself by the picture it shows, so the picture is not decoded for its size.
TEST_F(TextureToNodeTest, WithTheBitmapBitThePictureQuadIsABitmap)
{
    const std::string png = WritePng(dir, "wide.png", 200, 100);
    Ref<SnNode> handle;
    Point2d<float> size(1, 1);
    // Bit 16 on top of mode 4 chooses the Bitmap geometry. The size therefore stays at the 1 by 1
    // passed in, where the same picture gave 2 by 1 without the bit.
    Ref<SnNode> shape = TextureToNode(kFormatPng, png.c_str(), 0x10004, handle, size);
    ASSERT_TRUE(shape);
    EXPECT_EQ(Point2d<float>(1, 1), size);
    SnNode* geometry = Child(shape.get(), "geometry");
    ASSERT_TRUE(geometry);
    EXPECT_STREQ("Bitmap", geometry->GetType());
    auto* metric = dynamic_cast<SnSFBool*>(geometry->getField("pixelMetric"));
    ASSERT_TRUE(metric);
    EXPECT_FALSE(metric->getValue());
}

TEST_F(TextureToNodeTest, OtherModesAndAnUnreadablePicture)
{
    const std::string png = WritePng(dir, "small.png", 4, 2);
    Ref<SnNode> handle;
    Point2d<float> size(1, 1);
    // Mode 0 returns the bare texture, and the handle holds the same node. The raw pointer stays
    // usable because the handle keeps its reference.
    SnNode* texture = TextureToNode(kFormatPng, png.c_str(), 0, handle, size);
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(texture, handle.get());
    EXPECT_STREQ("ImageTexture", texture->GetType());
    auto* url = dynamic_cast<SnMFString*>(texture->getField("url"));
    ASSERT_EQ(1, url->getNum());

    // The decoded picture becomes a pixel texture; the handle stays as it was.
    Ref<SnNode> pixels = TextureToNode(kFormatPng, png.c_str(), 2, handle, size);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(texture, handle.get());
    // A reference into the node's field, usable while pixels holds the node.
    const Image& image = dynamic_cast<SnSFImage*>(pixels->getField("image"))->getValue();
    EXPECT_EQ(4, image.width);
    EXPECT_EQ(2, image.height);
    EXPECT_EQ(3, image.components);
    // Bit 18 added to mode 2 yields no node, though the same file was decoded just above.
    EXPECT_EQ(nullptr, TextureToNode(kFormatPng, png.c_str(), 0x40002, handle, size));

    // A picture that cannot be read: no pixel texture, the quad keeps the caller's size.
    const std::string bad = dir.Write("bad.png", "not a picture");
    EXPECT_EQ(nullptr, TextureToNode(kFormatPng, bad.c_str(), 2, handle, size));
    // A size unlike both the usual 1 by 1 and the good picture's 2 to 1, so any overwriting would
    // be noticed.
    size = Point2d<float>(3, 1);
    Ref<SnNode> quad = TextureToNode(kFormatPng, bad.c_str(), 4, handle, size);
    EXPECT_TRUE(quad);
    EXPECT_EQ(Point2d<float>(3, 1), size);

    // Mode 9 builds nothing and leaves the handle alone.
    SnNode* before = handle.get();
    // The handle is filled from the earlier calls at this point, so the check can tell an
    // untouched handle from a cleared one.
    EXPECT_EQ(nullptr, TextureToNode(kFormatPng, png.c_str(), 9, handle, size));
    EXPECT_EQ(before, handle.get());

    // Bit 19 puts the handle's node on the quad; with an empty handle it fills it.
    Ref<SnNode> own = handle;
    Ref<SnNode> reused = TextureToNode(kFormatPng, png.c_str(), 0x80004, handle, size);
    EXPECT_EQ(own.get(), Child(Child(reused.get(), "appearance"), "texture"));
    Ref<SnNode> empty;
    Ref<SnNode> filled = TextureToNode(kFormatPng, png.c_str(), 0x80004, empty, size);
    EXPECT_NE(nullptr, empty.get());
}

TEST_F(TextureToNodeTest, ABackgroundShowsThePictureOnItsFourSides)
{
    Ref<SnNode> handle;
    Point2d<float> size(1, 1);
    // No file of this name was written by the test, yet mode 5 succeeds: the background only
    // stores the name and does not need to read the picture.
    SnNode* background = TextureToNode(kFormatPng, "sky.png", 5, handle, size);
    ASSERT_NE(nullptr, background);
    EXPECT_EQ(background, handle.get());
    for (const char* side : {"backUrl", "frontUrl", "leftUrl", "rightUrl"})
        EXPECT_EQ(1, dynamic_cast<SnMFString*>(background->getField(side))->getNum()) << side;
    // The top and bottom lists exist but stay empty, as the picture goes to the four sides alone.
    for (const char* side : {"topUrl", "bottomUrl"})
        EXPECT_EQ(0, dynamic_cast<SnMFString*>(background->getField(side))->getNum()) << side;
}

TEST(TextureToNodeFormats, PicturesAndMovies)
{
    EXPECT_TRUE(IsPictureFileFormat(kFormatPng));
    EXPECT_TRUE(IsPictureFileFormat(kFormatJpeg));
    // GIF counts as a movie and not as a picture, so the two predicates divide the formats tested
    // here without overlap.
    EXPECT_FALSE(IsPictureFileFormat(kFormatGif));
    EXPECT_TRUE(IsMovieFileFormat(kFormatGif));
    EXPECT_FALSE(IsMovieFileFormat(kFormatVrml));
}

}  // namespace
