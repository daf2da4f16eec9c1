// Passes that draw into textures, maps and layers leave the frame as they found it: shapes after
// them keep their group's transformation in every frame, also frames that draw the texture
// again, and the texture's own scene does not follow the shape or group that carries it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "nodes/targets/SnCompositeTexture3D.h"
#include "player/SnScene.h"
#include "render/GglRenderTraversal.h"
#include "render/GglTexture.h"
#include "support/OffscreenPlayer.h"

namespace {

// The transformed group every case stands in: off the origin, turned and scaled.
std::string Placed(const std::string& content, const char* place = "-1.6 1.2 0")
{
    return std::string("Transform { translation ") + place +
        " rotation 0 0 1 0.6 scale 0.7 0.7 0.7 children [\n" + content + "\n] }\n";
}

// A bare green square beside the origin of its frame, in no Transform of its own.
constexpr const char* kSentinel =
    "Shape { appearance Appearance { material Material { diffuseColor 0 0 0 emissiveColor 0 1 0 "
    "} } geometry IndexedFaceSet { coord Coordinate { point [0.9 -0.3 0, 1.5 -0.3 0, 1.5 0.3 0, "
    "0.9 0.3 0] } coordIndex [0 1 2 3 -1] solid FALSE } }";

// A white-lit box whose appearance holds `texture`: it shows the texture's picture.
std::string Carrier(const std::string& texture)
{
    return "Shape { appearance Appearance { material Material { diffuseColor 0 0 0 emissiveColor "
           "1 1 1 } texture " +
        texture + " } geometry Box { size 1 1 0.1 } }";
}

// The same box in the blue its texture holds.
constexpr const char* kBlueBox =
    "Shape { appearance Appearance { material Material { diffuseColor 0 0 0 emissiveColor 0 0 1 "
    "} } geometry Box { size 1 1 0.1 } }";

// A composite texture whose picture is all blue: a blue panel filling its view.
std::string Blue(const char* parameter = "")
{
    return std::string("CompositeTexture3D { pixelWidth 16 pixelHeight 16 ") + parameter +
        " children Shape { appearance Appearance { material Material { diffuseColor 0 0 0 "
        "emissiveColor 0 0 1 } } geometry Box { size 6 6 0.01 } } }";
}

struct Colour {
    const char* name;
    int r, g, b;
};
const Colour kGreen {"green", 0, 255, 0}, kBlue {"blue", 0, 0, 255},
    kYellow {"yellow", 255, 255, 0};

struct Centroid {
    double x = 0, y = 0;
    int count = 0;
};

class PassFrame : public ManualClockPlayerTest {
protected:
    // Moves the world on by dt seconds, so that textures are drawn again, and draws a frame as
    // the window does (culled from the second frame on).
    void Frame(double dt)
    {
        clock.now += dt;
        player->OnIdle();
        player->renderState->SetBackgroundColor(RGBAColor(0, 0, 0, 1));
        DrawAsWindow();
    }
    // Where the pixels near the colour lie, as a mean position.
    Centroid Find(int r, int g, int b)
    {
        Centroid c;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const Rgba px = Pixel(x, y);
                if (std::abs(px[0] - r) < 40 && std::abs(px[1] - g) < 40 &&
                    std::abs(px[2] - b) < 40) {
                    c.x += x;
                    c.y += y;
                    ++c.count;
                }
            }
        if (c.count) {
            c.x /= c.count;
            c.y /= c.count;
        }
        return c;
    }
    // Where the shapes of each colour of `world` lie over three frames: the first, one half a
    // second on (the texture is drawn again) and one more.
    std::vector<Centroid> Track(const std::string& world, const std::vector<Colour>& colours)
    {
        std::vector<Centroid> found;
        Load(world.c_str());
        for (double dt : {0.0, 0.5, 1.0 / 60}) {
            Frame(dt);
            for (const Colour& c : colours)
                found.push_back(Find(c.r, c.g, c.b));
        }
        return found;
    }
    // The anti-alias group's pictures against a plain group's: each colour where it was, in every
    // frame, with fewer pure pixels where the edges are smoothed.
    static void ExpectSmoothedAlike(const std::vector<Centroid>& expected,
                                    const std::vector<Centroid>& found,
                                    const std::vector<Colour>& colours)
    {
        ASSERT_EQ(expected.size(), found.size());
        for (size_t i = 0; i < found.size(); ++i) {
            SCOPED_TRACE("frame " + std::to_string(i / colours.size()) + ", " +
                         colours[i % colours.size()].name);
            ASSERT_GT(expected[i].count, 4);
            EXPECT_NEAR(expected[i].count, found[i].count, 3 + expected[i].count / 3);
            EXPECT_NEAR(expected[i].x, found[i].x, 1.0);
            EXPECT_NEAR(expected[i].y, found[i].y, 1.0);
        }
    }
    template <class T> T* Node(const char* name)
    {
        SnNode* node = player->getWorld()->getNode(GName(name));
        return node && node->IsA(T::info) ? static_cast<T*>(node) : nullptr;
    }
    // The texels of a composite texture's picture.
    std::vector<Rgba> Texels(const char* name)
    {
        auto* texture = Node<SnCompositeTexture3D>(name);
        EXPECT_TRUE(texture && texture->Usable()) << name;
        if (!texture || !texture->Usable())
            return {};
        auto* gl = static_cast<GglRenderState*>(player->renderState);
        const auto* t = static_cast<const GglRenderState::GglTexture*>(texture->getTexture());
        std::vector<uint8_t> bytes(size_t(t->width * t->height * 4));
        gl->glBindTexture(GL_TEXTURE_2D, t->name);
        gl->glPixelStorei(GL_PACK_ALIGNMENT, 1);
        gl->glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        gl->glBindTexture(GL_TEXTURE_2D, 0);
        std::vector<Rgba> texels(size_t(t->width * t->height));
        for (size_t i = 0; i < texels.size(); ++i)
            texels[i] = {bytes[4 * i], bytes[4 * i + 1], bytes[4 * i + 2], bytes[4 * i + 3]};
        return texels;
    }
};

