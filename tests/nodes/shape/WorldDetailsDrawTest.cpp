// Details of a world drawn by a player on a 64×64 offscreen device: texture names with URL
// escapes, rotations about a zero axis, and line and point colours from a ColorRGBA node. Each
// world puts its shapes off the origin under a moved, turned and scaled parent, a bare Shape
// after them, and is checked in a later, culled frame too.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "media/ImageFixtures.h"
#include "render/GglRenderState.h"
#include "support/OffscreenPlayer.h"
#include "support/WarningLog.h"

namespace {

class WorldDetailsDraw : public OffscreenPlayerTest {
protected:
    void Write(const std::string& name, const std::string& bytes)
    {
        std::filesystem::create_directories(std::filesystem::path(dir + "/" + name).parent_path());
        FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
        ASSERT_NE(nullptr, f);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    // Pixels of each pure colour: red, green, blue, yellow, white.
    std::vector<int> Colours()
    {
        std::vector<int> n(5, 0);
        for (const Rgba& p : FramePixels()) {
            const bool r = p[0] > 150, g = p[1] > 150, b = p[2] > 150;
            const bool r0 = p[0] < 60, g0 = p[1] < 60, b0 = p[2] < 60;
            n[0] += r && g0 && b0;
            n[1] += r0 && g && b0;
            n[2] += r0 && g0 && b;
            n[3] += r && g && b0;
            n[4] += r && g && b;
        }
        return n;
    }
    // The colour counts of the world, first frame and a later one.
    std::vector<int> Shown(const std::string& text)
    {
        Show(text.c_str());
        // Frames until no load runs or waits (the image decoders get the time between).
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (player->pendingLoadsLastFrame > 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
            player->OnIdle();
            DrawAsWindow();
        }
        const std::vector<int> first = Colours();
        DrawAsWindow();
        DrawAsWindow();
        EXPECT_EQ(Colours(), first) << "the later frame differs";
        return first;
    }

    MessageLog log;
};

// The parent of every tested shape, and the bare Shape after it.
std::string World(const std::string& viewpoint, const std::string& shapes)
{
    return "#VRML V2.0 utf8\n" + viewpoint +
        "\nTransform { translation 0.3 -0.2 0 rotation 0 0 1 0.2 scale 1.1 0.9 1 children [\n" +
        shapes +
        "\n] }\nTransform { translation 0 -2.3 0 children Shape { geometry Box { size "
        "0.3 0.3 0.3 } } }\n";
}

const char* kView = "Viewpoint { position 0 0 8 }";

std::string TexturedBox(float x, const std::string& url)
{
    return "Transform { translation " + std::to_string(x) +
        " 0.5 0 children Shape { appearance Appearance { texture ImageTexture { url \"" + url +
        "\" } } geometry Box { size 1.2 1.2 1.2 } } }\n";
}

}  // namespace

TEST_F(WorldDetailsDraw, TextureNamesWithEscapesOpenTheFilesTheyName)
{
    Write("my tex.png", fixtures::PlainPng(4, 4, 255, 0, 0));
    Write("my%20tex.png", fixtures::PlainPng(4, 4, 0, 0, 255));  // not the file named
    Write("100%.png", fixtures::PlainPng(4, 4, 0, 255, 0));
    Write("my dir/a.png", fixtures::PlainPng(4, 4, 255, 255, 0));
    const std::vector<int> n =
        Shown(World(kView,
                    TexturedBox(-2, "my%20tex.png") + TexturedBox(0, "100%.png") +
                        TexturedBox(2, "my%20dir/a.png")));
    EXPECT_GT(n[0], 60);  // red: "my tex.png"
    EXPECT_GT(n[1], 60);  // green: "100%.png"
    EXPECT_EQ(n[2], 0);   // never "my%20tex.png" itself
    EXPECT_GT(n[3], 60);  // yellow: "my dir/a.png"
    EXPECT_GT(n[4], 0);   // the bare Shape
    EXPECT_TRUE(log.warnings.empty()) << log.all();

    // A name that opens nothing is reported by its decoded name.
    Shown(World(kView, TexturedBox(0, "no%20such.png")));
    EXPECT_EQ(log.count("File Error '" + dir + "/no such.png'"), 1) << log.all();
}

TEST_F(WorldDetailsDraw, AZeroAxisRotationTurnsNothing)
{
    const std::string box = "Shape { appearance Appearance { material Material { diffuseColor 1 "
                            "0 0 } } geometry Box { size 1.5 1.5 1.5 } }";
    struct Case {
        const char* name;
        std::string viewpoint, turned, plain;
    } cases[] = {
        {"Transform", kView, "Transform { rotation 0 0 0 0.785 children " + box + " }",
         "Transform { children " + box + " }"},
        {"Transform, past a quarter turn", kView,
         "Transform { rotation 0 0 0 2.5 scaleOrientation 0 0 0 1 scale 1 1.2 1 children " + box +
             " }",
         "Transform { scale 1 1.2 1 children " + box + " }"},
        {"Viewpoint", "Viewpoint { position 0 0 8 orientation 0 0 0 2.5 }",
         "Transform { children " + box + " }", "Transform { children " + box + " }"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int> plain = Shown(World(kView, c.plain));
        ASSERT_GT(plain[0], 200);
        EXPECT_EQ(Shown(World(c.viewpoint, c.turned)), plain);
    }

    // A texture turned about a zero axis: the picture of the untransformed texture.
    fixtures::PngSpec quarters;
    quarters.width = quarters.height = 2;
    quarters.colorType = 2;
    quarters.rows = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0};
    Write("quarters.png", fixtures::Png(quarters));
    auto textured = [](const std::string& transform) {
        return "Shape { appearance Appearance { texture ImageTexture { url \"quarters.png\" "
               "repeatS FALSE repeatT FALSE } " +
            transform + " } geometry Box { size 2 2 2 } }";
    };
    const std::vector<int> plain = Shown(World(kView, textured("")));
    ASSERT_GT(plain[0], 40);
    ASSERT_GT(plain[2], 40);
    EXPECT_EQ(Shown(World(kView,
                          textured("textureTransform TextureTransform3D { rotation 0 0 0 "
                                   "0.785 }"))),
              plain);
    EXPECT_TRUE(log.warnings.empty()) << log.all();
}

TEST_F(WorldDetailsDraw, ColorRGBAGivesLinesAndPointsTheirColours)
{
    // Thick enough to count: lines of two segments and points, all in the ColorRGBA's red
    // (its alpha dropped: drawn opaque), beside the same in a Color's green.
    const std::string points = "coord Coordinate { point [ -1 -0.5 0, 0 0.5 0, 1 -0.5 0 ] }";
    auto sets = [&](const std::string& colour) {
        return "Shape { appearance Appearance { lineProperties LineProperties { "
               "linewidthScaleFactor "
               "3 } } geometry IndexedLineSet { " +
            points + " coordIndex [ 0 1 2 ] color " + colour + " } }\n" +
            "Transform { translation 0 1.2 0 children Shape { appearance Appearance { "
            "lineProperties LineProperties { linewidthScaleFactor 3 } } geometry LineSet { " +
            points + " vertexCount 3 color " + colour + " } } }\n" +
            "Transform { translation 0 -1.2 0 children Shape { geometry PointSet { " + points +
            " color " + colour + " } } }\n";
    };
    const std::string rgba = "ColorRGBA { color [ 1 0 0 0.2, 1 0 0 0.2, 1 0 0 0.2 ] }";
    const std::string rgb = "Color { color [ 0 1 0, 0 1 0, 0 1 0 ] }";
    const int bareWhite = Shown(World(kView, ""))[4];
    const std::vector<int> n =
        Shown(World(kView,
                    "Transform { translation -1.5 0 0 children [ " + sets(rgba) +
                        " ] } Transform { translation 1.5 0 0 children [ " + sets(rgb) + " ] }"));
    EXPECT_GT(n[1], 20);             // the Color's green
    EXPECT_GT(n[0], n[1] * 8 / 10);  // as many in the ColorRGBA's red
    EXPECT_EQ(n[4], bareWhite);      // none drawn white: only the bare Shape is
    EXPECT_TRUE(log.warnings.empty()) << log.all();
}
