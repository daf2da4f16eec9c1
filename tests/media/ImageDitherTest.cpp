// Dithering to the 8-8-4 palette and the bump-map conversions.

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "ImageRecordHolder.h"
#include "media/image/ImageBumpMap.h"
#include "media/image/ImageDither.h"
#include "media/image/ImageRecord.h"

namespace {

// Stamps one pixel's bytes over a freshly allocated w x h record. pixel must hold exactly the
// bytes one pixel of the format takes. A failed ASSERT here leaves only this helper, so the
// calling test goes on with whatever record it has.
void Uniform(Record& r, ImageFormat format, int w, int h, std::vector<uint8_t> pixel)
{
    ASSERT_EQ(kImageOk, image_alloc(&r, format, w, h));
    // The offset is counted in pixels and ignores r.pitch, so the fill is right only for rows that
    // carry no padding.
    for (int i = 0; i < w * h; ++i)
        std::memcpy(r.pixels + size_t(i) * pixel.size(), pixel.data(), pixel.size());
}

}  // namespace

TEST(ImageDither, WhiteBlackAndMidGray)
{
    Record white, black, gray;
    Uniform(white, kFmtRGB, 8, 8, {255, 255, 255});
    Uniform(black, kFmtRGB, 8, 8, {0, 0, 0});
    Uniform(gray, kFmtRGB, 8, 8, {128, 128, 128});
    for (Record* r : {&white, &black, &gray})
        ASSERT_EQ(kImageOk, image_convert_image_mapped8(r));
    // 8 x 8 pixels give 64 index bytes. White sets every bit of the index, (7 << 5) | (7 << 2) | 3
    // = 255, and black sets none.
    EXPECT_EQ(std::vector<uint8_t>(64, 255), white.Bytes());
    EXPECT_EQ(std::vector<uint8_t>(64, 0), black.Bytes());
    const std::vector<uint8_t> g = gray.Bytes();
    // 128 lies between red levels 3 and 4 of 7 (about 109 and 146), so a dithered picture has to
    // mix at least two indices.
    EXPECT_GT(std::set<uint8_t>(g.begin(), g.end()).size(), 1u);
    EXPECT_EQ(kFmtMapped, gray.format);
    EXPECT_EQ(256, gray.colorCount);
    EXPECT_EQ(0, gray.hasColorKey);
}

TEST(ImageDither, PaletteLevels)
{
    Record r;
    Uniform(r, kFmtRGB, 1, 1, {0, 0, 0});
    ASSERT_EQ(kImageOk, image_convert_image_mapped8(&r));
    // Entries take four bytes and the index packs 3 bits of red, 3 of green and 2 of blue: 96 + 20
    // + 2 = 118. The levels spread over 0 to 255, so red is 3 * 255 / 7 = 109, green 5 * 255 / 7 =
    // 182 and blue 2 * 255 / 3 = 170.
    const uint8_t* e = r.colorMap + 4 * ((3 << 5) | (5 << 2) | 2);
    EXPECT_EQ(109, e[0]);
    EXPECT_EQ(182, e[1]);
    EXPECT_EQ(170, e[2]);
    EXPECT_EQ(0, e[3]);  // the palette's alpha bytes stay 0
    EXPECT_EQ(255, r.colorMap[4 * 255]);
}

TEST(ImageDither, RgbaGivesTransparentIndexZero)
{
    Record r;
    ASSERT_EQ(kImageOk, image_alloc(&r, kFmtRGBA, 3, 1));
    // White with alpha 10, opaque white, opaque black.
    const uint8_t px[] = {255, 255, 255, 10, 255, 255, 255, 255, 0, 0, 0, 255};
    std::memcpy(r.pixels, px, sizeof px);
    ASSERT_EQ(kImageOk, image_convert_image_mapped8(&r));
    const std::vector<uint8_t> b = r.Bytes();
    EXPECT_EQ(0, b[0]);  // alpha below half
    EXPECT_EQ(0, b[2]);  // opaque black shares index 0
    // Index 0 is both the key and black, so the index alone no longer tells the masked white pixel
    // from the opaque black one.
    EXPECT_EQ(1, r.hasColorKey);
    EXPECT_EQ(0, r.colorKeyIndex);
}

