// Texture transforms, multitexture stages, draw operations and texture-coordinate generators:
// their maths without a device, and what they make a 64 x 64 offscreen frame show.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/Ref.h"
#include "geometry/GShell.h"
#include "geometry/GSubMesh.h"
#include "nodes/shape/SnTextureCoordinateGenerator.h"
#include "nodes/texture/GImageFile.h"
#include "nodes/texture/SnBumpTransform.h"
#include "nodes/texture/SnDrawOp.h"
#include "nodes/texture/SnMultiTexture.h"
#include "nodes/texture/SnMultiTextureTransform.h"
#include "nodes/texture/SnTextureTransform.h"
#include "player/SnScene.h"
#include "render/GSnglRenderTraversal.h"
#include "support/NodeTestSupport.h"
#include "support/OffscreenPlayer.h"
#include "support/WarningLog.h"

namespace {

// The texture coordinate (s, t) as a row vector through m.
Point2d<float> Through(const Matrix& m, float s, float t)
{
    return Point2d<float>(s * m.m[0][0] + t * m.m[1][0] + m.m[3][0],
                          s * m.m[0][1] + t * m.m[1][1] + m.m[3][1]);
}

// A node of that type name, held by the returned pointer alone.
template <class T> Ref<T> Make(const char* typeName)
{
    T* node = static_cast<T*>(newNodeByTypeName(typeName));
    Ref<T> held(node);
    if (node)
        node->Release();
    return held;
}

// A 2 x 2 checker, bottom row red green, top row blue white.
const char* const kChecker = "PixelTexture { image 2 2 3 0xFF0000 0x00FF00 0x0000FF 0xFFFFFF }";

// A quad from -1 to 1 face-on, filling the 64 x 64 view exactly.
std::string QuadWorld(const std::string& appearance, const std::string& texCoord = "")
{
    return "#VRML V2.0 utf8\n"
           "Viewpoint { position 0 0 2.41421 }\n"
           "Shape { appearance Appearance { " +
        appearance +
        " }\n"
        "  geometry IndexedFaceSet { coord Coordinate { point [-1 -1 0, 1 -1 0, 1 1 0, -1 1 0] }\n"
        "    coordIndex [0 1 2 3 -1] " +
        (texCoord.empty() ? std::string("texCoord TextureCoordinate { point [0 0, 1 0, 1 1, 0 1] }")
                          : "texCoord " + texCoord) +
        " } }\n";
}

bool Near(const OffscreenPlayerTest::Rgba& px, int r, int g, int b, int tolerance = 40)
{
    return std::abs(px[0] - r) <= tolerance && std::abs(px[1] - g) <= tolerance &&
        std::abs(px[2] - b) <= tolerance;
}

}  // namespace

// center, rotation, scale, translation: a coordinate is moved by translation + center, rotated,
// scaled, and moved back by -center.
TEST(TextureTransformMaths, VrmlOrderTable)
{
    struct Case {
        const char *center, *rotation, *scale, *translation;
        float s, t;        // in
        float outS, outT;  // expected
    } cases[] = {
        {nullptr, nullptr, nullptr, nullptr, 0.3f, 0.7f, 0.3f, 0.7f},  // identity
        {nullptr, nullptr, "2 3", nullptr, 0.5f, 0.5f, 1.0f, 1.5f},
        {nullptr, nullptr, nullptr, "0.25 -1", 0.5f, 0.5f, 0.75f, -0.5f},
        {nullptr, "1.5707963", nullptr, nullptr, 1, 0, 0, 1},
        // Translation before scale: (0.5 + 0.5) * 2.
        {nullptr, nullptr, "2 2", "0.5 0.5", 0.5f, 0.5f, 2, 2},
        // Translation before rotation: (1 + 1, 0) turned a quarter.
        {nullptr, "1.5707963", nullptr, "1 0", 1, 0, 0, 2},
        // The point at minus the centre is fixed under rotation and scale.
        {"0.5 0.5", "1.5707963", nullptr, nullptr, -0.5f, -0.5f, -0.5f, -0.5f},
        {"0.5 0.5", nullptr, "2 2", nullptr, -0.5f, -0.5f, -0.5f, -0.5f},
        // The centre itself: moved to 2c, scaled about the origin, moved back.
        {"0.5 0.5", nullptr, "2 2", nullptr, 0.5f, 0.5f, 1.5f, 1.5f},
    };
    for (const Case& c : cases) {
        auto node = Make<SnTextureTransform>("TextureTransform");
        if (c.center)
            node->center.set(c.center);
        if (c.rotation)
            node->rotation.set(c.rotation);
        if (c.scale)
            node->scale.set(c.scale);
        if (c.translation)
            node->translation.set(c.translation);
        const Point2d<float> out = Through(*node->GetTransform(), c.s, c.t);
        const std::string label = std::string(c.center ? c.center : "-") + " / " +
            (c.rotation ? c.rotation : "-") + " / " + (c.scale ? c.scale : "-") + " / " +
            (c.translation ? c.translation : "-");
        EXPECT_NEAR(out.x, c.outS, 1e-5) << label;
        EXPECT_NEAR(out.y, c.outT, 1e-5) << label;
    }
}

