// ReadImageFile: an image file read into an SFImage field.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/GReporter.h"
#include "io/ReadImageFile.h"
#include "scenegraph/SnSFImage.h"

namespace {

namespace fs = std::filesystem;

// Collects what ReadImageFile reports so the tests can search it. Error texts are run together as
// they arrive, while each status text gets a newline after it.
class MessageLog : public GReporter {
public:
    int Error1(const char* text) override
    {
        errors += text;
        return 0;
    }
    int Status1(const char* text) override
    {
        status += text;
        status += '\n';
        return 0;
    }
    std::string errors, status;
};

class ReadImageFileTest : public ::testing::Test {
protected:
    // The folder name joins the run's random seed and the test's name, so two tests of one run
    // never share files, and TearDown can remove the whole folder.
    void SetUp() override
    {
        dir = fs::temp_directory_path() /
            ("orvane-readimage-" +
             std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = (dir / name).string();
        // Binary mode keeps newline bytes in the pixel data untranslated. The temporary stream
        // closes at the end of this statement, so the file is complete before its path is handed
        // back.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    fs::path dir;
    MessageLog log;
};

}  // namespace

TEST_F(ReadImageFileTest, PixelsBottomRowFirstWithoutScaling)
{
    // Three columns, two rows: top row red, bottom row blue.
    const std::string ppm = std::string("P6\n3 2\n255\n") +
        std::string("\xFF\0\0\xFF\0\0\xFF\0\0", 9) + std::string("\0\0\xFF\0\0\xFF\0\0\xFF", 9);
    const std::string path = Write("a.ppm", ppm);
    SnSFImage image;
    EXPECT_EQ(0, ReadImageFile(path.c_str(), 0, "", "", &log, "Image", image));
    // value is a reference into the field, not a copy, so the lock is held for the rest of the
    // test while it is read.
    std::lock_guard<std::recursive_mutex> lock(image.getMutex());
    const Image& value = image.getValue();
    ASSERT_EQ(3, value.width);
    ASSERT_EQ(2, value.height);
    ASSERT_EQ(3, value.components);
    // A row takes 3 columns * 3 components = 9 bytes. Bytes 0 to 8 are therefore the blue bottom
    // row (0, 0, 255 per pixel), and byte 9 is the red component of the top row's first pixel.
    EXPECT_EQ(0, value.pixels[0]);
    EXPECT_EQ(255, value.pixels[2]);  // the first row is the bottom one
    EXPECT_EQ(255, value.pixels[9]);
    EXPECT_NE(std::string::npos, log.status.find("Reading image '" + path + "' ..."));
    EXPECT_NE(std::string::npos, log.status.find("Image File '" + path + "' Status = 0"));
}

TEST_F(ReadImageFileTest, UnknownAndBrokenFiles)
{
    SnSFImage image;
    const std::string bmp = Write("a.bmp", "BM not really");
    EXPECT_EQ(-1, ReadImageFile(bmp.c_str(), 0, "", "", &log, "Image", image));
    EXPECT_NE(std::string::npos,
              log.errors.find("Read Image File : unknown file extension for file '" + bmp + "'"));
    // The header promises 3 * 2 * 3 = 18 bytes of pixels but only 3 follow. The read fails with
    // its own status, and the field still has width 0.
    const std::string broken = Write("b.ppm", "P6\n3 2\n255\nabc");
    EXPECT_EQ(-7, ReadImageFile(broken.c_str(), 0, "", "", &log, "Image", image));
    EXPECT_EQ(0, image.getValue().width);
    // Only the sign is checked for a file that does not exist.
    EXPECT_LT(
        ReadImageFile((dir / "missing.png").string().c_str(), 0, "", "", &log, "Image", image), 0);
}
