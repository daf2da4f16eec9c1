// JPEG, PNG and PPM readers, the dispatch by format code and the rules applied after a read.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <png.h>

#include "ImageFixtures.h"
#include "ImageRecordHolder.h"
#include "media/image/GImage.h"
#include "media/image/ImageReaders.h"
#include "resources/ComCompat.h"

using namespace fixtures;

namespace {

// An 8x8 picture: the top half one value, the bottom half another.
std::vector<uint8_t> TwoBands(int components, std::vector<uint8_t> top, std::vector<uint8_t> bottom)
{
    // Rows go in top first, as the encoders take them: rows 0 to 3 get top, rows 4 to 7 bottom.
    // Each of the two must hold components values.
    std::vector<uint8_t> p;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            for (int c = 0; c < components; ++c)
                p.push_back(y < 4 ? top[size_t(c)] : bottom[size_t(c)]);
    return p;
}

// JPEG is lossy even at quality 100, so decoded values may be off by up to 3.
bool Near(int expected, int actual)
{
    return std::abs(expected - actual) <= 3;
}

}  // namespace

// GoogleTest builds a new fixture object for each test, so each gets its own empty folder and file
// names can be reused between tests.
class ImageReaders : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(ImageReaders, GrayAndColourJpegBottomRowFirst)
{
    const std::string gray = dir.Write("g.jpg", Jpeg(8, 8, 1, TwoBands(1, {200}, {30})));
    Record g;
    // This overload, without sizes or conversions wanted, answers 1 for a picture read; the one
    // taking w and h answers kImageOk, and the readers called directly answer 0.
    ASSERT_EQ(1, ReadImage(kFormatJpeg, gray.c_str(), nullptr, &g, false));
    EXPECT_EQ(kFmtGray, g.format);
    EXPECT_EQ(1, g.isGray);
    EXPECT_TRUE(Near(30, At(g, 0, 0)[0]));  // the file's last row comes first
    EXPECT_TRUE(Near(200, At(g, 0, 7)[0]));

    const std::string colour =
        dir.Write("c.jpg", Jpeg(8, 8, 3, TwoBands(3, {250, 0, 0}, {0, 0, 250})));
    Record c;
    ASSERT_EQ(1, ReadImage(kFormatJpeg, colour.c_str(), nullptr, &c, false));
    EXPECT_EQ(kFmtRGB, c.format);
    EXPECT_EQ(8, c.width);
    // The blue band was last in the file, so it is at record row 0 and red is at row 7.
    EXPECT_TRUE(Near(250, At(c, 3, 0)[2]));
    EXPECT_TRUE(Near(250, At(c, 3, 7)[0]));
}

TEST_F(ImageReaders, JpegStreams)
{
    const Bytes jpeg = Jpeg(8, 8, 3, TwoBands(3, {250, 0, 0}, {0, 0, 250}));
    GImage image;
    MemoryStream stream(jpeg);
    ASSERT_EQ(0, image.ReadJpeg(&stream));
    EXPECT_EQ(1u, stream.refs);  // the source's reference was released
    EXPECT_EQ(8, image.sourceWidth);
    EXPECT_TRUE(Near(250, At(image.image, 0, 7)[0]));

    // MemoryStream answers S_OK with a count of 0 at its end, so the reader has to notice the
    // missing bytes from the count, not from the result code.
    MemoryStream empty("");
    EXPECT_EQ(kImageBadData, image.ReadJpeg(&empty));
    EXPECT_EQ(1u, empty.refs);
    // Cut inside the scan: the decoder fills the rest after its end-of-file warning.
    MemoryStream cut(jpeg.substr(0, jpeg.size() - 40));
    // The same GImage is read into again after the failure above, so an error must not leave it
    // unusable.
    EXPECT_EQ(0, image.ReadJpeg(&cut));
    EXPECT_EQ(8, image.image.height);
    MemoryStream junk("this is not a JPEG file at all");
    EXPECT_EQ(kImageBadData, image.ReadJpeg(&junk));
}

