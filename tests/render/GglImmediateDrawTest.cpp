// Immediate drawing, the 2D renderer and occlusion queries of the OpenGL render state, drawn
// offscreen and read back.

#include <gtest/gtest.h>

#include <vector>

#include "GLCallCounter.h"
#include "render/GVertexArray.h"
#include "support/OffscreenGL.h"

namespace {

// Draws small shapes through the immediate calls of the render state and checks the result in
// pixels, in its draw and triangle counters, in counted OpenGL calls and in OpenGL's own state.
// The fixture loads identity matrices and turns lighting and culling off, so vertices are clip
// coordinates and the current red shows unchanged. Records with bad indices or layouts are
// expected to be refused with a warning and to leave the counters alone. The occlusion tests draw
// boxes as proxies between the begin and end of a query, one of them behind an occluder drawn
// beforehand.
const Rgba kRed {255, 0, 0, 255}, kBlack {0, 0, 0, 255};

class GglImmediateDrawTest : public OffscreenGLTest {
protected:
    void SetUp() override
    {
        OffscreenGLTest::SetUp();
        // Clip coordinates are drawing coordinates: x, y and z from -1 to 1.
        gl().glMatrixMode(GL_PROJECTION);
        gl().glLoadIdentity();
        gl().glMatrixMode(GL_MODELVIEW);
        gl().glLoadIdentity();
        // The field holds the wanted setting and SetLighting sends it to OpenGL; setting the field
        // alone changes nothing there.
        gl().lighting = false;
        gl().SetLighting();
        gl().SetCulling(false, false);
        gl().SetBackgroundColor(RGBAColor(0, 0, 0, 1));
        gl().Clear(true, true, false, false);
        gl().SetColor(RGBAColor(1, 0, 0, 1));
    }

