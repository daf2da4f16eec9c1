// Image fields and the pixel operations of Image.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "FieldTestUtil.h"
#include "scenegraph/SnSFImage.h"

namespace {

// Copies the pixel bytes into ints, so that they compare and print as numbers. An image without a
// block, or with a size that gives no bytes, yields an empty list.
std::vector<int> bytes(const SnSFImage& f)
{
    const Image& im = f.getValue();
    const int64_t n = Image::ByteCount(im.width, im.height, im.components);
    if (!im.pixels || n <= 0)
        return {};
    return std::vector<int>(im.pixels, im.pixels + n);
}

}  // namespace

TEST(SnSFImage, ReadsPackedPixels)
{
    SnSFImage f;
    // 16711680 is 0xFF0000. The first component sits in the highest byte, so the bytes are 255, 0,
    // 0, the same as for the hexadecimal form below.
    TextReader r("1 1 3 16711680");
    ASSERT_TRUE(r.read(f));
    EXPECT_EQ(bytes(f), (std::vector<int> {255, 0, 0}));
    EXPECT_EQ(text(f), "1 1 3, 0xff0000");
    TextReader hex("1 1 3 0xFF0000");
    ASSERT_TRUE(hex.read(f));
    EXPECT_EQ(bytes(f), (std::vector<int> {255, 0, 0}));

    // A size of zero is a valid image: the read succeeds and there is no pixel block.
    TextReader empty("0 0 0");
    EXPECT_TRUE(empty.read(f));
    EXPECT_EQ(f.getValue().pixels, nullptr);
    EXPECT_EQ(text(f), "0 0 0");
}

TEST(SnSFImage, ShortPixelListKeepsSizeAndPixelsRead)
{
    SnSFImage f;
    // Four pixels are needed and three are given. The read fails, but the size and the three
    // values stay, and the missing pixel is 0.
    TextReader r("2 2 1 1 2 3");
    EXPECT_FALSE(r.read(f));
    const Image& im = f.getValue();
    EXPECT_EQ(im.width, 2);
    EXPECT_EQ(im.height, 2);
    EXPECT_EQ(im.components, 1);
    EXPECT_EQ(bytes(f), (std::vector<int> {1, 2, 3, 0}));
}

TEST(SnSFImage, HugeOrNegativeSizesFailWithoutAllocating)
{
    // The first size needs 40,000,000,000 bytes, more than 32 bits can count, and the second
    // overflows 64 bits as well. In the third the two negative sides multiply to a positive 3, so
    // the sides must be checked singly. The last fits in 32 bits with 2^30 bytes but comes with
    // only three pixels.
    const char* cases[] = {"100000 100000 4", "2147483647 2147483647 2147483647 1", "-1 -1 3 1",
                           "16384 16384 4 1 2 3"};
    for (const char* input : cases) {
        SCOPED_TRACE(input);
        SnSFImage f;
        TextReader r(input);
        EXPECT_FALSE(r.read(f));
        EXPECT_FALSE(r.messages.errors.empty());
        const Image& im = f.getValue();
        // Whatever the size says, it never claims more bytes than the block holds.
        if (!im.pixels) {
            EXPECT_EQ(im.width * int64_t(im.height) * im.components, 0);
        }
    }
}

TEST(SnSFImage, SetNotifiesOnceAndPacksPixels)
{
    SnSFImage f;
    CountingConnection* n = countNotifications(f);
    // 0xFF8000 splits into 255, 128, 0 and 0x0000FF into 0, 0, 255. getData must pack them back
    // into the same numbers.
    const uint32_t packed[2] = {0xFF8000, 0x0000FF};
    EXPECT_TRUE(f.set(2, 1, 3, packed));
    EXPECT_EQ(n->count, 1);
    EXPECT_EQ(bytes(f), (std::vector<int> {255, 128, 0, 0, 0, 255}));
    uint32_t out[2] = {};
    EXPECT_TRUE(f.getData(2, out));
    EXPECT_EQ(out[0], 0xFF8000u);
    EXPECT_EQ(out[1], 0xFFu);

    // 0.5 gives 127.5, cut to 127. 2.0 gives 510, which is 0x1FE, and its low byte is 254.
    const float values[2] = {0.5f, 2.0f};  // not clamped: the low byte of trunc(v * 255)
    EXPECT_TRUE(f.set(2, 1, 1, values));
    EXPECT_EQ(bytes(f), (std::vector<int> {127, 254}));
    // A refused size sends no notification: the count of 2 comes from the two sets that worked.
    EXPECT_FALSE(f.set(100000, 100000, 4, values));
    EXPECT_EQ(n->count, 2);

    EXPECT_TRUE(f.set("1 1 1 0x80"));
    EXPECT_EQ(bytes(f), (std::vector<int> {128}));
    EXPECT_EQ(n->count, 3);
}

TEST(SnSFImage, CompareAndCopy)
{
    SnSFImage a, b;
    // The cast picks the float overload, as a bare nullptr would fit more than one pointer type.
    a.set(2, 2, 1, (const float*)nullptr);
    b.set("2 2 1 1 2 3 4");
    EXPECT_FALSE(a == b);
    a = b;
    EXPECT_TRUE(a == b);
    EXPECT_EQ(bytes(a), (std::vector<int> {1, 2, 3, 4}));

    // A text that does not even hold the size frees the pixels and keeps the size.
    SnSFImage noPixels;
    noPixels.set("2 2 1 9 9 9 9");
    EXPECT_FALSE(noPixels.set("garbage"));
    EXPECT_EQ(noPixels.getValue().pixels, nullptr);
    // The other image holds 1 2 3 4, yet the two are equal: when one side has no pixels, a
    // matching size is enough.
    EXPECT_TRUE(noPixels == b);

    SnSFImage c, d;
    // The block belongs to the field from here on, so the test does not free it. Its 4 bytes match
    // 2 * 2 * 1.
    c.setByRef(2, 2, 1, static_cast<unsigned char*>(calloc(4, 1)));
    d.set("2 2 1 0 0 0 0");
    EXPECT_TRUE(c == d);
    EXPECT_FALSE(c.setByRef(1, 1, 1, nullptr));
}