const char* const kHeader = "#VRML V2.0 utf8\nNavigationInfo { headlight FALSE }\n";

}  // namespace

// Each node is drawn in its transformed group followed by the bare green square; the same
// world with the node's place taken by a plain group (with what of it shows in the frame) must
// give the same picture, in the first frame and in later ones.
TEST_F(PassFrame, ShapesAfterAPassKeepTheirGroupsTransformation)
{
    const std::string shader =
        "Shape { appearance Appearance { material Material { emissiveColor 1 1 1 } shaders "
        "ComposedShader { language \"GLSL\" field SFNode tex " +
        Blue() +
        " parts [ ShaderPart { type \"VERTEX\" url \"glsl:void main() { gl_Position = "
        "ftransform(); gl_TexCoord[0] = gl_MultiTexCoord0; }\" } ShaderPart { type \"FRAGMENT\" "
        "url \"glsl:uniform sampler2D tex; void main() { gl_FragColor = texture2D(tex, "
        "gl_TexCoord[0].st); }\" } ] } } geometry Box { size 1 1 0.1 } }";
    const std::string groupChild =
        "Shape { appearance Appearance { material Material { diffuseColor 0 0 0 emissiveColor 0 "
        "0 1 } } geometry Box { size 1 1 0.1 } }";
    const std::string receiver = "Shape { geometry IndexedFaceSet { coord Coordinate { point "
                                 "[-2 -2 -1, 2 -2 -1, 2 2 -1, -2 2 -1] } coordIndex [0 1 2 3] } }";
    // Receivers of a map the emitter fills show its yellow.
    const std::string yellowMap =
        "ShadowGroup { mode \"shadowMap\" light DirectionalLight { direction 0 0 -1 } shadowMap "
        "CompositeTexture3D { pixelWidth 16 pixelHeight 16 viewpoint Viewpoint { position 0 0 3 "
        "} } emitter Shape { appearance Appearance { material Material { diffuseColor 0 0 0 "
        "emissiveColor 1 1 0 } } geometry Box { size 30 30 0.1 } } plane ";
    const std::string quad = "geometry IndexedFaceSet { coord Coordinate { point [-3 -1 -1, -1.5 "
                             "-1 -1, -1.5 1 -1, -3 1 -1] } coordIndex [0 1 2 3] } }";
    struct Case {
        const char* name;
        std::string node, plain;
        std::vector<Colour> colours;  // besides the green square, what the node shows
    } cases[] = {
        {"CompositeTexture3D", Carrier(Blue()), kBlueBox, {kBlue}},
        {"CompositeTexture3D in a MultiTexture",
         Carrier("MultiTexture { texture " + Blue() + " }"),
         kBlueBox,
         {kBlue}},
        {"CompositeTexture3D as a shader parameter", shader, kBlueBox, {kBlue}},
        {"cube CompositeTexture3D", Carrier(Blue("parameter \"type=cube\"")), "", {}},
        {"depth CompositeTexture3D", Carrier(Blue("parameter \"type=depth\"")), "", {}},
        {"GroupRenderToTexture",
         "GroupRenderToTexture { outputTexture CompositeTexture3D { pixelWidth 16 pixelHeight 16 "
         "} children " +
             groupChild + " }",
         "",
         {}},
        {"GroupAntiAlias", "GroupAntiAlias { children " + groupChild + " }", groupChild, {kBlue}},
        {"ShadowGroup",
         "ShadowGroup { mode \"shadowMap\" light DirectionalLight { direction 0 0 "
         "-1 } shadowMap CompositeTexture3D { pixelWidth 32 pixelHeight 32 } "
         "emitter " +
             groupChild + " plane " + receiver + " children " + groupChild + " }",
         groupChild,
         {kBlue}},
        {"ShadowGroup's receivers",
         yellowMap + "Shape { " + quad + " }",
         "Shape { appearance Appearance { material Material { diffuseColor 0 0 0 emissiveColor 1 "
         "1 0 } } " +
             quad,
         {kYellow}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Colour> colours = c.colours;
        colours.insert(colours.begin(), kGreen);
        const std::vector<Centroid> expected = Track(
            kHeader + Placed("Group { children [ " + c.plain + " ] }\n" + kSentinel), colours);
        const std::vector<Centroid> found =
            Track(kHeader + Placed(c.node + "\n" + kSentinel), colours);
        ExpectSmoothedAlike(expected, found, colours);
    }
}

// An anti-alias group whose last child draws with a shader or a MultiTexture leaves the frame
// as a plain group around the same children does: what was drawn before it, its children and the
// square after it, in the first frame and in later ones.
TEST_F(PassFrame, AnAntiAliasGroupsLastChildsShaderOrTexturesStayOutOfTheCombining)
{
    const std::string before = "Transform { translation 0 1.3 0 children Shape { appearance "
                               "Appearance { material Material { diffuseColor 0 0 0 emissiveColor "
                               "1 0 0 } } geometry Box { size 1 0.6 0.1 } } }";
    const std::string blue = "Shape { appearance Appearance { material Material { diffuseColor 0 "
                             "0 0 emissiveColor 0 0 1 } } geometry Box { size 1 1 0.1 } }";
    auto below = [](const std::string& appearance) {
        return "Transform { translation 0 -1.3 0 children Shape { appearance Appearance { " +
            appearance + " } geometry Box { size 1 0.6 0.1 } } }";
    };
    const std::string shader =
        "material Material { emissiveColor 1 1 1 } shaders ComposedShader { language \"GLSL\" "
        "parts [ ShaderPart { type \"VERTEX\" url \"glsl:void main() { gl_Position = "
        "ftransform(); }\" } ShaderPart { type \"FRAGMENT\" url \"glsl:void main() { gl_FragColor "
        "= vec4(1.0, 1.0, 0.0, 1.0); }\" } ] }";
    const std::string multi = "material Material { diffuseColor 0 0 0 emissiveColor 1 1 1 } "
                              "texture MultiTexture { texture [ PixelTexture { image 1 1 3 "
                              "0xFFFF00 } PixelTexture { image 1 1 3 0xFFFFFF } ] }";
    const Colour red {"red", 255, 0, 0};
    for (const std::string& last : {below(shader), below(multi)}) {
        SCOPED_TRACE(last);
        const std::vector<Colour> colours = {kGreen, red, kBlue, kYellow};
        const std::string children = " children [ " + blue + " " + last + " ] }\n";
        const std::vector<Centroid> expected =
            Track(kHeader + Placed(before + "\nGroup {" + children + kSentinel), colours);
        const std::vector<Centroid> found =
            Track(kHeader + Placed(before + "\nGroupAntiAlias {" + children + kSentinel), colours);
        ExpectSmoothedAlike(expected, found, colours);
    }
}

// Eight composite textures asked for one at a time, with a budget that four of them fill (as
// four of 4096 x 4096 fill the real one): every carrier shows its picture, in every frame, as
// eight blue boxes do.
TEST_F(PassFrame, EightTargetsAskedOneByOnePastTheBudgetAreAllShown)
{
    auto row = [](const std::string& shape) {
        std::string boxes;
        for (int i = 0; i < 8; ++i)
            boxes += "Transform { translation " + std::to_string(-1.4 + 0.4 * i) +
                " -0.8 0 scale 0.3 0.3 0.3 children " + shape + " }\n";
        return boxes;
    };
    const std::string large = "CompositeTexture3D { pixelWidth 256 pixelHeight 256 children "
                              "Shape { appearance Appearance { material Material { diffuseColor 0 "
                              "0 0 emissiveColor 0 0 1 } } geometry Box { size 6 6 0.01 } } }";
    const std::vector<Colour> colours = {kGreen, kBlue};
    const std::vector<Centroid> expected =
        Track(kHeader + Placed(row(kBlueBox) + kSentinel), colours);
    auto* gl = static_cast<GglRenderState*>(player->renderState);
    gl->renderTargetBudget = int64_t(4) * 256 * 256 * 8;
    const std::vector<Centroid> found =
        Track(kHeader + Placed(row(Carrier(large)) + kSentinel), colours);
    gl->renderTargetBudget = GglRenderState::kRenderTargetBudget;
    ASSERT_EQ(expected.size(), found.size());
    for (size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i / colours.size()) + ", " +
                     colours[i % colours.size()].name);
        ASSERT_GT(expected[i].count, 4);
        EXPECT_NEAR(expected[i].count, found[i].count, 2 + expected[i].count / 20);
        EXPECT_NEAR(expected[i].x, found[i].x, 0.5);
        EXPECT_NEAR(expected[i].y, found[i].y, 0.5);
    }
}

