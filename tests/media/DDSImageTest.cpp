// DDS loading: mipmap chains, row alignment, flips of compressed blocks, cube maps and the checks
// on sizes taken from the header.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ImageFixtures.h"
#include "media/image/DDSImage.h"
#include "render/GOpenGLCalls.h"

using namespace fixtures;
using nv_dds::CDDSImage;

namespace {

// Bytes 0, 1, 2 ... of the given length.
Bytes Counting(size_t n)
{
    // Values wrap after 255, so byte 256 is 0 again and offsets a multiple of 256 apart hold the
    // same value.
    Bytes b(n, '\0');
    for (size_t i = 0; i < n; ++i)
        b[i] = char(i & 0xFF);
    return b;
}

}  // namespace

class DDSImage : public ::testing::Test {
protected:
    bool Load(CDDSImage& image, const DdsSpec& spec, bool flip = false)
    {
        return image.load(dir.Write("t.dds", Dds(spec)).c_str(), flip);
    }
    TempDir dir;
};

TEST_F(DDSImage, Dxt1MipmapChain)
{
    DdsSpec s;
    s.width = s.height = 256;
    s.mipmapCount = 9;
    size_t total = 0;
    // Adds up all nine levels, 256 down to 1. DXT1 takes 8 bytes for each 4 x 4 block and a side
    // rounds up to whole blocks: 256 gives 64 x 64 x 8 = 32768, while sides 2 and 1 still cost one
    // full block.
    for (int side = 256; side >= 1; side /= 2)
        total += size_t((side + 3) / 4) * size_t((side + 3) / 4) * 8;
    s.data = Counting(total);
    CDDSImage image;
    ASSERT_TRUE(Load(image, s));
    EXPECT_TRUE(image.valid);
    EXPECT_TRUE(image.compressed);
    EXPECT_EQ(unsigned(GL_COMPRESSED_RGBA_S3TC_DXT1_EXT), image.format);
    // The header's nine levels include the base picture but this count does not, so mipmaps[0] is
    // the 128 level and mipmaps[7] the 1 x 1 level.
    ASSERT_EQ(8, image.get_num_mipmaps());
    EXPECT_EQ(32768u, image.images[0].size);
    EXPECT_EQ(128, image.images[0].mipmaps[0].width);
    EXPECT_EQ(2, image.images[0].mipmaps[6].width);
    EXPECT_EQ(8u, image.images[0].mipmaps[6].size);
    EXPECT_EQ(1, image.images[0].mipmaps[7].width);
    EXPECT_EQ(8u, image.images[0].mipmaps[7].size);
}

TEST_F(DDSImage, ShortFilesAndHugeHeadersAreRefused)
{
    DdsSpec s;
    s.width = s.height = 256;
    s.mipmapCount = 9;
    // The base level uses 32768 bytes, which leaves 100 where the 128 level needs 32 x 32 x 8 =
    // 8192.
    s.data = Counting(32768 + 100);  // the mipmaps are missing
    CDDSImage image;
    EXPECT_FALSE(Load(image, s));
    // A refused load leaves no partial result, although the base level was complete in the file.
    EXPECT_FALSE(image.valid);
    EXPECT_TRUE(image.images.empty());
    s.width = s.height = 100000;
    // The base level alone would need 25000 x 25000 x 8 = 5,000,000,000 bytes, more than a 32-bit
    // size can hold.
    EXPECT_FALSE(Load(image, s));
    // A mipmap count far beyond the chain reads only the levels that exist.
    DdsSpec small;
    small.width = small.height = 4;
    small.mipmapCount = 1000;
    // The 4 x 4, 2 x 2 and 1 x 1 levels take one block each, so 24 bytes are the complete chain
    // and two mipmaps remain beside the base.
    small.data = Counting(8 * 3);
    ASSERT_TRUE(Load(image, small));
    EXPECT_EQ(2, image.get_num_mipmaps());
}

TEST_F(DDSImage, FormatsAccepted)
{
    // One pixel format and the expected verdict. A null code marks a format described by flags and
    // bits, and components is compared only for accepted formats.
    struct Case {
        uint32_t flags;
        const char* code;
        uint32_t bits;
        bool accepted;
        int components;
    };
    const Case cases[] = {
        {0x4, "DXT1", 0, true, 3},      {0x4, "DXT3", 0, true, 4},
        {0x4, "DXT5", 0, true, 4},      {0x4, "DXT2", 0, false, 0},
        {0x4, "L8  ", 0, true, 1},      {0x4, "V8U8", 0, true, 2},
        {0x41, nullptr, 32, true, 4},   {0x40, nullptr, 24, true, 3},
        {0x41, nullptr, 24, false, 0},  {0x20001, nullptr, 16, true, 2},
        {0x20000, nullptr, 8, true, 1},
    };
    for (const Case& c : cases) {
        DdsSpec s;
        s.width = s.height = 4;
        s.pfFlags = c.flags;
        s.fourCC = c.code;
        s.bits = c.bits;
        // 64 bytes fill the largest case, 4 x 4 pixels of 32 bits, so a refusal comes from the
        // format and not from a short file.
        s.data = Counting(64);
        CDDSImage image;
        // A null code is replaced by an empty string because streaming a null char pointer is
        // undefined.
        EXPECT_EQ(c.accepted, Load(image, s)) << c.flags << " " << (c.code ? c.code : "");
        if (c.accepted) {
            EXPECT_EQ(c.components, image.components) << (c.code ? c.code : "");
        }
    }
}

