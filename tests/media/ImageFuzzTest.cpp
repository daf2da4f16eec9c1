// Every reader over truncations and byte flips of its fixtures: answers are codes, never crashes,
// overruns or successes without pixels. Run under the sanitizers by scripts/test --asan.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include <png.h>

#include "ImageFixtures.h"
#include "media/image/DDSImage.h"
#include "media/image/GImage.h"
#include "media/image/GImageMovie.h"
#include "media/image/ImageReaders.h"
#include "resources/ComCompat.h"

using namespace fixtures;

namespace {

struct Fixture {
    const char* name;
    GFileFormat format;
    Bytes bytes;
};

// A repeatable filler that wraps at 256: with step 7, element 37 is 259, stored as 3.
std::vector<uint8_t> Ramp(size_t n, int step = 7)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = uint8_t(i * size_t(step));
    return v;
}

std::vector<Fixture> Fixtures()
{
    std::vector<Fixture> f;
    f.push_back({"colour.jpg", kFormatJpeg, Jpeg(16, 8, 3, Ramp(16 * 8 * 3), 90)});
    f.push_back({"gray.jpg", kFormatJpeg, Jpeg(9, 9, 1, Ramp(81))});

    PngSpec palette;
    palette.width = 5, palette.height = 4, palette.colorType = PNG_COLOR_TYPE_PALETTE;
    palette.palette = Ramp(12, 20);
    // 5 x 4 indices; the 12 palette bytes make four entries, so the 3 set below is the highest
    // valid index.
    palette.rows = std::vector<uint8_t>(20, 1);
    palette.rows[3] = 3;
    // Two alphas for four entries: the entries without one count as opaque.
    palette.transparentAlpha = {0, 100};
    f.push_back({"palette.png", kFormatPng, Png(palette)});
    PngSpec laced;
    laced.width = laced.height = 7, laced.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    laced.interlaced = true;
    laced.rows = Ramp(7 * 7 * 4, 3);
    f.push_back({"laced.png", kFormatPng, Png(laced)});

    GifFrame a;
    // The ramp counts 0 to 29, while the global palette below has 48 / 3 = 16 colours, so the loop
    // that follows keeps the low four bits.
    a.width = 6, a.height = 5, a.indices = Ramp(30, 1), a.delay = 5, a.interlaced = true;
    for (uint8_t& i : a.indices)
        i &= 15;
    GifFrame b = a;
    // The second frame covers columns 2 to 4 and rows 1 to 3 of the 6 x 5 screen. Its nine indices
    // run from 0 to 8, but its local table has four colours, so the GIF writer's mask turns 8 into
    // 0.
    b.left = 2, b.top = 1, b.width = 3, b.height = 3, b.indices.resize(9), b.transparent = 2;
    b.disposal = 2, b.interlaced = false;
    b.localPalette = Ramp(12, 30);
    std::vector<uint8_t> global = Ramp(48, 5);
    f.push_back({"anim.gif", kFormatGif, Gif(6, 5, global, {a, b})});

    TargaSpec rle;
    rle.imageType = 10, rle.width = 3, rle.height = 3, rle.pixelBits = 24, rle.descriptor = 0x80;
    // 84 repeats one pixel 5 times and 03 announces 4 pixels stored singly, together the 9 of a 3
    // x 3 picture. The run crosses the end of a row. The explicit length, 1 + 3 + 1 + 12 = 17, is
    // needed because the data contains a zero byte.
    rle.pixels = Bytes("\x84\x01\x02\x03\x03\x09\x08\x07\x06\x05\x04\x03\x02\x01\x00\x01\x02", 17);
    f.push_back({"rle.tga", kFormatTarga, Targa(rle)});
    TargaSpec mapped;
    mapped.imageType = 1, mapped.width = 2, mapped.height = 2, mapped.pixelBits = 16;
    mapped.mapType = 1, mapped.mapLength = 4, mapped.mapBits = 16;
    // Four 16-bit entries, low byte first: 7C00, 03E0, 001F and 7FFF, which are red, green, blue
    // and white with five bits a channel. The pixels then use 16-bit indices 0 to 3.
    mapped.colorMap = Bytes("\x00\x7C\xE0\x03\x1F\x00\xFF\x7F", 8);
    mapped.pixels = Bytes("\x00\x00\x01\x00\x02\x00\x03\x00", 8);
    f.push_back({"mapped.tga", kFormatTarga, Targa(mapped)});

    f.push_back({"tiny.ppm", kFormatPpm, Ppm(3, 2, Ramp(18))});

    DdsSpec dds;
    dds.width = dds.height = 8, dds.mipmapCount = 4, dds.fourCC = "DXT5";
    // DXT5 takes 16 bytes per 4 x 4 block. The 8 x 8 level has four blocks; the 4 x 4, 2 x 2 and 1
    // x 1 levels take one each, 112 bytes in all.
    dds.data = Bytes(16 * 4 + 16 * 3, '\x5A');
    f.push_back({"mips.dds", kFormatDds, Dds(dds)});
    return f;
}