class TextureEffectsDraw : public OffscreenPlayerTest {
protected:
    GglRenderState& gl() { return *static_cast<GglRenderState*>(player->renderState); }
    SnNode* Named(const char* name)
    {
        return player->getWorld() ? player->getWorld()->getNode(GName(name)) : nullptr;
    }
    GLint EnvOf(unsigned unit, GLenum name)
    {
        GLint value = 0;
        gl().glActiveTextureARB(GL_TEXTURE0 + unit);
        gl().glGetTexEnviv(GL_TEXTURE_ENV, name, &value);
        gl().glActiveTextureARB(GL_TEXTURE0 + gl().currentTexUnit);
        return value;
    }
    // The checker texel that pixel (x, y) shows: 0 red, 1 green, 2 blue, 3 white, -1 other.
    int Texel(int x, int y)
    {
        const Rgba px = Pixel(x, y);
        const int colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
        for (int i = 0; i < 4; ++i)
            if (Near(px, colours[i][0], colours[i][1], colours[i][2], 60))
                return i;
        return -1;
    }
};

// An unchanged transform loads its matrix under the same identifier; a change, or a texture
// that brings its own base matrix, takes a new one.
TEST_F(TextureEffectsDraw, AnUnchangedTransformKeepsItsMatrixIdentifier)
{
    auto node = Make<SnTextureTransform>("TextureTransform");
    GSnglRenderTraversal t;
    t.renderState = &gl();
    node->scale.set("2 2");
    EXPECT_EQ(node->getMatrixId(), 0u);
    EXPECT_EQ(node->Apply(t), 1);
    const uint32_t first = node->getMatrixId();
    EXPECT_NE(first, 0u);
    EXPECT_EQ(gl().textureTransformFlags, first);
    EXPECT_FALSE(gl().textureMatrixIdentity[0]);
    node->Apply(t);
    EXPECT_EQ(node->getMatrixId(), first);
    node->rotation.set("0.5");
    node->Apply(t);
    const uint32_t second = node->getMatrixId();
    EXPECT_NE(second, first);
    node->Apply(t, Matrix());
    EXPECT_NE(node->getMatrixId(), second);

    // Identifiers are never 0, also when the counter wraps.
    gl().textureMatrixCounter = 0xFFFFFFFFu;
    node->translation.set("1 0");
    node->Apply(t);
    EXPECT_EQ(node->getMatrixId(), 1u);

    // A MultiTextureTransform: entry i on unit i, the identity for the further units in use,
    // unit 0 current afterwards.
    auto multi = Make<SnMultiTextureTransform>("MultiTextureTransform");
    multi->addChild(node.get());
    Ref<SnNode> material = Make<SnNode>("Material");
    multi->textureTransform.append(material.get());
    gl().texUnitsInUse = 3;
    gl().SetTexUnit(2);
    gl().SetTextureMatrix(node->GetTransform() ? *node->GetTransform() : Matrix());
    EXPECT_EQ(multi->Apply(t), 1);
    EXPECT_EQ(gl().currentTexUnit, 0u);
    EXPECT_FALSE(gl().textureMatrixIdentity[0]);
    EXPECT_TRUE(gl().textureMatrixIdentity[1]);
    EXPECT_TRUE(gl().textureMatrixIdentity[2]);
    EXPECT_EQ(multi->addChild(material.get()), 0);
}

