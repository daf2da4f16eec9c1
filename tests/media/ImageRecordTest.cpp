// image_ record: sizes and pitches, caps on sizes, conversions between layouts, the flip and the
// format names.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ImageRecordHolder.h"
#include "media/image/ImageRecord.h"

TEST(ImageRecord, ZeroLeavesIndexesUnset)
{
    // A plain image_ rather than Record, whose constructor would already have called image_zero.
    image_ r;
    // The junk fill makes a field that image_zero skipped show up as 0x5A bytes instead of an
    // accidental zero.
    std::memset(&r, 0x5A, sizeof r);
    image_zero(&r);
    EXPECT_EQ(-1, r.backgroundIndex);
    EXPECT_EQ(-1, r.colorKeyIndex);
    EXPECT_EQ(nullptr, r.pixels);
    EXPECT_EQ(0, r.width);
    EXPECT_EQ(0, r.format);
    EXPECT_EQ(0, r.hasColorKey);
}

// Rows are packed with no padding, and a part-filled last byte counts as a whole one: 9 one-bit
// pixels need 2 bytes, 5 nibbles need 3, and 5 RGB pixels need exactly 15. Formats smaller than a
// byte report 0 bytes per pixel, so code that divides or multiplies by that field must check it
// first.
TEST(ImageRecord, PitchesByFormatAndWidth)
{
    struct Case {
        ImageFormat format;
        int width;
        int pitch, bytesPerPixel;
    };
    const Case cases[] = {
        {kFmtBW, 9, 2, 0},          {kFmtNibble, 5, 3, 0},     {kFmtGray, 7, 7, 1},
        {kFmtMapped, 3, 3, 1},      {kFmtRGB, 5, 15, 3},       {kFmtRGBA, 5, 20, 4},
        {kFmtGrayA, 3, 6, 2},       {kFmtBGRX, 2, 8, 4},       {kFmtGray16, 3, 6, 2},
        {kFmtA2W10V10U10, 2, 8, 4}, {kFmtFloatBump, 3, 24, 8}, {116, 1, 16, 16},
    };
    for (const Case& c : cases) {
        Record r;
        ASSERT_EQ(kImageOk, image_alloc(&r, c.format, c.width, 4)) << c.format;
        EXPECT_EQ(c.pitch, r.pitch) << c.format;
        EXPECT_EQ(c.bytesPerPixel, r.bytesPerPixel) << c.format;
        // Every case has 4 rows, so the total must be four pitches with nothing added.
        EXPECT_EQ(c.pitch * 4, r.byteSize) << c.format;
    }
}

// The status tells the two refusals apart: kImageNoByteSize for a format without a known pixel
// size, kImageNoMemory for sides that cannot be allocated.
TEST(ImageRecord, UnknownFormatsAndOversizedHeadersAreRefused)
{
    Record r;
    EXPECT_EQ(kImageNoByteSize, image_alloc(&r, 19, 4, 4));
    EXPECT_EQ(nullptr, r.pixels);
    EXPECT_EQ(kImageNoByteSize, image_alloc(&r, int(0x31545844) /* DXT1 */, 4, 4));
    // Sizes come from file headers: a product far beyond memory is refused, not wrapped.
    EXPECT_EQ(kImageNoMemory, image_alloc(&r, kFmtRGBA, 100000, 100000));
    // 30000 * 30000 * 3 is 2,700,000,000, which still fits 32 unsigned bits but not a signed int,
    // so this catches a limit tested only after the sum went negative.
    EXPECT_EQ(kImageNoMemory, image_alloc(&r, kFmtRGB, 30000, 30000));
    EXPECT_EQ(kImageNoMemory, image_alloc(&r, kFmtRGB, -4, 4));
    EXPECT_EQ(nullptr, r.pixels);
    // set_fmt knows every size but 17 and 73.
    ASSERT_EQ(kImageOk, image_alloc(&r, kFmtGray16, 2, 2));
    // image_alloc has just accepted this same format, so the two functions do not share one list
    // of sizes.
    EXPECT_EQ(kImageNoByteSize, image_set_fmt(&r, kFmtGray16, 2, 2));
    EXPECT_EQ(kImageNoByteSize, image_set_fmt(&r, 73, 2, 2));
    Record empty;
    // RGB has a known size, so the status here comes from the record, which was never allocated.
    EXPECT_EQ(kImageNoMemory, image_set_fmt(&empty, kFmtRGB, 2, 2));
}