// Reads one file by every road its format has; fails the test on an inconsistent answer.
void ReadEveryWay(const Fixture& fixture, const Bytes& bytes, const std::string& path)
{
    if (fixture.format == kFormatDds) {
        nv_dds::CDDSImage image;
        const bool ok = image.load(path.c_str(), true);
        // Damaged bytes may still load, so neither answer is a failure in itself; the return value
        // and the image's own flag just have to agree.
        EXPECT_EQ(ok, image.valid);
        if (ok) {
            EXPECT_FALSE(image.images.empty());
        }
        return;
    }
    image_ r;
    image_zero(&r);
    int w = 0, h = 0;
    GImageReadOptions options;
    options.flags = 1 << kFmtMapped;  // exercises the conversions and the dither after a read
    const int status = ReadImage(fixture.format, path.c_str(), &options, &r, w, h);
    // A negative status is an accepted answer here. Anything else claims a picture, which must
    // then have pixels and a width.
    if (status >= 0) {
        EXPECT_NE(nullptr, r.pixels) << fixture.name;
        EXPECT_GT(r.width, 0) << fixture.name;
    }
    image_free_all(&r);

    if (fixture.format == kFormatGif) {
        GImageMovie movie;
        movie.powerOfTwo = true;
        const int frames = movie.ReadGif(path.c_str());
        if (frames >= 0) {
            EXPECT_GT(movie.frames.getLength(), 0);
            EXPECT_EQ(0, movie.GetFrameNr(0.0f));
        }
    }
    if (fixture.format == kFormatJpeg || fixture.format == kFormatPng) {
        MemoryStream stream(bytes);
        image_ s;
        image_zero(&s);
        const int streamed =
            fixture.format == kFormatJpeg ? ReadJpeg(&stream, s) : ReadPng(&stream, s);
        if (streamed >= 0) {
            EXPECT_NE(nullptr, s.pixels) << fixture.name;
        }
        // The stream starts with one reference, so a reader that takes its own must release it on
        // failure as well as on success.
        EXPECT_EQ(1u, stream.refs) << fixture.name;
        image_free_all(&s);
    }
}

}  // namespace

// Shows that the undamaged fixtures decode. Without this, a broken builder would leave the fuzz
// test exercising little more than early refusals.
TEST(ImageFuzz, FixturesReadWhole)
{
    TempDir dir;
    for (const Fixture& f : Fixtures()) {
        const std::string path = dir.Write(f.name, f.bytes);
        if (f.format == kFormatDds) {
            nv_dds::CDDSImage image;
            EXPECT_TRUE(image.load(path.c_str(), true)) << f.name;
            continue;
        }
        image_ r;
        image_zero(&r);
        EXPECT_GE(ReadImage(f.format, path.c_str(), nullptr, &r, false), 0) << f.name;
        image_free_all(&r);
    }
}

TEST(ImageFuzz, TruncationsAndByteFlips)
{
    TempDir dir;
    // The fixed seed repeats the same damage on each run, so a failure can be reproduced.
    std::mt19937 random(20261216);
    for (const Fixture& f : Fixtures()) {
        const std::string path = dir.Path() + "/" + f.name;
        // Every cut point of the small fixtures, about 150 of the larger ones.
        const size_t stride = std::max<size_t>(1, f.bytes.size() / 150);
        for (size_t n = 0; n < f.bytes.size(); n += stride) {
            const Bytes cut = f.bytes.substr(0, n);
            dir.Write(f.name, cut);
            ReadEveryWay(f, cut, path);
        }
        for (int round = 0; round < 200; ++round) {
            Bytes flipped = f.bytes;
            // One to four bytes are replaced at random. The same byte may be hit twice or get its
            // old value back, so a round can leave the file intact.
            const int flips = 1 + int(random() % 4);
            for (int k = 0; k < flips; ++k)
                flipped[random() % flipped.size()] = char(random() & 0xFF);
            dir.Write(f.name, flipped);
            ReadEveryWay(f, flipped, path);
        }
    }
}