// A scale of 2 2 repeats the 2 x 2 checker twice across the quad.
TEST_F(TextureEffectsDraw, AScaleOfTwoRepeatsTheChecker)
{
    // Pixels at texel centres, so that filtering does not mix neighbours in.
    Show(QuadWorld(std::string("texture ") + kChecker).c_str());
    EXPECT_EQ(Texel(16, 16), 0) << Text(Pixel(16, 16));
    EXPECT_EQ(Texel(48, 16), 1) << Text(Pixel(48, 16));
    EXPECT_EQ(Texel(16, 48), 2) << Text(Pixel(16, 48));

    Show(QuadWorld(std::string("texture ") + kChecker +
                   " textureTransform TextureTransform { scale 2 2 }")
             .c_str());
    EXPECT_EQ(Texel(8, 8), 0) << Text(Pixel(8, 8));
    EXPECT_EQ(Texel(24, 8), 1) << Text(Pixel(24, 8));
    EXPECT_EQ(Texel(40, 8), 0) << Text(Pixel(40, 8));
    EXPECT_EQ(Texel(56, 8), 1) << Text(Pixel(56, 8));
    EXPECT_EQ(Texel(40, 40), 0) << Text(Pixel(40, 40));
    EXPECT_EQ(Texel(40, 24), 2) << Text(Pixel(40, 24));
}

// One stage per mode string; source and function words at the same index refine it.
TEST(MultiTextureStages, ModeWordsTable)
{
    struct Case {
        const char* mode;  // null: no mode string
        const char* source;
        const char* function;
        uint32_t colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2, flags;
        bool warns;
    } cases[] = {
        {nullptr, nullptr, nullptr, 4, 2, 1, 4, 2, 1, 0, false},
        {"MODULATE", nullptr, nullptr, 4, 2, 1, 4, 2, 1, 0, false},
        {"ADD", nullptr, nullptr, 7, 2, 1, 4, 2, 1, 0, false},
        {"*2", nullptr, nullptr, 5, 2, 1, 4, 2, 1, 0, false},
        {"DIFFUSE_TEXTURE_ADD", nullptr, nullptr, 7, 2, 0, 4, 2, 1, 0, false},
        {"TEXTURE_MODULATE", nullptr, nullptr, 4, 2, 2, 4, 2, 1, 0, false},
        {"DIFFUSE_COMPLEMENT_MODULATE", nullptr, nullptr, 4, 0x12, 0, 4, 2, 1, 0, false},
        {"SELECTARG1,MODULATE", nullptr, nullptr, 2, 2, 1, 4, 2, 1, 0, false},
        {"MODULATE,ADD", nullptr, nullptr, 4, 2, 1, 7, 2, 1, 0, false},
        {"LERP", nullptr, nullptr, 26, 2, 1, 4, 2, 1, 2, false},
        {"MODULATE", "DIFFUSE", nullptr, 4, 2, 0, 4, 2, 0, 0, false},
        {"MODULATE", "DIFFUSE_SOMETHING", nullptr, 4, 2, 0, 4, 2, 0, 0, false},
        {"MODULATE", "", nullptr, 4, 2, 1, 4, 2, 1, 0, false},
        {"MODULATE", nullptr, "COMPLEMENT", 4, 0x12, 1, 4, 2, 1, 0, false},
        {"MODULATE", nullptr, "COMPLEMENTX", 4, 2, 1, 4, 2, 1, 0, false},
        {"MODULATE", nullptr, "ALPHAREPLICATE", 4, 0x22, 1, 4, 2, 1, 0, false},
        // Not an operation word: reported, the stage keeps its reset operations.
        {"modulate", nullptr, nullptr, 4, 2, 1, 4, 2, 1, 0, true},
        {"FOO,BAR", nullptr, nullptr, 4, 2, 1, 4, 2, 1, 0, true},
    };
    for (const Case& c : cases) {
        auto node = Make<SnMultiTexture>("MultiTexture");
        if (c.source)
            node->source.set((std::string("\"") + c.source + "\"").c_str());
        if (c.function)
            node->function.set((std::string("\"") + c.function + "\"").c_str());
        WarningLog log;
        GFixedFunctionTextureStage s;
        node->ParseStage(&log, 0, c.mode, s);
        const std::string label = c.mode ? c.mode : "(none)";
        EXPECT_EQ(s.colorOp, c.colorOp) << label;
        EXPECT_EQ(s.colorArg1, c.colorArg1) << label;
        EXPECT_EQ(s.colorArg2, c.colorArg2) << label;
        EXPECT_EQ(s.alphaOp, c.alphaOp) << label;
        EXPECT_EQ(s.alphaArg1, c.alphaArg1) << label;
        EXPECT_EQ(s.alphaArg2, c.alphaArg2) << label;
        EXPECT_EQ(s.flags, c.flags) << label;
        // Third arguments start as the previous stage's result.
        EXPECT_EQ(s.colorArg0, 1u) << label;
        EXPECT_EQ(s.alphaArg0, 1u) << label;
        EXPECT_EQ(!log.warnings.empty(), c.warns) << label << ": " << log.all();
        if (c.warns) {
            EXPECT_TRUE(log.said("Error parsing texture mode")) << log.all();
        }
    }
}