TEST_F(ImageReaders, PngPaletteTransparency)
{
    PngSpec one;
    one.width = one.height = 2;
    one.colorType = PNG_COLOR_TYPE_PALETTE;
    one.palette = {10, 20, 30, 40, 50, 60};
    one.rows = {0, 1, 1, 0};
    // One fully transparent entry can be expressed as a colour key, so the picture stays mapped
    // with its two colours, and the key carries entry 0's own colour.
    one.transparentAlpha = {0};
    Record a;
    ASSERT_EQ(0, png_read(dir.Write("one.png", Png(one)).c_str(), &a));
    EXPECT_EQ(kFmtMapped, a.format);
    EXPECT_EQ(1, a.hasColorKey);
    EXPECT_EQ(0, a.colorKeyIndex);
    EXPECT_EQ(2, a.colorCount);
    EXPECT_EQ(10, a.colorKey[0]);

    PngSpec several = one;
    // Alpha 128 is neither opaque nor fully transparent, which a single key index cannot express,
    // so the palette is expanded to RGBA and no key remains.
    several.transparentAlpha = {0, 128};
    Record b;
    ASSERT_EQ(0, png_read(dir.Write("two.png", Png(several)).c_str(), &b));
    EXPECT_EQ(kFmtRGBA, b.format);
    EXPECT_EQ(0, b.hasColorKey);
    // File row 0 (0, 1) is the last record row.
    EXPECT_EQ((std::vector<uint8_t> {10, 20, 30, 0}),
              std::vector<uint8_t>(At(b, 0, 1), At(b, 1, 1)));
    // The pixel at column 1 of file row 0 has index 1, so it takes that entry's alpha.
    EXPECT_EQ(128, At(b, 1, 1)[3]);
}

TEST_F(ImageReaders, PngGrayLayouts)
{
    PngSpec keyed;
    keyed.width = 2, keyed.height = 1;
    keyed.rows = {7, 9};
    // colorType stays at its default, gray. The key value 7 becomes alpha 0 and the other pixel,
    // 9, becomes alpha 255, which is why the result needs a second channel.
    keyed.transparentGray = 7;
    Record k;
    ASSERT_EQ(0, png_read(dir.Write("k.png", Png(keyed)).c_str(), &k));
    EXPECT_EQ(kFmtGrayA, k.format);
    EXPECT_EQ(0, At(k, 0, 0)[1]);
    EXPECT_EQ(255, At(k, 1, 0)[1]);

    PngSpec bits1;
    bits1.width = 8, bits1.height = 1, bits1.bitDepth = 1;
    // A0 is 10100000 in binary. Each bit becomes a whole byte, with 1 stretched to 255 and not
    // left as 1.
    bits1.rows = {0xA0};
    Record b;
    ASSERT_EQ(0, png_read(dir.Write("b.png", Png(bits1)).c_str(), &b));
    EXPECT_EQ(kFmtGray, b.format);
    EXPECT_EQ(1, b.bytesPerPixel);
    EXPECT_EQ((std::vector<uint8_t> {255, 0, 255, 0, 0, 0, 0, 0}),
              std::vector<uint8_t>(b.pixels, b.pixels + 8));

    PngSpec deep;
    deep.width = 1, deep.height = 1, deep.bitDepth = 16, deep.colorType = PNG_COLOR_TYPE_RGB;
    // 16-bit samples are stored high byte first: 1234, ABCD and FFFF. The 8-bit result is expected
    // to be 12, AB and FF.
    deep.rows = {0x12, 0x34, 0xAB, 0xCD, 0xFF, 0xFF};
    Record d;
    ASSERT_EQ(0, png_read(dir.Write("d.png", Png(deep)).c_str(), &d));
    EXPECT_EQ(kFmtRGB, d.format);
    EXPECT_EQ((std::vector<uint8_t> {0x12, 0xAB, 0xFF}),
              std::vector<uint8_t>(d.pixels, d.pixels + 3));

    PngSpec nibbles;
    nibbles.width = 4, nibbles.height = 1, nibbles.bitDepth = 4;
    nibbles.colorType = PNG_COLOR_TYPE_PALETTE;
    for (int i = 0; i < 16; ++i)
        nibbles.palette.insert(nibbles.palette.end(), {uint8_t(i * 16), 0, 0});
    // Two indices a byte, the high half first: 0F is 0 and 15, 3C is 3 and 12. Unlike gray samples
    // they are unpacked without scaling, since they point into the palette.
    nibbles.rows = {0x0F, 0x3C};
    Record n;
    ASSERT_EQ(0, png_read(dir.Write("n.png", Png(nibbles)).c_str(), &n));
    EXPECT_EQ(kFmtMapped, n.format);
    EXPECT_EQ((std::vector<uint8_t> {0, 15, 3, 12}), std::vector<uint8_t>(n.pixels, n.pixels + 4));

    PngSpec laced;
    laced.width = laced.height = 9, laced.interlaced = true;
    // Each pixel's value is x + 9 * y in file rows, so a misplaced pass shows up. Record row 0 is
    // file row 8, which gives 8 + 72 = 80 at its right end; record row 8 is file row 0, which
    // gives 4 at column 4.
    for (int i = 0; i < 81; ++i)
        laced.rows.push_back(uint8_t(i));
    Record l;
    ASSERT_EQ(0, png_read(dir.Write("l.png", Png(laced)).c_str(), &l));
    EXPECT_EQ(80, At(l, 8, 0)[0]);
    EXPECT_EQ(4, At(l, 4, 8)[0]);
}