// A composite texture whose size a script sets at every tick is made again before it is drawn:
// its carrier shows the picture in every frame, also in one drawn again at the same world time
// (as the probe draws its last frame), for one resized target as for all of them.
TEST_F(PassFrame, ATargetResizedEveryTickKeepsItsCarrierShown)
{
    auto world = [](const std::vector<int>& resized, bool plain) {
        std::string shapes;
        for (int i = 0; i < 8; ++i)
            shapes += "Transform { translation " + std::to_string(-1.4 + 0.4 * i) +
                " -0.8 0 scale 0.3 0.3 0.3 children " +
                (plain ? std::string(kBlueBox)
                       : Carrier("DEF T" + std::to_string(i) + " " + Blue())) +
                " }\n";
        std::string fields, body;
        for (int i : resized) {
            fields += " field SFNode t" + std::to_string(i) + " USE T" + std::to_string(i);
            body += " t" + std::to_string(i) + ".pixelWidth = n; t" + std::to_string(i) +
                ".pixelHeight = n;";
        }
        std::string script;
        if (!plain)
            script = "DEF TS TimeSensor { loop TRUE }\nDEF S Script { eventIn SFTime tick" +
                fields +
                " field SFInt32 k 0 url \"javascript: function tick(v) { k = (k + 1) % 97; n = 20 "
                "+ k;" +
                body + " }\" }\nROUTE TS.time TO S.tick\n";
        return kHeader + Placed(shapes + kSentinel) + script;
    };
    const std::vector<Colour> colours = {kGreen, kBlue};
    auto track = [&](const std::string& text) {
        std::vector<Centroid> found;
        Load(text.c_str());
        // A frame, frames a tick on, and each again at the same world time.
        for (double dt : {0.0, 1.0 / 60, 0.0, 0.5, 0.0, 1.0 / 60, 0.0}) {
            Frame(dt);
            for (const Colour& c : colours)
                found.push_back(Find(c.r, c.g, c.b));
        }
        return found;
    };
    const std::vector<Centroid> expected = track(world({}, true));
    for (const std::vector<int>& resized : {std::vector<int> {3}, {0, 1, 2, 3, 4, 5, 6, 7}}) {
        SCOPED_TRACE(std::to_string(resized.size()) + " resized");
        const std::vector<Centroid> found = track(world(resized, false));
        ASSERT_EQ(expected.size(), found.size());
        for (size_t i = 0; i < found.size(); ++i) {
            SCOPED_TRACE("frame " + std::to_string(i / colours.size()) + ", " +
                         colours[i % colours.size()].name);
            ASSERT_GT(expected[i].count, 4);
            EXPECT_NEAR(expected[i].count, found[i].count, 2 + expected[i].count / 20);
            EXPECT_NEAR(expected[i].x, found[i].x, 0.5);
            EXPECT_NEAR(expected[i].y, found[i].y, 0.5);
        }
    }
}

