// Shapes under a mirroring transformation (an odd number of negative scale axes, a matrix of
// negative determinant) drawn by a player on its offscreen device: each is drawn and lit as the
// unmirrored twin beside it, whose mirror image it is, in the first frame and in a culled later
// one.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/GBspFaceTreeCollector.h"
#include "support/OffscreenPlayer.h"

namespace {

// The twin's own frame: moved, turned about the axis the mirror keeps, and scaled, so that the
// mirror image of its picture is the picture of the mirrored twin.
const char* kParent = "Transform { translation 0 -0.15 0.3 rotation 1 0 0 0.35 scale 1.1 1.1 1.1 ";

// Mirrors whose net effect is a mirror in x, each from another kind of matrix; the last is a
// rotation by two mirrors, which must draw as the twin itself.
struct Mirror {
    const char* name;
    const char* open;
    const char* close;
};
const Mirror kMirrors[] = {
    {"one negative axis", "Transform { scale -1 1 1 children ", " }"},
    {"three negative axes",
     "Transform { scale -1 -1 -1 children Transform { rotation 1 0 0 3.14159265 children ", " } }"},
    {"a matrix of negative determinant",
     "MatrixTransform { matrix -1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1 children ", " }"},
    {"two negative axes",
     "Transform { scale -1 -1 1 children Transform { rotation 0 0 1 3.14159265 children ", " } }"},
};

const char* kAppearance = "Appearance { material Material { diffuseColor 1 0.6 0.3 } }";
const char* kSeeThrough =
    "Appearance { material Material { diffuseColor 1 0.6 0.3 transparency 0.5 } }";

// A unit square facing +z whose corners are listed counter-clockwise (or clockwise) from +z.
std::string Square(const char* fields, bool clockwiseFromFront)
{
    return std::string("IndexedFaceSet { ") + fields +
        " coord Coordinate { point [ -0.6 -0.6 0, 0.6 -0.6 0, 0.6 0.6 0, -0.6 0.6 0 ] }"
        " coordIndex [ " +
        (clockwiseFromFront ? "3 2 1 0" : "0 1 2 3") + " -1 ] }";
}

// A closed cube of faces wound counter-clockwise from outside, or clockwise with `ccw FALSE`.
std::string Cube(bool ccw)
{
    return std::string("IndexedFaceSet { ") + (ccw ? "" : "ccw FALSE ") +
        "coord Coordinate { point [ -0.6 -0.6 0.6, 0.6 -0.6 0.6, 0.6 0.6 0.6, -0.6 0.6 0.6,"
        " -0.6 -0.6 -0.6, 0.6 -0.6 -0.6, 0.6 0.6 -0.6, -0.6 0.6 -0.6 ] } coordIndex [ " +
        (ccw ? "0 1 2 3 -1 5 4 7 6 -1 1 5 6 2 -1 4 0 3 7 -1 3 2 6 7 -1 4 5 1 0 -1"
             : "3 2 1 0 -1 6 7 4 5 -1 2 6 5 1 -1 7 3 0 4 -1 7 6 2 3 -1 0 1 5 4 -1") +
        " ] }";
}

struct Geometry {
    const char* name;
    std::string node;  // a geometry, or a whole child node when `child` is set
    bool child = false;
    const char* appearance = kAppearance;
};

std::vector<Geometry> Geometries()
{
    return {
        {"Box", "Box { size 1.2 1.2 1.2 }"},
        {"Cone", "Cone { bottomRadius 0.7 height 1.3 }"},
        {"Sphere", "Sphere { radius 0.7 }"},
        {"Cylinder", "Cylinder { radius 0.6 height 1.2 }"},
        {"ElevationGrid",
         "Transform { rotation 1 0 0 1.2 children Transform { translation -0.6 0 -0.6 children "
         "Shape { appearance Appearance { material Material { diffuseColor 1 0.6 0.3 } } "
         "geometry ElevationGrid { xDimension 3 zDimension 3 xSpacing 0.6 zSpacing 0.6 "
         "height [ 0 0.2 0, 0.2 0.4 0.2, 0 0.2 0 ] } } } }",
         true},
        {"Extrusion",
         "Extrusion { crossSection [ 0.6 0.6, 0.6 -0.6, -0.6 -0.6, -0.6 0.6, 0.6 0.6 ] "
         "spine [ 0 -0.6 0, 0 0.6 0 ] }"},
        {"IndexedFaceSet solid ccw", Cube(true)},
        {"IndexedFaceSet solid clockwise", Cube(false)},
        {"IndexedFaceSet two-sided ccw", Square("solid FALSE", false)},
        {"IndexedFaceSet two-sided clockwise", Square("solid FALSE ccw FALSE", true)},
        {"IndexedFaceSet two-sided, seen from behind", Square("solid FALSE ccw FALSE", false)},
        {"IndexedFaceSet with given normals",
         Square("normal Normal { vector [ 0 0.6 0.8 ] } normalIndex [ 0 0 0 0 -1 ]", false)},
        {"Text", "Text { string \"Fy\" fontStyle FontStyle { size 1.2 justify \"MIDDLE\" } }"},
        {"transparent Box", "Box { size 1.2 1.2 1.2 }", false, kSeeThrough},
    };
}

// The twin on the left, its mirrored copy (a USE of it) on the right, a bare blue shape after
// them at the bottom.
std::string World(const Geometry& g, const Mirror& m)
{
    const std::string twin = g.child
        ? g.node
        : std::string("Shape { appearance ") + g.appearance + " geometry " + g.node + " }";
    return std::string("#VRML V2.0 utf8\nViewpoint { position 0 0 5 }\n") + kParent +
        "children [\n  Transform { translation -1 0.2 0 children DEF TWIN " + twin +
        " }\n  Transform { translation 1 0.2 0 children " + m.open + "USE TWIN" + m.close +
        " }\n] }\nTransform { translation 0 -1.6 0 children Shape { appearance Appearance { "
        "material Material { diffuseColor 0 0 0 emissiveColor 0 0 1 } } geometry Box { size "
        "0.3 0.3 0.3 } } }\n";
}

struct Half {
    int drawn = 0;          // pixels of the shapes' colour
    double brightness = 0;  // their mean red level
};

class MirroredShapeDraw : public OffscreenPlayerTest {
protected:
    // The two halves of the frame: the shapes' orange pixels, not the blue bare shape's.
    std::vector<Half> Halves()
    {
        const std::vector<Rgba> frame = FramePixels();
        std::vector<Half> halves(2);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const Rgba& p = frame[y * kSize + x];
                if (p[0] <= 12 || p[0] <= p[2])
                    continue;
                Half& h = halves[x < kSize / 2 ? 0 : 1];
                ++h.drawn;
                h.brightness += p[0];
            }
        for (Half& h : halves)
            h.brightness = h.drawn ? h.brightness / h.drawn : 0;
        return halves;
    }
};

}  // namespace