TEST(ImageDither, GrayAlphaAndBgrPassThroughTheirConversions)
{
    Record ga, bgr, bw;
    Uniform(ga, kFmtGrayA, 2, 2, {255, 255});
    Uniform(bgr, kFmtBGR, 2, 2, {255, 255, 255});
    ASSERT_EQ(kImageOk, image_convert_image_mapped8(&ga));
    ASSERT_EQ(kImageOk, image_convert_image_mapped8(&bgr));
    EXPECT_EQ(std::vector<uint8_t>(4, 255), ga.Bytes());
    // Both bytes of each pixel are 255, so nothing is transparent; the key comes from the format
    // having an alpha channel.
    EXPECT_EQ(1, ga.hasColorKey);
    EXPECT_EQ(std::vector<uint8_t>(4, 255), bgr.Bytes());
    // The pixels are not filled, because the refusal is expected from the format alone.
    ASSERT_EQ(kImageOk, image_alloc(&bw, kFmtBW, 8, 1));
    EXPECT_EQ(kImageUnsupported, image_convert_image_mapped8(&bw));
}

TEST(ImageBumpMap, FlatPitAndPacking)
{
    // Flat maps: no slope, luminance by height.
    for (int height : {100, 200}) {
        Record r, bump;
        Uniform(r, kFmtGray, 3, 3, {uint8_t(height)});
        ASSERT_EQ(kImageOk, ConvertToBumpMap(r, bump, kFmtX8L8V8U8));
        for (int i = 0; i < 9; ++i) {
            EXPECT_EQ(0, bump.pixels[4 * i]);
            EXPECT_EQ(0, bump.pixels[4 * i + 1]);
            // The two heights sit on either side of the step at 120: 100 gives luminance 255 and
            // 200 gives 63.
            EXPECT_EQ(height <= 120 ? 255 : 63, bump.pixels[4 * i + 2]);
            EXPECT_EQ(255, bump.pixels[4 * i + 3]);
        }
    }
    // A pit: du = left - centre.
    Record pit, bump;
    ASSERT_EQ(kImageOk, image_alloc(&pit, kFmtGray, 3, 1));
    const uint8_t heights[] = {50, 20, 60};
    std::memcpy(pit.pixels, heights, 3);
    ASSERT_EQ(kImageOk, ConvertToBumpMap(pit, bump, kFmtV8U8));
    // V8U8 takes two bytes a pixel with u first, so byte 2 is u of the middle pixel: 50 - 20 = 30.
    // The cast is needed because slopes are signed.
    EXPECT_EQ(30, int8_t(bump.pixels[2]));
    // du = -8 packs 31 into the low five bits of L6V5U5.
    Record slope, packed;
    // Left and centre are both 10 here, so the slope comes from the right neighbour: 10 - 18 = -8.
    // Scaled to five bits that is -1, whose low five bits are 31.
    ASSERT_EQ(kImageOk, image_alloc(&slope, kFmtGray, 3, 1));
    const uint8_t ramp[] = {10, 10, 18};
    std::memcpy(slope.pixels, ramp, 3);
    ASSERT_EQ(kImageOk, ConvertToBumpMap(slope, packed, kFmtL6V5U5));
    uint16_t v;
    std::memcpy(&v, packed.pixels + 2, 2);
    EXPECT_EQ(31, v & 31);
}

TEST(ImageBumpMap, FormatsAndFloatScaling)
{
    Record r, refused;
    Uniform(r, kFmtV8U8, 1, 1, {255, 0});
    EXPECT_EQ(kImageUnsupported, ConvertToBumpMap(r, refused, kFmtQ8W8V8U8));
    ASSERT_EQ(kImageOk, ConvertToBumpMap(r, kFmtFloatBump));
    EXPECT_EQ(kFmtFloatBump, r.format);
    float f[2];
    std::memcpy(f, r.pixels, 8);
    // The byte 255 is scaled as an unsigned value, 255 / 255 = 1, and not as the signed -1.
    EXPECT_FLOAT_EQ(1.0f, f[0]);
    EXPECT_FLOAT_EQ(0.0f, f[1]);
    // ConvertImage to a bump format from RGB: the picture already holds u, v and l.
    Record rgb;
    Uniform(rgb, kFmtRGB, 1, 1, {255, 8, 4});
    ASSERT_EQ(kImageOk, ConvertImage(&rgb, kFmtL6V5U5));
    uint16_t v;
    std::memcpy(&v, rgb.pixels, 2);
    // Each channel is cut to its field: 255 >> 3 = 31 for u, 8 >> 3 = 1 for v and 4 >> 2 = 1 for
    // l, placed at bits 0, 5 and 10.
    EXPECT_EQ(31 | (1 << 5) | (1 << 10), v);
    Record rgb2;
    Uniform(rgb2, kFmtRGB, 2, 2, {0, 0, 0});
    EXPECT_EQ(kImageUnsupported, ConvertImage(&rgb2, kFmtQ8W8V8U8));
}