    // Twelve triangles of the box from lo to hi, drawn as a triangle list.
    int DrawBox(Point3<float> lo, Point3<float> hi)
    {
        std::vector<float> corners;
        // The bits of i pick the corner: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5, binary
        // 101, is hi.x, lo.y, hi.z.
        for (int i = 0; i < 8; ++i) {
            corners.push_back(i & 1 ? hi.x : lo.x);
            corners.push_back(i & 2 ? hi.y : lo.y);
            corners.push_back(i & 4 ? hi.z : lo.z);
        }
        // Two triangles a face, in the order low z, high z, low y, high y, low x, high x; 6 * 2 *
        // 3 gives the 36 indices.
        static const int faces[] = {0, 1, 3, 0, 3, 2, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
                                    2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 3, 7, 1, 7, 5};
        GVertexArray va;
        va.data = corners.data();
        va.stride = 12;
        va.flags = GVertexArray::POSITION;
        va.vertexCount = 8;
        return gl().RenderIndexedPrimitive(va, D3DPT_TRIANGLELIST, 36, faces);
    }
};

TEST_F(GglImmediateDrawTest, RedTriangleThroughIndexedPrimitive)
{
    struct Vertex {
        float x, y, z, nx, ny, nz;
    } vertices[3] = {{-0.5f, -0.5f, 0, 0, 0, 1}, {0.5f, -0.5f, 0, 0, 0, 1}, {0, 0.5f, 0, 0, 0, 1}};
    GVertexArray va;
    va.data = vertices;
    va.stride = sizeof(Vertex);
    va.flags = GVertexArray::POSITION | GVertexArray::NORMAL;
    va.vertexCount = 3;
    const int indices[3] = {0, 1, 2};
    // A refused draw returns 0 as well, so the pixels and counters below are what proves that the
    // triangle was drawn.
    EXPECT_EQ(gl().RenderIndexedPrimitive(va, D3DPT_TRIANGLELIST, 3, indices), 0);
    EXPECT_EQ(ReadPixel(32, 32), kRed);
    EXPECT_EQ(ReadPixel(2, 60), kBlack);
    EXPECT_EQ(gl().drawCalls, 1);
    EXPECT_EQ(gl().triangles, 1);
    // The arrays must be off again afterwards, or a later draw could read normals through a
    // pointer to these local vertices.
    EXPECT_FALSE(gl().glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(gl().glIsEnabled(GL_NORMAL_ARRAY));
}

TEST_F(GglImmediateDrawTest, TrianglesCountedByIndexCount)
{
    float positions[8 * 3] = {};
    GVertexArray va;
    va.data = positions;
    va.stride = 12;
    va.flags = GVertexArray::POSITION;
    va.vertexCount = 8;
    const int indices[7] = {0, 1, 2, 3, 4, 5, 6};
    // The counter goes up by a third of the index count, rounded down, for strips too: 6 / 3 = 2,
    // then 7 / 3 = 2, which makes 4.
    gl().RenderIndexedPrimitive(va, D3DPT_TRIANGLESTRIP, 6, indices);
    EXPECT_EQ(gl().triangles, 2);
    gl().RenderIndexedPrimitive(va, D3DPT_TRIANGLESTRIP, 7, indices);
    EXPECT_EQ(gl().triangles, 4);
    EXPECT_EQ(gl().drawCalls, 2);
}

TEST_F(GglImmediateDrawTest, TextureCoordinatesFollowTheSkippedColour)
{
    float records[2 * 6] = {};
    GVertexArray va;
    va.data = records;
    // Position takes bytes 0 to 11, the diffuse colour 12 to 15 and two texture coordinates 16 to
    // 23, which gives the stride of 24 and the offset of 16 checked below.
    va.stride = 24;
    va.flags = GVertexArray::POSITION | GVertexArray::DIFFUSE | (1u << 8);
    va.vertexCount = 2;
    const int indices[2] = {0, 1};
    gl().RenderIndexedPrimitive(va, D3DPT_LINELIST, 2, indices);
    void* pointer = nullptr;
    gl().glGetPointerv(GL_TEXTURE_COORD_ARRAY_POINTER, &pointer);
    EXPECT_EQ(pointer, reinterpret_cast<char*>(records) + 16);
    EXPECT_FALSE(gl().glIsEnabled(GL_TEXTURE_COORD_ARRAY));
}

// Records from the caller are checked before OpenGL reads them.
TEST_F(GglImmediateDrawTest, BadIndicesAndLayoutsAreRefused)
{
    CapturingReporter reporter;
    float positions[3 * 3] = {};
    GVertexArray va;
    va.data = positions;
    va.stride = 12;
    va.flags = GVertexArray::POSITION;
    va.vertexCount = 3;
    const int outside[3] = {0, 1, 3}, negative[3] = {0, -1, 2}, fine[3] = {0, 1, 2};
    EXPECT_EQ(gl().RenderIndexedPrimitive(va, D3DPT_TRIANGLELIST, 3, outside), 0);
    EXPECT_EQ(gl().RenderIndexedPrimitive(va, D3DPT_TRIANGLELIST, 3, negative), 0);
    EXPECT_EQ(gl().RenderIndexedPrimitive(va, D3DPRIMITIVETYPE(9), 3, fine), 0);
    va.flags |= GVertexArray::NORMAL;  // 24 bytes of record in a stride of 12
    EXPECT_EQ(gl().RenderIndexedPrimitive(va, D3DPT_TRIANGLELIST, 3, fine), 0);
    EXPECT_EQ(gl().drawCalls, 0);
    EXPECT_EQ(reporter.warnings.size(), 4u);
}

TEST_F(GglImmediateDrawTest, PolygonInIndexOrder)
{
    const float coords[] = {-0.5f, -0.5f, 0,    0.5f, -0.5f, 0, 0.5f, 0.5f,
                            0,     -0.5f, 0.5f, 0,    9,     9, 9};
    const float colors[] = {0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 1, 1, 1};
    unsigned short indices[] = {0, 1, 2, 3};
    // Four indices are given, so 99 must not be taken as the number of points to read: coords
    // holds five, and the last, at (9, 9, 9), is not indexed.
    gl().DrawPolygon3D(0, 99, coords, colors, nullptr, 0, nullptr, indices, 4,
                       Plane3<float>(0, 0, 1, 0));
    EXPECT_EQ(ReadPixel(32, 32), (Rgba {0, 255, 0, 255}));
    EXPECT_EQ(ReadPixel(5, 5), kBlack);
    gl().DrawPolygon3D(0, 0, coords, nullptr, nullptr, 0, nullptr, nullptr, 0, Plane3<float>());
    EXPECT_EQ(gl().glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GglImmediateDrawTest, OutlinesDrawUnlitAndRestoreLighting)
{
    gl().lighting = true;
    gl().SetLighting();
    // Created after lighting is switched on, so the two switches counted below are the one off
    // before the lines and the one on after them.
    GLCallCounter counter(gl());
    gl().RenderCubeEdges(Point3<float>(-0.5f, -0.5f, -0.5f), Point3<float>(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(GLCallCounter::counts().begin, 3);
    EXPECT_TRUE(gl().lighting);
    EXPECT_TRUE(gl().glIsEnabled(GL_LIGHTING));
    EXPECT_EQ(GLCallCounter::SwitchesOf(GL_LIGHTING), 2);
    gl().lighting = false;
    gl().SetLighting();
    // The quad is 0.01 high, so flat that its long edges run across the middle of the picture,
    // where the pixel is read.
    gl().RenderQuadEdges(-1, 0, 0, 1, 0, 0, 1, 0.01f, 0, -1, 0.01f, 0);
    EXPECT_EQ(ReadPixel(32, 32), kRed);
    gl().RenderQuad(-1, -1, 1, 1, 0, 0, 0, 1, 1);
    EXPECT_EQ(gl().drawCalls, 1);
    EXPECT_EQ(gl().triangles, 2);
    EXPECT_EQ(ReadPixel(1, 1), kRed);
}

TEST_F(GglImmediateDrawTest, Renderer2D)
{
    GRenderer2D* r = gl().getRenderer2D();
    ASSERT_NE(r, nullptr);
    GLCallCounter counter(gl());
    r->DrawGrid(Point3<float>(-1, -1, 0), Point3<float>(1, 1, 0), 2, 1, true);
    // Two cells across and one down need 1 + 1 rows of 3 points and 2 + 1 columns of 2 points;
    // with the last argument false just the rows are drawn.
    EXPECT_EQ(GLCallCounter::counts().begin, 2 + 3);
    EXPECT_EQ(GLCallCounter::counts().vertex3f, 2 * 3 + 3 * 2);
    GLCallCounter::Reset();
    r->DrawGrid(Point3<float>(-1, -1, 0), Point3<float>(1, 1, 0), 2, 1, false);
    EXPECT_EQ(GLCallCounter::counts().begin, 2);
    GLCallCounter::Reset();
    CapturingReporter reporter;
    // 2^20 times 2^20 cells would overflow a 32-bit count; such a grid is refused with a warning
    // before the first glBegin.
    EXPECT_EQ(r->DrawGrid(Point3<float>(), Point3<float>(1, 1, 0), 1 << 20, 1 << 20, true), 0);
    EXPECT_EQ(GLCallCounter::counts().begin, 0);
    EXPECT_EQ(reporter.warnings.size(), 1u);

    // Contours pass through the tessellator and draw nothing.
    const Point3<float> square[4] = {
        {-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    r->BeginPolygon();
    r->BeginContour();
    r->DrawPolyline(4, square);
    r->DrawPolygon(4, square);
    r->EndContour();
    r->EndPolygon();
    EXPECT_EQ(ReadPixel(32, 32), kBlack);
    EXPECT_FALSE(gl().insideContour || gl().insidePolygon);

    r->SetColor(RGBAColor(1, 0, 0, 1));
    // The same square outside a contour does draw, so the black pixel above came from the contour
    // and not from the points.
    r->DrawPolygon(4, square);
    EXPECT_EQ(ReadPixel(32, 32), kRed);
    r->SetEdgeColor(RGBAColor(0, 0, 1, 1));
    EXPECT_EQ(gl().edgeColor, RGBAColor(0, 0, 1, 1));
}

TEST_F(GglImmediateDrawTest, HiddenBoxPassesNoSamples)
{
    // Mesa has no NV query: the ARB / GL 1.5 one is used and reported.
    EXPECT_TRUE(gl().hasOcclusionQueryARB);
    EXPECT_TRUE(gl().hasOcclusionQueries);
    EXPECT_EQ(device().GetCap(34), 1);

    gl().depthTest = true;
    gl().SetZBuffer();
    // Smaller z is nearer here. This occluder has its front at z = -0.2, so the box from 0.3 to
    // 0.6 lies behind it and the one from -0.6 to -0.4 in front.
    DrawBox(Point3<float>(-0.6f, -0.6f, -0.2f), Point3<float>(0.6f, 0.6f, 0.0f));

    unsigned long pixels = 99;
    ASSERT_EQ(gl().BeginOcclusionQuery(true), 1);
    DrawBox(Point3<float>(-0.3f, -0.3f, 0.3f), Point3<float>(0.3f, 0.3f, 0.6f));
    EXPECT_EQ(gl().EndOcclusionQuery(pixels, true), 0);
    EXPECT_EQ(pixels, 0u);
    EXPECT_EQ(gl().occlusionQueriesHidden, 1);

    ASSERT_EQ(gl().BeginOcclusionQuery(true), 1);
    DrawBox(Point3<float>(-0.3f, -0.3f, -0.6f), Point3<float>(0.3f, 0.3f, -0.4f));
    EXPECT_EQ(gl().EndOcclusionQuery(pixels, true), 1);
    EXPECT_GT(pixels, 0u);
    EXPECT_EQ(gl().occlusionQueries, 2);
    EXPECT_EQ(gl().occlusionQueriesHidden, 1);
}

TEST_F(GglImmediateDrawTest, QueryMasksAndRestoresWrites)
{
    ASSERT_EQ(gl().BeginOcclusionQuery(true), 1);
    EXPECT_FALSE(gl().depthWrite);
    EXPECT_EQ(gl().colorWriteMask, 0u);
    GLboolean depthMask = GL_TRUE;
    gl().glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    EXPECT_EQ(depthMask, GL_FALSE);
    // Nothing reaches the colour buffer while the proxy is drawn.
    DrawBox(Point3<float>(-0.5f, -0.5f, -0.5f), Point3<float>(0.5f, 0.5f, 0.5f));
    unsigned long pixels = 0;
    // Samples still pass the depth test with both write masks off, so the proxy counts as visible
    // without leaving a trace.
    EXPECT_EQ(gl().EndOcclusionQuery(pixels, true), 1);
    EXPECT_EQ(ReadPixel(32, 32), kBlack);
    EXPECT_TRUE(gl().depthWrite);
    EXPECT_EQ(gl().colorWriteMask, 15u);
    gl().glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    EXPECT_EQ(depthMask, GL_TRUE);
}

TEST_F(GglImmediateDrawTest, WithoutQueriesEverythingCountsAsVisible)
{
    gl().hasOcclusionQueryARB = false;
    gl().hasOcclusionQueryNV = false;
    gl().hasOcclusionTestHP = false;
    EXPECT_EQ(gl().BeginOcclusionQuery(true), 0);
    EXPECT_TRUE(gl().depthWrite);
    EXPECT_EQ(gl().colorWriteMask, 15u);
    EXPECT_EQ(gl().occlusionQueries, 0);
    unsigned long pixels = 5;
    // Without a query the answer is 1, visible, so that a caller draws the object rather than
    // dropping it; pixels keeps its old value.
    EXPECT_EQ(gl().EndOcclusionQuery(pixels, true), 1);
    EXPECT_EQ(pixels, 5u);
}

}  // namespace
