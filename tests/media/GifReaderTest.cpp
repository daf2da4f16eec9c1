// GIF still pictures and animated frames.

#include <gtest/gtest.h>

#include <vector>

#include "ImageFixtures.h"
#include "ImageRecordHolder.h"
#include "media/image/GImageMovie.h"
#include "media/image/GifReader.h"
#include "media/image/ImageReaders.h"

using namespace fixtures;

namespace {

// Sixteen gray entries: entry i is (i * 16, i * 16, i * 16).
std::vector<uint8_t> GrayPalette(int n = 16)
{
    // Sixteen is the largest count with distinct grays: entry 15 is 240, and entry 16 would wrap
    // to 0.
    std::vector<uint8_t> p;
    for (int i = 0; i < n; ++i)
        p.insert(p.end(), {uint8_t(i * 16), uint8_t(i * 16), uint8_t(i * 16)});
    return p;
}

// Sets only the size and the indices, listed from the top row down. Offsets, delay, disposal and
// the rest keep their defaults until a test changes them.
GifFrame Frame(int w, int h, std::vector<uint8_t> indices)
{
    GifFrame f;
    f.width = w;
    f.height = h;
    f.indices = std::move(indices);
    return f;
}

// Copies width bytes from the start of the row, so the record must hold one byte a pixel, as
// mapped pictures do.
std::vector<uint8_t> Row(const image_& r, int y)
{
    return std::vector<uint8_t>(At(r, 0, y), At(r, 0, y) + r.width);
}

}  // namespace

class GifReader : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(GifReader, StillPictureBottomRowFirst)
{
    for (const char* version : {"87a", "89a"}) {
        const Bytes gif =
            Gif(3, 2, GrayPalette(), {Frame(3, 2, {1, 2, 3, 4, 5, 6})}, 0, true, version);
        Record r;
        ASSERT_EQ(kImageOk,
                  ReadImage(kFormatGif, dir.Write("a.gif", gif).c_str(), nullptr, &r, false));
        EXPECT_EQ(kFmtMapped, r.format);
        EXPECT_EQ(16, r.colorCount);
        // The file lists 1 2 3 as the top row, and ReadImage returns the bottom row first, so 4 5
        // 6 becomes row 0.
        EXPECT_EQ((std::vector<uint8_t> {4, 5, 6}), Row(r, 0));
        EXPECT_EQ((std::vector<uint8_t> {1, 2, 3}), Row(r, 1));
        EXPECT_EQ(0, r.hasColorKey);
    }
    Record bad;
    const Bytes v88 = Gif(1, 1, GrayPalette(), {Frame(1, 1, {0})}, 0, true, "88a");
    EXPECT_EQ(kImageBadData, ReadGif(&bad, dir.Write("b.gif", v88).c_str()));
}

TEST_F(GifReader, InterlacedRows)
{
    // Height 3: passes start at rows 0, (4 skipped), 2, 1.
    GifFrame f = Frame(1, 3, {10, 12, 11});
    // The indices are in file order, rows 0, 2, 1, so 12 belongs to row 2. ReadGif is called
    // directly here and gives the top row first, unlike ReadImage above.
    f.interlaced = true;
    Record r;
    ASSERT_EQ(kImageOk, ReadGif(&r, dir.Write("i.gif", Gif(1, 3, GrayPalette(), {f})).c_str()));
    EXPECT_EQ(10, At(r, 0, 0)[0]);
    EXPECT_EQ(11, At(r, 0, 1)[0]);
    EXPECT_EQ(12, At(r, 0, 2)[0]);
    // Height 10: rows 0, 8 | 4 | 2, 6 | 1, 3, 5, 7, 9.
    std::vector<uint8_t> order = {0, 8, 4, 2, 6, 1, 3, 5, 7, 9};
    // Each pixel holds the number of the row it belongs to, so after sorting the passes row y must
    // contain y.
    GifFrame g = Frame(1, 10, order);
    g.interlaced = true;
    Record s;
    ASSERT_EQ(kImageOk, ReadGif(&s, dir.Write("j.gif", Gif(1, 10, GrayPalette(), {g})).c_str()));
    for (int y = 0; y < 10; ++y)
        EXPECT_EQ(y, At(s, 0, y)[0]);
}