TEST(ImageRecord, LayoutBitsAndGrayMark)
{
    Record square;
    ASSERT_EQ(kImageOk, image_alloc(&square, kFmtRGBA, 64, 64));
    // 64 x 64 meets all four conditions at once.
    EXPECT_EQ(kLayoutPowerOfTwo | kLayoutSquare | kLayoutAligned4 | kLayoutAligned16,
              square.layout);
    Record wide;
    ASSERT_EQ(kImageOk, image_alloc(&wide, kFmtRGB, 640, 480));
    // 640 is 40 * 16 and 480 is 30 * 16, so both alignment bits are set, but the sides differ and
    // neither is a power of two.
    EXPECT_EQ(kLayoutAligned4 | kLayoutAligned16, wide.layout);
    Record odd;
    ASSERT_EQ(kImageOk, image_alloc(&odd, kFmtRGB, 5, 3));
    EXPECT_EQ(0, odd.layout);
    EXPECT_EQ(0, odd.isGray);
    Record grayAlpha;
    ASSERT_EQ(kImageOk, image_alloc(&grayAlpha, kFmtGrayA, 2, 2));
    // The gray mark follows from the format at allocation; no pixel has been written yet.
    EXPECT_EQ(1, grayAlpha.isGray);
}

// A mapped picture is gray when its map entries have equal red, green and blue. The pixels are not
// filled here, so the answer rests on the map alone.
TEST(ImageRecord, GrayTestOfMappedPictures)
{
    Record r;
    ASSERT_EQ(kImageOk, image_alloc(&r, kFmtMapped, 2, 2));
    EXPECT_EQ(0, image_is_gray(&r));  // no map
    ASSERT_EQ(kImageOk, image_alloc_cmap(&r, 2));
    image_set_cmap(&r, 0, 10, 10, 10);
    image_set_cmap(&r, 1, 200, 200, 200);
    EXPECT_EQ(1, image_is_gray(&r));
    EXPECT_EQ(1, r.isGray);
    // The map has two entries, so 0 and 1 are the only valid indexes; both neighbours of that
    // range must be refused rather than written.
    EXPECT_EQ(kImageFailed, image_set_cmap(&r, 2, 0, 0, 0));
    EXPECT_EQ(kImageFailed, image_set_cmap(&r, -1, 0, 0, 0));
}

TEST(ImageRecord, FloatMapToBytes)
{
    Record r;
    EXPECT_EQ(kImageNoColorMap, image_ftoi_cmap(&r));
    ASSERT_EQ(kImageOk, image_alloc_fcmap(&r, 2));
    image_set_fcmap(&r, 1, 1.0f, 0.5f, 0.0f, 0.25f);
    ASSERT_EQ(kImageOk, image_ftoi_cmap(&r));
    // Byte map entries are four bytes wide, so entry 1 starts at byte 4.
    EXPECT_EQ(255, r.colorMap[4]);
    EXPECT_EQ(127, r.colorMap[5]);
    EXPECT_EQ(0, r.colorMap[6]);
    EXPECT_EQ(63, r.colorMap[7]);
}

// Red and blue change places and an opaque alpha is added, so each pixel grows from 3 to 4 bytes
// and the pitch from 6 to 8.
TEST(ImageConvert, RgbToBgraThroughConvertImage)
{
    Record r;
    ASSERT_EQ(kImageOk, image_alloc(&r, kFmtRGB, 2, 1));
    r.Fill({1, 2, 3, 4, 5, 6});
    ASSERT_EQ(kImageOk, ConvertImage(&r, kFmtBGRA));
    EXPECT_EQ(kFmtBGRA, r.format);
    EXPECT_EQ(8, r.pitch);
    EXPECT_EQ((std::vector<uint8_t> {3, 2, 1, 255, 6, 5, 4, 255}), r.Bytes());
}

// With a colour key set, the pixel whose index equals the key gets alpha 0 but keeps its colour,
// here 40, 50, 60. An index past the end of the map becomes opaque black instead of reading beyond
// the entries.
TEST(ImageConvert, KeyedMappedToRgba)
{
    Record r;
    ASSERT_EQ(kImageOk, image_alloc(&r, kFmtMapped, 3, 1));
    ASSERT_EQ(kImageOk, image_alloc_cmap(&r, 2));
    image_set_cmap(&r, 0, 10, 20, 30);
    image_set_cmap(&r, 1, 40, 50, 60);
    r.Fill({0, 1, 200});  // 200 lies beyond the map
    r.colorKeyIndex = 1;
    r.hasColorKey = 1;
    ASSERT_EQ(kImageOk, image_convert_to_rgba(&r));
    EXPECT_EQ(kFmtRGBA, r.format);
    EXPECT_EQ((std::vector<uint8_t> {10, 20, 30, 255, 40, 50, 60, 0, 0, 0, 0, 255}), r.Bytes());
    EXPECT_NE(nullptr, r.colorMap);  // maps stay
}

