// Power-of-two sizing and the three resampling filters.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ImageRecordHolder.h"
#include "media/image/ImageScale.h"

namespace {

struct Size {
    int w, h;
};

// Runs image_scale_2power on a gray w x h picture with one maximum for both sides and returns the
// size it ends with. The checks are EXPECT because gtest's ASSERT macros return without a value
// and cannot be used in a function that returns one.
Size Scaled(int w, int h, int maxSide, bool square, int threshold = 128)
{
    Record r;
    EXPECT_EQ(kImageOk, image_alloc(&r, kFmtGray, w, h));
    EXPECT_EQ(kImageOk,
              image_scale_2power(&r, 1, 1, maxSide, maxSide, true, square, true, threshold));
    EXPECT_TRUE(r.layout & kLayoutPowerOfTwo);
    return {r.width, r.height};
}

}  // namespace

// The switch between rounding down and up for a long side lies between 362 and 363, close to 256
// times the square root of 2, not at the midpoint 384. A maximum of 1000 still allows 1024, and a
// square result takes the larger side, so 40 x 300 becomes 256 x 256.
TEST(ImageScale, PowerOfTwoSizes)
{
    struct Case {
        int w, h, maxSide;
        bool square;
        int W, H;
    };
    const Case cases[] = {
        {40, 300, 2048, false, 64, 256},  {363, 90, 2048, false, 512, 128},
        {362, 90, 2048, false, 256, 128}, {128, 128, 2048, false, 128, 128},
        {40, 300, 2048, true, 256, 256},  {3000, 8, 1024, false, 1024, 8},
        {3000, 8, 1000, false, 1024, 8},  {40, 40, 64, false, 32, 32},
        {1, 1, 2048, false, 1, 1},
    };
    for (const Case& c : cases) {
        const Size s = Scaled(c.w, c.h, c.maxSide, c.square);
        EXPECT_EQ(c.W, s.w) << c.w << "x" << c.h << " max " << c.maxSide;
        EXPECT_EQ(c.H, s.h) << c.w << "x" << c.h << " max " << c.maxSide;
    }
}

TEST(ImageScale, MaximumBelowOneMeansNone)
{
    Record r;
    ASSERT_EQ(kImageOk, image_alloc(&r, kFmtRGB, 40, 30));
    // Neither 40 nor 30 is a power of two, so this also shows that the call can succeed without
    // resizing. A maximum of -1 must not be used as a limit.
    ASSERT_EQ(kImageOk, image_scale_2power(&r, 1, 1, -1, -1, false, false, false, 128));
    EXPECT_EQ(40, r.width);
    EXPECT_EQ(30, r.height);
    Record empty;
    EXPECT_EQ(kImageNoPixels, image_scale_2power(&empty, 1, 1, 64, 64, true, false, true, 128));
}

// get_image_2power works on the two numbers alone, changing them in place, and returns 1 if either
// changed and 0 if both already fitted.
TEST(ImageScale, SizeOnly)
{
    int w = 40, h = 40;
    // image_scale_2power brings the same 40 x 40 with maximum 64 down to 32 in the table above, so
    // this result does not predict that one.
    EXPECT_EQ(1, get_image_2power(w, h, 1, 1, 64, 64, false, 128));
    EXPECT_EQ(64, w);  // the round-up does not depend on the maximum
    w = 64, h = 16;
    EXPECT_EQ(0, get_image_2power(w, h, 1, 1, 1024, 1024, false, 128));
    EXPECT_EQ(64, w);
    EXPECT_EQ(16, h);
    w = 64, h = 16;
    EXPECT_EQ(1, get_image_2power(w, h, 1, 1, 1024, 1024, true, 128));
    // The square option raises the short side to the long one, which counts as a change.
    EXPECT_EQ(64, h);
}

// Interpolation is asked for, but mapped pixels are indexes: a blend of 1 and 9 would be 5, an
// unrelated map entry. Each source pixel is therefore repeated as a 2 x 2 block.
TEST(ImageScale, NearestNeighbourAndPaletteNeverInterpolated)
{
    Record r;
    ASSERT_EQ(kImageOk, image_alloc(&r, kFmtMapped, 2, 2));
    const uint8_t source[] = {1, 9, 50, 200};
    std::memcpy(r.pixels, source, 4);
    ASSERT_EQ(1, image_scale(&r, 4, 4, true));
    EXPECT_EQ((std::vector<uint8_t> {1, 1, 9, 9, 1, 1, 9, 9, 50, 50, 200, 200, 50, 50, 200, 200}),
              r.Bytes());
    EXPECT_EQ(1, image_scale(&r, 4, 4, true));  // already that size
}