// ["MODULATE", "ADD"]: unit 1 adds its texture to the result of unit 0, read back from the
// device's texture environment; the picture is red + blue.
TEST_F(TextureEffectsDraw, ModulateThenAddCombinesOnUnitOne)
{
    Show(QuadWorld("texture DEF M MultiTexture { mode [\"MODULATE\", \"ADD\"] texture [\n"
                   "  PixelTexture { image 1 1 3 0xFF0000 }\n"
                   "  PixelTexture { image 1 1 3 0x0000FF } ] }")
             .c_str());
    if (!gl().hasTexEnvCombine || gl().maxTexUnits < 2)
        GTEST_SKIP() << "the device has no combine environment or a single texture unit";
    EXPECT_EQ(EnvOf(1, GL_TEXTURE_ENV_MODE), GL_COMBINE);
    EXPECT_EQ(EnvOf(1, GL_COMBINE_RGB), GL_ADD);
    EXPECT_EQ(EnvOf(1, GL_SOURCE0_RGB), GL_TEXTURE);
    EXPECT_EQ(EnvOf(1, GL_SOURCE1_RGB), GL_PREVIOUS);
    EXPECT_EQ(EnvOf(0, GL_COMBINE_RGB), GL_MODULATE);
    EXPECT_TRUE(Near(Pixel(32, 32), 255, 0, 255)) << Text(Pixel(32, 32));
    auto* multi = dynamic_cast<SnMultiTexture*>(Named("M"));
    ASSERT_NE(multi, nullptr);
    ASSERT_EQ(multi->getStages().size(), 2u);
    EXPECT_EQ(multi->getStages()[1].colorOp, 7u);
}

// A lower-case mode is reported and the stage modulates: the shape still shows its texture.
TEST_F(TextureEffectsDraw, AnUnknownModeWordWarnsAndModulates)
{
    WarningLog log;
    Show(QuadWorld("texture MultiTexture { mode [\"modulate\"] texture [\n"
                   "  PixelTexture { image 1 1 3 0x00FF00 } ] }")
             .c_str());
    EXPECT_TRUE(log.said("Error parsing texture mode \"modulate\"")) << log.all();
    EXPECT_TRUE(Near(Pixel(32, 32), 0, 255, 0)) << Text(Pixel(32, 32));
}

// COORD-LOCAL takes the quad's positions (-1 to 1) as coordinates: the checker repeats twice
// where the given coordinates (0 to 1) show it once.
TEST_F(TextureEffectsDraw, CoordLocalGenerationChangesThePicture)
{
    Show(QuadWorld(std::string("texture ") + kChecker).c_str());
    EXPECT_EQ(Texel(48, 16), 1) << Text(Pixel(48, 16));
    Show(QuadWorld(std::string("texture ") + kChecker,
                   "TextureCoordinateGenerator { mode \"COORD-LOCAL\" }")
             .c_str());
    EXPECT_EQ(Texel(8, 8), 0) << Text(Pixel(8, 8));
    EXPECT_EQ(Texel(24, 8), 1) << Text(Pixel(24, 8));
    EXPECT_EQ(Texel(40, 8), 0) << Text(Pixel(40, 8));
    EXPECT_EQ(Texel(40, 24), 2) << Text(Pixel(40, 24));
}