TEST_F(MirroredShapeDraw, EachShapeIsDrawnAndLitAsTheTwinWhoseMirrorImageItIs)
{
    for (const Geometry& g : Geometries())
        for (const Mirror& m : kMirrors) {
            SCOPED_TRACE(std::string(g.name) + " under " + m.name);
            Show(World(g, m).c_str());
            if (HasFatalFailure())
                return;
            for (int frame = 0; frame < 2; ++frame) {
                SCOPED_TRACE("frame " + std::to_string(frame));
                if (frame > 0)
                    DrawAsWindow();
                const std::vector<Half> h = Halves();
                ASSERT_GT(h[0].drawn, 60) << "the twin is drawn";
                EXPECT_NEAR(h[1].drawn, h[0].drawn, 0.03 * h[0].drawn + 2);
                EXPECT_NEAR(h[1].brightness, h[0].brightness, 5.0) << "lit as the twin";
            }
        }
}

// Two see-through boxes that overlap are drawn face by face through one face tree (the world asks
// for face trees): a mirrored second box, which is the same box, gives the picture of the
// unmirrored one.
TEST_F(MirroredShapeDraw, AMirroredShapeInAFaceTreeIsDrawnAsUnmirrored)
{
    auto world = [](const char* mirror) {
        return std::string("#VRML V2.0 utf8\nViewpoint { position 0 0 5 }\n"
                           "Script { url \"javascript: function initialize() {\n"
                           "  Browser.setOption('transparencyQuality', '1'); }\" }\n") +
            kParent +
            "children [\n"
            "  Transform { translation -0.4 0 0 children Shape { appearance " +
            kSeeThrough +
            " geometry Box { size 1.2 1.2 1.2 } } }\n"
            "  Transform { translation 0.4 0 -0.3 rotation 0 1 0 0.3 children "
            "Transform { " +
            mirror +
            " children Shape { appearance Appearance { material Material { diffuseColor 0.3 "
            "0.6 1 transparency 0.5 } } geometry Box { size 1.2 1.2 1.2 } } } }\n] }\n";
    };
    std::vector<Rgba> unmirrored;
    for (const char* mirror : {"", "scale -1 1 1", "scale -1 -1 -1"}) {
        SCOPED_TRACE(std::string("mirror: ") + mirror);
        Show(world(mirror).c_str(), 2);
        if (HasFatalFailure())
            return;
        GBspFaceTreeCollectorList* collectors = player->TransparencyCollectors();
        ASSERT_NE(nullptr, collectors);
        ASSERT_EQ(1u, collectors->items.size()) << "the boxes share one face tree";
        ASSERT_TRUE(collectors->items[0]->tree);
        std::vector<Rgba> pixels;
        for (int y = 4; y < kSize; y += 8)
            for (int x = 4; x < kSize; x += 8)
                pixels.push_back(Pixel(x, y));
        if (unmirrored.empty()) {
            unmirrored = pixels;
            continue;
        }
        for (size_t i = 0; i < pixels.size(); ++i)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(pixels[i][c], unmirrored[i][c], 3) << "sample " << i;
    }
}
