// Runs orvane-probe snap: the PNG of the asked size, the OK line with its timings, FAIL for a
// world that does not read, and the exit status of bad requests.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "io/ReadImageFile.h"
#include "media/ImageFixtures.h"
#include "scenegraph/SnSFImage.h"
#include "support/CommandOutput.h"
#include "support/ProcessTempDir.h"
#include "support/ZipWrite.h"

#ifdef ORVANE_PROBE

namespace {

int runSnap(const std::string& args, std::string& output)
{
    return RunCommand(std::string(ORVANE_PROBE) + " snap " + args + " 2>/dev/null", output);
}

// Width and height from a PNG file's header; 0 0 when it is no PNG.
std::pair<unsigned, unsigned> pngSize(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    unsigned char header[24] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    if (!in || header[1] != 'P' || header[2] != 'N' || header[3] != 'G')
        return {0, 0};
    auto be32 = [&header](int at) {
        return unsigned(header[at]) << 24 | unsigned(header[at + 1]) << 16 |
            unsigned(header[at + 2]) << 8 | unsigned(header[at + 3]);
    };
    return {be32(16), be32(20)};
}

// The colour at the centre of a PNG: 'r', 'g', 'b' for a clear primary, else '?'.
char centreColour(const std::string& path)
{
    SnSFImage image;
    if (ReadImageFile(path.c_str(), GFileFormat(0), "", "", nullptr, "test", image) < 0)
        return '?';
    const Image& i = image.getValue();
    if (!i.pixels || i.components < 3)
        return '?';
    const unsigned char* p =
        i.pixels + (size_t(i.height / 2) * i.width + i.width / 2) * i.components;
    const int strong = 100, weak = 60;
    if (p[0] > strong && p[1] < weak && p[2] < weak)
        return 'r';
    if (p[1] > strong && p[0] < weak && p[2] < weak)
        return 'g';
    if (p[2] > strong && p[0] < weak && p[1] < weak)
        return 'b';
    return '?';
}

}  // namespace

// The first viewpoint is the camera, seen from where its parents put it; a fragment naming
// another viewpoint binds that one instead.
TEST(ProbeSnap, TheFirstViewpointUnderItsTransformOrTheNamedOneIsTheCamera)
{
    const std::string world = ProcessTempDir() + "probe-snap-viewpoints.wrl";
    std::ofstream(world)
        << "#VRML V2.0 utf8\n"
           "Transform { translation 20 0 0 children Viewpoint { position 0 0 6 } }\n"
           "Transform { translation -20 0 0 children DEF Blue Viewpoint { position 0 0 6 } }\n"
           "Transform { translation 20 0 0 children Shape { appearance Appearance {\n"
           "  material Material { diffuseColor 1 0 0 } } geometry Box { size 3 3 3 } } }\n"
           "Transform { translation -20 0 0 children Shape { appearance Appearance {\n"
           "  material Material { diffuseColor 0 0 1 } } geometry Box { size 3 3 3 } } }\n"
           "Shape { appearance Appearance { material Material { diffuseColor 0 1 0 } }\n"
           "  geometry Box { size 3 3 3 } }\n";
    const std::string out = ProcessTempDir() + "probe-snap-viewpoints.png";
    std::string output;
    ASSERT_EQ(runSnap(world + " -o " + out + " --size 64x64", output), 0) << output;
    EXPECT_EQ(centreColour(out), 'r');
    ASSERT_EQ(runSnap(world + "#Blue -o " + out + " --size 64x64", output), 0) << output;
    EXPECT_EQ(centreColour(out), 'b');
    std::remove(out.c_str());
}

// FIFOs named by a world (an Inline, a texture, a script) are refused: the loader threads never
// block in them, the rest of the world is drawn and the program ends.
TEST(ProbeSnap, AWorldNamingFifosIsDrawnAndTheProgramEnds)
{
    const std::string folder = ProcessTempDir() + "probe-snap-fifo/";
    mkdir(folder.c_str(), 0700);
    for (const char* name : {"pipe.wrl", "pipe.png", "pipe.js"}) {
        std::remove((folder + name).c_str());
        ASSERT_EQ(mkfifo((folder + name).c_str(), 0600), 0) << name;
    }
    const std::string world = folder + "world.wrl";
    std::ofstream(world)
        << "#VRML V2.0 utf8\n"
           "Inline { url \"pipe.wrl\" }\n"
           "Script { url \"pipe.js\" }\n"
           "Shape { appearance Appearance { material Material { diffuseColor 1 0 0 }\n"
           "  texture ImageTexture { url \"pipe.png\" } } geometry Box { size 3 3 3 } }\n";
    const std::string out = folder + "world.png";
    std::string output;
    ASSERT_EQ(runSnap(world + " -o " + out + " --size 64x64", output), 0) << output;
    EXPECT_EQ(centreColour(out), 'r');
}

