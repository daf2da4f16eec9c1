// orvane-probe snap on particle worlds: the ticks of --time are drawn, so particles move as
// their speed says between two times, and a world's picture repeats run after run.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "io/ReadImageFile.h"
#include "scenegraph/SnSFImage.h"
#include "support/ProcessTempDir.h"

#ifdef ORVANE_PROBE

namespace {

int snap(const std::string& args)
{
    const std::string command = std::string(ORVANE_PROBE) + " snap " + args + " >/dev/null 2>&1";
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// The pixels of a PNG as RGB bytes, with its size; empty when it does not read.
std::vector<unsigned char> pixels(const std::string& path, int& width, int& height)
{
    SnSFImage image;
    width = height = 0;
    if (ReadImageFile(path.c_str(), GFileFormat(0), "", "", nullptr, "test", image) < 0)
        return {};
    const Image& i = image.getValue();
    if (!i.pixels || i.components < 3)
        return {};
    width = i.width;
    height = i.height;
    std::vector<unsigned char> rgb;
    for (int k = 0; k < i.width * i.height; ++k)
        rgb.insert(rgb.end(), i.pixels + k * i.components, i.pixels + k * i.components + 3);
    return rgb;
}

// How many rows hold a lit pixel.
int litRows(const std::string& path)
{
    int width = 0, height = 0;
    const std::vector<unsigned char> rgb = pixels(path, width, height);
    int rows = 0;
    for (int y = 0; y < height; ++y) {
        bool lit = false;
        for (int x = 0; x < width && !lit; ++x)
            lit = rgb[size_t(3 * (y * width + x))] > 60;
        rows += lit;
    }
    return rows;
}

}  // namespace

TEST(ProbeSnapParticles, ParticlesRiseBetweenTwoTimesAndRepeatRunAfterRun)
{
    const std::string world = ProcessTempDir() + "probe-particles.wrl";
    std::ofstream(world)
        << "#VRML V2.0 utf8\n"
           "Viewpoint { position 0 2 10 }\n"
           "Shape { appearance Appearance { material Material { emissiveColor 1 1 1 } }\n"
           "  geometry Particles { emitterPosition 0 0 0 emitterSpread 0 emitVelocity 1 1 1\n"
           "    emitVelocityVariation 0 gravity 0 0 0 creationRate 30 maxLifeTime 20\n"
           "    fadeRate 0 lodRange 0 } }\n";
    const std::string early = ProcessTempDir() + "probe-particles-1.png";
    const std::string late = ProcessTempDir() + "probe-particles-3.png";
    ASSERT_EQ(0, snap(world + " -o " + early + " --size 64x64 --time 1"));
    ASSERT_EQ(0, snap(world + " -o " + late + " --size 64x64 --time 3"));
    // One unit per second over 7.7 rows per unit: a column of about 8 rows, then about 23.
    const int rowsEarly = litRows(early), rowsLate = litRows(late);
    EXPECT_GE(rowsEarly, 6);
    EXPECT_LE(rowsEarly, 12);
    EXPECT_GE(rowsLate, 20);
    EXPECT_LE(rowsLate, 28);

    // The default spray, random in direction and speed, repeats from the same seeds.
    const std::string spray = ProcessTempDir() + "probe-particles-spray.wrl";
    std::ofstream(spray) << "#VRML V2.0 utf8\nViewpoint { position 0 3 14 }\n"
                            "Shape { appearance Appearance { material Material { emissiveColor "
                            "1 1 1 } } geometry Particles { } }\n";
    const std::string first = ProcessTempDir() + "probe-particles-a.png";
    const std::string second = ProcessTempDir() + "probe-particles-b.png";
    ASSERT_EQ(0, snap(spray + " -o " + first + " --size 64x64 --time 2"));
    ASSERT_EQ(0, snap(spray + " -o " + second + " --size 64x64 --time 2"));
    int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    const std::vector<unsigned char> a = pixels(first, w1, h1), b = pixels(second, w2, h2);
    ASSERT_FALSE(a.empty());
    EXPECT_GT(litRows(first), 10);
    EXPECT_TRUE(a == b);
    for (const std::string& f : {early, late, first, second})
        std::remove(f.c_str());
}

#endif
