// ShadowGroup: the planar projection and split arithmetic, and the shadows a box casts onto the
// floor in a world drawn by the player, as the light turns.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/Ref.h"
#include "base/math/Matrix.h"
#include "nodes/shadow/SnShadowGroup.h"
#include "nodes/shape/SnLightNode.h"
#include "nodes/shape/SnPolygon.h"
#include "nodes/targets/SnCompositeTexture3D.h"
#include "player/SnScene.h"
#include "render/GCamera.h"
#include "render/GTexture.h"
#include "render/GglRenderState.h"
#include "render/GglTexture.h"
#include "scenegraph/SnSFVec.h"
#include "support/OffscreenPlayer.h"
#include "support/WarningLog.h"

namespace {

Point3<float> Project(const Matrix& m, const Point3<float>& p)
{
    const float in[4] = {p.x, p.y, p.z, 1};
    float out[4] = {};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            out[c] += in[r] * m.m[r][c];
    return Point3<float>(out[0] / out[3], out[1] / out[3], out[2] / out[3]);
}

// A grey floor seen from straight above, then a ShadowGroup whose light casts the shadow of a
// box standing at the centre. The box is drawn as the group's child.
std::string World(const char* lightDirection, const char* groupMode = "")
{
    return std::string("#VRML V2.0 utf8\n"
                       "NavigationInfo { headlight FALSE }\n"
                       "Viewpoint { position 0 10 0 orientation 1 0 0 -1.5708 }\n"
                       "Shape { appearance Appearance { material Material { diffuseColor 0 0 0 "
                       "emissiveColor 0.8 0.8 0.8 } } geometry IndexedFaceSet { coord "
                       "Coordinate { point [-5 0 5, 5 0 5, 5 0 -5, -5 0 -5] } coordIndex [0 1 2 "
                       "3 -1] } }\n"
                       "DEF G ShadowGroup { mode \"") +
        groupMode + "\" light [ DEF L DirectionalLight { direction " + lightDirection +
        " } ] appearance [ Appearance { material Material { diffuseColor 0 0 0 } } ] "
        "children [ DEF BOX Transform { translation 0 1 0 children Shape { appearance Appearance "
        "{ material Material { diffuseColor 0 0 0 emissiveColor 0.2 0.2 1 } } geometry Box { "
        "size 1 1 1 } } } ] emitter [ USE BOX ] }\n";
}

}  // namespace

TEST(ShadowMatrix, PointAndDirectionalLightsDropPointsOntoTheGround)
{
    const float ground[4] = {0, 1, 0, 0};
    Matrix m;
    const float point[4] = {0, 10, 0, 1};
    ShadowMatrix(m, ground, point);
    const Point3<float> a = Project(m, Point3<float>(1, 1, 0));
    EXPECT_NEAR(a.x, 10.0f / 9, 1e-5);
    EXPECT_NEAR(a.y, 0, 1e-5);
    EXPECT_EQ(m.kind, MK_GENERAL);

    const float down[4] = {0, -1, 0, 0};
    ShadowMatrix(m, ground, down);
    const Point3<float> b = Project(m, Point3<float>(2, 3, -1));
    EXPECT_NEAR(b.x, 2, 1e-5);
    EXPECT_NEAR(b.y, 0, 1e-5);
    EXPECT_NEAR(b.z, -1, 1e-5);
}

TEST(ShadowSplits, BlendEqualAndLogarithmicSlices)
{
    struct Case {
        float lambda;
        float expected[5];
    } cases[] = {{0.5f, {1, 14.456f, 30.25f, 53.436f, 100}},
                 {0.0f, {1, 25.75f, 50.5f, 75.25f, 100}},
                 {1.0f, {1, 3.162f, 10, 31.623f, 100}}};
    for (const Case& c : cases) {
        float s[5];
        SnShadowGroup::SplitDistances(1, 100, 4, c.lambda, s);
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(s[i], c.expected[i], 1e-3) << c.lambda << " " << i;
    }
}