TEST(ImageConvert, UnkeyedMappedUsesEntryAlpha)
{
    Record r;
    ASSERT_EQ(kImageOk, image_alloc(&r, kFmtMapped, 1, 1));
    ASSERT_EQ(kImageOk, image_alloc_cmap(&r, 1));
    // Only three colours are given, yet the converted pixel must come out opaque.
    image_set_cmap(&r, 0, 1, 2, 3);
    ASSERT_EQ(kImageOk, image_convert_to_rgba(&r));
    EXPECT_EQ((std::vector<uint8_t> {1, 2, 3, 255}), r.Bytes());
}

TEST(ImageConvert, GrayToRgbLeavesARamp)
{
    Record r;
    ASSERT_EQ(kImageOk, image_alloc(&r, kFmtGray, 2, 1));
    r.Fill({7, 250});
    ASSERT_EQ(kImageOk, image_convert_to_rgb(&r));
    EXPECT_EQ(kFmtRGB, r.format);
    // The conversion leaves a 256-entry map on a record that is now RGB, so a non-null colorMap
    // does not prove that the pixels are indexes.
    EXPECT_EQ(256, r.colorCount);
    ASSERT_NE(nullptr, r.colorMap);
    EXPECT_EQ((std::vector<uint8_t> {7, 7, 7, 250, 250, 250}), r.Bytes());
    EXPECT_EQ(1, r.isGray);  // never cleared by a conversion
}

// One pixel per row shows the byte order directly. Gray with alpha loses its alpha on the way to
// RGB and keeps it for RGBA, while an alpha-only pixel becomes white with that alpha.
TEST(ImageConvert, OtherLayoutsToRgbAndRgba)
{
    struct Case {
        ImageFormat from;
        std::vector<uint8_t> in;
        ImageFormat to;
        std::vector<uint8_t> out;
    };
    const Case cases[] = {
        {kFmtRGBA, {1, 2, 3, 4}, kFmtRGB, {1, 2, 3}},
        {kFmtGrayA, {9, 4}, kFmtRGB, {9, 9, 9}},
        {kFmtBGR, {1, 2, 3}, kFmtRGB, {3, 2, 1}},
        {kFmtBGRX, {1, 2, 3, 4}, kFmtRGB, {3, 2, 1}},
        {kFmtRGB, {1, 2, 3}, kFmtRGBA, {1, 2, 3, 255}},
        {kFmtGrayA, {9, 4}, kFmtRGBA, {9, 9, 9, 4}},
        {kFmtBGRA, {1, 2, 3, 4}, kFmtRGBA, {3, 2, 1, 4}},
        {kFmtA8, {77}, kFmtRGBA, {255, 255, 255, 77}},
        {kFmtGray, {5}, kFmtRGBA, {5, 5, 5, 255}},
        {kFmtRGB, {1, 2, 3}, kFmtX8R8G8B8, {3, 2, 1, 255}},
    };
    for (const Case& c : cases) {
        Record r;
        ASSERT_EQ(kImageOk, image_alloc(&r, c.from, 1, 1));
        // Record::Fill takes an initializer_list, so the vector is copied by hand.
        std::copy(c.in.begin(), c.in.end(), r.pixels);
        // Any target other than RGB or RGBA falls through to image_convert_to_D3DFMT, which takes
        // no target; a new row of that kind must name the format that function picks itself.
        const int status = c.to == kFmtRGB ? image_convert_to_rgb(&r)
            : c.to == kFmtRGBA             ? image_convert_to_rgba(&r)
                                           : image_convert_to_D3DFMT(&r);
        ASSERT_EQ(kImageOk, status) << c.from;
        EXPECT_EQ(c.to, r.format) << c.from;
        EXPECT_EQ(c.out, r.Bytes()) << c.from;
    }
}

// BGR and BGRX can become RGB, as the table above shows, but not RGBA. A refusal must leave both
// the format and the buffer alone.
TEST(ImageConvert, RefusedConversionsLeaveTheRecord)
{
    for (ImageFormat f : {kFmtBGR, kFmtBGRX}) {
        Record r;
        ASSERT_EQ(kImageOk, image_alloc(&r, f, 2, 2));
        unsigned char* before = r.pixels;
        EXPECT_EQ(kImageUnsupported, image_convert_to_rgba(&r));
        EXPECT_EQ(f, r.format);
        // The same pointer shows that the buffer was not replaced before the refusal.
        EXPECT_EQ(before, r.pixels);
    }
    Record rgb;
    ASSERT_EQ(kImageOk, image_alloc(&rgb, kFmtRGB, 2, 2));
    EXPECT_EQ(kImageUnsupported, ConvertImage(&rgb, kFmtQ8W8V8U8));
    EXPECT_EQ(kImageUnsupported, ConvertImage(&rgb, kFmtA8L8));
    EXPECT_EQ(kImageUnsupported, ConvertImage(&rgb, 99));
    EXPECT_EQ(kFmtRGB, rgb.format);
    Record mapped;
    ASSERT_EQ(kImageOk, image_alloc(&mapped, kFmtMapped, 2, 2));
    // Without a map the indexes have no colours, which is reported differently from an unsupported
    // layout.
    EXPECT_EQ(kImageNoColorMap, image_convert_to_rgb(&mapped));
    EXPECT_EQ(kImageNoColorMap, image_convert_to_rgba(&mapped));
    Record bw;
    ASSERT_EQ(kImageOk, image_alloc(&bw, kFmtBW, 8, 2));
    EXPECT_EQ(kImageUnsupported, image_convert_to_rgb(&bw));
}

