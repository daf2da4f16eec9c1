// Particle systems and post-processing groups drawn through the player on the offscreen Mesa
// context: particles that rise as their speed says, the transparent pass, geometry copies, and
// the passes of the post-processing group.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "nodes/particles/SnParticles.h"
#include "player/SnScene.h"
#include "render/GglRenderState.h"
#include "support/OffscreenPlayer.h"
#include "support/WarningLog.h"

namespace {

// A particle system rising straight up from the origin at one unit per second, seen from
// (0, 2, 10): y = 0 lies near row 16 of the 64-row frame, y = 3 near row 40.
std::string Fountain(const std::string& material, const std::string& extra = "")
{
    return "#VRML V2.0 utf8\n"
           "Viewpoint { position 0 2 10 }\n"
           "NavigationInfo { headlight FALSE }\n"
           "Shape { appearance Appearance { material " +
        material +
        " }\n"
        "  geometry DEF P Particles { emitterPosition 0 0 0 emitterSpread 0 emitVelocity 1 1 1\n"
        "    emitVelocityVariation 0 gravity 0 0 0 creationRate 30 maxLifeTime 20 fadeRate 0\n"
        "    particleRadius 0.15 lodRange 0 " +
        extra + " } }\n";
}

const char* const kVertex =
    "glsl:void main() { gl_Position = ftransform(); gl_TexCoord[0] = gl_MultiTexCoord0; }";

const char* const kWhite = "Material { diffuseColor 0 0 0 emissiveColor 1 1 1 }";

class ParticlesDrawTest : public ManualClockPlayerTest {
protected:
    // Moves the clock on by dt seconds and draws a frame as the window does.
    void Frame(double dt)
    {
        clock.now += dt;
        player->OnIdle();
        DrawAsWindow();
    }
    void Run(double seconds)
    {
        for (int i = 0; i < int(seconds * 60 + 0.5); ++i) {
            Frame(1.0 / 60);
            if (HasFatalFailure())
                return;
        }
    }
    // Lit pixels of the rows from y0 to y1 (from the bottom), within the middle columns.
    int Lit(int y0, int y1, int threshold = 60)
    {
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = 16; x < 48; ++x) {
                const Rgba p = Pixel(x, y);
                n += p[0] > threshold || p[1] > threshold || p[2] > threshold;
            }
        return n;
    }
    SnNode* Node(const char* name) { return player->getWorld()->getNode(GName(name)); }
};

TEST_F(ParticlesDrawTest, ParticlesRiseAsTheirSpeedSays)
{
    Show(Fountain(kWhite).c_str());
    Run(1);
    // After a second the column reaches about y = 1 (row 24): nothing above y = 1.8.
    EXPECT_GT(Lit(14, 24), 5);
    EXPECT_EQ(0, Lit(30, 63));
    Run(2);
    // Two seconds later it reaches y = 3 (row 40), not beyond y = 3.8.
    EXPECT_GT(Lit(30, 39), 5);
    EXPECT_EQ(0, Lit(47, 63));
    auto* p = static_cast<SnParticles*>(Node("P"));
    ASSERT_NE(nullptr, p);
    EXPECT_NEAR(90, p->getLiveCount(), 3);
    EXPECT_EQ(p->getLiveCount(), p->getQuadsDrawn());
}

TEST_F(ParticlesDrawTest, ATransparentLookIsDrawnInTheTransparentPassAndParticlesFade)
{
    // Particles fade from white towards alpha 0 at one unit per second: half a second old,
    // they blend half with the black behind them.
    Show(Fountain("Material { diffuseColor 0 0 0 emissiveColor 1 1 1 transparency 0.5 }",
                  "fadeColor 1 1 1 fadeAlpha 0 fadeRate 1")
             .c_str());
    Run(0.5);
    EXPECT_GT(Lit(14, 24, 30), 3);
    EXPECT_EQ(0, Lit(30, 63, 30));
    // The newest particles are white; the oldest, highest ones are half faded.
    int newest = 0, oldest = 0;
    for (int y = 10; y <= 28; ++y)
        for (int x = 30; x <= 34; ++x) {
            const int red = Pixel(x, y)[0];
            newest = std::max(newest, red);
            if (red > 30)
                oldest = red;
        }
    EXPECT_GT(newest, 200);
    EXPECT_GT(oldest, 60);
    EXPECT_LT(oldest, 200);
}

