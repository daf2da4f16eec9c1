// Options by name: boolean spellings, numeric bounds and clamping, option strings, the C
// locale for numbers whatever the process locale, and warnings for unknown names.

#include "player/GPlayer.h"

#include "base/GReporter.h"
#include "geometry/GShell.h"
#include "nodes/grouping/SnGroup.h"
#include "render/GCamera.h"
#include "resources/GURIInputStream.h"
#include "support/MessageLists.h"
#include "view/CNavigation.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

namespace {

// Gives each test a fresh player with no world loaded, and a reporter that collects its warnings.
// The reporter is declared before the player and so destroyed after it, which keeps the player's
// pointer to it valid through the player's destructor.
class GPlayerOptions : public ::testing::Test {
protected:
    void SetUp() override { player.setHostReporter(&reporter); }
    // A refused query is recorded as a failure under the option's name, but the test goes on with
    // whatever text answer then holds.
    std::string Get(const char* name)
    {
        GString answer;
        EXPECT_TRUE(player.GetOption(name, answer)) << name;
        return answer.getString();
    }
    WarningList reporter;
    GPlayer player;
};

TEST_F(GPlayerOptions, OnlyFourSpellingsAreTrue)
{
    const struct {
        const char* text;
        bool value;
    } cases[] = {{"TRUE", true}, {"true", true}, {"on", true},    {"ON", true},
                 {"1", false},   {"yes", false}, {"True", false}, {"", false}};
    for (const auto& c : cases) {
        // The option is first set to the opposite value, so a spelling that changed nothing would
        // show. For "1" it starts as TRUE and must end as FALSE.
        player.SetOption("viewCulling", c.value ? "FALSE" : "TRUE");
        // For a switch like this one SetOption answers the new value, not whether the name was
        // known, so false here is no refusal.
        EXPECT_EQ(c.value, player.SetOption("viewCulling", c.text)) << c.text;
        EXPECT_EQ(c.value, player.viewCulling) << c.text;
        EXPECT_EQ(c.value ? "TRUE" : "FALSE", Get("viewCulling")) << c.text;
    }
}

TEST_F(GPlayerOptions, TextureSizeRoundsToAPowerOfTwo)
{
    // The stored exponent is one more than the base-two logarithm of the answer. 4096 is 2 to the
    // 12th and gives 13; 4095 falls to 2048, 2 to the 11th, and gives 12; 0 is treated like 1 and
    // gives 1.
    const struct {
        const char* size;
        int exponent;
        const char* answer;
    } cases[] = {
        {"4096", 13, "4096"}, {"4095", 12, "2048"}, {"0", 1, "1"}, {"1", 1, "1"}, {"2", 2, "2"}};
    for (const auto& c : cases) {
        EXPECT_TRUE(player.SetOption("maxTextureSize", c.size));
        EXPECT_EQ(c.exponent, player.maxTextureSizeExponent) << c.size;
        EXPECT_EQ(c.answer, Get("maxTextureSize")) << c.size;
    }
}

TEST_F(GPlayerOptions, CollisionAngleIsClampedToARightAngle)
{
    // Angles outside 0 to 90 are accepted and moved to the nearer bound: 120 is stored as 90 and
    // -5 as 0, and SetOption still answers true.
    const struct {
        const char* value;
        float stored;
    } cases[] = {{"120", 90}, {"-5", 0}, {"45.5", 45.5f}};
    for (const auto& c : cases) {
        EXPECT_TRUE(player.SetOption("collisionResponse.MinAngle", c.value));
        EXPECT_FLOAT_EQ(c.stored, player.navigation->collisionResponseMinAngle) << c.value;
    }
    // Unlike viewCulling, this switch answers true even when it is set to FALSE, so the new state
    // has to be read back through the queries.
    EXPECT_TRUE(player.SetOption("collisionResponse", "FALSE"));
    EXPECT_EQ("FALSE", Get("collisionResponse"));
    EXPECT_EQ("0", Get("collisionResponse.Factor"));
}

TEST_F(GPlayerOptions, NumbersOutsideTheirRangeAreUnknownNames)
{
    // A text that is no number and a number below the range are both refused, and the scale keeps
    // its value of 1.
    EXPECT_FALSE(player.SetOption("lodScale", "fast"));
    EXPECT_FALSE(player.SetOption("lodScale", "-1"));
    EXPECT_FLOAT_EQ(1.0f, player.lodScale);
    EXPECT_FALSE(player.SetOption("inactiveInlinesLimit", "0"));
    EXPECT_EQ(200, player.loads.inactiveInlinesLimit);
    EXPECT_FALSE(player.SetOption("transparencyQuality", "x"));
    // Not every numeric option refuses a value below its range: -2 is accepted here but stored as
    // 0, while the text "x" is refused.
    EXPECT_TRUE(player.SetOption("transparencyQuality", "-2"));
    EXPECT_EQ(0, player.transparencyQuality);
    // Zero is outside the range of this scale, whereas 0.5 is taken and reads back in the same
    // form.
    EXPECT_FALSE(player.SetOption("NurbsTesselationScale", "0"));
    EXPECT_TRUE(player.SetOption("NurbsTesselationScale", "0.5"));
    EXPECT_EQ("0.5", Get("NurbsTesselationScale"));
}

TEST_F(GPlayerOptions, SeveralOptionsInOneString)
{
    // Leading blanks are skipped and a comma separates the items. The whole string answers true
    // although viewCulling=FALSE answers false when it is set alone.
    EXPECT_TRUE(player.SetOptions("  viewCulling=FALSE,lodScale=2"));
    EXPECT_FALSE(player.viewCulling);
    EXPECT_FLOAT_EQ(2.0f, player.lodScale);
    // An item without '=' gives a boolean option the empty value: off.
    player.frame.clearFrame = true;
    EXPECT_FALSE(player.SetOptions("clear"));
    EXPECT_FALSE(player.frame.clearFrame);
    EXPECT_FALSE(player.SetOptions(""));
    // Only the comma ends an item, so the blanks in "1 2 30 40" stay part of the viewport's value,
    // and redraw follows as an item of its own without a value.
    EXPECT_TRUE(player.SetOptions("viewport=1 2 30 40,redraw"));
    EXPECT_EQ(player.viewportRect, GRectInt(1, 2, 30, 40));
    EXPECT_TRUE(player.viewportSet);
    EXPECT_EQ("1 2 30 40", Get("viewport"));
}

TEST_F(GPlayerOptions, ADecimalCommaLocaleStillReadsAndWritesPoints)
{
    // The text setlocale returns may be overwritten by the next call, so it is copied before the
    // locale is changed.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    // Systems spell this locale's name in different ways. If both calls fail the locale has not
    // changed, so the test can be skipped without restoring anything.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE.utf8"))
        GTEST_SKIP() << "no decimal-comma locale installed";
    // Under a decimal-comma locale plain strtod stops at the point and reads "2.5" as 2, and
    // printf writes "2,5". Both directions are therefore exercised while the locale is active.
    EXPECT_TRUE(player.SetOption("lodScale", "2.5"));
    const std::string answer = Get("lodScale");
    EXPECT_TRUE(player.SetOption("viewport-relative", "0.25 0.5 0.5 0.5"));
    const std::string relative = Get("viewport-relative");
    // The locale belongs to the whole process, so it is put back before the results are compared
    // and before other tests run.
    std::setlocale(LC_NUMERIC, before.c_str());
    EXPECT_FLOAT_EQ(2.5f, player.lodScale);
    EXPECT_EQ("2.5", answer);
    EXPECT_EQ("0.25 0.5 0.5 0.5", relative);
}

TEST_F(GPlayerOptions, UnknownNamesWarnOnlyWhenVerbose)
{
    EXPECT_FALSE(player.SetOption("noSuchOption", "1"));
    // Names are case-sensitive: the known option is viewCulling, with a small v.
    EXPECT_FALSE(player.SetOption("ViewCulling", "TRUE"));
    // The preset text shows that a refused query leaves the caller's string untouched.
    GString answer("kept");
    EXPECT_FALSE(player.GetOption("noSuchOption", answer));
    EXPECT_STREQ("kept", answer.getString());
    EXPECT_TRUE(reporter.warnings.empty());
    reporter.verbose = true;
    EXPECT_FALSE(player.SetOption("noSuchOption", "1"));
    EXPECT_FALSE(player.GetOption("noSuchOption", answer));
    ASSERT_EQ(2u, reporter.warnings.size());
    EXPECT_EQ("Browser.setOption(noSuchOption,1) not supported.\n", reporter.warnings[0]);
    EXPECT_EQ("Browser.getOption(noSuchOption) not supported.\n", reporter.warnings[1]);
    // A null name or a null value is refused without a warning: the count stays at two although
    // the reporter is verbose.
    EXPECT_FALSE(player.SetOption(nullptr, "1"));
    EXPECT_FALSE(player.SetOption("clear", nullptr));
    EXPECT_EQ(2u, reporter.warnings.size());
}

TEST_F(GPlayerOptions, NamesAreLookedUpByTheirFirstCharacter)
{
    reporter.verbose = true;
    // A name that differs only in case is unknown, also in the group 'I' and 'i' share.
    EXPECT_FALSE(player.SetOption("InactiveInlinesLimit", "50"));
    EXPECT_EQ(200, player.loads.inactiveInlinesLimit);
    // "SHOW-" needs its capital S; the rest may be in any case.
    EXPECT_TRUE(player.SetOption("SHOW-toolbar", "TRUE"));
    EXPECT_TRUE(player.SetOption("Show-toolbar", "TRUE"));
    EXPECT_FALSE(player.SetOption("sHOW-toolbar", "TRUE"));
    // No query name begins with 'w', 'i' or 'S': those names cannot be asked.
    GString answer("kept");
    // False is the new value of a known switch here, not a refusal. The error bit is cleared, and
    // the list below holds no setOption warning for this name.
    EXPECT_FALSE(player.SetOption("wwwErrors", "FALSE"));
    EXPECT_EQ(0, player.loads.loadMessageFlags & GPlayer::kLoadMessageErrors);
    EXPECT_FALSE(player.GetOption("wwwErrors", answer));
    EXPECT_FALSE(player.GetOption("inactiveInlinesLimit", answer));
    EXPECT_STREQ("kept", answer.getString());
    // Queries that need no world; "base" needs one and leaves the answer alone without it.
    EXPECT_EQ("7.218", Get("product:version"));
    EXPECT_EQ("TRUE", Get("product:renderer:OpenGL"));
    EXPECT_FALSE(Get("timeGlobal").empty());
    EXPECT_FALSE(player.GetOption("base", answer));
    EXPECT_STREQ("kept", answer.getString());
    // Setting "base" answers false as well, but neither this call nor the query above adds a line
    // to the expected warnings.
    EXPECT_FALSE(player.SetOption("base", "http://example.org/worlds/a.wrl"));
    // The warnings are compared in the order of the calls, so moving a call above means moving its
    // line here.
    const std::vector<std::string> expected = {
        "Browser.setOption(InactiveInlinesLimit,50) not supported.\n",
        "Browser.setOption(sHOW-toolbar,TRUE) not supported.\n",
        "Browser.getOption(wwwErrors) not supported.\n",
        "Browser.getOption(inactiveInlinesLimit) not supported.\n"};
    EXPECT_EQ(expected, reporter.warnings);
}

TEST_F(GPlayerOptions, RowsThatAnswerTrueWhateverTheValue)
{
    // lineWidth and pointSize take what they can and answer TRUE; a negative anisotropy is
    // accepted without change, a text that is no number is refused without a warning.
    EXPECT_TRUE(player.SetOption("lineWidth", "thick"));
    EXPECT_TRUE(player.SetOption("pointSize", "-3"));
    EXPECT_TRUE(player.SetOption("textureAnisotropy", "-1"));
    EXPECT_FLOAT_EQ(1.0f, player.textureAnisotropy);
    EXPECT_TRUE(player.SetOption("textureAnisotropy", "4"));
    EXPECT_FLOAT_EQ(4.0f, player.textureAnisotropy);
    reporter.verbose = true;
    EXPECT_FALSE(player.SetOption("textureAnisotropy", "sharp"));
    EXPECT_TRUE(reporter.warnings.empty());
    // Sub-mesh sizes of 8 or less are accepted and change nothing.
    const int before = GShell::maxSubMeshVertices;
    EXPECT_TRUE(player.SetOption("maxverts", "8"));
    EXPECT_EQ(before, GShell::maxSubMeshVertices);
    // maxVertexCount and maxverts name the same setting: it is written through one and read back
    // through the other.
    EXPECT_TRUE(player.SetOption("maxVertexCount", "1000"));
    EXPECT_EQ("1000", Get("maxverts"));
    // The limit is a static member shared by the whole process, so the earlier value is restored
    // for later tests.
    GShell::maxSubMeshVertices = before;
    // A negative size is refused outright, unlike 8, which is accepted and ignored.
    EXPECT_FALSE(player.SetOption("maxverts", "-1"));
}

TEST_F(GPlayerOptions, SwitchesWithSideEffects)
{
    // The switch stores a mode number, not a flag: FALSE gives 0 and TRUE gives 2, while the
    // answer is still the plain on or off.
    EXPECT_FALSE(player.SetOption("useTextures", "FALSE"));
    EXPECT_EQ(0, player.textureMode);
    EXPECT_TRUE(player.SetOption("useTextures", "TRUE"));
    EXPECT_EQ(2, player.textureMode);
    EXPECT_FALSE(player.SetOption("useMovies", "off"));
    EXPECT_EQ(0, player.movieMode);
    EXPECT_TRUE(player.getRedraw());

    // The flag is cleared by hand so that its return to true can only come from setting preload.
    player.world.firstFramePending = false;
    EXPECT_TRUE(player.SetOption("preload", "TRUE"));
    EXPECT_EQ(1, player.world.preloadLevel);
    EXPECT_TRUE(player.world.firstFramePending);
    EXPECT_EQ("TRUE", Get("preload"));
    // preload as a switch sets level 1; preloadLevel writes the number itself, so 3 reads back as
    // 3.
    EXPECT_TRUE(player.SetOption("preloadLevel", "3"));
    EXPECT_EQ("3", Get("preloadLevel"));

    // The dependence runs one way: with fontTexture switched on fontTexture2D is on too, but
    // switching fontTexture2D off leaves fontTexture on.
    EXPECT_TRUE(player.SetOption("fontTexture", "TRUE"));
    EXPECT_TRUE(player.fontTexture2D);
    EXPECT_FALSE(player.SetOption("fontTexture2D", "FALSE"));
    EXPECT_TRUE(player.fontTexture);

    EXPECT_TRUE(player.SetOption("viewpointAnimationCenter", "TRUE"));
    EXPECT_TRUE(player.viewpointAnimationCenterSet);
    // "DEFAULT" withdraws an earlier choice: the Set flag goes back to false, which records that
    // no explicit value is in force.
    EXPECT_FALSE(player.SetOption("viewpointAnimationCenter", "DEFAULT"));
    EXPECT_FALSE(player.viewpointAnimationCenterSet);
    // A negative duration is not refused; it reads back as 1.2.
    EXPECT_TRUE(player.SetOption("viewpointAnimationDuration", "-1"));
    EXPECT_EQ("1.2", Get("viewpointAnimationDuration"));

    // Gravity and ground detection go to the navigation controller as well.
    EXPECT_TRUE(player.SetOption("gravity", "TRUE"));
    EXPECT_TRUE(player.navigation->gravity);
    EXPECT_EQ("TRUE", Get("gravity"));
    EXPECT_FALSE(player.SetOption("groundDetection", "FALSE"));
    EXPECT_FALSE(player.navigation->groundDetection);

    // Render-method settings need a render method; "off" drops the one there is.
    EXPECT_FALSE(player.SetOption("rendermethod:blendFactor", "0.5"));
    EXPECT_TRUE(player.SetOption("rendermethod", "off"));
    EXPECT_EQ(nullptr, player.dummyRenderMethod);

    // The sound quality is kept as 1 or 0; the sound-device settings have nowhere to go.
    EXPECT_FALSE(player.SetOption("soundQuality", "FALSE"));
    EXPECT_EQ(0, player.soundQuality);
    EXPECT_FALSE(player.SetOption("soundVolume", "50"));
}

TEST_F(GPlayerOptions, StereoSeparationFlipsAndStereoSettingsNeedAStereoMethod)
{
    EXPECT_FLOAT_EQ(0.1f, player.SetStereoSeparation(0.1f));
    EXPECT_EQ("0.1", Get("stereoSeparation"));
    // This option is an action, not a stored switch: each call changes the sign of the separation,
    // so 0.1 becomes -0.1 and the second call brings back 0.1.
    EXPECT_TRUE(player.SetOption("stereoFlipLeftRight", ""));
    EXPECT_EQ("-0.1", Get("stereoSeparation"));
    EXPECT_TRUE(player.SetOption("stereoFlipLeftRight", ""));
    EXPECT_EQ("0.1", Get("stereoSeparation"));
    EXPECT_TRUE(player.SetOption("stereoVertSeparation", "0.02"));
    EXPECT_EQ("0.02", Get("stereoVertSeparation"));
    // Without a stereo render method the colours are not taken and cannot be asked.
    EXPECT_FALSE(player.SetOption("stereoRightColor", "0 0 1"));
    GString answer("kept");
    EXPECT_FALSE(player.GetOption("stereoLeftColor", answer));
    EXPECT_STREQ("kept", answer.getString());
    EXPECT_FALSE(player.GetOption("stereoNumViews", answer));
    // Unknown stereo-mode names are reported whether or not the reporter is verbose.
    EXPECT_FALSE(player.SetOption("stereoMode", "HOLOGRAM"));
    ASSERT_EQ(1u, reporter.warnings.size());
    // Only the rejected name is looked for, so the rest of the warning may be reworded without
    // breaking the test.
    EXPECT_NE(std::string::npos, reporter.warnings[0].find("HOLOGRAM"));
}

// Settings that live in the navigation controller are read back from it.
TEST_F(GPlayerOptions, NavigationControllerSettings)
{
    EXPECT_TRUE(player.SetOption("gravityAcceleration", "9.81"));
    EXPECT_FLOAT_EQ(9.81f, player.navigation->fallAcceleration);
    // The value is held as a float, yet it is written back as "9.81" without the extra digits of
    // its binary form.
    EXPECT_EQ("9.81", Get("gravityAcceleration"));
    reporter.verbose = true;
    EXPECT_FALSE(player.SetOption("gravityAcceleration", "heavy"));
    EXPECT_TRUE(reporter.warnings.empty()) << "refused without a warning";
    EXPECT_EQ("9.81", Get("gravityAcceleration"));

    // Each row pairs an option name with a pointer to the controller's member, so one loop can
    // compare the answer, the stored flag and the query. Every switch goes on and then off, so a
    // flag that never moved would fail one of the two.
    const struct {
        const char* name;
        bool CNavigation::*flag;
    } switches[] = {{"recenterMouseOnUp", &CNavigation::recenterMouseOnUp},
                    {"thirdPersonCam.collisionDetection", &CNavigation::thirdPersonCollision}};
    for (const auto& s : switches)
        for (bool on : {true, false}) {
            EXPECT_EQ(on, player.SetOption(s.name, on ? "TRUE" : "FALSE")) << s.name;
            EXPECT_EQ(on, player.navigation->*s.flag) << s.name;
            EXPECT_EQ(on ? "TRUE" : "FALSE", Get(s.name)) << s.name;
        }

    EXPECT_TRUE(player.SetOption("thirdPersonCam.smoothingTau", "0.25"));
    EXPECT_EQ("0.25", Get("thirdPersonCam.smoothingTau"));

    // The rows depend on their order, because a refused value must leave the mode set before it.
    // After "A", "x" is refused and the answer stays A; after "b", "ab" is refused although it
    // begins with a valid letter, and the answer stays B. Small letters are accepted and read back
    // as capitals.
    const struct {
        const char* value;
        bool taken;
        const char* answer;
    } modes[] = {{"a", true, "A"},  {"B", true, "B"}, {"A", true, "A"},
                 {"x", false, "A"}, {"b", true, "B"}, {"ab", false, "B"}};
    for (const auto& m : modes) {
        EXPECT_EQ(m.taken, player.SetOption("thirdPersonCam.mode", m.value)) << m.value;
        EXPECT_EQ(m.answer, Get("thirdPersonCam.mode")) << m.value;
    }
}

// Switching font textures off drops the player's font textures that nothing else uses.
TEST_F(GPlayerOptions, FontTexturesNothingUsesGoWhenSwitchedOff)
{
    // The extra reference makes this node one that is used outside the player's list. The second
    // node has no such reference, so it is the one that may be dropped.
    SnNode* used = new SnGroup;
    used->AddRef();
    player.fontTextures.append(used);
    player.fontTextures.append(new SnGroup);
    // Switching on removes nothing: both nodes are still in the list.
    EXPECT_TRUE(player.SetOption("fontTexture", "TRUE"));
    EXPECT_EQ(2, player.fontTextures.getNum());
    EXPECT_FALSE(player.SetOption("fontTexture", "FALSE"));
    // The count is asserted rather than expected, because the next line reads element 0 and needs
    // the list to have one.
    ASSERT_EQ(1, player.fontTextures.getNum());
    EXPECT_EQ(used, player.fontTextures.get1(0));
    // The list lets go of the node before the test gives up its own reference, so the node stays
    // alive while the list is emptied.
    player.fontTextures.deleteAll();
    used->Release();
}

// A world's visibility limit stretches with "lodScale"; without one the far distance stays.
TEST_F(GPlayerOptions, LodScaleStretchesTheVisibilityLimit)
{
    ASSERT_NE(nullptr, player.viewCamera);
    const double before = player.viewCamera->zFar;
    EXPECT_TRUE(player.SetOption("lodScale", "2"));
    // No visibility limit is set yet, so doubling the scale leaves the far distance alone.
    EXPECT_DOUBLE_EQ(before, player.viewCamera->zFar);
    player.visibilityLimit = 100;
    EXPECT_TRUE(player.SetOption("lodScale", "0.5"));
    // The far distance is the limit times the scale: 100 * 0.5 = 50.
    EXPECT_DOUBLE_EQ(50, player.viewCamera->zFar);
    // The same scale again changes nothing.
    player.viewCamera->zFar = 7;
    EXPECT_TRUE(player.SetOption("lodScale", "0.5"));
    EXPECT_DOUBLE_EQ(7, player.viewCamera->zFar);
    EXPECT_FALSE(player.SetOption("stereoUpdate", "")) << "no stereo render method";
}

TEST_F(GPlayerOptions, NavigationModesByName)
{
    // Several names can lead to one mode, and the query answers with the mode's own name: "orbit"
    // reads back as "examine" and "PLANE" as "walk_classic".
    EXPECT_TRUE(player.SetNavigationMode("orbit", false));
    GString answer;
    player.GetNavigationMode(answer);
    EXPECT_STREQ("examine", answer.getString());
    EXPECT_TRUE(player.SetNavigationMode("PLANE", false));
    player.GetNavigationMode(answer);
    EXPECT_STREQ("walk_classic", answer.getString());
    // With gameWalk set, "walk" selects NAV_GAME, so the mode that results depends on this flag as
    // well as on the name.
    player.navigation->gameWalk = true;
    EXPECT_TRUE(player.SetNavigationMode("walk", false));
    EXPECT_EQ(NAV_GAME, player.navigation->getNavigationMode());
    EXPECT_TRUE(player.SetNavigationMode("pan", false));
    EXPECT_EQ(NAV_PAN, player.navigation->getNavigationMode());

    // "none" does two things: it selects NAV_NONE and it withdraws the permission to navigate at
    // all, which "any" gives back below.
    EXPECT_TRUE(player.SetNavigationMode("none", false));
    EXPECT_FALSE(player.navigation->GetAllowAnyNavigation());
    EXPECT_EQ(NAV_NONE, player.navigation->getNavigationMode());
    // "any" allows every mode again and starts walking: game walking here.
    EXPECT_TRUE(player.SetNavigationMode("any", false));
    EXPECT_TRUE(player.navigation->GetAllowAnyNavigation());
    EXPECT_EQ(NAV_GAME, player.navigation->getNavigationMode());
    // Names are taken in any case: "NONE" forbids switching as "none" does.
    EXPECT_TRUE(player.SetNavigationMode("NONE", false));
    EXPECT_FALSE(player.navigation->GetAllowAnyNavigation());
    // An unknown name is refused and the mode stays as it was, here NAV_NONE from the call before.
    EXPECT_FALSE(player.SetNavigationMode("hover", false));
    EXPECT_EQ(NAV_NONE, player.navigation->getNavigationMode());
}

}  // namespace