// The texture's scene is drawn from the texture's own camera and frame: wherever the shape or
// group that carries it stands, the picture is the same.
TEST_F(PassFrame, ATexturesPictureDoesNotFollowItsCarrier)
{
    const std::string redBox = "Shape { appearance Appearance { material Material { "
                               "diffuseColor 0 0 0 emissiveColor 1 0 0 } } geometry Box { size "
                               "0.8 0.8 0.8 } }";
    const std::string composite = Carrier(
        "DEF T CompositeTexture3D { pixelWidth 16 pixelHeight 16 children " + redBox + " }");
    const std::string group = "GroupRenderToTexture { outputTexture DEF T CompositeTexture3D { "
                              "pixelWidth 16 pixelHeight 16 } children " +
        redBox + " }";
    for (const std::string& node : {composite, group}) {
        SCOPED_TRACE(node);
        std::vector<std::vector<Rgba>> pictures;
        for (const std::string& world :
             {kHeader + node, kHeader + Placed(node + "\n" + kSentinel, "2 -1 0.5")}) {
            Load(world.c_str());
            std::vector<Rgba> seen;
            for (double dt : {0.0, 0.5}) {
                Frame(dt);
                const std::vector<Rgba> texels = Texels("T");
                seen.insert(seen.end(), texels.begin(), texels.end());
            }
            pictures.push_back(seen);
        }
        ASSERT_EQ(pictures[0].size(), pictures[1].size());
        ASSERT_FALSE(pictures[0].empty());
        int differ = 0, red = 0;
        for (size_t i = 0; i < pictures[0].size(); ++i) {
            differ += pictures[0][i] != pictures[1][i];
            red += pictures[0][i][0] > 200 && pictures[0][i][1] < 60;
        }
        EXPECT_GT(red, 4) << "the red box is in the picture";
        EXPECT_EQ(0, differ);
    }
}