// An unknown mode generates nothing; the shape is still drawn with its texture.
TEST_F(TextureEffectsDraw, AnUnknownGeneratorModeStillDraws)
{
    Show(QuadWorld("texture PixelTexture { image 1 1 3 0x00FF00 }",
                   "TextureCoordinateGenerator { mode \"sphere\" }")
             .c_str());
    EXPECT_TRUE(Near(Pixel(32, 32), 0, 255, 0)) << Text(Pixel(32, 32));
    EXPECT_EQ(gl().texGenMask, 0u);
}

// "GLSPHERE" switches the device's sphere mapping on for the draw and off after it.
TEST_F(TextureEffectsDraw, DeviceSphereMappingIsOnlyOnDuringTheDraw)
{
    Show(QuadWorld(std::string("texture ") + kChecker,
                   "DEF G TextureCoordinateGenerator { mode \"GLSPHERE\" }")
             .c_str());
    auto* generator = dynamic_cast<SnTexCoordGenerator*>(Named("G"));
    ASSERT_NE(generator, nullptr);
    EXPECT_EQ(gl().texGenMask, 0u);
    EXPECT_FALSE(gl().glIsEnabled(GL_TEXTURE_GEN_S));
    GSnglRenderTraversal t;
    t.renderState = &gl();
    Ref<GShell> shell(new GShell);
    EXPECT_EQ(generator->Apply(t, shell.get(), 0), 3);
    EXPECT_TRUE(gl().glIsEnabled(GL_TEXTURE_GEN_S));
    EXPECT_TRUE(gl().glIsEnabled(GL_TEXTURE_GEN_T));
    EXPECT_EQ(gl().texGenMask, 1u);
    EXPECT_EQ(generator->ApplyOff(t, 0), 1);
    EXPECT_FALSE(gl().glIsEnabled(GL_TEXTURE_GEN_S));
    EXPECT_EQ(gl().texGenMask, 0u);
    EXPECT_EQ(generator->Apply(t, shell.get(), 99), 0);  // no such unit
}

// The software modes on a small shell, without a device.
TEST(TexCoordGenerator, SoftwareModesTable)
{
    typedef Point3<float> P3;
    // Two vertices with normals along +x and -y; one on the z axis.
    const std::vector<P3> points = {{1, 0.5f, -0.5f}, {0, 0, 0.25f}, {0.5f, -1, 0}};
    const int faces[] = {3, 0, 1, 2};
    auto make = [&]() {
        Ref<GShell> shell(new GShell(3, points.data(), 4, faces));
        const P3 normals[3] = {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}};
        shell->SetVN(3, normals, 0);
        return shell;
    };
    SnTexCoordGenerator::Frame frame;
    frame.localEye = P3(0, 0, 10);
    auto generator = Make<SnTextureCoordinateGenerator>("TextureCoordinateGenerator");
    auto run = [&](const char* mode, const char* parameter, Ref<GShell>& shell) {
        generator->mode.set(mode);
        generator->parameter.set(parameter ? parameter : "[]");
        return generator->Generate(*shell, 0, frame);
    };

    // BOX: +x face (s, t, r) = (h(y), h(z), h(x)); -y face (h(x), h(z), h(y)).
    auto box = make();
    EXPECT_EQ(run("BOX", nullptr, box), 12);
    EXPECT_EQ(box->vp[0][0], P3(0.75f, 0.25f, 1));
    EXPECT_EQ(box->vp[0][2], P3(0.75f, 0.5f, 0));

    // CYLINDER: a vertex on the axis gets s 0.5; t is the height plus 0.5.
    auto cylinder = make();
    EXPECT_EQ(run("CYLINDER", nullptr, cylinder), 12);
    EXPECT_FLOAT_EQ(cylinder->vp[0][1].x, 0.5f);
    EXPECT_FLOAT_EQ(cylinder->vp[0][1].y, 0.75f);
    EXPECT_NEAR(cylinder->vp[0][0].x, (std::atan2(0.5, 1.0) + M_PI) / (2 * M_PI), 1e-6);

    // SPHERE-REFLECT: a factor of 0 reflects like a factor of 1.
    auto reflectOne = make(), reflectZero = make();
    EXPECT_EQ(run("SPHERE-REFLECT", "[1]", reflectOne), 14);
    EXPECT_EQ(run("SPHERE-REFLECT", "[0]", reflectZero), 14);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(reflectOne->vp[0][i].x, reflectZero->vp[0][i].x, 1e-6);
        EXPECT_NEAR(reflectOne->vp[0][i].z, reflectZero->vp[0][i].z, 1e-6);
    }
    // The vertex facing the eye along z reflects the view direction straight back.
    EXPECT_NEAR(reflectOne->vp[0][1].z, 1.0f, 1e-5);

    // NOISE: s equals t at every vertex.
    auto noise = make();
    EXPECT_EQ(run("NOISE", "[3]", noise), 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(noise->vp[0][i].x, noise->vp[0][i].y);

    // COORD-LOCAL: the positions themselves.
    auto positions = make();
    EXPECT_EQ(run("COORD-LOCAL", nullptr, positions), 4);
    EXPECT_EQ(positions->vp[0][2], points[2]);

    // A mode differing in letter case, or a device-only one, is unknown: nothing written.
    for (const char* unknown : {"sphere", "GLSPHERE", "Box"}) {
        auto shell = make();
        EXPECT_EQ(run(unknown, nullptr, shell), -1) << unknown;
        EXPECT_EQ(shell->vp[0].getLength(), 0) << unknown;
    }

    // TANGENT: a unit beyond the shell's coordinate sets is refused.
    auto tangent = make();
    EXPECT_EQ(run("TANGENT", "[0, 12]", tangent), 0);
    EXPECT_EQ(run("TANGENT", "[40]", tangent), 0);
}

