// The picture decode of an image file on the loader: with the "stream" load flag JPEG and PNG
// are decoded from the file's stream, BMP, Targa and PPM are left to the drawing thread, other
// formats go through a temporary file; without it the local file is read.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/ImageFixtures.h"
#include "nodes/texture/GImageFile.h"
#include "resources/GFileFormat.h"

namespace {

constexpr int kStreamLoadFlag = 0x80;

// An image file whose local copy is present and checked, as the load step leaves it.
Ref<GImageFile> LocalImageFile(const std::string& path, bool stream)
{
    Ref<GImageFile> file(new GImageFile);
    file->SetLocalFile(path.c_str(), kLocalNamed, false);
    file->localVerified = true;
    file->SetState(kFileLocal);
    if (stream)
        file->flags |= kStreamLoadFlag;
    return file;
}

std::vector<uint8_t> RedPixels(int count)
{
    std::vector<uint8_t> rgb;
    for (int i = 0; i < count; ++i)
        rgb.insert(rgb.end(), {255, 0, 0});
    return rgb;
}

}  // namespace

TEST(GImageFile, StreamedDecodeByFormat)
{
    fixtures::TempDir dir;
    fixtures::PngSpec png;
    png.width = png.height = 2;
    png.colorType = 2;
    png.rows = RedPixels(4);
    fixtures::TargaSpec targa;
    targa.width = targa.height = 2;
    for (int i = 0; i < 4; ++i)
        targa.pixels += std::string("\0\0\xff", 3);  // blue, green, red
    fixtures::GifFrame frame;
    frame.width = frame.height = 2;
    frame.indices = {0, 0, 0, 0};
    fixtures::DdsSpec dds;
    dds.width = dds.height = 4;
    dds.data.assign(8, 0);
    const struct {
        const char* name;
        fixtures::Bytes bytes;
        bool decoded;  // pixels after the loader's decode
        bool viaTemp;  // read back from a temporary file
    } cases[] = {
        {"red.png", fixtures::Png(png), true, false},
        {"red.jpg", fixtures::Jpeg(2, 2, 3, RedPixels(4)), true, false},
        {"red.gif", fixtures::Gif(2, 2, {255, 0, 0, 0, 0, 0}, {frame}), true, true},
        {"red.tga", fixtures::Targa(targa), false, false},
        {"red.ppm", fixtures::Ppm(2, 2, RedPixels(4)), false, false},
        {"red.dds", fixtures::Dds(dds), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.Write(c.name, c.bytes);
        Ref<GImageFile> file = LocalImageFile(path, true);
        EXPECT_TRUE(file->ProcessImage(nullptr));
        EXPECT_TRUE(file->pictureProcessed);
        EXPECT_EQ(c.decoded, file->picture.image.pixels != nullptr);
        if (c.decoded) {
            EXPECT_GE(file->decodeResult, 0);
            EXPECT_EQ(2, file->picture.image.width);
            EXPECT_EQ(2, file->picture.image.height);
        } else {
            EXPECT_EQ(1, file->decodeResult);
        }
        EXPECT_EQ(c.viaTemp, std::string(file->localFile.c_str()) != path)
            << file->localFile.c_str();
    }
}

// Without the flag every format up to PNG is read from the local file itself.
TEST(GImageFile, UnstreamedDecodeReadsTheLocalFile)
{
    fixtures::TempDir dir;
    fixtures::GifFrame frame;
    frame.width = frame.height = 2;
    frame.indices = {0, 0, 0, 0};
    for (const auto& [name, bytes] :
         {std::pair<const char*, fixtures::Bytes>(
              "red.gif", fixtures::Gif(2, 2, {255, 0, 0, 0, 0, 0}, {frame})),
          {"red.ppm", fixtures::Ppm(2, 2, RedPixels(4))}}) {
        SCOPED_TRACE(name);
        const std::string path = dir.Write(name, bytes);
        Ref<GImageFile> file = LocalImageFile(path, false);
        EXPECT_TRUE(file->ProcessImage(nullptr));
        EXPECT_NE(nullptr, file->picture.image.pixels);
        EXPECT_EQ(path, file->localFile.c_str());
    }
}

// A picture that does not decode from its stream fails the file, so that the texture tries its
// next URL.
TEST(GImageFile, AStreamedDecodeErrorFailsTheFile)
{
    fixtures::TempDir dir;
    const std::string path = dir.Write("broken.png", "\x89PNG\r\n\x1a\n not a picture");
    Ref<GImageFile> file = LocalImageFile(path, true);
    file->ProcessEx();
    EXPECT_TRUE(file->pictureProcessed);
    EXPECT_LT(file->decodeResult, 0);
    EXPECT_EQ(nullptr, file->picture.image.pixels);
    EXPECT_EQ(kFileUnusable, file->state);
}