// Some conversions change only the format number and leave the bytes as they are.
TEST(ImageConvert, RelabellingKeepsThePixels)
{
    Record bgra;
    ASSERT_EQ(kImageOk, image_alloc(&bgra, kFmtBGRA, 1, 1));
    bgra.Fill({1, 2, 3, 4});
    EXPECT_EQ(kImageOk, ConvertImage(&bgra, kFmtX8L8V8U8));
    EXPECT_EQ(kFmtX8L8V8U8, bgra.format);
    EXPECT_EQ((std::vector<uint8_t> {1, 2, 3, 4}), bgra.Bytes());
    // kFmtNone as the target is accepted as a request with nothing to do.
    EXPECT_EQ(kImageOk, ConvertImage(&bgra, kFmtNone));
    Record gray;
    ASSERT_EQ(kImageOk, image_alloc(&gray, kFmtGray, 1, 1));
    EXPECT_EQ(kImageOk, ConvertImage(&gray, kFmtA8));
    EXPECT_EQ(kFmtA8, gray.format);
    EXPECT_EQ(kImageOk, image_convert_to_D3DFMT(&gray));  // 28 is already Direct3D
    Record mapped;
    ASSERT_EQ(kImageOk, image_alloc(&mapped, kFmtMapped, 1, 1));
    // Becoming P8 needs no colour map, unlike the RGB and RGBA conversions, because the indexes
    // stay indexes.
    EXPECT_EQ(kImageOk, image_convert_to_D3DFMT(&mapped));
    EXPECT_EQ(kFmtP8, mapped.format);
}

TEST(ImageConvert, VerticalFlip)
{
    Record r;
    ASSERT_EQ(kImageOk, image_alloc(&r, kFmtGray, 4, 3));  // pitch 4: word swaps
    r.Fill({1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3});
    ASSERT_EQ(kImageOk, image_vflip(&r, nullptr));
    // With three rows the middle one has no partner and stays in place.
    EXPECT_EQ((std::vector<uint8_t> {3, 3, 3, 3, 2, 2, 2, 2, 1, 1, 1, 1}), r.Bytes());
    Record odd;
    ASSERT_EQ(kImageOk, image_alloc(&odd, kFmtRGB, 1, 2));  // pitch 3: byte swaps
    odd.Fill({1, 2, 3, 4, 5, 6});
    ASSERT_EQ(kImageOk, image_vflip(&odd, nullptr));
    EXPECT_EQ((std::vector<uint8_t> {4, 5, 6, 1, 2, 3}), odd.Bytes());
    Record copy;
    ASSERT_EQ(kImageOk, image_alloc(&copy, kFmtRGB, 1, 2));
    // odd is already flipped, so flipping it into copy brings back the order it was filled with.
    ASSERT_EQ(kImageOk, image_vflip(&odd, &copy));
    EXPECT_EQ((std::vector<uint8_t> {1, 2, 3, 4, 5, 6}), copy.Bytes());
    Record none;
    EXPECT_EQ(kImageNoByteSize, image_vflip(&none, nullptr));
}

// Names match by exact case, and two names may share a number, as BUMP and DSDT do. Failure is -1
// because 0 is a real answer, the one for UNKNOWN.
TEST(ImageFormatNames, ExactLookup)
{
    EXPECT_EQ(8, LookupImageFormat("RGB"));
    EXPECT_EQ(-1, LookupImageFormat("rgb"));
    EXPECT_EQ(60, LookupImageFormat("BUMP"));
    EXPECT_EQ(60, LookupImageFormat("DSDT"));
    EXPECT_EQ(-1, LookupImageFormat("<Invalid>"));
    EXPECT_EQ(28, LookupImageFormat("ALPHA"));
    EXPECT_EQ(77, LookupImageFormat("D24"));
    EXPECT_EQ(0, LookupImageFormat("UNKNOWN"));
    // The four letters packed with the first in the lowest byte. A name found here need not be
    // allocatable: image_alloc refuses this same number.
    EXPECT_EQ(0x31545844, LookupImageFormat("DXT1"));
    EXPECT_EQ(117, LookupImageFormat("CxV8U8"));
    EXPECT_EQ(-1, LookupImageFormat("NOTAFORMAT"));
    EXPECT_EQ(-1, LookupImageFormat(nullptr));
}