// Modes whose coordinates follow the camera mark the shell's vertex data dynamic; the others
// leave it as it was.
TEST(TexCoordGenerator, ViewDependentModesMarkTheShellDynamic)
{
    typedef Point3<float> P3;
    const std::vector<P3> points = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const int faces[] = {3, 0, 1, 2};
    SnTexCoordGenerator::Frame frame;
    frame.localEye = P3(0, 0, 10);
    auto generator = Make<SnTextureCoordinateGenerator>("TextureCoordinateGenerator");
    const struct {
        const char* mode;
        bool dynamic;
    } cases[] = {{"SPHERE", true},
                 {"CAMERASPACENORMAL", true},
                 {"CAMERASPACEREFLECTIONVECTOR", true},
                 {"COORD-EYE", true},
                 {"WORLDSPACEPOSITION", true},
                 {"NOISE-EYE", true},
                 {"SPHERE-LOCAL", false},
                 {"SPHERE-REFLECT", false},
                 {"BOX", false},
                 {"NOISE", false},
                 {"DOT", false},
                 {"COORD-LOCAL", false}};
    for (const auto& c : cases) {
        Ref<GShell> shell(new GShell(3, points.data(), 4, faces));
        const P3 normals[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        shell->SetVN(3, normals, 0);
        const bool before = shell->IsDynamic();
        generator->mode.set(c.mode);
        generator->Generate(*shell, 0, frame);
        EXPECT_EQ(shell->IsDynamic(), c.dynamic || before) << c.mode;
    }
}

// The bump rotation of a default BumpTransform is the identity; DrawOp pairs apply in order.
TEST_F(TextureEffectsDraw, DrawOpPairsAndTheBumpMatrix)
{
    auto bump = Make<SnBumpTransform>("BumpTransform");
    float m[4];
    bump->getMatrix(m);
    EXPECT_EQ(std::vector<float>(m, m + 4), (std::vector<float> {1, 0, 0, 1}));

    GSnglRenderTraversal t;
    t.renderState = &gl();
    auto op = Make<SnDrawOp>("DrawOp");
    struct Case {
        const char *ops, *args;
        bool blend;
    } cases[] = {{"[6 1]", "[]", true}, {"[6]", "[]", false}, {"[-1 5 6 1]", "[]", true}};
    for (const Case& c : cases) {
        gl().blend = !c.blend;
        op->op.set(c.ops);
        op->args.set(c.args);
        EXPECT_EQ(op->Apply(t), 1);
        EXPECT_EQ(gl().blend, c.blend) << c.ops;
    }

    // 39 without arguments: level-of-detail factor 1, inactive.
    op->op.set("[39 0]");
    op->args.set("[]");
    op->Apply(t);
    EXPECT_EQ(t.distanceScale, 1.0f);
    EXPECT_FALSE(t.distanceScaled);

    // A clip plane the device has is defined and enabled; one it lacks is refused.
    op->op.set("[41 0 42 1]");
    op->args.set("[0 1 0 -2]");
    op->Apply(t);
    EXPECT_TRUE(gl().glIsEnabled(GL_CLIP_PLANE0));
    WarningLog log;
    op->op.set("[41 5000]");
    op->Apply(t);
    EXPECT_TRUE(log.said("clip plane 5000")) << log.all();
    gl().SetClipPlaneEnable(0);
}

// The new node classes by type name, with the records they answer to.
TEST(TextureEffectsRecords, NodeClassesAndTheirBases)
{
    const struct {
        const char* typeName;
        const char* className;
        TypeId base;
    } cases[] = {
        {"MultiTexture", "SnMultiTexture", SnTexture::info},
        {"DrawOp", "SnDrawOp", SnNode::info},
        {"BumpTransform", "SnBumpTransform", SnNode::info},
        {"TextureCoordinateGenerator", "SnTextureCoordinateGenerator", SnGeometryAttribute::info},
        {"TextureCoordGen", "SnTextureCoordGen", SnGeometryAttribute::info},
    };
    for (const auto& c : cases) {
        Ref<SnNode> node = Make<SnNode>(c.typeName);
        ASSERT_NE(node.get(), nullptr) << c.typeName;
        EXPECT_STREQ(node->Id()->name, c.className);
        EXPECT_TRUE(node->IsA(c.base)) << c.typeName;
    }
    Ref<SnNode> generator = Make<SnNode>("TextureCoordGen");
    EXPECT_FALSE(generator->IsA(SnTexture::info));
    EXPECT_EQ(static_cast<SnTexCoordGenerator*>(generator.get())->mode.getValue(),
              GString("SPHERE"));
    EXPECT_EQ(SnTexCoordGenerator::info.factory, nullptr);
}

// A request without read options makes files without them; without a file, or with one
// already decoded, Process decodes nothing and answers the request's state.
TEST(ImageFileHandle, FilesAndProcessing)
{
    GImageFileRef request;
    request.state = 3;
    EXPECT_EQ(request.Process(), 3);
    Ref<GFile> made(request.NewFile());
    auto* file = dynamic_cast<GImageFile*>(made.get());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->readOptions, nullptr);
    EXPECT_EQ(file->decodeResult, -6);
    EXPECT_FALSE(file->pictureProcessed);
    // Destroying a file that never decoded frees an empty picture.
    made = Ref<GFile>();
}

