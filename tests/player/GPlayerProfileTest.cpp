// Profile settings: the host window answers first, the user's profile file (INI sections, one
// "Section.name" per key) second; every key's range rules, and what a malformed file does.

#include "player/GPlayer.h"

#include "base/GReporter.h"
#include "geometry/GShell.h"
#include "player/GProfileStore.h"
#include "render/GglRenderState.h"
#include "support/HostWindowDouble.h"
#include "support/MessageLists.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Checks how a player turns profile keys into its own fields and into the static sub-mesh limit.
// Each fixture test hands the player answers through the host double's maps or a profile file
// written to a private temporary folder, calls GetProfileSettings, then compares fields and
// collected warnings. Settings are read only at that call, so a changed answer or file needs
// another call before it shows. The last test works on GProfileStore directly, without a player.
class GPlayerProfile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the X's in place, so this must be a writable array and not a pointer
        // to a literal.
        char folder[] = "/tmp/orvane-profile-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(folder));
        dir = folder;
        player.setHostReporter(&reporter);
        player.SetHostWindow(&host);
        // No file: nothing of the user's own profile reaches the test.
        player.GetProfileStore().Load((dir + "/none.ini").c_str(), &reporter);
    }
    void TearDown() override
    {
        player.SetHostWindow(nullptr);
        std::filesystem::remove_all(dir);
    }
    // Every call truncates the same profile.ini, so a test has one file at a time and the latest
    // text wins.
    std::string WriteProfile(const char* text)
    {
        const std::string path = dir + "/profile.ini";
        FILE* f = std::fopen(path.c_str(), "w");
        EXPECT_NE(nullptr, f);
        std::fputs(text, f);
        std::fclose(f);
        return path;
    }
    void UseProfile(const char* text)
    {
        ASSERT_TRUE(player.GetProfileStore().Load(WriteProfile(text).c_str(), &reporter));
    }

    std::string dir;
    WarningList reporter;
    HostWindowDouble host;
    // Declared last so that it is destroyed first, while the reporter and host it was given
    // pointers to still exist.
    GPlayer player;
};

TEST_F(GPlayerProfile, UnansweredKeysKeepEveryDefault)
{
    // Starts off the default, so the 1 expected below proves that an unanswered key resets the
    // scale instead of leaving it alone.
    player.lodScale = 3.0f;
    player.GetProfileSettings();
    EXPECT_FLOAT_EQ(1.0f, player.lodScale);
    EXPECT_TRUE(player.exactCollision);
    EXPECT_TRUE(player.useTextures);
    EXPECT_EQ(2, player.textureMode);
    EXPECT_EQ(200, player.loads.inactiveInlinesLimit);
    EXPECT_EQ(16, player.loads.maxInlineDepth);
    EXPECT_EQ(12, player.maxTextureSizeExponent);
    EXPECT_TRUE(reporter.warnings.empty());
}

TEST_F(GPlayerProfile, KeysFollowTheirRangeRules)
{
    const int subMesh = GShell::maxSubMeshVertices;
    // Out-of-range values fall back differently: a factor of 0 and a tessellation scale of 0.0005
    // both leave 1, while -4 occlusion pixels become 0.
    const struct {
        const char* file;
        float lodScale;
        int exponent;
        float tessellationScale;
        int occlusionPixels;
    } cases[] = {
        {"[Performance]\nvisbilityFactor = 0\n", 1.0f, 12, 1.0f, 0},
        {"[Performance]\nvisbilityFactor = 2.5\nmaxTextureSize = 11\n", 2.5f, 11, 1.0f, 0},
        {"[Nurbs]\ntessellationScale = 0.0005\n[Performance]\nocclusionVisiblePixels = -4\n", 1.0f,
         12, 1.0f, 0},
        {"[Nurbs]\ntessellationScale = 0.5\n[Performance]\nocclusionVisiblePixels = 7\n", 1.0f, 12,
         0.5f, 7},
    };
    for (const auto& c : cases) {
        // Put back by hand so that the 11 from the second row cannot reach the third, which
        // expects 12. lodScale is left at the second row's 2.5, and the third row expects the call
        // to return it to 1.
        player.maxTextureSizeExponent = 12;
        player.frame.NurbsTesselationScale = 1.0f;
        UseProfile(c.file);
        player.GetProfileSettings();
        EXPECT_FLOAT_EQ(c.lodScale, player.lodScale) << c.file;
        EXPECT_EQ(c.exponent, player.maxTextureSizeExponent) << c.file;
        EXPECT_FLOAT_EQ(c.tessellationScale, player.frame.NurbsTesselationScale) << c.file;
        EXPECT_EQ(c.occlusionPixels, player.frame.occlusionVisiblePixels) << c.file;
    }
    // A sub-mesh limit of 8 or less changes nothing.
    UseProfile("[Performance]\nmaxVerts = 8\n");
    player.GetProfileSettings();
    EXPECT_EQ(subMesh, GShell::maxSubMeshVertices);
}

// The sub-mesh limit keeps within what the device draws in one ranged call.
TEST_F(GPlayerProfile, TheSubMeshLimitKeepsWithinTheDevice)
{
    const int subMesh = GShell::maxSubMeshVertices;
    GglRenderState state;
    player.renderState = &state;
    // The smaller number wins: 5000 against 100000 gives 5000, and against 3000 gives 3000. A
    // device count of 0 sets no bound, so 4000 stands, while a count of 6 leaves the limit
    // untouched.
    const struct {
        int device;
        int asked;
        int limit;  // 0: unchanged, the device's count being too small to cut by
    } cases[] = {{5000, 100000, 5000}, {5000, 3000, 3000}, {0, 4000, 4000}, {6, 4000, 0}};
    for (const auto& c : cases) {
        // The limit is static and keeps the previous row's result; without this the last row would
        // find 4000 instead of the starting value.
        GShell::maxSubMeshVertices = subMesh;
        state.maxElementsVertices = c.device;
        host.ints["Performance.maxVerts"] = c.asked;
        player.GetProfileSettings();
        EXPECT_EQ(c.limit ? c.limit : subMesh, GShell::maxSubMeshVertices) << c.device;
    }
    // The state is a local that dies before the fixture's player, so the pointer must not outlast
    // this test.
    player.renderState = nullptr;
    // Other tests in the process share this static.
    GShell::maxSubMeshVertices = subMesh;
}

