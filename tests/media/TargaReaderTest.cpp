// Targa: true-colour, gray and colour-mapped files, run-length packets and interleaved rows.

#include <gtest/gtest.h>

#include <vector>

#include "ImageFixtures.h"
#include "ImageRecordHolder.h"
#include "media/image/ImageReaders.h"
#include "media/image/TargaReader.h"

using namespace fixtures;

namespace {

// Copies bytesPerPixel bytes, so comparing the result with a literal list checks the channel count
// as well as the values.
std::vector<uint8_t> Pixel(const image_& r, int x, int y)
{
    return std::vector<uint8_t>(At(r, x, y), At(r, x, y) + r.bytesPerPixel);
}

}  // namespace

// Read calls targa_read directly, so these tests see the reader's own row order, before the flip
// that ReadImage adds. Each call writes the name t.tga again, so results have to be taken from the
// Record.
class TargaReader : public ::testing::Test {
protected:
    int Read(Record& r, const TargaSpec& spec)
    {
        return targa_read(&r, dir.Write("t.tga", Targa(spec)).c_str());
    }
    TempDir dir;
};

TEST_F(TargaReader, TrueColourRowsAndDispatchFlip)
{
    TargaSpec s;
    s.width = 1, s.height = 2;
    // Each pixel is stored blue, green, red, so the second one, 04 05 06, is the top row and reads
    // back as 6, 5, 4.
    s.pixels = Bytes("\x01\x02\x03\x04\x05\x06", 6);  // bottom row first in the file (bit 5 clear)
    Record r;
    ASSERT_EQ(kImageOk, Read(r, s));
    EXPECT_EQ(kFmtRGB, r.format);
    EXPECT_EQ((std::vector<uint8_t> {6, 5, 4}), Pixel(r, 0, 0));  // top row first
    Record d;
    ASSERT_EQ(kImageOk,
              ReadImage(kFormatTarga, dir.Write("d.tga", Targa(s)).c_str(), nullptr, &d, false));
    EXPECT_EQ((std::vector<uint8_t> {3, 2, 1}), Pixel(d, 0, 0));  // bottom row first after the flip
}

TEST_F(TargaReader, AlphaSixteenBitAndGray)
{
    TargaSpec rgba;
    rgba.width = rgba.height = 1, rgba.pixelBits = 32;
    rgba.pixels = Bytes("\x01\x02\x03\x80", 4);
    Record a;
    ASSERT_EQ(kImageOk, Read(a, rgba));
    EXPECT_EQ(kFmtRGBA, a.format);
    EXPECT_EQ((std::vector<uint8_t> {3, 2, 1, 0x80}), Pixel(a, 0, 0));

    TargaSpec wide;
    wide.width = 2, wide.height = 1, wide.pixelBits = 16;
    // Little-endian 0x7FFF has all five bits of each channel set, and 31 has to widen to 255, not
    // 248. The result has three channels, with no alpha.
    wide.pixels = Bytes("\xFF\x7F\x00\x00", 4);  // white and black
    Record b;
    ASSERT_EQ(kImageOk, Read(b, wide));
    EXPECT_EQ((std::vector<uint8_t> {255, 255, 255}), Pixel(b, 0, 0));
    EXPECT_EQ((std::vector<uint8_t> {0, 0, 0}), Pixel(b, 1, 0));

    TargaSpec gray;
    gray.imageType = 3, gray.width = 1, gray.height = 1, gray.pixelBits = 8;
    gray.pixels = "\x42";
    Record g;
    ASSERT_EQ(kImageOk, Read(g, gray));
    EXPECT_EQ((std::vector<uint8_t> {0x42, 0x42, 0x42}), Pixel(g, 0, 0));
}