TEST_F(GifReader, TransparencyAndMissingTrailer)
{
    GifFrame f = Frame(2, 1, {5, 1});
    f.transparent = 5;
    Record r;
    ASSERT_EQ(kImageOk, ReadGif(&r, dir.Write("t.gif", Gif(2, 1, GrayPalette(), {f})).c_str()));
    EXPECT_EQ(1, r.hasColorKey);
    EXPECT_EQ(5, r.colorKeyIndex);
    // Entry 5 of the palette is the gray 5 x 16 = 80.
    EXPECT_EQ(80, r.colorKey[0]);
    f.transparent = 20;  // beyond the 16 entries: the key colour stays unset
    Record s;
    ASSERT_EQ(kImageOk, ReadGif(&s, dir.Write("u.gif", Gif(2, 1, GrayPalette(), {f})).c_str()));
    // The index is still reported as the file gives it; only the colour lookup is left out.
    EXPECT_EQ(20, s.colorKeyIndex);
    EXPECT_EQ(0, s.colorKey[0]);
    // Without the trailer the read fails although the picture was decoded.
    Record t;
    const Bytes open = Gif(2, 1, GrayPalette(), {Frame(2, 1, {1, 2})}, 0, false);
    EXPECT_EQ(kImageReadError, ReadGif(&t, dir.Write("v.gif", open).c_str()));
}

TEST_F(GifReader, IndexesBeyondThePaletteStayInsideTheMap)
{
    // A two-entry table with codes of two bits: index 3 names no entry.
    Record r;
    const Bytes gif = Gif(2, 1, {0, 0, 0, 255, 255, 255}, {Frame(2, 1, {3, 1})});
    ASSERT_EQ(kImageOk, ReadImage(kFormatGif, dir.Write("p.gif", gif).c_str(), nullptr, &r, false));
    // Reading keeps the index as stored; the missing entry matters only when the picture is
    // converted to colours.
    EXPECT_EQ(3, r.pixels[0]);
    ASSERT_EQ(kImageOk, image_convert_to_rgb(&r));
    // Index 3 turns into black. The second pixel starts at byte 3, as RGB takes three bytes a
    // pixel, and its index 1 is white.
    EXPECT_EQ(0, r.pixels[0]);
    EXPECT_EQ(255, r.pixels[3]);
}

TEST_F(GifReader, OversizedCodeSizeIsRefused)
{
    Bytes gif = Gif(1, 1, GrayPalette(), {Frame(1, 1, {0})});
    // The minimum code size byte follows the 10-byte image descriptor.
    const size_t descriptor = gif.find(',');
    // The comma is 0x2C, the byte that opens an image descriptor. The grays are multiples of 16,
    // so the palette cannot give an earlier match.
    ASSERT_NE(Bytes::npos, descriptor);
    // The first codes are one bit wider than this value, so 12 would start at 13 bits, above the
    // GIF limit of 12.
    gif[descriptor + 10] = 12;
    Record r;
    EXPECT_EQ(kImageReadError, ReadGif(&r, dir.Write("c.gif", gif).c_str()));
    GImageMovie movie;
    EXPECT_EQ(kImageFailed, movie.ReadGif(dir.Write("c.gif", gif).c_str()));
}

TEST_F(GifReader, FrameTimes)
{
    std::vector<GifFrame> frames;
    // Delays are hundredths of a second, and the zero is played as 10. The frames therefore start
    // at 0, 100 and 200 ms, and the last one's 500 ms end the movie at 0.7 s.
    for (int delay : {10, 0, 50}) {
        GifFrame f = Frame(2, 2, {1, 1, 1, 1});
        f.delay = delay;
        frames.push_back(f);
    }
    GImageMovie movie;
    // The 2 is a status and not a frame count: this movie has three frames.
    ASSERT_EQ(2, movie.ReadGif(dir.Write("m.gif", Gif(2, 2, GrayPalette(), frames)).c_str()));
    ASSERT_EQ(3, movie.frames.getLength());
    EXPECT_EQ(0, movie.frameTimes[0]);
    EXPECT_EQ(100, movie.frameTimes[1]);
    EXPECT_EQ(200, movie.frameTimes[2]);
    EXPECT_FLOAT_EQ(0.7f, movie.duration);
    EXPECT_EQ(0, movie.GetFrameNr(0.05f));
    EXPECT_EQ(1, movie.GetFrameNr(0.15f));
    // A frame owns its exact start time, so 0.2 s is already frame 2. Times past the end stay on
    // the last frame instead of starting over.
    EXPECT_EQ(2, movie.GetFrameNr(0.2f));
    EXPECT_EQ(2, movie.GetFrameNr(5.0f));
}