TEST_F(GPlayerProfile, TexturesOffAndDriverSwitches)
{
    // The OpenGL section is read for the OpenGL device: "dither" is on for any value but 0.
    player.renderDeviceType = GPlayer::kProfileOpenGLDevice;
    UseProfile("[Performance]\nuseTextures = 0\nuseMovies = 0\nfontTextures = 1\n"
               "[OpenGL]\ndither = -1\ntextureAnisotropy = 8\ntextureMipMap = 1\n"
               "[General]\nexactCollision = 0\n");
    // Cleared first so that the redraw flag seen below can only come from reading the settings.
    player.clearRedraw();
    player.GetProfileSettings();
    EXPECT_FALSE(player.useTextures);
    EXPECT_EQ(0, player.textureMode);
    EXPECT_FALSE(player.useMovies);
    EXPECT_EQ(0, player.movieMode);
    EXPECT_TRUE(player.fontTexture);
    EXPECT_TRUE(player.fontTexture2D);
    EXPECT_TRUE(player.dithering);
    EXPECT_TRUE(player.getRedraw());
    EXPECT_FLOAT_EQ(8.0f, player.textureAnisotropy);
    EXPECT_TRUE(player.mipmap);
    EXPECT_FALSE(player.exactCollision);

    // Another device kind reads no OpenGL section.
    player.dithering = false;
    // The loaded file still says dither = -1, so dithering would turn on again if the section were
    // read.
    player.renderDeviceType = 0;
    player.GetProfileSettings();
    EXPECT_FALSE(player.dithering);
}

TEST_F(GPlayerProfile, TheHostAnswersBeforeTheFile)
{
    // The host overrides key by key: its 80 beats the file's 50, while the factor it does not
    // answer still comes from the file as 4.
    UseProfile("[Performance]\ninactiveInlinesLimit = 50\nvisbilityFactor = 4\n");
    host.ints["Performance.inactiveInlinesLimit"] = 80;
    player.GetProfileSettings();
    EXPECT_EQ(80, player.loads.inactiveInlinesLimit);
    EXPECT_FLOAT_EQ(4.0f, player.lodScale);
    host.reals["Performance.visbilityFactor"] = 1.5;
    player.GetProfileSettings();
    EXPECT_FLOAT_EQ(1.5f, player.lodScale);
    GString text;
    host.strings["General.stereoMode"] = "RED-BLUE";
    EXPECT_TRUE(player.GetProfile("General.stereoMode", text));
    EXPECT_STREQ("RED-BLUE", text.getString());
}

TEST_F(GPlayerProfile, AValueThatIsNoNumberIsReportedAndIgnored)
{
    // "2,5" is rejected whole rather than read as 2, and the valid tessellationMode is still
    // applied after two bad keys.
    UseProfile("[Performance]\ninactiveInlinesLimit = many\nvisbilityFactor = 2,5\n"
               "[Nurbs]\ntessellationMode = 2\n");
    player.GetProfileSettings();
    EXPECT_EQ(200, player.loads.inactiveInlinesLimit);
    EXPECT_FLOAT_EQ(1.0f, player.lodScale);
    EXPECT_EQ(2, player.frame.NurbsTessellationMode);
    ASSERT_EQ(2u, reporter.warnings.size());
    // Warnings come in the order the player asks for keys, not file order, so the factor is first
    // although it is written second.
    EXPECT_NE(std::string::npos, reporter.warnings[0].find("Performance.visbilityFactor"));
    EXPECT_NE(std::string::npos, reporter.warnings[1].find("Performance.inactiveInlinesLimit"));
    EXPECT_NE(std::string::npos, reporter.warnings[1].find("profile.ini"));
}

TEST(GProfileStore, ThePathFollowsTheConfigurationHome)
{
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    // Copied before setenv, which may invalidate the pointer from getenv. Afterwards the pointer
    // is only tested for null, to tell an unset variable from an empty one.
    const std::string savedValue = saved ? saved : "";
    setenv("XDG_CONFIG_HOME", "/srv/conf", 1);
    EXPECT_STREQ("/srv/conf/orvane/profile.ini", GProfileStore::DefaultPath().getString());
    // A relative value is ignored in favour of ~/.config.
    setenv("XDG_CONFIG_HOME", "relative", 1);
    const std::string fallback = GProfileStore::DefaultPath().getString();
    if (saved)
        setenv("XDG_CONFIG_HOME", savedValue.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    EXPECT_NE(std::string::npos, fallback.find("/.config/orvane/profile.ini"));
    // A slash at position 0 means the fallback is an absolute path.
    EXPECT_EQ(0u, fallback.find('/'));

    // A missing file answers nothing and is no error.
    GProfileStore store;
    EXPECT_FALSE(store.Load("/nonexistent/orvane/profile.ini", nullptr));
    // A failed Load still counts as loaded, and a failed Get leaves the caller's value as it was,
    // here 5.
    EXPECT_TRUE(store.IsLoaded());
    int value = 5;
    EXPECT_FALSE(store.Get("OpenGL.zdepth", value));
    EXPECT_EQ(5, value);
}

}  // namespace
