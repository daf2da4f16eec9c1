// The OpenGL call sequences of shell drawing, recorded through the render
// state's entry-point table (no context needed).

#include "base/Ref.h"
#include "geometry/GPolyline.h"
#include "geometry/GPolylineI.h"
#include "geometry/GShellI.h"
#include "render/GglRenderState.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

typedef Point3<float> P3;

// The mode means something for 'b' alone and the value for 'v' and 'n' alone, so read the kind
// first.
struct Call {
    char kind;  // 'b' begin, 'e' end, 'v' vertex, 'n' normal
    unsigned mode;
    P3 value;
};

// The recording lambdas are stored as plain GL function pointers and so can capture nothing; this
// one shared list is how they reach their results.
std::vector<Call>& Calls()
{
    static std::vector<Call> calls;
    return calls;
}

// Replaces the GL entry points with ones that append to Calls(). Construction empties that shared
// list, so a test must finish reading one recorder before it makes the next: both would report the
// later calls.
struct Recorder {
    GglRenderState state;
    Recorder()
    {
        Calls().clear();
        state.glBegin = [](GLenum mode) { Calls().push_back({'b', mode, {}}); };
        state.glEnd = [] { Calls().push_back({'e', 0, {}}); };
        state.glVertex3fv = [](GLfloat const* p) {
            Calls().push_back({'v', 0, P3(p[0], p[1], p[2])});
        };
        state.glNormal3fv = [](GLfloat const* p) {
            Calls().push_back({'n', 0, P3(p[0], p[1], p[2])});
        };
        state.glNormal3f = [](GLfloat x, GLfloat y, GLfloat z) {
            Calls().push_back({'n', 0, P3(x, y, z)});
        };
        // Colours and texture coordinates are accepted but leave no record, so the expected
        // sequences need not mention them.
        state.glColor4f = [](GLfloat, GLfloat, GLfloat, GLfloat) {};
        state.glTexCoord3fv = [](GLfloat const*) {};
        // Keeps drawing to the immediate calls recorded above rather than index arrays.
        state.useDrawRangeElements = false;
    }
    // Vertices per glBegin block, with the block's mode.
    std::vector<std::pair<unsigned, int>> Blocks() const
    {
        // A vertex counts towards the latest glBegin; one sent before the first is left out, since
        // back() needs a block.
        std::vector<std::pair<unsigned, int>> blocks;
        for (Call const& c : Calls()) {
            if (c.kind == 'b')
                blocks.push_back({c.mode, 0});
            else if (c.kind == 'v' && !blocks.empty())
                ++blocks.back().second;
        }
        return blocks;
    }
    std::vector<P3> Normals() const
    {
        std::vector<P3> normals;
        for (Call const& c : Calls())
            if (c.kind == 'n')
                normals.push_back(c.value);
        return normals;
    }
};

typedef std::vector<std::pair<unsigned, int>> BlockList;

TEST(ShellDrawCalls, ConsecutiveTrianglesShareOneBlock)
{
    std::vector<P3> points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    // Two triangles, then a quad: the triangles merge into 3 + 3 = 6 vertices, and the change of
    // primitive opens a second block.
    int faces[] = {3, 0, 1, 2, 3, 1, 3, 2, 4, 0, 1, 3, 2};
    Ref<GShellI> s(new GShellI(4, points.data(), 13, faces, false));
    s->Update();
    Recorder r;
    s->RenderGlFaces(r.state, 0, 0, 0, 0);
    EXPECT_EQ((BlockList {{GL_TRIANGLES, 6}, {GL_POLYGON, 4}}), r.Blocks());
}