TEST(ProbeSnap, WritesAPngOfTheAskedSizeAndPrintsTheTimings)
{
    const std::string world = ProcessTempDir() + "probe-snap.wrl";
    std::ofstream(world) << "#VRML V2.0 utf8\nBackground { skyColor 0 1 0 }\n"
                            "Shape { geometry Box { } }\n";
    const std::string out = ProcessTempDir() + "probe-snap.png";
    std::remove(out.c_str());
    std::string output;
    ASSERT_EQ(runSnap(world + " -o " + out + " --size 40x30 --time 0.5", output), 0) << output;
    EXPECT_TRUE(std::regex_match(
        output, std::regex("OK " + world + " load_ms=[0-9]+ first_frame_ms=[0-9]+ errors=0\n")))
        << output;
    EXPECT_EQ(pngSize(out), std::make_pair(40u, 30u));

    ASSERT_EQ(runSnap(world + " --frames 3 -o " + out, output), 0) << output;
    EXPECT_TRUE(std::regex_search(output, std::regex(" frame_ms=[0-9.]+ errors=0\n$"))) << output;
    EXPECT_EQ(pngSize(out), std::make_pair(320u, 240u));
    std::remove(out.c_str());
}

// A MovieTexture of an animated GIF (red, green, blue, 100 ms each, from world time 0) shows the
// frame due at the time the clock was run to.
TEST(ProbeSnap, AnAnimatedGifShowsTheFrameDueAtTheTimeAsked)
{
    std::vector<fixtures::GifFrame> frames(3);
    for (int i = 0; i < 3; ++i) {
        frames[i].width = frames[i].height = 2;
        frames[i].indices.assign(4, uint8_t(i));
        frames[i].delay = 10;
    }
    const std::string gif = ProcessTempDir() + "probe-snap-anim.gif";
    std::ofstream(gif, std::ios::binary)
        << fixtures::Gif(2, 2, {255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0}, frames);
    const std::string world = ProcessTempDir() + "probe-snap-anim.wrl";
    std::ofstream(world) << "#VRML V2.0 utf8\nViewpoint { position 0 0 3.41421 }\n"
                            "Shape { appearance Appearance { texture MovieTexture { url \""
                         << gif << "\" loop TRUE startTime 0 } } geometry Box { size 2 2 2 } }\n";
    const std::string out = ProcessTempDir() + "probe-snap-anim.png";
    const struct {
        const char* time;
        char colour;
    } cases[] = {{"0.05", 'r'}, {"0.25", 'b'}, {"0.35", 'r'}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        std::remove(out.c_str());
        std::string output;
        ASSERT_EQ(runSnap(world + " -o " + out + " --size 64x64 --time " + c.time, output), 0)
            << output;
        EXPECT_EQ(centreColour(out), c.colour);
    }
    std::remove(out.c_str());
    std::remove(gif.c_str());
}