// A camera 4 units from its target, looking down -z from (1, 2, 5) with a view of 4 by 2 at the
// target, near 2 and far 8: the far rectangle first, then the near one, each corner turning from
// upper right clockwise as the camera sees it.
TEST(FrustumCorners, FarThenNearRectangleAroundTheViewingAxis)
{
    GCamera camera;
    camera.position = Point3<float>(1, 2, 5);
    camera.target = Point3<float>(1, 2, 1);
    camera.up = Point3<float>(0, 2, 0);  // its length does not scale the rectangles
    camera.width = 4;
    camera.height = 2;
    camera.zNear = 2;
    camera.zFar = 8;
    struct Case {
        bool perspective;
        Point3<float> corners[8];
    } cases[] = {
        // The volume widens by distance over target distance: 2× at the far plane, ½× near.
        {true,
         {{5, 4, -3},
          {5, 0, -3},
          {-3, 0, -3},
          {-3, 4, -3},
          {2, 2.5f, 3},
          {2, 1.5f, 3},
          {0, 1.5f, 3},
          {0, 2.5f, 3}}},
        // An orthographic volume keeps the view's size at every distance.
        {false,
         {{3, 3, -3},
          {3, 1, -3},
          {-1, 1, -3},
          {-1, 3, -3},
          {3, 3, 3},
          {3, 1, 3},
          {-1, 1, 3},
          {-1, 3, 3}}},
    };
    for (const Case& c : cases) {
        camera.perspective = c.perspective;
        camera.orthographic = !c.perspective;
        PointArray corners;
        GetFrustumCorners(corners, &camera);
        ASSERT_EQ(corners.getLength(), 8);
        for (int i = 0; i < 8; ++i) {
            EXPECT_NEAR(corners[i].x, c.corners[i].x, 1e-5) << c.perspective << " " << i;
            EXPECT_NEAR(corners[i].y, c.corners[i].y, 1e-5) << c.perspective << " " << i;
            EXPECT_NEAR(corners[i].z, c.corners[i].z, 1e-5) << c.perspective << " " << i;
        }
    }

    // Turned to look along +x with z up, the right hand points to -y.
    camera.position = Point3<float>(0, 0, 0);
    camera.target = Point3<float>(2, 0, 0);
    camera.up = Point3<float>(0, 0, 1);
    camera.perspective = true;
    camera.orthographic = false;
    PointArray turned;
    GetFrustumCorners(turned, &camera);
    ASSERT_EQ(turned.getLength(), 8);
    EXPECT_NEAR(turned[0].x, 8, 1e-5);
    EXPECT_NEAR(turned[0].y, -8, 1e-5);
    EXPECT_NEAR(turned[0].z, 4, 1e-5);

    PointArray none;
    none.Append(Point3<float>(1, 1, 1));
    GetFrustumCorners(none, nullptr);
    EXPECT_EQ(none.getLength(), 0);
}

TEST(ShadowClipPlanes, EachEdgeBoundsTheShadowOnTheInside)
{
    // A unit square on y = 0, counter-clockwise seen from above, lit from straight above.
    Ref<SnPolygon> square(new SnPolygon);
    PointArray points;
    for (const Point3<float>& p : {Point3<float>(0, 0, 0), Point3<float>(0, 0, 1),
                                   Point3<float>(1, 0, 1), Point3<float>(1, 0, 0)})
        points.Append(p);
    Array<Plane3<float>> planes;
    square->GetShadowClipPlanes(Point3<float>(0.5f, 10, 0.5f), points, false, planes);
    ASSERT_EQ(planes.getLength(), 4);
    for (int j = 0; j < 4; ++j)
        EXPECT_GT(planes[j].Evaluate(Point3<float>(0.5f, 0, 0.5f)), 0) << "inside, plane " << j;
    // Plane 0 belongs to the closing edge (last point to first): x = 1 ... x = 0 along z = 0.
    EXPECT_LT(planes[0].Evaluate(Point3<float>(0.5f, 0, -1)), 0);
    square->ccw.setValue(false);
    square->GetShadowClipPlanes(Point3<float>(0, -1, 0), points, true, planes);
    EXPECT_LT(planes[0].Evaluate(Point3<float>(0.5f, 0, 0.5f)), 0) << "clockwise: negated";
}

using ShadowWorld = OffscreenPlayerTest;

// Looking down: pixel column 22 is x = -1.3, column 42 is x = +1.3 on the floor at z = 0.
TEST_F(ShadowWorld, TheShadowFallsAwayFromTheLightAndMovesWithIt)
{
    struct Case {
        const char* direction;
        bool leftDark, rightDark;
    } cases[] = {{"-1 -1 0", true, false}, {"1 -1 0", false, true}};
    for (const Case& c : cases) {
        Show(World(c.direction).c_str());
        const Rgba left = Pixel(22, 32), right = Pixel(42, 32);
        EXPECT_EQ(left[0] < 40, c.leftDark) << c.direction << ": " << Text(left);
        EXPECT_EQ(right[0] < 40, c.rightDark) << c.direction << ": " << Text(right);
        EXPECT_GT(Pixel(32, 32)[2], 200) << "the box is drawn over its shadow";
        EXPECT_GT(Pixel(32, 4)[0], 150) << "the floor away from the shadow stays lit";
    }
}