TEST_F(GifReader, CompositionDisposalAndClipping)
{
    // Screen 4x4 of background 0; frame 1 a 2x2 of index 7 at (1, 1), restored to the background
    // afterwards; frame 2 a 2x2 of index 3 at (3, 3), clipped to one pixel.
    GifFrame first = Frame(2, 2, {7, 7, 7, 7});
    first.left = first.top = 1;
    first.delay = 10;
    first.disposal = 2;
    GifFrame second = Frame(2, 2, {3, 3, 3, 3});
    second.left = second.top = 3;
    second.delay = 10;
    second.disposal = 1;
    GImageMovie movie;
    ASSERT_EQ(2,
              movie.ReadGif(dir.Write("d.gif", Gif(4, 4, GrayPalette(), {first, second})).c_str()));
    ASSERT_EQ(2, movie.frames.getLength());
    const image_& a = *movie.frames[0];
    EXPECT_EQ(4, a.width);
    EXPECT_EQ(4, a.height);
    // Bottom row first: the top screen row is record row 3.
    EXPECT_EQ((std::vector<uint8_t> {0, 0, 0, 0}), Row(a, 3));
    // Offsets count from the top left, so the square covers screen rows 1 and 2, which are record
    // rows 2 and 1.
    EXPECT_EQ((std::vector<uint8_t> {0, 7, 7, 0}), Row(a, 2));
    EXPECT_EQ((std::vector<uint8_t> {0, 7, 7, 0}), Row(a, 1));
    const image_& b = *movie.frames[1];
    EXPECT_EQ((std::vector<uint8_t> {0, 0, 0, 0}), Row(b, 2));  // frame 1 was disposed
    // Screen position (3, 3) is the bottom right corner, hence row 0, column 3. The other three
    // pixels fall outside the canvas.
    EXPECT_EQ((std::vector<uint8_t> {0, 0, 0, 3}), Row(b, 0));
}

TEST_F(GifReader, MovieEndsCleanlyInsideAnExtension)
{
    Bytes gif = Gif(2, 2, GrayPalette(), {Frame(2, 2, {1, 2, 3, 4})}, 0, false);
    // The block announces five bytes and only three follow.
    gif += "\x21\xFE\x05hel";  // a comment cut short
    GImageMovie movie;
    // The frame finished before the cut is kept and the read succeeds, whereas the still reader
    // fails on a file without its trailer.
    EXPECT_EQ(2, movie.ReadGif(dir.Write("e.gif", gif).c_str()));
    EXPECT_EQ(1, movie.frames.getLength());
    GImageMovie none;
    // A movie without pictures, a screen of zero width and a missing file each give their own
    // status.
    EXPECT_EQ(kImageReadError,
              none.ReadGif(dir.Write("f.gif", Gif(2, 2, GrayPalette(), {})).c_str()));
    EXPECT_EQ(
        kImageBadData,
        none.ReadGif(dir.Write("g.gif", Gif(0, 2, GrayPalette(), {Frame(1, 1, {0})})).c_str()));
    EXPECT_EQ(kImageCannotOpen, none.ReadGif((dir.Path() + "/none.gif").c_str()));
}

TEST_F(GifReader, MovieFramesScaledToPowersOfTwo)
{
    GImageMovie movie;
    // Set before the read because ReadGif delivers the frames already scaled: 3 x 5 rounds up to 4
    // x 8.
    movie.powerOfTwo = true;
    std::vector<GifFrame> frames(2, Frame(3, 5, std::vector<uint8_t>(15, 2)));
    ASSERT_EQ(2, movie.ReadGif(dir.Write("s.gif", Gif(3, 5, GrayPalette(), frames)).c_str()));
    EXPECT_EQ(4, movie.width);
    EXPECT_EQ(8, movie.height);
    EXPECT_EQ(4, movie.frames[1]->width);
    EXPECT_EQ(8, movie.frames[1]->height);
    // Pixel 31 is the last of 4 x 8 = 32, so the scaled frame must be filled to its end.
    EXPECT_EQ(2, movie.frames[1]->pixels[31]);
}

TEST_F(GifReader, EmptyMiddleFrameShowsTheCanvasAndTheMovieGoesOn)
{
    GifFrame first = Frame(2, 2, {1, 1, 1, 1});
    GifFrame empty = Frame(0, 2, {});
    GifFrame third = Frame(2, 2, {3, 3, 3, 3});
    for (GifFrame* f : {&first, &empty, &third}) {
        // With 0.1 s each, the times 0.05, 0.15 and 0.25 fall in the first, empty and third frame.
        // Disposal 1 leaves the first picture on the canvas for the empty frame to show.
        f->delay = 10;
        f->disposal = 1;
    }
    const std::string path = dir.Write("gap.gif", Gif(2, 2, GrayPalette(), {first, empty, third}));
    GImageMovie movie;
    ASSERT_EQ(2, movie.ReadGif(path.c_str()));
    ASSERT_EQ(3, movie.frames.getLength());
    // The empty picture keeps the first one on screen for its delay; then the third shows.
    for (float t : {0.05f, 0.15f})
        EXPECT_EQ((std::vector<uint8_t> {1, 1}), Row(*movie.frames[movie.GetFrameNr(t)], 0)) << t;
    EXPECT_EQ((std::vector<uint8_t> {3, 3}), Row(*movie.frames[movie.GetFrameNr(0.25f)], 1));
    // The empty frame counts with its full delay: three times 0.1 s.
    EXPECT_FLOAT_EQ(0.3f, movie.duration);
}
