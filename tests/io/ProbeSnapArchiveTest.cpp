// A zipped world finds its own members: orvane-probe snap draws the Inline and the texture that a
// world in a zip archive names by relative names, whether the archive is the world itself or an
// Inline of another world.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "io/ReadImageFile.h"
#include "media/ImageFixtures.h"
#include "scenegraph/SnSFImage.h"
#include "support/CommandOutput.h"
#include "support/ProcessTempDir.h"
#include "support/ZipWrite.h"

#ifdef ORVANE_PROBE

namespace archive_snap {

constexpr int kWidth = 160, kHeight = 120;

int Snap(const std::string& world, const std::string& out, const std::string& more,
         const std::string& cacheHome, std::string& output)
{
    return RunCommand("XDG_CACHE_HOME=" + cacheHome + " " + ORVANE_PROBE + " snap " + world +
                          " -o " + out + " --size " + std::to_string(kWidth) + "x" +
                          std::to_string(kHeight) + " " + more + " 2>&1",
                      output);
}

// A 2D placement of a Transform about z: p' = translation + center + R(angle) * s * (p - center).
struct Placement {
    double tx, ty, angle, scale, cx = 0, cy = 0;
    void Apply(double& x, double& y) const
    {
        const double dx = (x - cx) * scale, dy = (y - cy) * scale;
        x = tx + cx + dx * std::cos(angle) - dy * std::sin(angle);
        y = ty + cy + dx * std::sin(angle) + dy * std::cos(angle);
    }
};

// Seen from the Viewpoint at (20, 10, 16) looking down -z with the default field of view.
std::pair<int, int> PixelOf(double x, double y)
{
    const double perUnit = (kHeight / 2.0) / (16.0 * std::tan(0.785398 / 2));
    return {int(std::lround(kWidth / 2.0 + (x - 20) * perUnit)),
            int(std::lround(kHeight / 2.0 - (y - 10) * perUnit))};
}

// 'r', 'g', 'b' or 'y' for a clear colour at the pixel, 'k' for black, else '?'.
char ColourAt(const SnSFImage& picture, std::pair<int, int> at)
{
    const Image& i = picture.getValue();
    if (!i.pixels || i.components < 3 || at.first < 0 || at.second < 0 || at.first >= i.width ||
        at.second >= i.height)
        return '?';
    // The picture's rows come bottom first.
    const size_t row = size_t(i.height - 1 - at.second);
    const unsigned char* p = i.pixels + (row * i.width + at.first) * i.components;
    const auto high = [](unsigned char c) { return c > 150; };
    const auto low = [](unsigned char c) { return c < 60; };
    if (high(p[0]) && high(p[1]) && low(p[2]))
        return 'y';
    if (high(p[0]) && low(p[1]) && low(p[2]))
        return 'r';
    if (high(p[1]) && low(p[0]) && low(p[2]))
        return 'g';
    if (high(p[2]) && low(p[0]) && low(p[1]))
        return 'b';
    if (low(p[0]) && low(p[1]) && low(p[2]))
        return 'k';
    return '?';
}

std::string Emissive(const char* rgb)
{
    return std::string("appearance Appearance { material Material { diffuseColor 0 0 0 "
                       "emissiveColor ") +
        rgb + " } }";
}

}  // namespace archive_snap

TEST(ProbeSnapArchive, AZippedWorldDrawsItsOwnInlineAndTextureAlsoAsAnInline)
{
    using namespace archive_snap;
    const std::string folder = ProcessTempDir() + "probe-snap-archive/";
    std::remove((folder + "members.zip").c_str());
    ASSERT_EQ(0, system(("mkdir -p " + folder + "cache").c_str()));

    // The world in the archive: a transformed group holding an Inline of a member (red), a box
    // textured by a member (green) and a bare Shape after them (blue), all named relatively; the
    // world lies one folder down, where its members are.
    const Placement inner {21, 10.5, 0.2, 1.4};
    const std::string world = "#VRML V2.0 utf8\n"
                              "Viewpoint { position 20 10 16 }\n"
                              "Transform { translation 21 10.5 0 rotation 0 0 1 0.2 "
                              "scale 1.4 1.4 1.4 children [\n"
                              "  Transform { translation -2.5 0 0 children Inline { url "
                              "\"parts/red.wrl\" } }\n"
                              "  Transform { translation 2.5 0 0 children Shape { appearance "
                              "Appearance { texture ImageTexture { url \"green.png\" } }\n"
                              "    geometry Box { size 2 2 2 } } }\n"
                              "  Shape { " +
        Emissive("0 0 1") + " geometry Box { size 1 1 1 } }\n] }\n";
    const std::string red =
        "#VRML V2.0 utf8\nShape { " + Emissive("1 0 0") + " geometry Box { size 2 2 2 } }\n";
    const std::string green = fixtures::PlainPng(8, 8, 0, 255, 0);
    WriteZip(folder + "members.zip",
             {{"inner/main.wrl", world}, {"inner/parts/red.wrl", red}, {"inner/green.png", green}});

    // The same archive as an Inline of a world whose transformed group has a bare Shape (yellow)
    // after it.
    const Placement outer {0.5, 0.25, 0.04, 0.95, 20, 10};
    std::ofstream(folder + "outer.wrl")
        << "#VRML V2.0 utf8\n"
           "Viewpoint { position 20 10 16 }\n"
           "Transform { translation 0.5 0.25 0 rotation 0 0 1 0.04 center 20 10 0 "
           "scale 0.95 0.95 0.95 children [\n"
           "  Inline { url \"members.zip\" }\n"
           "  Shape { "
        << Emissive("1 1 0")
        << " geometry IndexedFaceSet { coord Coordinate { point [ 19 5 0, 21 5 0, 21 6 0, 19 6 "
           "0 ] } coordIndex [ 0 1 2 3 -1 ] } }\n] }\n";

    struct Case {
        const char* world;
        bool asInline;
    } cases[] = {{"members.zip", false}, {"outer.wrl", true}};
    for (const Case& c : cases) {
        for (const char* time : {"", "--time 2"}) {
            SCOPED_TRACE(std::string(c.world) + " " + time);
            const std::string out = folder + "snap.png";
            std::remove(out.c_str());
            std::string output;
            ASSERT_EQ(0, Snap(folder + c.world, out, time, folder + "cache", output)) << output;
            EXPECT_NE(std::string::npos, output.find(" errors=0")) << output;
            EXPECT_EQ(std::string::npos, output.find("rror:")) << output;
            EXPECT_EQ(std::string::npos, output.find("Error")) << output;
            SnSFImage picture;
            ASSERT_GE(ReadImageFile(out.c_str(), GFileFormat(0), "", "", nullptr, "test", picture),
                      0);
            const auto at = [&](double x, double y) {
                inner.Apply(x, y);
                if (c.asInline)
                    outer.Apply(x, y);
                return ColourAt(picture, PixelOf(x, y));
            };
            EXPECT_EQ('r', at(-2.5, 0)) << "the Inline of a member";
            EXPECT_EQ('g', at(2.5, 0)) << "the texture of a member";
            EXPECT_EQ('b', at(0, 0)) << "the bare Shape after them";
            EXPECT_EQ('k', at(0, 2)) << "nothing between them";
            if (c.asInline) {
                double x = 20, y = 5.5;
                outer.Apply(x, y);
                EXPECT_EQ('y', ColourAt(picture, PixelOf(x, y)))
                    << "the bare Shape after the Inline";
            }
        }
    }
}

#endif
