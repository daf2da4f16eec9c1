// Pictures built to hurt the readers: headers announcing no pixel, a colour-mapped Targa whose
// pixel size no reader knows, and JPEG files that announce far more pixels than they carry.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "ImageFixtures.h"
#include "ImageRecordHolder.h"
#include "media/image/DDSImage.h"
#include "media/image/GImage.h"
#include "media/image/GImageDecodeBudget.h"
#include "media/image/ImageReaders.h"
#include "media/image/TargaReader.h"

using namespace fixtures;

namespace {

size_t Lines(const std::string& text)
{
    return size_t(std::count(text.begin(), text.end(), '\n'));
}

// A gray gradient, so that the encoder has something to code.
std::vector<uint8_t> Gradient(int width, int height, int components)
{
    std::vector<uint8_t> p;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < components; ++c)
                p.push_back(uint8_t((x * 7 + y * 3 + c * 50) & 0xFF));
    return p;
}

// A progressive, subsampled 16x16 JPEG whose header claims side x side pixels.
Bytes JpegBomb(int side)
{
    return JpegDeclaring(Jpeg(16, 16, 3, Gradient(16, 16, 3), 90, true, true), side, side);
}

// Restores the decode budget a test replaced.
class BudgetLimit {
public:
    explicit BudgetLimit(int64_t bytes) : saved(GImageDecodeBudget::Limit())
    {
        GImageDecodeBudget::SetLimit(bytes);
        GImageDecodeBudget::ResetPeak();
    }
    ~BudgetLimit() { GImageDecodeBudget::SetLimit(saved); }
    BudgetLimit(const BudgetLimit&) = delete;
    BudgetLimit& operator=(const BudgetLimit&) = delete;

private:
    int64_t saved;
};

}  // namespace

class HostilePictures : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(HostilePictures, EveryReaderRefusesAnEmptyPictureWithOneMessage)
{
    TargaSpec noPixels;  // the 18-byte header alone: 0 x 0
    TargaSpec noRows;
    noRows.width = 5;
    TargaSpec noColumns;
    noColumns.height = 5;
    GifFrame empty;  // an image block of 0 x 0 on a screen of 4 x 4
    const struct Case {
        const char* name;
        GFileFormat format;
        Bytes bytes;
    } cases[] = {
        {"empty.tga", kFormatTarga, Targa(noPixels)},
        {"rows.tga", kFormatTarga, Targa(noRows)},
        {"columns.tga", kFormatTarga, Targa(noColumns)},
        {"empty.gif", kFormatGif, Gif(4, 4, {0, 0, 0, 255, 255, 255}, {empty})},
        {"empty.ppm", kFormatPpm, Bytes("P6\n0 2\n255\n")},
    };
    ASSERT_EQ(18u, cases[0].bytes.size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.Write(c.name, c.bytes);
        Record r;
        testing::internal::CaptureStderr();
        EXPECT_LT(ReadImage(c.format, path.c_str(), nullptr, &r, false), 0);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(nullptr, r.pixels);
        EXPECT_EQ(1u, Lines(said)) << said;
        EXPECT_NE(std::string::npos, said.find("empty picture")) << said;
    }

    // The same for a DDS header of no width, which the texture upload reads directly.
    DdsSpec dds;
    dds.height = 4;
    dds.pfFlags = 0x20000, dds.fourCC = nullptr, dds.bits = 8;
    nv_dds::CDDSImage image;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(image.load(dir.Write("empty.dds", Dds(dds)).c_str(), true));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(1u, Lines(said)) << said;
    EXPECT_NE(std::string::npos, said.find("empty picture (0x4)")) << said;
}

TEST_F(HostilePictures, MappedTargaOfUnknownPixelSizeIsRefusedAtItsHeaderOnce)
{
    // 24 bytes announcing 4000 x 4000 colour-mapped pixels of 24 bits: no index size.
    TargaSpec s;
    s.imageType = 1;
    s.width = s.height = 4000;
    s.pixelBits = 24;
    s.mapType = 1, s.mapLength = 2, s.mapBits = 24;
    s.colorMap = Bytes(6, '\x7f');
    const Bytes file = Targa(s);
    ASSERT_EQ(24u, file.size());
    Record r;
    testing::internal::CaptureStderr();
    EXPECT_EQ(kImageFailed, targa_read(&r, dir.Write("flood.tga", file).c_str()));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ("unknown pixel size - 24\n", said);
    EXPECT_EQ(nullptr, r.pixels);

    // Index sizes the reader knows still read.
    s.width = s.height = 1;
    s.pixelBits = 8;
    s.pixels = Bytes(1, '\x01');
    Record ok;
    EXPECT_EQ(kImageOk, targa_read(&ok, dir.Write("ok.tga", Targa(s)).c_str()));
}