TEST(SnSFImage, Scaling)
{
    const unsigned char source[4] = {1, 2, 3, 4};  // 2 x 2 grey
    Image im {0, 0, 0, nullptr};
    // Doubling both sides repeats pixels without blending: the row 1 2 becomes 1 1 2 2 and is
    // written twice.
    ASSERT_TRUE(im.setScaled(4, 4, 2, 2, 1, source, 0));
    const unsigned char up[16] = {1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4};
    EXPECT_EQ(memcmp(im.pixels, up, 16), 0);
    // A negative width mirrors the rows, so 1 2 becomes 2 1. A negative height, further down,
    // swaps the order of the rows instead.
    ASSERT_TRUE(im.setScaled(-2, 2, 2, 2, 1, source, 0));
    const unsigned char mirrored[4] = {2, 1, 4, 3};
    EXPECT_EQ(memcmp(im.pixels, mirrored, 4), 0);
    ASSERT_TRUE(im.setScaled(2, -2, 2, 2, 1, source, 0));
    const unsigned char flipped[4] = {3, 4, 1, 2};
    EXPECT_EQ(memcmp(im.pixels, flipped, 4), 0);
    // From its own block.
    ASSERT_TRUE(im.setScaled(1, 1, 2, 2, 1, im.pixels, 0));
    EXPECT_EQ(im.pixels[0], 3);
    EXPECT_FALSE(im.setScaled(0, 2, 2, 2, 1, source, 0));
    // A bare Image does not free its block by itself. Copies of it share the same pointer.
    im.FreePixels();
}

TEST(SnSFImage, Alpha)
{
    SnSFImage f;
    const uint32_t rgb[2] = {0xFFFFFF, 0xFF0000};
    f.set(2, 1, 3, rgb);
    SnSFImage keyed;
    // Copied before alpha is added, so that keyed still starts with three components.
    keyed = f;
    // One alpha for the whole image: 0.5 * 255 is cut to 127, and the pixels grow from three to
    // four bytes.
    ASSERT_TRUE(f.setAlpha(0.5f));
    EXPECT_EQ(f.getValue().components, 4);
    EXPECT_EQ(bytes(f), (std::vector<int> {255, 255, 255, 127, 255, 0, 0, 127}));

    const float white[3] = {1, 1, 1};
    // With a key colour, alpha depends on the pixel: the white one becomes 0 and the red one 255.
    ASSERT_TRUE(keyed.setAlpha(white, 0));
    EXPECT_EQ(bytes(keyed), (std::vector<int> {255, 255, 255, 0, 255, 0, 0, 255}));

    SnSFImage empty;
    EXPECT_FALSE(empty.setAlpha(0.5f));
}

TEST(SnSFImage, Multiply)
{
    SnSFImage colour, grey, other;
    colour.set("1 2 3 0xC86432 0xFFFFFF");
    grey.set("1 2 1 128 128");
    other.set("2 1 1 128 128");
    Image im = colour.getValue();  // works on the field's block directly
    Image g = grey.getValue();
    // One grey value scales the three components of its pixel: 200 * 128 / 255 is 100.4 and is
    // stored as 100, while 255 gives exactly 128.
    ASSERT_TRUE(im.Multiply(g));
    EXPECT_EQ(bytes(colour), (std::vector<int> {100, 50, 25, 128, 128, 128}));
    Image o = other.getValue();
    // Both images have two pixels, but 2 x 1 does not match 1 x 2. The refusal leaves the colours
    // as they were.
    EXPECT_FALSE(im.Multiply(o));
    EXPECT_EQ(bytes(colour)[0], 100);
}

// A loader thread fills the image while another thread copies and formats it.
TEST(SnSFImage, FilledWhileRead)
{
    SnSFImage image;
    std::thread loader([&] {
        for (int i = 0; i < 200; ++i) {
            // The side runs from 1 to 7 and starts over, so the block keeps changing its size
            // under the reader.
            const int size = 1 + i % 7;
            image.set(size, size, 3, (const float*)nullptr);
            image.setAlpha(0.5f);
        }
    });
    for (int i = 0; i < 200; ++i) {
        SnSFImage copy;
        copy = image;
        GString s;
        image.get(s);
        const Image& im = copy.getValue();
        // A copy may be taken before the first set, between set and setAlpha, or after both, so no
        // pixels, three components and four are all valid here.
        EXPECT_TRUE(!im.pixels || im.components == 3 || im.components == 4);
    }
    loader.join();
}

// Two threads copying two images into each other do not deadlock.
TEST(SnSFImage, CrosswiseCopies)
{
    SnSFImage a, b;
    a.set("1 1 1 1");
    b.set("2 1 1 2 3");
    std::thread other([&] {
        for (int i = 0; i < 500; ++i)
            b = a;
    });
    for (int i = 0; i < 500; ++i) {
        a = b;
        // Comparing an image with itself must not make the thread wait for itself.
        EXPECT_TRUE(a == a);
    }
    other.join();
    // Which image wins depends on timing, but both have one component.
    EXPECT_EQ(a.getValue().components, 1);
}