TEST_F(ParticlesDrawTest, GeometryCopiesAreTintedAndTheWorldKeepsItsColour)
{
    // Lit spheres: the copies show the particle colour through the material's diffuse colour.
    std::string world = Fountain("DEF M Material { diffuseColor 1 1 1 }",
                                 "emitColor 0 1 0 geometry Sphere { radius 1 }");
    world.replace(world.find("headlight FALSE"), 15, "headlight TRUE");
    Show(world.c_str());
    Run(1);
    EXPECT_GT(Lit(14, 24, 30), 5);
    bool green = false;
    for (int y = 14; y <= 24 && !green; ++y) {
        const Rgba c = Pixel(32, y);
        green = c[1] > 40 && c[0] < c[1] / 2;
    }
    EXPECT_TRUE(green);
    // The tint is drawing state: the world's Material still says white.
    GString text;
    Node("M")->getField("diffuseColor")->get(text);
    EXPECT_STREQ("1 1 1", text.c_str());
}

TEST_F(ParticlesDrawTest, NothingIsDrawnWhileTheClockStandsAndDisablingClears)
{
    Show(Fountain(kWhite).c_str());
    Run(1);
    auto* p = static_cast<SnParticles*>(Node("P"));
    const int live = p->getLiveCount();
    ASSERT_GT(live, 10);
    // Frames at one world time simulate once.
    Frame(0);
    Frame(0);
    EXPECT_EQ(live, p->getLiveCount());
    p->enabled.setValue(false);
    Frame(1.0 / 60);
    EXPECT_EQ(0, p->getLiveCount());
    EXPECT_EQ(0, Lit(0, 63));
}

TEST_F(ParticlesDrawTest, UnloadingGivesBackRecordsAndShadersCompileAgain)
{
    // A shader-drawn green box beside the fountain.
    std::string world = Fountain(kWhite);
    world += "Transform { translation 3 4 0 children Shape { appearance Appearance { shaders "
             "ComposedShader { language \"GLSL\" parts [ ShaderPart { type \"VERTEX\" url \"" +
        std::string(kVertex) +
        "\" } ShaderPart { type \"FRAGMENT\" url \"glsl:void main() { gl_FragColor = "
        "vec4(0.0, 1.0, 0.0, 1.0); }\" } ] } } geometry Box { size 1 1 1 } } }\n";
    Show(world.c_str());
    Run(1);
    auto* p = static_cast<SnParticles*>(Node("P"));
    ASSERT_GT(p->getRecordCount(), 0);
    const std::string box = Text(Pixel(55, 47));
    ASSERT_EQ("0 255 0", box);

    player->UnloadResources();
    EXPECT_EQ(0, p->getRecordCount());
    Run(0.5);
    EXPECT_GT(p->getLiveCount(), 0);
    EXPECT_EQ(box, Text(Pixel(55, 47)));
}

// A post-processing group without output textures draws into the frame.
std::string PostWorld(const std::string& body)
{
    return "#VRML V2.0 utf8\nNavigationInfo { headlight FALSE }\n" + body + "\n";
}

// A shader that swaps the red and blue of its texture.
std::string SwapRedAndBlue()
{
    return std::string("ComposedShader { language \"GLSL\" parts [ ShaderPart { type \"VERTEX\" "
                       "url \"") +
        kVertex +
        "\" } ShaderPart { type \"FRAGMENT\" url \"glsl:uniform sampler2D tex; void main() { "
        "vec4 c = texture2D(tex, gl_TexCoord[0].st); gl_FragColor = vec4(c.b, c.g, c.r, 1.0); "
        "}\" } ] field SFInt32 tex 0 }";
}