TEST_F(DDSImage, UncompressedRowsAlignedWithZeroPadding)
{
    DdsSpec s;
    s.width = 5, s.height = 2, s.pfFlags = 0x40, s.fourCC = nullptr, s.bits = 24;
    // The file holds tight rows of 5 x 3 = 15 bytes. Loading pads each to 16, so 30 bytes become
    // 32.
    s.data = Bytes(30, '\x11');
    CDDSImage image;
    ASSERT_TRUE(Load(image, s));
    ASSERT_EQ(32u, image.images[0].size);
    const std::vector<unsigned char>& p = image.images[0].pixels;
    // Byte 14 ends the first row, 15 is its padding, 16 starts the second row and 31 pads that
    // one.
    EXPECT_EQ(0x11, p[14]);
    EXPECT_EQ(0, p[15]);
    EXPECT_EQ(0x11, p[16]);
    EXPECT_EQ(0, p[31]);
    // Four pixels make 12 bytes, already a multiple of four, so the two rows stay at 24 bytes
    // without padding.
    s.width = 4;
    s.data = Bytes(24, '\x11');
    ASSERT_TRUE(Load(image, s));
    EXPECT_EQ(24u, image.images[0].size);
}

TEST_F(DDSImage, FlippedDxt1BlockRows)
{
    // 4 x 12: three block rows of one block each.
    DdsSpec s;
    s.width = 4, s.height = 12;
    // A DXT1 block is four bytes of colours followed by four index bytes, one for each pixel row.
    // The flip reverses the order of the blocks and the index bytes inside each, but must leave
    // the colours alone.
    s.data = Bytes("AAAA0123BBBB4567CCCC89ab", 24);
    CDDSImage image;
    ASSERT_TRUE(Load(image, s, true));
    const std::vector<unsigned char>& p = image.images[0].pixels;
    EXPECT_EQ("CCCCba98BBBB7654AAAA3210", std::string(p.begin(), p.end()));
}

TEST_F(DDSImage, Dxt5AlphaRowsReversed)
{
    DdsSpec s;
    s.width = s.height = 4;
    s.fourCC = "DXT5";
    // Alpha rows 0x123, 0x456, 0x789, 0xABC packed as two 24-bit halves.
    const uint32_t first = 0x123 | (0x456 << 12), second = 0x789 | (0xABC << 12);
    // The two leading bytes are the alpha end points. The halves follow low byte first: 0x456123
    // is stored as 23 61 45 and 0xABC789 as 89 C7 AB.
    Bytes block = {'\x01',
                   '\x02',
                   char(first),
                   char(first >> 8),
                   char(first >> 16),
                   char(second),
                   char(second >> 8),
                   char(second >> 16)};
    block += Bytes("cccc0123", 8);
    s.data = block;
    CDDSImage image;
    ASSERT_TRUE(Load(image, s, true));
    const unsigned char* p = image.images[0].pixels.data();
    // Rebuilds the halves from their bytes. With the rows reversed, f is 0x789ABC and g is
    // 0x123456.
    const uint32_t f = p[2] | (p[3] << 8) | (p[4] << 16), g = p[5] | (p[6] << 8) | (p[7] << 16);
    EXPECT_EQ(0xABCu, f & 0xFFF);
    EXPECT_EQ(0x789u, f >> 12);
    EXPECT_EQ(0x456u, g & 0xFFF);
    EXPECT_EQ(0x123u, g >> 12);
    // The colour half starts at byte 8, so its four index rows are bytes 12 to 15.
    EXPECT_EQ("3210", std::string(p + 12, p + 16));
}

TEST_F(DDSImage, CubeMapFacesExchangedWhenFlipped)
{
    DdsSpec s;
    s.width = s.height = 4;
    s.caps2 = 0x200 | 0xFE00;
    // Each face is one DXT1 block filled with its own digit, so its first byte tells which face it
    // was.
    for (int face = 0; face < 6; ++face)
        s.data += Bytes(8, char('0' + face));
    CDDSImage image;
    ASSERT_TRUE(Load(image, s, true));
    ASSERT_EQ(6u, image.images.size());
    // Turning the pictures upside down swaps top and bottom, so the +Y and -Y faces at 2 and 3
    // must change places.
    EXPECT_EQ('3', image.images[2].pixels[0]);
    EXPECT_EQ('2', image.images[3].pixels[0]);
}

TEST_F(DDSImage, VolumeLevelsHalveTheDepth)
{
    DdsSpec s;
    s.width = s.height = 4, s.depth = 4, s.mipmapCount = 3, s.caps2 = 0x200000;
    s.fourCC = "DXT1";
    // One block for each slice, with 4, 2 and 1 slices: 32 + 16 + 8 = 56 bytes.
    s.data = Counting(8 * 4 + 8 * 2 + 8 * 1);
    CDDSImage image;
    ASSERT_TRUE(Load(image, s));
    EXPECT_TRUE(image.volume);
    EXPECT_EQ(4, image.images[0].depth);
    EXPECT_EQ(2, image.images[0].mipmaps[0].depth);
    EXPECT_EQ(1, image.images[0].mipmaps[1].depth);
}

TEST_F(DDSImage, CompressedUploadNeedsItsEntryPoint)
{
    DdsSpec s;
    s.width = s.height = 4;
    s.data = Counting(8);
    CDDSImage image;
    ASSERT_TRUE(Load(image, s));
    GOpenGLCalls gl;
    // Zeroing leaves each entry point null, so the uploads must return false without calling
    // through the table.
    std::memset(&gl, 0, sizeof gl);
    EXPECT_FALSE(image.upload_texture2D(gl, 0, GL_TEXTURE_2D));
    EXPECT_FALSE(image.upload_texture3D(gl));
    // Index 3 lies beyond the only image loaded.
    EXPECT_FALSE(image.upload_texture2D(gl, 3, GL_TEXTURE_2D));
}