TEST_F(ShadowWorld, WithoutALightOrWithTheLightOffTheFloorIsEvenlyLit)
{
    Show(World("-1 -1 0").c_str());
    ASSERT_LT(Pixel(22, 32)[0], 40);
    auto* light = static_cast<SnLightNode*>(player->getWorld()->getNode(GName("L")));
    ASSERT_NE(nullptr, light);
    light->on.setValue(false);
    ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    EXPECT_EQ(Pixel(22, 32), Pixel(42, 32));
    EXPECT_GT(Pixel(22, 32)[0], 150);

    auto* group = static_cast<SnShadowGroup*>(player->getWorld()->getNode(GName("G")));
    group->light.deleteAll();
    ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    EXPECT_EQ(Pixel(22, 32), Pixel(42, 32));
    EXPECT_GT(Pixel(32, 32)[2], 200) << "the children are still drawn";
}

TEST_F(ShadowWorld, ALightEntryOfAnotherKindIsSkippedAndSaidOnce)
{
    WarningLog log;
    Show((std::string(World("-1 -1 0")) +
          "ShadowGroup { light [ Transform { } ] emitter [ USE BOX ] }\n")
             .c_str(),
         3);
    int said = 0;
    for (const std::string& w : log.warnings)
        said +=
            w.find("ShadowGroup: Transform in field light casts no shadow") != std::string::npos;
    EXPECT_EQ(said, 1) << log.all();
}

TEST_F(ShadowWorld, ShadowMapModeMakesOneMapAndKeepsMemoryFlat)
{
    Show(World("-1 -1 0", "shadowMap").c_str());
    auto* group = static_cast<SnShadowGroup*>(player->getWorld()->getNode(GName("G")));
    ASSERT_NE(nullptr, group);
    ASSERT_EQ(group->shadowMap.getNum(), 1);
    auto* map = dynamic_cast<SnCompositeTexture3D*>(group->shadowMap.get1(0));
    ASSERT_NE(nullptr, map);
    EXPECT_TRUE(map->Usable());
    EXPECT_EQ(map->getTexture()->width, SnShadowGroup::kDefaultMapSize);
    // The emitter reached the map: some texels are no longer the clear (transparent black).
    {
        auto* rs = static_cast<GglRenderState*>(player->renderState);
        const int size = SnShadowGroup::kDefaultMapSize;
        std::vector<unsigned char> texels(size_t(size) * size * 4);
        rs->glBindTexture(GL_TEXTURE_2D,
                          static_cast<GglRenderState::GglTexture*>(map->getTexture())->name);
        rs->glPixelStorei(GL_PACK_ALIGNMENT, 1);
        rs->glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        rs->glBindTexture(GL_TEXTURE_2D, 0);
        size_t drawn = 0;
        for (size_t i = 0; i < texels.size(); i += 4)
            drawn += texels[i] || texels[i + 1] || texels[i + 2];
        EXPECT_GT(drawn, 1000u);
    }
    auto* gl = static_cast<GglRenderState*>(player->renderState);
    auto count = [gl]() {
        int n = 0;
        for (GTexture* t = gl->GetTextures(); t; t = t->next)
            ++n;
        return n;
    };
    const int textures = count();
    for (int i = 0; i < 30; ++i)
        ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    EXPECT_EQ(count(), textures);
    EXPECT_EQ(group->shadowMap.getNum(), 1);
}