// The overlay of a render-to-texture group is drawn in the frame's own square -1..1, not under
// the group's transformation: a square a fifth of the view right of the centre stays there.
TEST_F(PassFrame, AGroupsOverlayStaysWhereTheFramesSquarePutsIt)
{
    const std::string overlay =
        "GroupRenderToTexture { outputTexture CompositeTexture3D { pixelWidth 8 pixelHeight 8 } "
        "outputChildren Transform { translation 0.4 0 0 children Shape { appearance Appearance { "
        "material Material { diffuseColor 0 0 0 emissiveColor 1 0 1 } } geometry Box { size 0.5 "
        "0.5 0.01 } } } }";
    Load((kHeader + Placed(overlay + "\n" + kSentinel)).c_str());
    for (double dt : {0.0, 0.5}) {
        Frame(dt);
        const Centroid c = Find(255, 0, 255);
        ASSERT_GT(c.count, 4);
        EXPECT_NEAR(31.5 + 0.4 * kSize / 2, c.x, 1.0);
        EXPECT_NEAR(31.5, c.y, 1.0);
    }
}

// A shadow map is drawn from its light's camera: from the second frame on, when the frame is
// culled, the group's children, its receivers and a shape after it are still culled against the
// world's view, at the root and under a moved, turned and scaled Transform.
TEST_F(PassFrame, AShadowMapLeavesTheWorldsViewToLaterFrames)
{
    const std::string group =
        "ShadowGroup { mode \"shadowMap\" light DirectionalLight { direction 0 0 -1 } shadowMap "
        "CompositeTexture3D { pixelWidth 16 pixelHeight 16 viewpoint Viewpoint { position 0 0 3 "
        "} } emitter Shape { appearance Appearance { material Material { diffuseColor 0 0 0 "
        "emissiveColor 1 1 0 } } geometry Box { size 30 30 0.1 } } plane Shape { geometry "
        "IndexedFaceSet { coord Coordinate { point [-3 -1 -1, -1.5 -1 -1, -1.5 1 -1, -3 1 -1] } "
        "coordIndex [0 1 2 3] } } children Transform { translation -0.6 -1.4 0 children Shape { "
        "appearance Appearance { material Material { diffuseColor 0 0 0 emissiveColor 0 0 1 } } "
        "geometry Box { size 0.6 0.6 0.1 } } } }";
    // Far from the light's view of the map: a square at x 2.5..3.5, y 2..3 of its frame.
    const std::string square =
        "Shape { appearance Appearance { material Material { diffuseColor 0 0 0 emissiveColor 0 1 "
        "0 } } geometry IndexedFaceSet { coord Coordinate { point [2.5 2 0, 3.5 2 0, 3.5 3 0, 2.5 "
        "3 0] } coordIndex [0 1 2 3] solid FALSE } }";
    const std::string root =
        kHeader + std::string("Viewpoint { position 1 1 10 }\n") + group + "\n" + square + "\n";
    const std::string placed = kHeader + Placed(group + "\n" + square + "\n" + kSentinel);
    for (const std::string& world : {root, placed}) {
        SCOPED_TRACE(world == root ? "at the root" : "under a Transform");
        const std::vector<Centroid> found = Track(world, {kGreen, kBlue, kYellow});
        for (size_t i = 0; i < found.size(); ++i) {
            SCOPED_TRACE("frame " + std::to_string(i / 3) + ", colour " + std::to_string(i % 3));
            EXPECT_GT(found[i].count, 4);
            EXPECT_NEAR(found[i % 3].count, found[i].count, 2 + found[i % 3].count / 10);
        }
    }
}