TEST_F(ImageReaders, PngStreamAndTruncation)
{
    PngSpec rgb;
    rgb.width = rgb.height = 4, rgb.colorType = PNG_COLOR_TYPE_RGB;
    rgb.rows.assign(48, 99);
    const Bytes png = Png(rgb);
    GImage image;
    MemoryStream stream(png);
    ASSERT_EQ(0, image.ReadPng(&stream));
    EXPECT_EQ(kFmtRGB, image.image.format);
    // The closing IEND chunk is 12 bytes long, so dropping 20 also cuts into the image data chunk.
    // In contrast to a shortened JPEG, this is refused.
    MemoryStream cut(png.substr(0, png.size() - 20));
    EXPECT_EQ(kImageBadData, image.ReadPng(&cut));
    Record missing;
    EXPECT_EQ(kImageCannotOpen, png_read((dir.Path() + "/none.png").c_str(), &missing));
}

TEST_F(ImageReaders, PpmAndItsRefusals)
{
    const std::string good = dir.Write("a.ppm", Ppm(2, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    Record r;
    ASSERT_EQ(1, ReadImage(kFormatPpm, good.c_str(), nullptr, &r, false));
    // Record row 0 is the file's second row, whose first pixel is bytes 7, 8 and 9.
    EXPECT_EQ((std::vector<uint8_t> {7, 8, 9}), std::vector<uint8_t>(At(r, 0, 0), At(r, 1, 0)));
    // A header written on one line, the plain-text P3 variant, and a width of 0.
    const char* bad[] = {"P6 2 2 255\n", "P3\n2 2\n255\n1 2 3\n", "P6\n0 2\n255\n"};
    for (const char* text : bad) {
        Record b;
        EXPECT_EQ(kImageBadData, ppm_read(&b, dir.Write("b.ppm", text).c_str())) << text;
    }
    Record shortFile;
    // The header is valid but 3 of the 12 pixel bytes are there, which is reported as a read error
    // and not as bad data. The record must come back without pixels.
    EXPECT_EQ(kImageReadError,
              ppm_read(&shortFile, dir.Write("s.ppm", "P6\n2 2\n255\nabc").c_str()));
    EXPECT_EQ(nullptr, shortFile.pixels);
}

TEST_F(ImageReaders, DispatchByFormatCode)
{
    // The content matches none of the formats, so the answers for BMP, TIFF and HTML come from the
    // format code.
    const std::string any = dir.Write("x.bin", "whatever");
    Record r;
    EXPECT_EQ(kImageUnsupported, ReadImage(kFormatBmp, any.c_str(), nullptr, &r, false));
    EXPECT_EQ(kImageUnsupported, ReadImage(kFormatTiff, any.c_str(), nullptr, &r, false));
    EXPECT_EQ(kImageBadData, ReadImage(kFormatHtml, any.c_str(), nullptr, &r, false));
    EXPECT_EQ(kImageCannotOpen,
              ReadImage(kFormatJpeg, (dir.Path() + "/none.jpg").c_str(), nullptr, &r, false));
    // The texture read has its own answer for a format without a reader: kImageNoDecoder, where
    // ReadImage gives kImageUnsupported for the same BMP code.
    EXPECT_EQ(kImageNoDecoder,
              ReadTextureImageOpt(kFormatBmp, any.c_str(), &r, 1, 1, -1, -1, 0x2504, 0));
}

TEST_F(ImageReaders, OptionsRescaleAndConvert)
{
    // A mapped GIF-like picture (PNG palette) for a consumer without palettes.
    PngSpec keyed;
    keyed.width = 3, keyed.height = 5, keyed.colorType = PNG_COLOR_TYPE_PALETTE;
    keyed.palette = {10, 20, 30, 40, 50, 60};
    // Every pixel uses the opaque entry 1, so the transparent entry 0 appears only in the palette.
    // The picture still has a colour key, and that is what decides the conversion below.
    keyed.rows.assign(15, 1);
    keyed.transparentAlpha = {0};
    const std::string path = dir.Write("k.png", Png(keyed));
    GImageReadOptions options;
    // With both formats accepted, a keyed picture should become RGBA, which can carry the
    // transparency.
    options.flags = (1 << kFmtRGB) | (1 << kFmtRGBA);
    options.threshold = 128;
    int w = 0, h = 0;
    Record a;
    ASSERT_EQ(kImageOk, ReadImage(kFormatPng, path.c_str(), &options, &a, w, h));
    EXPECT_EQ(3, w);  // the decoded size, before rescaling
    EXPECT_EQ(5, h);
    // Each side grows to the next power of two, 3 to 4 and 5 to 8, while w and h keep the decoded
    // size.
    EXPECT_EQ(4, a.width);
    EXPECT_EQ(8, a.height);
    EXPECT_EQ(kFmtRGBA, a.format);
    // Now that RGB is the one format accepted, the transparency is given up and the read still
    // succeeds.
    options.flags = 1 << kFmtRGB;
    Record b;
    ASSERT_EQ(kImageOk, ReadImage(kFormatPng, path.c_str(), &options, &b, w, h));
    EXPECT_EQ(kFmtRGB, b.format);

    // Mapped only: an RGB JPEG is dithered to the 256-entry palette.
    const std::string jpeg =
        dir.Write("c.jpg", Jpeg(8, 8, 3, TwoBands(3, {255, 255, 255}, {0, 0, 0})));
    options.flags = 1 << kFmtMapped;
    Record c;
    ASSERT_EQ(kImageOk, ReadImage(kFormatJpeg, jpeg.c_str(), &options, &c, w, h));
    EXPECT_EQ(kFmtMapped, c.format);
    EXPECT_EQ(256, c.colorCount);

    // The texture read: a gray-accepting consumer keeps gray; one without mapped turns keyed
    // palettes into RGB.
    Record d;
    ASSERT_EQ(kImageOk, ReadTextureImageOpt(kFormatPng, path.c_str(), &d, 1, 1, -1, -1, 0x2504, 0));
    EXPECT_EQ(kFmtRGB, d.format);
    // The texture read leaves the size alone, so 3 x 5 is not raised to 4 x 8 here.
    EXPECT_EQ(3, d.width);
    EXPECT_EQ(5, d.height);

    // At upload: a gray picture not accepted becomes RGB.
    Record g;
    ASSERT_EQ(kImageOk, image_alloc(&g, kFmtGray, 3, 3));
    // options still accepts mapped pictures only, from the JPEG step above, so the RGB result
    // shows that the mask passed here decides. The width also grows from 3 to 4.
    ASSERT_EQ(kImageOk, CheckImage(&options, 1 << kFmtRGB, true, &g));
    EXPECT_EQ(kFmtRGB, g.format);
    EXPECT_EQ(4, g.width);
}

TEST_F(ImageReaders, ContentDecidesOverAWrongExtension)
{
    // Published worlds contain JPEG pictures named .png.
    const std::string path = dir.Write("photo.png", Jpeg(8, 8, 1, TwoBands(1, {200}, {30})));
    // Both the name and the format code say PNG, yet the gray JPEG inside is decoded.
    Record r;
    ASSERT_EQ(1, ReadImage(kFormatPng, path.c_str(), nullptr, &r, false));
    EXPECT_EQ(kFmtGray, r.format);
    Record t;
    EXPECT_EQ(kImageNoDecoder,
              ReadTextureImageOpt(kFormatBmp, dir.Write("a.bmp", "BM...").c_str(), &t, 1, 1, -1, -1,
                                  0x2504, 0));
}

// A file's content in memory (a data: URL's) reads as the file does: the same answer, sizes,
// layout and pixels, for each format, cut short, under a wrong format code, or empty.
TEST_F(ImageReaders, ContentInMemoryReadsAsTheFile)
{
    const std::vector<uint8_t> bands = TwoBands(3, {250, 10, 10}, {10, 10, 250});
    GifFrame frame;
    frame.width = frame.height = 8;
    // Indices 0 to 31 are the top four rows of 8, which makes the same two bands as the other
    // pictures.
    for (int i = 0; i < 64; ++i)
        frame.indices.push_back(uint8_t(i < 32 ? 0 : 1));
    TargaSpec targa;
    targa.width = 8;
    targa.height = 8;
    // Targa stores pixels as blue, green, red, so the channels are swapped to keep the colours the
    // same.
    for (size_t i = 0; i < bands.size(); i += 3)
        targa.pixels += {char(bands[i + 2]), char(bands[i + 1]), char(bands[i])};
    PngSpec png;
    png.width = png.height = 8;
    png.colorType = PNG_COLOR_TYPE_RGB;
    png.rows = bands;
    const struct {
        const char* name;
        GFileFormat format;
        Bytes bytes;
    } pictures[] = {
        {"png", kFormatPng, Png(png)},
        {"jpeg", kFormatJpeg, Jpeg(8, 8, 3, bands)},
        {"gif", kFormatGif, Gif(8, 8, {250, 10, 10, 10, 10, 250}, {frame})},
        {"targa", kFormatTarga, Targa(targa)},
        {"ppm", kFormatPpm, Ppm(8, 8, bands)},
        {"jpeg named png", kFormatPng, Jpeg(8, 8, 3, bands)},
        {"bmp", kFormatBmp, "BM" + Bytes(60, '\0')},
    };
    GImageReadOptions options;
    options.flags = 1 << kFmtRGB;
    for (const auto& p : pictures)
        for (const bool whole : {true, false}) {
            SCOPED_TRACE(std::string(p.name) + (whole ? "" : ", cut short"));
            // Half of the file is enough for some formats to recognise the header but too little
            // for the full picture, so the failure paths of both overloads are compared as well.
            const Bytes bytes = whole ? p.bytes : p.bytes.substr(0, p.bytes.size() / 2);
            const std::string path = dir.Write("picture", bytes);
            Record fromFile, fromMemory;
            int fileW = 0, fileH = 0, memoryW = 0, memoryH = 0;
            const int fileAnswer =
                ReadImage(p.format, path.c_str(), &options, &fromFile, fileW, fileH);
            const int memoryAnswer = ReadImage(p.format, bytes.data(), bytes.size(), "picture",
                                               &options, &fromMemory, memoryW, memoryH);
            // The file's answer serves as the expected value, so this holds for refusals too.
            // Success itself is required only of whole pictures in a format that has a reader.
            EXPECT_EQ(fileAnswer, memoryAnswer);
            if (whole && p.format != kFormatBmp)
                EXPECT_GE(memoryAnswer, 0);
            EXPECT_EQ(fileW, memoryW);
            EXPECT_EQ(fileH, memoryH);
            EXPECT_EQ(fromFile.format, fromMemory.format);
            EXPECT_EQ(fromFile.width, fromMemory.width);
            EXPECT_EQ(fromFile.height, fromMemory.height);
            // Pixels are compared when both records have them; otherwise both must lack them, so
            // one road cannot leave a picture behind where the other does not.
            if (fromFile.pixels && fromMemory.pixels)
                EXPECT_EQ(fromFile.Bytes(), fromMemory.Bytes());
            else
                EXPECT_EQ(fromFile.pixels == nullptr, fromMemory.pixels == nullptr);
        }
    Record empty;
    int w = 0, h = 0;
    // Empty content is answered like a file that cannot be opened, not as bad data.
    EXPECT_EQ(kImageCannotOpen, ReadImage(kFormatPng, "", 0, "picture", &options, &empty, w, h));
}