TEST_F(TargaReader, ColourMaps)
{
    TargaSpec mapped;
    mapped.imageType = 1, mapped.width = 2, mapped.height = 1, mapped.pixelBits = 8;
    mapped.mapType = 1, mapped.mapLength = 256, mapped.mapBits = 24;
    // Entry i holds red 7, green 255 - i and blue i, so a decoded pixel tells which entry was
    // looked up.
    for (int i = 0; i < 256; ++i)
        mapped.colorMap += {char(i), char(255 - i), char(7)};  // b, g, r
    mapped.pixels = Bytes("\xFF\x00", 2);
    Record r;
    ASSERT_EQ(kImageOk, Read(r, mapped));  // all 256 entries accepted
    EXPECT_EQ((std::vector<uint8_t> {7, 0, 255}), Pixel(r, 0, 0));
    EXPECT_EQ((std::vector<uint8_t> {7, 255, 0}), Pixel(r, 1, 0));
    EXPECT_EQ(256, r.colorCount);

    TargaSpec tooMany = mapped;
    // Starting at 1, the 256 entries would end at index 256, one beyond the last index accepted
    // above.
    tooMany.mapFirst = 1;
    Record t;
    EXPECT_EQ(kImageFailed, Read(t, tooMany));

    // Sixteen-bit indexes beyond the table are clamped to its last entry.
    TargaSpec wideIndex = mapped;
    wideIndex.pixelBits = 16;
    // The indexes are little-endian: 0x1234 is 4660 and clamps to entry 255, while 0x0001 picks
    // entry 1.
    wideIndex.pixels = Bytes("\x34\x12\x01\x00", 4);
    Record w;
    ASSERT_EQ(kImageOk, Read(w, wideIndex));
    EXPECT_EQ((std::vector<uint8_t> {7, 0, 255}), Pixel(w, 0, 0));
    EXPECT_EQ((std::vector<uint8_t> {7, 254, 1}), Pixel(w, 1, 0));

    TargaSpec noMap = mapped;
    noMap.mapType = 0;
    noMap.colorMap.clear();
    Record n;
    EXPECT_EQ(kImageFailed, Read(n, noMap));
    TargaSpec badBits = mapped;
    badBits.mapBits = 12;
    Record b;
    EXPECT_EQ(kImageFailed, Read(b, badBits));
}

TEST_F(TargaReader, RunLengthAcrossRows)
{
    TargaSpec s;
    // Type 10 is run-length true colour. In 0x82 the high bit marks a run and the low seven bits
    // give 2 + 1 pixels; 0x00 announces one raw pixel.
    s.imageType = 10, s.width = 2, s.height = 2, s.pixelBits = 24, s.descriptor = 0x20;
    // A run of three pixels spans the end of the first row, then one raw pixel.
    s.pixels = Bytes("\x82\x01\x02\x03\x00\x09\x08\x07", 8);
    Record r;
    ASSERT_EQ(kImageOk, Read(r, s));
    EXPECT_EQ((std::vector<uint8_t> {3, 2, 1}), Pixel(r, 1, 0));
    EXPECT_EQ((std::vector<uint8_t> {3, 2, 1}), Pixel(r, 0, 1));
    EXPECT_EQ((std::vector<uint8_t> {7, 8, 9}), Pixel(r, 1, 1));
}

TEST_F(TargaReader, FourWayInterleave)
{
    TargaSpec s;
    s.imageType = 3, s.width = 1, s.height = 10, s.pixelBits = 8;
    s.descriptor = 0x20 | 0x80;  // top first, four-way interleave
    for (int n = 0; n < 10; ++n)
        s.pixels.push_back(char(n));
    Record r;
    ASSERT_EQ(kImageOk, Read(r, s));
    // Entry n is the image row that the n-th stored row lands on: four passes start at rows 0 to 3
    // and step by 4. With ten rows the last two passes hold only two each.
    const int rows[] = {0, 4, 8, 1, 5, 9, 2, 6, 3, 7};
    for (int n = 0; n < 10; ++n)
        EXPECT_EQ(n, At(r, 0, rows[n])[0]) << "row " << rows[n];
}

TEST_F(TargaReader, TruncationAndRefusals)
{
    TargaSpec s;
    s.width = 2, s.height = 2;
    // Four pixels need 12 bytes. The five present belong to the bottom row, so the top row is
    // never reached and has to read as zero.
    s.pixels = Bytes("\x01\x02\x03\x04\x05", 5);
    Record r;
    // A short file still hands over its pixel buffer, unlike the refusals below.
    EXPECT_EQ(kImageReadError, Read(r, s));
    ASSERT_NE(nullptr, r.pixels);
    EXPECT_EQ((std::vector<uint8_t> {0, 0, 0}), Pixel(r, 0, 0));  // never undefined
    TargaSpec odd;
    odd.width = odd.height = 1, odd.pixelBits = 12;
    Record o;
    EXPECT_EQ(kImageFailed, Read(o, odd));
    TargaSpec huge;
    // At four bytes a pixel this is about 17 GB, a size that does not fit in 32 bits.
    huge.width = huge.height = 65535, huge.pixelBits = 32;
    Record h;
    EXPECT_EQ(kImageFailed, Read(h, huge));
    EXPECT_EQ(nullptr, h.pixels);
    Record none;
    EXPECT_EQ(kImageFailed, targa_read(&none, (dir.Path() + "/none.tga").c_str()));
}