TEST_F(ParticlesDrawTest, AFilterPassDrawsItsInputThroughItsShader)
{
    // A red picture through a shader that swaps red and blue fills the frame with blue.
    const std::string shader = SwapRedAndBlue();
    Show(PostWorld("PostProcessing { inputTexture PixelTexture { image 1 1 3 0xFF0000 } "
                   "shaders " +
                   shader + " }")
             .c_str(),
         3);
    EXPECT_EQ("0 0 255", Text(Pixel(32, 32)));
    EXPECT_EQ("0 0 255", Text(Pixel(4, 60)));

    // Without the shader the picture is drawn as it is.
    Show(
        PostWorld("PostProcessing { inputTexture PixelTexture { image 1 1 3 0xFF0000 } }").c_str());
    EXPECT_EQ("255 0 0", Text(Pixel(32, 32)));
}

TEST_F(ParticlesDrawTest, APassOfChildrenClearsToHalfRedAndDrawsOverTheUnitSquare)
{
    // The children are drawn with the fixed camera over -1..1: a green square of half the size
    // covers the middle and leaves the clear colour around it.
    Show(PostWorld("PostProcessing { children Shape { appearance Appearance { material Material "
                   "{ diffuseColor 0 0 0 emissiveColor 0 1 0 } } geometry IndexedFaceSet { "
                   "coord Coordinate { point [ -0.5 -0.5 0, 0.5 -0.5 0, 0.5 0.5 0, -0.5 0.5 0 ] } "
                   "coordIndex [ 0 1 2 3 ] solid FALSE } } }")
             .c_str());
    EXPECT_EQ("0 255 0", Text(Pixel(32, 32)));
    const Rgba corner = Pixel(2, 2);
    EXPECT_NEAR(128, corner[0], 2);
    EXPECT_EQ(0, corner[1]);

    // Disabled, it is a Group: the square is drawn by the world's camera over black.
    Show(PostWorld("PostProcessing { enabled FALSE children Shape { appearance Appearance { "
                   "material Material { diffuseColor 0 0 0 emissiveColor 0 1 0 } } geometry Box "
                   "{ size 0.5 0.5 0.5 } } }")
             .c_str());
    EXPECT_EQ("0 255 0", Text(Pixel(32, 32)));
    EXPECT_EQ("0 0 0", Text(Pixel(2, 2)));
}

// A square of the given half size and emissive colour in the plane z = 0.
std::string Square(float half, const char* colour)
{
    const std::string h = std::to_string(half), m = "-" + h;
    return std::string("Shape { appearance Appearance { material Material { diffuseColor 0 0 0 "
                       "emissiveColor ") +
        colour + " } } geometry IndexedFaceSet { coord Coordinate { point [ " + m + " " + m +
        " 0, " + h + " " + m + " 0, " + h + " " + h + " 0, " + m + " " + h +
        " 0 ] } coordIndex [ 0 1 2 3 ] solid FALSE } }";
}

TEST_F(ParticlesDrawTest, OutputChildrenAreDrawnOverThePass)
{
    // The pass draws a green square over its half-red clear; the output pass then draws a blue
    // square after a depth-only clear, with a camera of its own.
    Show(PostWorld("PostProcessing { children " + Square(0.7f, "0 1 0") + " outputChildren " +
                   Square(0.25f, "0 0 1") + " }")
             .c_str());
    EXPECT_EQ("0 0 255", Text(Pixel(32, 32)));
    EXPECT_EQ("0 255 0", Text(Pixel(32, 50)));
    EXPECT_NEAR(128, Pixel(2, 2)[0], 2);
}

// A quad over the output pass's view (-1..1), white-lit, textured with `texture`.
std::string Screen(const std::string& texture)
{
    return "Shape { appearance Appearance { material Material { diffuseColor 0 0 0 emissiveColor "
           "1 1 1 } texture " +
        texture +
        " } geometry IndexedFaceSet { coord Coordinate { point [ -1 -1 0, 1 -1 0, 1 1 0, -1 1 0 "
        "] } coordIndex [ 0 1 2 3 ] solid FALSE } }";
}