// Going from 2 to 4 pixels steps through the source by 0.5, giving positions 0, 0.5, 1.0 and 1.5.
// The last has no right-hand neighbour to blend with, so it repeats the edge. Rows behave alike,
// and p[y * 4 + x] is the pixel at x, y.
TEST(ImageScale, BilinearKeepsCornersAndRepeatsEdges)
{
    Record r;
    ASSERT_EQ(kImageOk, image_alloc(&r, kFmtGray, 2, 2));
    const uint8_t source[] = {0, 100, 200, 40};
    std::memcpy(r.pixels, source, 4);
    ASSERT_EQ(1, image_scale(&r, 4, 4, true));
    const std::vector<uint8_t> p = r.Bytes();
    EXPECT_EQ(0, p[0]);
    EXPECT_EQ(100, p[2]);    // x = 1.0
    EXPECT_EQ(p[2], p[3]);   // last column repeated
    EXPECT_EQ(200, p[8]);    // y = 1.0
    EXPECT_EQ(p[8], p[12]);  // last row repeated
    EXPECT_EQ(50, p[1]);     // halfway along the first row
    EXPECT_EQ(40, p[15]);
}

// Halving averages each 2 x 2 block and drops the fraction: 0 + 1 + 2 + 4 is 7, giving 1, and 10 +
// 20 + 30 + 41 is 101, giving 25.
TEST(ImageScale, BoxGivesBlockMeans)
{
    Record r;
    ASSERT_EQ(kImageOk, image_alloc(&r, kFmtGray, 4, 4));
    const uint8_t source[] = {0, 1, 10, 20, 2, 4, 30, 41, 100, 100, 7, 7, 100, 101, 7, 8};
    std::memcpy(r.pixels, source, 16);
    ASSERT_EQ(1, image_scale(&r, 2, 2, true));
    EXPECT_EQ((std::vector<uint8_t> {1, 25, 100, 7}), r.Bytes());
}

TEST(ImageScale, GrayAlphaIsOneSixteenBitValue)
{
    Record r;
    ASSERT_EQ(kImageOk, image_alloc(&r, kFmtGrayA, 2, 1));
    // The 16-bit path needs the gray mark, so it is checked before the resize relies on it.
    ASSERT_EQ(1, r.isGray);
    const uint16_t source[] = {0x00FF, 0x0101};
    std::memcpy(r.pixels, source, 4);
    ASSERT_EQ(1, image_scale(&r, 1, 1, true));
    uint16_t v;
    std::memcpy(&v, r.pixels, 2);
    // 255 + 257 is 512, and half of that is 256, or 0x0100.
    EXPECT_EQ((0x00FF + 0x0101) / 2, v);  // bytes averaged apart would give 0x80, 0x00
    Record rgb;  // a gray mark on a three-byte layout is filtered byte by byte
    ASSERT_EQ(kImageOk, image_alloc(&rgb, kFmtRGB, 2, 1));
    // image_convert_to_rgb leaves a gray picture in just this state, so the mark alone must not
    // select the 16-bit path. Each channel is averaged with its own: (0 + 100) / 2 is 50.
    rgb.isGray = 1;
    const uint8_t bytes[] = {0, 10, 20, 100, 110, 120};
    std::memcpy(rgb.pixels, bytes, 6);
    ASSERT_EQ(1, image_scale(&rgb, 1, 1, true));
    EXPECT_EQ((std::vector<uint8_t> {50, 60, 70}), rgb.Bytes());
}

// A one-bit layout has 0 bytes per pixel, so single pixels cannot be addressed. The refusal must
// come before the buffer or the width changes.
TEST(ImageScale, SubByteLayoutsCannotBeResampled)
{
    Record r;
    ASSERT_EQ(kImageOk, image_alloc(&r, kFmtBW, 8, 2));
    unsigned char* before = r.pixels;
    EXPECT_EQ(kImageNoByteSize, image_scale(&r, 16, 4, false));
    EXPECT_EQ(before, r.pixels);
    EXPECT_EQ(8, r.width);
}

TEST(ImageScale, EmptySidesAreRefusedNeverRead)
{
    // What a reader that let a 0 x 0 header through used to leave: a one-byte buffer and no row.
    const Size sides[] = {{0, 0}, {0, 3}, {3, 0}};
    for (const Size& empty : sides) {
        SCOPED_TRACE(std::to_string(empty.w) + "x" + std::to_string(empty.h));
        Record source, target;
        // Allocation itself accepts a side of 0, so the resampling functions have to refuse it on
        // their own.
        ASSERT_EQ(kImageOk, image_alloc(&source, kFmtRGB, empty.w, empty.h));
        ASSERT_EQ(kImageOk, image_alloc(&target, kFmtRGB, 4, 4));
        EXPECT_EQ(kImageFailed, image_scale_copy(&source, &target));
        EXPECT_EQ(kImageFailed, image_scale_copy_filtered(&source, &target));
        // Into an empty target as well.
        EXPECT_EQ(kImageFailed, image_scale_copy(&target, &source));
        EXPECT_EQ(kImageFailed, image_scale_copy_filtered(&target, &source));
        EXPECT_EQ(kImageFailed, image_scale(&source, 4, 4, true));
        // Here the picture is sound and the requested size is empty; the width check below shows
        // that it was not resized.
        EXPECT_EQ(kImageFailed, image_scale(&target, empty.w, empty.h, false));
        EXPECT_EQ(kImageFailed,
                  image_scale_2power(&source, 1, 1, 1024, 1024, true, false, true,
                                     kDefaultPowerOfTwoThreshold));
        EXPECT_EQ(empty.w, source.width);
        EXPECT_EQ(4, target.width);
    }
}