namespace {

// The pixels only the left eye (red) and only the right eye (green and blue) drew, and those of
// the colour the node under test shows.
struct Eyes {
    int red = 0, cyan = 0, shown = 0;
    OffscreenPlayerTest::Rgba corner;  // the frame's lower left corner, away from the box
};

}  // namespace

// Under red-blue stereo each eye draws the shapes after a pass from its own side, as after a
// plain group: the white box after the node shows as many red-only and cyan-only pixels, in the
// first frame and in later ones (the passes drawn again). What the node shows itself is seen by
// both eyes as its plain counterpart is: a target's picture drawn in one eye holds every colour.
TEST_F(PassFrame, EachStereoEyeDrawsTheShapesAfterAPassFromItsOwnSide)
{
    const std::string blue = "Shape { appearance Appearance { material Material { diffuseColor 0 "
                             "0 0 emissiveColor 0 0 1 } } geometry Box { size 0.4 0.4 0.1 } }";
    auto shadow = [&](const char* mode) {
        return std::string("ShadowGroup { mode \"") + mode +
            "\" light DirectionalLight { direction 0 0 -1 } shadowMap CompositeTexture3D { "
            "pixelWidth 16 pixelHeight 16 } emitter " +
            blue + " }";
    };
    // A white box in front of the view's convergence, right of the node's place.
    const std::string box =
        "Transform { translation 1.6 -0.4 3 children Shape { appearance Appearance { material "
        "Material { diffuseColor 0 0 0 emissiveColor 1 1 1 } } geometry Box { size 1.2 1.2 1.2 "
        "} } }";
    const Colour none {"nothing", -100, -100, -100};
    struct Case {
        const char* name;
        std::string node, plain;
        Colour shown;      // the colour of what the node shows, counted against the plain node
        int backdrop = 0;  // the grey of the corner in every channel: both eyes drew it
    } cases[] = {
        {"ShadowGroup shadowMap", shadow("shadowMap"), "Group { }", none},
        {"ShadowGroup shadowDepthMap", shadow("shadowDepthMap"), "Group { }", none},
        {"GroupRenderToTexture with outputChildren",
         "GroupRenderToTexture { outputTexture CompositeTexture3D { pixelWidth 8 pixelHeight 8 } "
         "outputChildren Transform { translation -0.8 0.8 0 children Shape { appearance "
         "Appearance { material Material { diffuseColor 0 0 0 emissiveColor 0 0 1 } } geometry "
         "Box { size 0.2 0.2 0.01 } } } }",
         "Group { }", none},
        {"PostProcessing", "PostProcessing { inputTexture PixelTexture { image 1 1 3 0x202020 } }",
         "Group { }", none, 32},
        {"CompositeTexture3D", Carrier(Blue()), kBlueBox, kBlue},
        // Guards: passes that kept both eyes already.
        {"GroupRenderToTexture",
         "GroupRenderToTexture { outputTexture CompositeTexture3D { pixelWidth 8 pixelHeight 8 } "
         "children " +
             blue + " }",
         "Group { }", none},
        {"GroupAntiAlias", "GroupAntiAlias { children " + blue + " }", blue, kBlue},
        {"Layer3D", "Layer3D { translation 0 0 size 0.25 0.25 children " + blue + " }", "Group { }",
         none},
    };
    ASSERT_TRUE(player->SetOption("stereoMode", "RED-BLUE"));
    auto eyes = [&](const std::string& node, const Colour& shown) {
        Load((kHeader + Placed(node + "\n" + box)).c_str());
        // Eyes far enough apart to see the box apart in the small frame.
        EXPECT_TRUE(player->SetOption("stereoSeparation", "1"));
        std::vector<Eyes> seen;
        for (double dt : {0.0, 1.0 / 60, 0.5}) {
            Frame(dt);
            Eyes e;
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x) {
                    const Rgba p = Pixel(x, y);
                    e.red += p[0] > 200 && p[1] < 60 && p[2] < 60;
                    e.cyan += p[0] < 60 && p[1] > 200 && p[2] > 200;
                }
            e.shown = Find(shown.r, shown.g, shown.b).count;
            e.corner = Pixel(1, 1);
            seen.push_back(e);
        }
        return seen;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Eyes> expected = eyes(c.plain, c.shown);
        const std::vector<Eyes> found = eyes(c.node, c.shown);
        for (size_t i = 0; i < found.size(); ++i) {
            SCOPED_TRACE("frame " + std::to_string(i));
            ASSERT_GT(expected[i].red, 10) << "the eyes see the box apart";
            ASSERT_GT(expected[i].cyan, 10);
            EXPECT_NEAR(expected[i].red, found[i].red, 2 + expected[i].red / 10);
            EXPECT_NEAR(expected[i].cyan, found[i].cyan, 2 + expected[i].cyan / 10);
            if (c.shown.r >= 0) {
                EXPECT_GT(expected[i].shown, 4) << c.shown.name;
                EXPECT_NEAR(expected[i].shown, found[i].shown, 3 + expected[i].shown / 3)
                    << c.shown.name;
            }
            const Rgba grey = {c.backdrop, c.backdrop, c.backdrop, found[i].corner[3]};
            EXPECT_EQ(Text(grey), Text(found[i].corner));
        }
    }
}