TEST_F(ParticlesDrawTest, OutputTexturesHoldThePassAndOutputChildrenShowThem)
{
    // The filter pass draws the swapped red picture (blue) into the first output texture; the
    // output child shows that texture over the view. The texture's own empty scene does not
    // replace the pass's picture when the shape uses it in the same frame.
    const std::string pass = "PostProcessing { inputTexture PixelTexture { image 1 1 3 0xFF0000 } "
                             "shaders " +
        SwapRedAndBlue() +
        " outputTexture [ DEF OUT CompositeTexture3D { pixelWidth 32 pixelHeight 32 } "
        "DEF SECOND CompositeTexture3D { pixelWidth 32 pixelHeight 32 } ] "
        "outputChildren " +
        Screen("USE OUT") + " }";
    Show(PostWorld(pass).c_str(), 3);
    for (int frame = 0; frame < 2; ++frame) {
        EXPECT_EQ("0 0 255", Text(Pixel(32, 32))) << frame;
        EXPECT_EQ("0 0 255", Text(Pixel(4, 60))) << frame;
        Run(1.0 / 60);
    }
    // Scene mode: the children are drawn into the output texture over the half-red clear.
    Show(PostWorld("PostProcessing { children " + Square(0.5f, "0 1 0") +
                   " outputTexture DEF OUT CompositeTexture3D { pixelWidth 32 pixelHeight 32 } "
                   "outputChildren " +
                   Screen("USE OUT") + " }")
             .c_str(),
         2);
    EXPECT_EQ("0 255 0", Text(Pixel(32, 32)));
    EXPECT_NEAR(128, Pixel(3, 3)[0], 3) << Text(Pixel(3, 3));
    EXPECT_EQ(0, Pixel(3, 3)[1]);

    // An output texture whose update is NONE switches the pass off; the output children are
    // still drawn, showing the texture's own first picture (its empty scene) instead of the
    // pass's green square.
    Show(PostWorld("PostProcessing { children " + Square(0.5f, "0 1 0") +
                   " outputTexture DEF OUT CompositeTexture3D { pixelWidth 32 pixelHeight 32 "
                   "update \"NONE\" } outputChildren " +
                   Screen("USE OUT") + " }")
             .c_str(),
         2);
    EXPECT_EQ(0, Pixel(32, 32)[1]) << Text(Pixel(32, 32));
}

// A rectangle from (x0, y0) to (x1, y1) at depth z, in one emissive colour.
std::string Rect(float x0, float y0, float x1, float y1, float z, const char* colour)
{
    auto n = [](float v) { return std::to_string(v); };
    const std::string zs = n(z);
    return std::string("Shape { appearance Appearance { material Material { diffuseColor 0 0 0 "
                       "emissiveColor ") +
        colour + " } } geometry IndexedFaceSet { coord Coordinate { point [ " + n(x0) + " " +
        n(y0) + " " + zs + ", " + n(x1) + " " + n(y0) + " " + zs + ", " + n(x1) + " " + n(y1) +
        " " + zs + ", " + n(x0) + " " + n(y1) + " " + zs +
        " ] } coordIndex [ 0 1 2 3 ] solid FALSE } }";
}

// A rectangle of the output view from x0 to x1, the whole of `texture` stretched over it.
std::string Shown(float x0, float x1, const std::string& texture)
{
    auto n = [](float v) { return std::to_string(v); };
    return "Shape { appearance Appearance { material Material { diffuseColor 0 0 0 emissiveColor "
           "1 1 1 } texture " +
        texture + " } geometry IndexedFaceSet { coord Coordinate { point [ " + n(x0) + " -1 0, " +
        n(x1) + " -1 0, " + n(x1) + " 1 0, " + n(x0) +
        " 1 0 ] } coordIndex [ 0 1 2 3 ] "
        "texCoord TextureCoordinate { point [ 0 0, 1 0, 1 1, 0 1 ] } solid FALSE } }";
}

const char* const kDepthTarget =
    "DEF D CompositeTexture3D { pixelWidth 32 pixelHeight 32 parameter \"type=depth\" }";