// A picture drawn over errors is no bare OK: the OK line counts them and each follows on a line of
// its own.
TEST(ProbeSnap, AWorldDrawnOverErrorsHasThemPrintedAfterItsOkLine)
{
    // Sixty groups each holding the one inside it twice: 2^60 ways down, cut.
    std::string fanOut = "DEF A0 Group { children WorldInfo { } }";
    for (int i = 1; i <= 60; i++)
        fanOut = "DEF A" + std::to_string(i) + " Group { children [ " + fanOut + " USE A" +
            std::to_string(i - 1) + " ] }";
    const std::string folder = ProcessTempDir();
    auto write = [&folder](const char* name, const std::string& text) {
        const std::string path = folder + "probe-snap-errors-" + name + ".wrl";
        std::ofstream(path) << "#VRML V2.0 utf8\n" << text << "\n";
        return path;
    };
    const struct {
        const char* name;
        std::string world;
        const char* said;
    } cases[] = {
        {"cut", write("cut", fanOut), "The scene's walks would make "},
        {"texture",
         write("texture",
               "Shape { appearance Appearance { texture ImageTexture { url "
               "\"probe-snap-none.png\" } } geometry Box { } }"),
         "probe-snap-none.png"},
        // A zipped world naming a member the archive does not hold.
        {"zip",
         WriteZip(folder + "probe-snap-errors.zip",
                  {{"world.wrl", "#VRML V2.0 utf8\nInline { url \"probe-snap-part.wrl\" }\n"}}),
         "probe-snap-part.wrl"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string& world = c.world;
        const std::string out = folder + "probe-snap-errors.png";
        std::string output;
        ASSERT_EQ(runSnap(world + " -o " + out + " --size 32x32", output), 0) << output;
        std::smatch match;
        ASSERT_TRUE(std::regex_search(
            output, match,
            std::regex("^OK " + world + " load_ms=[0-9]+ first_frame_ms=[0-9]+ errors=([0-9]+)\n")))
            << output;
        const int errors = std::stoi(match[1]);
        EXPECT_GE(errors, 1) << output;
        std::istringstream lines(match.suffix().str());
        std::string line;
        int printed = 0;
        bool said = false;
        while (std::getline(lines, line)) {
            EXPECT_EQ(line.rfind("error: ", 0), 0u) << line;
            said = said || line.find(c.said) != std::string::npos;
            ++printed;
        }
        EXPECT_EQ(printed, errors) << output;
        EXPECT_TRUE(said) << output;
        std::remove(out.c_str());
    }
}

// An Inline beside the two uses in level 40 of a 2^60 fan-out is in the part the walks leave
// out: the probe still loads it, without a preload, and says its Script's error.
TEST(ProbeSnap, AnInlineInALeftOutPartIsLoadedAndItsErrorSaid)
{
    const std::string folder = ProcessTempDir();
    std::ofstream(folder + "probe-snap-left-out-bad.wrl")
        << "#VRML V2.0 utf8\nScript { url \"vrmlscript: function initialize() { this is a syntax "
           "error ( }\" }\n";
    std::string world = "#VRML V2.0 utf8\nDEF A0 Group { children Shape { geometry Box { } } }\n";
    for (int i = 1; i <= 60; i++)
        world += "DEF A" + std::to_string(i) + " Group { children [ USE A" + std::to_string(i - 1) +
            " USE A" + std::to_string(i - 1) +
            (i == 40 ? " Inline { url \"probe-snap-left-out-bad.wrl\" }" : "") + " ] }\n";
    const std::string path = folder + "probe-snap-left-out.wrl";
    std::ofstream(path) << world;
    const std::string out = folder + "probe-snap-left-out.png";
    std::string output;
    ASSERT_EQ(runSnap(path + " -o " + out + " --size 32x32 --time 0.1 --frames 1", output), 0)
        << output;
    EXPECT_NE(output.find("The scene's walks would make "), std::string::npos) << output;
    EXPECT_NE(output.find("parse error"), std::string::npos) << output;
    EXPECT_NE(output.find("probe-snap-left-out-bad.wrl"), std::string::npos) << output;
    for (const std::string& file : {path, out, folder + "probe-snap-left-out-bad.wrl"})
        std::remove(file.c_str());
}

TEST(ProbeSnap, FailsWithTheFirstErrorAndRefusesBadRequests)
{
    const std::string out = ProcessTempDir() + "probe-snap-fail.png";
    const std::string missing = ProcessTempDir() + "probe-snap-none.wrl";
    std::string output;
    EXPECT_EQ(runSnap(missing + " -o " + out, output), 1);
    EXPECT_EQ(output.rfind("FAIL " + missing + ": ", 0), 0u) << output;

    const std::string world = ProcessTempDir() + "probe-snap-ok.wrl";
    std::ofstream(world) << "#VRML V2.0 utf8\n";
    for (const char* bad : {" --size 0x10", " --size 10", " --time -1", " --frames x", ""})
        EXPECT_EQ(runSnap(world + bad + (bad[0] ? " -o " + out : std::string()), output), 2) << bad;
    EXPECT_EQ(runSnap(world + " -o " + ProcessTempDir() + "no-such-folder/x.png", output), 1);
    EXPECT_EQ(output.rfind("FAIL ", 0), 0u) << output;
}

#endif