// A shader appearance hears the map camera's direction in world space and in the frame's eye
// space (not the map camera's own, where it would always point straight ahead). The map has no
// viewpoint, so its camera looks along -z; the frame looks down at the floor, where world -z is
// the eye's up.
TEST_F(ShadowWorld, AShaderHearsTheLightInWorldAndEyeSpace)
{
    std::string world = World("-1 -1 0", "shadowMap");
    const std::string plain =
        "appearance [ Appearance { material Material { diffuseColor 0 0 0 } } ]";
    const size_t at = world.find(plain);
    ASSERT_NE(at, std::string::npos);
    world.replace(
        at, plain.size(),
        "appearance [ ShaderAppearance { vertexShader DEF VS VertexShader { "
        "field SFVec3f lightDirection 0 0 0 field SFVec3f lightDirectionView 0 0 0 } } ]");
    Show(world.c_str());
    SnNode* vs = player->getWorld()->getNode(GName("VS"));
    ASSERT_NE(nullptr, vs);
    auto vector = [vs](const char* name) {
        auto* field = dynamic_cast<SnSFVec3f*>(vs->getField(name));
        return field ? field->getValue() : Point3<float>(9, 9, 9);
    };
    const Point3<float> light = vector("lightDirection"), eye = vector("lightDirectionView");
    EXPECT_NEAR(light.x, 0, 1e-4f);
    EXPECT_NEAR(light.y, 0, 1e-4f);
    EXPECT_NEAR(light.z, -1, 1e-4f);
    EXPECT_NEAR(eye.x, 0, 1e-4f);
    EXPECT_NEAR(eye.y, 1, 1e-4f);
    EXPECT_NEAR(eye.z, 0, 1e-4f);
}

// Shadow maps drawn: a box over a floor seen from above, the map's camera placed at the light by
// the map's viewpoint, and a shader that darkens the floor where the map holds the box (the map
// is cleared to black and the emitters are drawn unlit into it, in their colour). The floor
// is the receiver (a bare geometry, drawn with the group's shader appearance); the box is the
// emitter and a child.
std::string MapWorld(const char* lightPlace, const char* lightOrientation)
{
    return std::string("#VRML V2.0 utf8\n"
                       "NavigationInfo { headlight FALSE }\n"
                       "Viewpoint { position 0 10 0 orientation 1 0 0 -1.5708 }\n"
                       "DEF G ShadowGroup { mode \"shadowMap\" light [ DirectionalLight { } ] "
                       "shadowMap [ CompositeTexture3D { pixelWidth 256 pixelHeight 256 "
                       "navigationInfo NavigationInfo { avatarSize [ 0.2 ] visibilityLimit 30 } "
                       "viewpoint Viewpoint { position ") +
        lightPlace + " orientation " + lightOrientation +
        " } } ] "
        "plane [ IndexedFaceSet { coord Coordinate { point [-5 0 5, 5 0 5, 5 0 -5, -5 0 -5] } "
        "coordIndex [0 1 2 3 -1] } ] "
        "appearance [ ShaderAppearance { "
        "vertexShader VertexShader { url \"glsl:uniform mat4 shadowTextureTransform; varying "
        "vec4 shadowCoord; void main() { gl_Position = ftransform(); shadowCoord = "
        "shadowTextureTransform * gl_Vertex; }\" field SFMatrix shadowTextureTransform 1 0 0 0 "
        "0 1 0 0 0 0 1 0 0 0 0 1 field SFNode shadowTexture NULL } "
        "fragmentShader FragmentShader { url \"glsl:uniform sampler2D shadowTexture; varying "
        "vec4 shadowCoord; void main() { vec4 c = texture2D(shadowTexture, shadowCoord.xy / "
        "shadowCoord.w); float s = step(0.05, max(max(c.r, c.g), c.b)); gl_FragColor = "
        "vec4(vec3(0.8 * (1.0 - s)), 1.0); }\" } } ] "
        "children [ DEF BOX Transform { translation 0 1 0 children Shape { appearance "
        "Appearance { material Material { diffuseColor 0 0 0 emissiveColor 0.2 0.2 1 } } "
        "geometry Box { size 1 1 1 } } } ] emitter [ USE BOX ] }\n";
}

// Looking down: pixel row 42 is z = -1.3 (the view's up is world -z), row 22 is z = +1.3.
TEST_F(ShadowWorld, AShadowMapDarkensTheFloorBehindTheBoxAsSeenFromTheLight)
{
    struct Case {
        const char* place;
        const char* orientation;
        bool farDark, nearDark;  // z = -1.3, z = +1.3
    } cases[] = {{"0 3 3", "-1 0 0 0.7854", true, false}, {"0 3 -3", "-1 0 0 2.3562", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place);
        WarningLog log;
        Show(MapWorld(c.place, c.orientation).c_str(), 2);
        Keep(c.farDark ? "shadow-map-light-south" : "shadow-map-light-north");
        const Rgba far = Pixel(32, 42), near = Pixel(32, 22);
        EXPECT_EQ(far[0] < 60, c.farDark) << Text(far);
        EXPECT_EQ(near[0] < 60, c.nearDark) << Text(near);
        // Away from the shadow the floor is lit by the shader; the box is drawn over it.
        EXPECT_GT(Pixel(8, 32)[0], 150) << Text(Pixel(8, 32));
        EXPECT_EQ(Pixel(8, 32), Pixel(56, 32)) << "evenly lit beside the shadow";
        EXPECT_GT(Pixel(32, 32)[2], 200) << Text(Pixel(32, 32));
        EXPECT_TRUE(log.warnings.empty()) << log.all();
    }
}