TEST(ShellDrawCalls, HoleDrawnWithItsFaceNormal)
{
    std::vector<P3> points = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {1, 1, 0},
                              {1, 2, 0}, {2, 2, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // The count -3 marks a hole in the quad before it. The hole's corners wind clockwise, which
    // alone would give -z, so equal first and second normals show that it takes the quad's +z. The
    // last triangle lies in x = 0 and differs.
    int faces[] = {4, 0, 1, 2, 3, -3, 4, 5, 6, 3, 7, 8, 9};
    Ref<GShellI> s(new GShellI(10, points.data(), 13, faces, false));
    s->Update();
    Recorder r;
    s->RenderGlFaces(r.state, 1, 0, 0, 0);
    // The three-corner hole is a triangle of its own, in the block of the triangle after it.
    EXPECT_EQ((BlockList {{GL_POLYGON, 4}, {GL_TRIANGLES, 6}}), r.Blocks());
    std::vector<P3> normals = r.Normals();
    ASSERT_EQ(3u, normals.size());
    EXPECT_EQ(normals[0], normals[1]);
    EXPECT_NE(normals[0], normals[2]);
}

TEST(ShellDrawCalls, EdgesInBlocksOf256)
{
    // 300 separate segments as polylines of two points each.
    std::vector<P3> points;
    std::vector<int> runs;
    for (int i = 0; i < 300; ++i) {
        points.push_back(P3(float(i), 0, 0));
        points.push_back(P3(float(i), 1, 0));
        runs.insert(runs.end(), {2, 2 * i, 2 * i + 1});
    }
    Ref<GShellI> s(new GShellI(600, points.data(), int(runs.size()), runs.data(), false));
    s->Update();
    Recorder r;
    s->RenderGlEdges(r.state, 0, 0, 0);
    // The limit counts edges, not vertices: 256 edges send 512 vertices, and the remaining 44 send
    // 88.
    EXPECT_EQ((BlockList {{GL_LINES, 512}, {GL_LINES, 88}}), r.Blocks());
}

TEST(ShellDrawCalls, UnindexedPolylineStaysConnectedAcrossBlocks)
{
    std::vector<P3> points;
    for (int i = 0; i < 300; ++i)
        points.push_back(P3(float(i), 0, 0));
    Ref<GPolylineI> line(new GPolylineI);
    line->SetV(300, points.data());
    std::vector<GVertexI> tuples;
    for (int i = 0; i < 300; ++i)
        tuples.push_back(GVertexI {i, i, i, i});
    line->SetVertices(300, tuples.data());
    line->Update();
    Recorder r;
    line->RenderGlFaces(r.state, 0, 0, 0, 0);
    // Each later strip repeats the last point of the one before, or a gap would show at the cut:
    // points 0 to 255, then 255 again with 256 to 299, which makes 45.
    EXPECT_EQ((BlockList {{GL_LINE_STRIP, 256}, {GL_LINE_STRIP, 45}}), r.Blocks());

    // A plain polyline of 600 points: three blocks.
    std::vector<P3> more(600, P3(0, 0, 0));
    Ref<GPolyline> plain(new GPolyline(600, more.data()));
    plain->SetFaceList(0, nullptr);
    Recorder r2;
    plain->RenderGlFaces(r2.state, 0, 0, 0, 0);
    // The same rule over three strips: 256, then 1 + 256, then 1 + 88, as 600 - 512 leaves 88 new
    // points.
    EXPECT_EQ((BlockList {{GL_LINE_STRIP, 256}, {GL_LINE_STRIP, 257}, {GL_LINE_STRIP, 89}}),
              r2.Blocks());
}

TEST(ShellDrawCalls, ClockwiseTwoSidedNegatesFaceNormalsOnly)
{
    // Counter-clockwise seen from +z, so the unflipped normal is (0, 0, 1); the face pass has to
    // send its negative and the edge pass has to send it unchanged.
    std::vector<P3> points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    int faces[] = {3, 0, 1, 2};
    Ref<GShellI> s(new GShellI(3, points.data(), 4, faces, false));
    s->Update();
    s->GetVN();
    Recorder r;
    r.state.frontClockwise = true;
    r.state.twoSidedLighting = true;
    s->RenderGlFaces(r.state, 0, 1, 0, 0);
    for (P3 const& n : r.Normals())
        EXPECT_EQ(P3(0, 0, -1), n);
    Recorder e;
    e.state.frontClockwise = true;
    e.state.twoSidedLighting = true;
    s->RenderGlEdges(e.state, 1, 0, 0);
    // With no normals recorded, the loop below would pass without comparing anything.
    ASSERT_FALSE(e.Normals().empty());
    for (P3 const& n : e.Normals())
        EXPECT_EQ(P3(0, 0, 1), n);
}

}  // namespace