// A composite texture drawn once ("NONE") whose target cannot be bound when it is first to be
// drawn (a caller holds it bound through a frame) is drawn at the next frame that binds it, its
// carrier showing its picture in that frame and later ones; a texture beside it that shows
// itself in its own scene is drawn once, not into itself without end.
TEST_F(PassFrame, ACompositeTextureWhoseTargetCannotBeBoundIsDrawnAtTheNextFrame)
{
    const std::string self =
        "DEF S CompositeTexture3D { update \"NONE\" pixelWidth 16 pixelHeight 16 children [ "
        "Shape { appearance Appearance { material Material { diffuseColor 0 0 0 emissiveColor 0 "
        "0 1 } } geometry Box { size 6 6 0.01 } } Transform { translation 0 0 1 children " +
        Carrier("USE S") + " } ] }";
    const std::string world = kHeader +
        Placed(Carrier("DEF T " + Blue("update \"NONE\"")) +
               "\nTransform { translation 1.6 1 0 scale 0.5 0.5 0.5 children " + Carrier(self) +
               " }\n" + kSentinel);
    Load(world.c_str());
    Frame(0);
    auto* texture = Node<SnCompositeTexture3D>("T");
    ASSERT_NE(nullptr, texture);
    ASSERT_TRUE(texture->Usable());
    const int shown = Find(0, 0, 255).count;
    ASSERT_GT(shown, 20) << "both carriers show blue";
    // A new size makes the target again; a caller holds the new one bound while a frame is drawn.
    texture->pixelWidth.setValue(32);
    GglRenderTraversal t;
    t.renderState = static_cast<GglRenderState*>(player->renderState);
    ASSERT_TRUE(texture->SetRenderTarget(t));
    Frame(1.0 / 60);
    ASSERT_TRUE(texture->RestoreRenderTarget(t));
    for (double dt : {1.0 / 60, 0.5}) {
        Frame(dt);
        SCOPED_TRACE("a frame " + std::to_string(dt) + " s on");
        int blue = 0;
        for (const Rgba& texel : Texels("T"))
            blue += texel[0] < 40 && texel[1] < 40 && texel[2] > 200;
        EXPECT_EQ(32 * 16, blue) << "the texture holds its scene";
        EXPECT_NEAR(shown, Find(0, 0, 255).count, 2 + shown / 20);
        const std::vector<Rgba> own = Texels("S");
        EXPECT_GT(
            std::count_if(own.begin(), own.end(), [](const Rgba& texel) { return texel[2] > 200; }),
            100);
    }
}