namespace {

// A lit floor, then a shadow group that draws the same floor as its receiver with its map, and
// a green square after the group, all under a moved, turned and scaled parent, on a dark blue
// sky. The map has no viewpoint: the box shows in it where the default light camera sees it, and
// the receiver takes the map by its own texture coordinates.
std::string ReceiverWorld(const char* extra = "")
{
    const std::string floor =
        "IndexedFaceSet { coord Coordinate { point [-5 0 5, 5 0 5, 5 0 -5, -5 0 -5] } "
        "coordIndex [0 1 2 3 -1] }";
    return std::string("#VRML V2.0 utf8\n") + extra +
        "NavigationInfo { type \"EXAMINE\" headlight FALSE }\n"
        "Background { skyColor 0 0 0.4 }\n"
        "Viewpoint { position 0 10 0 orientation 1 0 0 -1.5708 }\n"
        "Transform { translation 0.4 0 -0.3 rotation 0 1 0 0.3 scale 0.7 0.7 0.7 children [\n"
        " Shape { appearance Appearance { material Material { diffuseColor 0 0 0 emissiveColor "
        "0.8 0.8 0.8 } } geometry " +
        floor +
        " }\n"
        " DEF G ShadowGroup { mode \"shadowMap\" light DirectionalLight { direction -1 -1 0 } "
        "appearance [ Appearance { material Material { diffuseColor 0 0 0 } } ] plane [ " +
        floor +
        " ] children [ DEF BOX Transform { translation 0 1 0 children Shape { appearance "
        "Appearance { material Material { diffuseColor 0 0 0 emissiveColor 0.2 0.2 1 } } "
        "geometry Box { size 1 1 1 } } } ] emitter [ USE BOX ] }\n"
        " Shape { appearance Appearance { material Material { diffuseColor 0 0 0 emissiveColor "
        "0 0.8 0 } } geometry IndexedFaceSet { coord Coordinate { point [3 0.5 4, 4 0.5 4, "
        "4 0.5 3, 3 0.5 3] } coordIndex [0 1 2 3 -1] } }\n"
        "] }\n";
}

}  // namespace

// The receivers blend over what is drawn by the map's coverage: where the map holds nothing the
// floor stays lit, where it holds the box the floor is darkened, and the sky, the box and the
// square after the group keep their colours, from the first frame on.
TEST_F(ShadowWorld, ReceiversDarkenTheFloorOnlyWhereTheMapHoldsTheBox)
{
    for (const char* extra : {"", "WorldInfo { info \"options:lineAntialiasing=TRUE\" }\n"}) {
        SCOPED_TRACE(*extra ? "line smoothing on" : "plain");
        WarningLog log;
        Show(ReceiverWorld(extra).c_str());
        for (int frame = 0; frame < 4; ++frame) {
            SCOPED_TRACE("frame " + std::to_string(frame));
            if (frame > 0)
                DrawAsWindow();
            Keep(("shadow-map-receivers-" + std::to_string(frame)).c_str());
            int lit = 0, dark = 0, sky = 0, box = 0, square = 0, other = 0;
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x) {
                    const Rgba p = Pixel(x, y);
                    auto is = [&p](int r, int g, int b) {
                        return std::abs(p[0] - r) <= 3 && std::abs(p[1] - g) <= 3 &&
                            std::abs(p[2] - b) <= 3;
                    };
                    if (is(204, 204, 204))
                        ++lit;
                    else if (is(0, 0, 0))
                        ++dark;
                    else if (is(0, 0, 102))
                        ++sky;
                    else if (is(51, 51, 255))
                        ++box;
                    else if (is(0, 204, 0))
                        ++square;
                    else
                        ++other;
                }
            EXPECT_GT(lit, 1200) << "the floor away from the box's patch";
            EXPECT_GT(dark, 100) << "the box's patch";
            EXPECT_LT(dark, lit / 4);
            EXPECT_GT(sky, 100);
            EXPECT_GT(box, 20);
            EXPECT_GT(square, 10) << "the shape after the group";
            EXPECT_LT(other, 40) << "edges only";
        }
        EXPECT_TRUE(log.warnings.empty()) << log.all();
    }
}