namespace {

// A device generator from normals that counts its calls.
class CountingGenerator : public GTexCoordGen {
public:
    int Apply(GglRenderTraversal&, GShell*, unsigned) override
    {
        ++applied;
        return hardware | fromNormals;
    }
    int Apply(GglRenderTraversal&, int, const Point3<float>*, const Point3<float>*,
              Point3<float>*) override
    {
        return 0;
    }
    int ApplyOff(GglRenderTraversal&, unsigned) override
    {
        ++switchedOff;
        return hardware;
    }
    int applied = 0, switchedOff = 0;
};

}  // namespace

// A shell drawn in pieces keeps its generator's result for every piece: the pieces have no
// generator of their own and must not clear it (the device generation from normals needs the
// normals sent with each piece).
TEST_F(TextureEffectsDraw, PiecesOfAShellKeepItsGenerationResult)
{
    Show(QuadWorld(std::string("texture ") + kChecker).c_str());
    const Point3<float> points[] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0},
                                    {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}};
    const int faces[] = {3, 0, 1, 2, 3, 0, 2, 3, 3, 4, 5, 6, 3, 4, 6, 7};
    Ref<GShell> shell(new GShell);
    shell->SetV(8, points);
    shell->SetFaceList(16, faces);
    ASSERT_EQ(1, shell->CreateSubMeshes(3));
    ASSERT_TRUE(shell->subMeshes && shell->subMeshes->next);
    CountingGenerator generator;
    shell->SetTexGen(0, &generator);
    GSnglRenderTraversal t;
    t.renderState = &gl();
    gl().texGenResult = 0;
    shell->Do(t);
    EXPECT_EQ(1, generator.applied);
    EXPECT_EQ(1, generator.switchedOff);
    EXPECT_EQ(GTexCoordGen::hardware | GTexCoordGen::fromNormals, gl().texGenResult);
    shell->SetTexGen(0, nullptr);
}