TEST_F(ParticlesDrawTest, TheDepthTextureHoldsTheDepthOfTheChildrenForAShader)
{
    // A near square on the left, a far one on the right; a shader shows the depth texture grey.
    const std::string shader =
        std::string("ComposedShader { language \"GLSL\" parts [ ShaderPart { type \"VERTEX\" "
                    "url \"") +
        kVertex +
        "\" } ShaderPart { type \"FRAGMENT\" url \"glsl:uniform sampler2D depth; void main() { "
        "float d = texture2D(depth, gl_TexCoord[0].st).r; gl_FragColor = vec4(d, d, d, 1.0); "
        "}\" } ] field SFNode depth USE D }";
    Show(PostWorld("PostProcessing { children [ " + Rect(-0.9f, -0.5f, -0.1f, 0.5f, 1, "0 1 0") +
                   " " + Rect(0.1f, -0.5f, 0.9f, 0.5f, -4, "0 1 0") +
                   " ] outputTexture CompositeTexture3D { pixelWidth 32 pixelHeight 32 } "
                   "outputDepthTexture " +
                   kDepthTarget + " outputChildren Shape { appearance Appearance { shaders " +
                   shader +
                   " } geometry IndexedFaceSet { coord Coordinate { point [ -1 -1 0, 1 -1 0, 1 "
                   "1 0, -1 1 0 ] } coordIndex [ 0 1 2 3 ] solid FALSE } } }")
             .c_str(),
         2);
    const Rgba nearPx = Pixel(16, 32), farPx = Pixel(48, 32), empty = Pixel(32, 60);
    EXPECT_LT(nearPx[0], 80) << Text(nearPx);
    EXPECT_GT(farPx[0], 150) << Text(farPx);
    EXPECT_LT(farPx[0], 240) << Text(farPx);
    EXPECT_EQ("255 255 255", Text(empty)) << "nothing drawn there: the far plane";
}

TEST_F(ParticlesDrawTest, EveryOutputTextureOfAPassWithADepthTextureHoldsThePicture)
{
    // The pass draws a green square into both outputs; each half of the view shows one.
    const std::string outputs = "outputTexture [ DEF A CompositeTexture3D { pixelWidth 32 "
                                "pixelHeight 32 } DEF B CompositeTexture3D { pixelWidth 32 "
                                "pixelHeight 32 } ] outputDepthTexture " +
        std::string(kDepthTarget);
    const std::string world = PostWorld("PostProcessing { children " + Square(0.5f, "0 1 0") + " " +
                                        outputs + " outputChildren [ " + Shown(-1, 0, "USE A") +
                                        " " + Shown(0, 1, "USE B") + " ] }");
    Show(world.c_str(), 2);
    EXPECT_EQ("0 255 0", Text(Pixel(16, 32)));
    EXPECT_EQ("0 255 0", Text(Pixel(48, 32)));
    EXPECT_NEAR(128, Pixel(2, 2)[0], 3) << "the half-red clear reached A";
    EXPECT_NEAR(128, Pixel(34, 2)[0], 3) << "the half-red clear reached B";

    // A device that draws into one target at once: B is left out, said once.
    WarningLog log;
    auto* gl = static_cast<GglRenderState*>(player->renderState);
    const uint32_t limit = gl->renderTargetLimit;
    gl->renderTargetLimit = 1;
    Show(world.c_str(), 3);
    gl->renderTargetLimit = limit;
    EXPECT_EQ("0 255 0", Text(Pixel(16, 32)));
    EXPECT_NE("0 255 0", Text(Pixel(48, 32)));
    EXPECT_EQ(1u, log.warnings.size()) << log.all();
    EXPECT_TRUE(log.said("2 output textures; the device draws into 1 at once")) << log.all();
}

// The transformed group a pass stands in for the frame tests: off the origin, turned, scaled.
std::string Placed(const std::string& content)
{
    return "Transform { translation -0.5 0.4 0 rotation 0 0 1 0.4 scale 0.8 0.8 0.8 children [\n" +
        content + "\n] }\n";
}