TEST_F(HostilePictures, AJpegBeyondTheTextureLimitDecodesSmallerWithinTheBudget)
{
    const Bytes bomb = JpegBomb(9000);
    ASSERT_LT(bomb.size(), 2000u);
    const std::string path = dir.Write("bomb.jpg", bomb);
    GImageDecodeBudget::ResetPeak();
    GImageReadOptions options;  // a device of 1024 x 1024 textures
    Record r;
    int sourceWidth = 0, sourceHeight = 0;
    testing::internal::CaptureStderr();
    const int status =
        ReadImage(kFormatJpeg, path.c_str(), &options, &r, sourceWidth, sourceHeight);
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_GE(status, 0) << said;
    // Decoded at 1/8 (1125 x 1125): the smallest reduction that still covers the limit.
    EXPECT_EQ(1125, sourceWidth);
    EXPECT_EQ(1125, sourceHeight);
    EXPECT_EQ(1024, r.width);
    EXPECT_EQ(1024, r.height);
    // Said once (libjpeg adds its own warning about the data that is not there).
    const std::string scaled = "9000x9000 JPEG decoded at 1125x1125 for a 1024x1024 texture";
    EXPECT_NE(std::string::npos, said.find(scaled)) << said;
    EXPECT_EQ(said.find(scaled), said.rfind(scaled)) << said;
    // The decoder's whole-picture coefficients (the cost no output scale avoids) were counted
    // and given back.
    EXPECT_GT(GImageDecodeBudget::Peak(), int64_t(200) << 20);
    EXPECT_LE(GImageDecodeBudget::Peak(), kImageDecodeBudget);
    EXPECT_EQ(0, GImageDecodeBudget::InFlight());

    // A picture within the limit is decoded whole and silently.
    const std::string small = dir.Write("small.jpg", Jpeg(40, 24, 3, Gradient(40, 24, 3)));
    Record s;
    testing::internal::CaptureStderr();
    EXPECT_EQ(1, ReadImage(kFormatJpeg, small.c_str(), nullptr, &s, false));
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
    EXPECT_EQ(40, s.width);
}

TEST_F(HostilePictures, AJpegLargerThanTheWholeBudgetIsRefusedBeforeAllocating)
{
    BudgetLimit limit(int64_t(64) << 20);
    const std::string path = dir.Write("bomb.jpg", JpegBomb(9000));
    GImageReadOptions options;
    for (bool stream : {false, true}) {
        SCOPED_TRACE(stream ? "stream" : "file");
        testing::internal::CaptureStderr();
        int status;
        if (stream) {
            GImage picture;
            picture.options = &options;
            MemoryStream bytes(JpegBomb(9000));
            status = picture.ReadJpeg(&bytes);
            EXPECT_EQ(nullptr, picture.image.pixels);
            EXPECT_EQ(1u, bytes.refs);
        } else {
            Record r;
            int w = 0, h = 0;
            status = ReadImage(kFormatJpeg, path.c_str(), &options, &r, w, h);
            EXPECT_EQ(nullptr, r.pixels);
        }
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(kImageNoMemory, status);
        EXPECT_NE(std::string::npos, said.find("more than the 64 MB that pictures being decoded"))
            << said;
        EXPECT_EQ(0, GImageDecodeBudget::Peak());
    }
}

TEST_F(HostilePictures, ConcurrentDecodesWaitForEachOtherWithinTheBudget)
{
    // Room for one 256 x 256 progressive decode and a half: the others wait their turn.
    const std::string path =
        dir.Write("p.jpg", Jpeg(256, 256, 3, Gradient(256, 256, 3), 90, true, true));
    const int64_t one = 256 * 256 * 3 + 256 * 256 * 2 * 2 + (int64_t(1) << 20);
    BudgetLimit limit(one + one / 2);
    std::atomic<int> decoded {0};
    std::vector<std::thread> workers;
    for (int i = 0; i < 8; ++i)
        workers.emplace_back([&] {
            Record r;
            if (ReadImage(kFormatJpeg, path.c_str(), nullptr, &r, false) == 1 && r.width == 256)
                ++decoded;
        });
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(8, decoded.load());
    EXPECT_GT(GImageDecodeBudget::Peak(), 0);
    EXPECT_LE(GImageDecodeBudget::Peak(), GImageDecodeBudget::Limit());
    EXPECT_EQ(0, GImageDecodeBudget::InFlight());
}
