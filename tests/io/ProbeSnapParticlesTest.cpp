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

// The RGB of the pixel at x, y counted from the lower left (the image's rows run upwards).
std::string colourAt(const std::string& path, int x, int y)
{
    int width = 0, height = 0;
    const std::vector<unsigned char> rgb = pixels(path, width, height);
    if (x >= width || y >= height)
        return "none";
    const unsigned char* p = &rgb[size_t(3 * (y * width + x))];
    return std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]);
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

// A post-processing filter draws its input through its shader into its output texture, which a
// shape after it shows; a solid shape drawn before leaves culling on, which must not drop the
// pass's quad. Snapped at the first frame and at a later one.
TEST(ProbeSnapParticles, AFilterPassFillsItsOutputTextureInTheProgram)
{
    const std::string world = ProcessTempDir() + "probe-filter.wrl";
    std::ofstream(world)
        << "#VRML V2.0 utf8\nNavigationInfo { headlight FALSE }\n"
           "Transform { translation 0.8 0.6 0 rotation 0 0 1 0.4 scale 1.2 1.2 1.2 children [\n"
           "  Transform { translation -2 0 0 children Shape { appearance Appearance { material "
           "Material { emissiveColor 0.5 0.5 0.5 } } geometry Box { } } }\n"
           "  PostProcessing { inputTexture PixelTexture { image 1 1 3 0xFF0000 }\n"
           "    shaders ComposedShader { language \"GLSL\" parts [\n"
           "      ShaderPart { type \"VERTEX\" url \"glsl:void main() { gl_Position = "
           "ftransform(); gl_TexCoord[0] = gl_MultiTexCoord0; }\" }\n"
           "      ShaderPart { type \"FRAGMENT\" url \"glsl:uniform sampler2D tex; void main() { "
           "vec4 c = texture2D(tex, gl_TexCoord[0].st); gl_FragColor = vec4(c.b, c.g, c.r, 1.0); "
           "}\" } ]\n"
           "      field SFInt32 tex 0 }\n"
           "    outputTexture DEF OUT CompositeTexture3D { pixelWidth 32 pixelHeight 32 } }\n"
           "  Shape { appearance Appearance { material Material { emissiveColor 1 1 1 } texture "
           "USE OUT } geometry Box { } }\n"
           "] }\n";
    for (const char* time : {"0", "0.5"}) {
        SCOPED_TRACE(time);
        const std::string picture = ProcessTempDir() + "probe-filter.png";
        ASSERT_EQ(0, snap(world + " -o " + picture + " --size 64x64 --time " + time));
        // The red input swapped to blue, where the group puts the shape: not the half-red clear.
        EXPECT_EQ("0 0 255", colourAt(picture, 38, 37));
        std::remove(picture.c_str());
    }
}

#endif