// A red-only colour mask and a user clip plane that keeps x >= 0.2 of the group's frame, set
// before a pass, hold for what follows it in both of the pass's modes, in every frame: the square
// after it looks as it does after a plain group.
TEST_F(ParticlesDrawTest, APassKeepsTheColourMaskAndClipPlanesSetBeforeIt)
{
    const std::string before = "DrawOp { op [ 50 1 41 0 42 1 ] args [ 1 0 0 -0.2 ] }";
    const std::string after = Square(2.0f, "1 1 1");
    const std::string target = " outputTexture CompositeTexture3D { pixelWidth 16 pixelHeight 16 }";
    const std::string passes[] = {
        "PostProcessing { inputTexture PixelTexture { image 1 1 3 0x00FF00 } shaders " +
            SwapRedAndBlue() + target + " }",
        "PostProcessing { children " + Square(0.5f, "0 1 0") + target + " }",
    };
    // The frame at the first draw, a frame on (view culling on) and half a second on, with the
    // node between the mask and plane and the square.
    auto frames = [&](const std::string& node) {
        Show(PostWorld(Placed(before + "\n" + node + "\n" + after)).c_str());
        std::vector<Rgba> seen;
        for (double dt : {0.0, 1.0 / 60, 0.5}) {
            if (dt > 0)
                Frame(dt);
            for (int y = 0; y < kSize; y += 2)
                for (int x = 0; x < kSize; x += 2)
                    seen.push_back(Pixel(x, y));
        }
        return seen;
    };
    auto* gl = static_cast<GglRenderState*>(player->renderState);
    for (const std::string& pass : passes) {
        SCOPED_TRACE(pass);
        const std::vector<Rgba> expected = frames("Group { }");
        const std::vector<Rgba> found = frames(pass);
        ASSERT_EQ(expected.size(), found.size());
        int red = 0, differ = 0;
        for (size_t i = 0; i < found.size(); ++i) {
            red += expected[i][0] == 255 && expected[i][1] == 0;
            differ += expected[i] != found[i];
        }
        EXPECT_GT(red, 20) << "the square is drawn, red only";
        EXPECT_EQ(0, differ);
        gl->SetColorWriteMask(15);
        gl->SetClipPlaneEnable(0);
    }
}

// A Layer3D among the pass's children is drawn into the pass's picture: shown on the left half
// of the view, not over the frame's middle.
TEST_F(ParticlesDrawTest, ALayerAmongThePassChildrenIsDrawnIntoItsTexture)
{
    const std::string pass = "PostProcessing { children Layer3D { children " +
        Square(0.5f, "0 1 0") +
        " } outputTexture DEF OUT CompositeTexture3D { pixelWidth 32 pixelHeight 32 } "
        "outputChildren " +
        Shown(-1, 0, "USE OUT") + " }";
    const std::string after =
        "Transform { translation 0.6 -0.6 0 children " + Square(0.15f, "0 0 1") + " }";
    Show(PostWorld(Placed(pass + "\n" + after)).c_str());
    for (double dt : {0.0, 1.0 / 60, 0.5}) {
        SCOPED_TRACE(dt);
        if (dt > 0)
            Frame(dt);
        EXPECT_EQ("0 255 0", Text(Pixel(16, 32)));
        EXPECT_NEAR(128, Pixel(16, 4)[0], 3) << "the pass's half-red clear around the layer";
        EXPECT_NE("0 255 0", Text(Pixel(44, 32))) << "no layer over the frame";
        EXPECT_NE("0 255 0", Text(Pixel(28, 32)));
    }
}

}  // namespace

TEST_F(ParticlesDrawTest, CopiesOfALargeGeometryAreCappedPerFrameWithOneWarning)
{
    // A grid of 200 x 200 heights: 79,202 triangles a copy, so 12 copies make the frame's share.
    std::string heights;
    for (int i = 0; i < 200 * 200; ++i)
        heights += "0 ";
    WarningLog log;
    Show(Fountain(kWhite,
                  "creationRate 600 geometry ElevationGrid { xDimension 200 zDimension "
                  "200 xSpacing 0.001 zSpacing 0.001 height [ " +
                      heights + "] }")
             .c_str());
    Frame(0.05);
    Frame(0.05);
    auto* p = static_cast<SnParticles*>(Node("P"));
    ASSERT_NE(nullptr, p);
    EXPECT_GT(p->getLiveCount(), 12);
    EXPECT_EQ(12, p->getQuadsDrawn());
    int said = 0;
    for (const std::string& w : log.warnings)
        said += w.find("copies of a geometry of 79202 triangles: at most 12 drawn per frame") !=
            std::string::npos;
    EXPECT_EQ(1, said) << log.all();
}