TEST_F(GPlayerOptions, DownloadLimitsAreTheUsersAlone)
{
    // Both limits are globals that outlive the player, so they are saved here and written back at
    // the end; otherwise later tests would run with a 45-second deadline and no minimum rate.
    const int deadline = Poco_downloadDeadlineSeconds;
    const int64_t rate = Poco_downloadMinRate;
    EXPECT_TRUE(player.SetOption("downloadTimeout", "45"));
    EXPECT_TRUE(player.SetOption("downloadMinRate", "0"));  // 0: no minimum
    EXPECT_EQ(45, Poco_downloadDeadlineSeconds);
    EXPECT_EQ(0, Poco_downloadMinRate);
    EXPECT_EQ("45", Get("downloadTimeout"));
    EXPECT_EQ("0", Get("downloadMinRate"));
    // A negative timeout is refused and the 45 set above stays in force.
    EXPECT_FALSE(player.SetOption("downloadTimeout", "-1"));
    EXPECT_EQ(45, Poco_downloadDeadlineSeconds);
    // A world may not loosen or tighten them.
    EXPECT_FALSE(GPlayer::IsWorldOption("downloadTimeout"));
    // The same name was accepted through SetOption above. SetWorldOptions is the way for a world's
    // own options and refuses it, so the rate stays 0 and does not become 1.
    EXPECT_FALSE(player.SetWorldOptions("downloadMinRate=1"));
    EXPECT_EQ(0, Poco_downloadMinRate);
    Poco_downloadDeadlineSeconds = deadline;
    Poco_downloadMinRate = rate;
}
